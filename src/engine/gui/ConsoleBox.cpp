// The placeholder console box.
#include "gui/ConsoleBox.h"

#include "Engine.h"

namespace {
// How many log lines the placeholder keeps.
constexpr size_t MAX_LOG_ENTRIES = 64;
}  // namespace

ConsoleBox::ConsoleBox() : CBaseUIElement(0, 0, 0, 0, "") {
	if (engine != nullptr) onResolutionChange(engine->getScreenSize());
}

void ConsoleBox::log(EngineString text, Color textColor) {
	std::lock_guard<std::mutex> lock(m_logMutex);
	m_logEntries.push_back({std::move(text), textColor});
	if (m_logEntries.size() > MAX_LOG_ENTRIES) m_logEntries.erase(m_logEntries.begin());
}

void ConsoleBox::onResolutionChange(Vector2 newResolution) { setSize(newResolution); }

std::vector<ConsoleBox::LogEntry> ConsoleBox::getLogEntries() {
	std::lock_guard<std::mutex> lock(m_logMutex);
	return m_logEntries;
}
