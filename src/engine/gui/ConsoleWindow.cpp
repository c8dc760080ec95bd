// The console window: the debug log as a column of labels in a scroll view, and a command line.
#include <utility>

#include "ConVar.h"
#include "Engine.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "gui/Console.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

std::mutex Console::logMutex;

namespace {

// A plain face of our own font folder, small and without antialiasing like the log font.
constexpr const char *CONSOLE_WINDOW_FONT_FILE = "DejaVuSans.ttf";

constexpr Color FRAME_BRIGHT = 0xffb7b7b7;
constexpr Color FRAME_DARK = 0xff343434;
constexpr Color LOG_BACKGROUND = 0xff555555;

const ConVarRef clear_command("clear");

}  // namespace

Console::Console() : CBaseUIWindow(350, 100, 620, 550, "Console") {
	setTitle("Console");

	if (ConVar *clear = clear_command.get()) clear->setCallback(ConVarCallback([this] { this->clear(); }));

	ResourceManager *resources = engine->getResourceManager();
	m_logFont = resources->getFont("FONT_CONSOLE");
	resources->loadFont(CONSOLE_WINDOW_FONT_FILE, "FONT_CONSOLE_TEXTBOX", 9, false, 96);
	KlFont *titleFont = resources->loadFont(CONSOLE_WINDOW_FONT_FILE, "FONT_CONSOLE_TITLE", 10, false, 96);
	if (titleFont != nullptr) m_titleFont = titleFont;
	updateTitleBarMetrics();

	const float width = m_vSize.x;
	const float height = m_vSize.y;
	const float titleBarHeight = static_cast<float>(m_iTitleBarHeight);

	m_log = new CBaseUIScrollView(6, 0, width - 12, height - titleBarHeight - 12 - 20 - 1, "consolelog");
	m_log->setHorizontalScrolling(false);
	m_log->setVerticalScrolling(true);
	m_log->setBackgroundColor(LOG_BACKGROUND);
	m_log->setFrameBrightColor(FRAME_BRIGHT);
	m_log->setFrameDarkColor(FRAME_DARK);
	getMainContainer()->addBaseUIElement(m_log);

	m_textbox = new CBaseUITextbox(6, height - titleBarHeight - 20 - 6, width - 12, 20, "consoletextbox");
	m_textbox->setText("");
	m_textbox->setFont(resources->getFont("FONT_CONSOLE_TEXTBOX"));
	m_textbox->setBackgroundColor(LOG_BACKGROUND);
	m_textbox->setFrameBrightColor(FRAME_BRIGHT);
	m_textbox->setFrameDarkColor(FRAME_DARK);
	getMainContainer()->addBaseUIElement(m_textbox);

	{
		std::lock_guard<std::mutex> lock(Engine::m_logReceiversMutex);
		Engine::m_console = this;
	}

	execConfigFile("autoexec.cfg");
}

Console::~Console() {
	{
		std::lock_guard<std::mutex> lock(Engine::m_logReceiversMutex);
		if (Engine::m_console == this) Engine::m_console = nullptr;
	}
	// Without a window `clear` does nothing again.
	if (ConVar *clear = clear_command.get()) clear->setCallback(ConVarCallback());
}

void Console::update(bool *propagateClicks) {
	addPendingLines();
	if (!m_bVisible) return;

	CBaseUIWindow::update(propagateClicks);

	if (m_textbox->hitEnter()) {
		processCommand(m_textbox->getText());
		m_textbox->clear();
	}
}

void Console::onResized() {
	CBaseUIWindow::onResized();
	// The base constructor resizes before the log and the command line exist.
	if (m_log == nullptr || m_textbox == nullptr) return;

	const float width = m_vSize.x;
	m_log->setSize(width - 12, m_vSize.y - static_cast<float>(m_iTitleBarHeight) - 12 - m_textbox->getSize().y - 1);
	m_textbox->setSizeX(width - 12);
	m_textbox->setRelPosY(m_log->getRelPos().y + m_log->getSize().y + 7);
	getMainContainer()->updateChildPosition(m_textbox);

	// Clamps the offset to the new size.
	m_log->scrollToY(static_cast<int>(m_log->getScrollPos().y), true);
}

// Any thread may log, and building a label is main-thread work: the line waits in the queue.
void Console::log(EngineString text, Color textColor) {
	std::lock_guard<std::mutex> lock(logMutex);
	m_pendingLines.push_back(PENDING_LINE{std::move(text), textColor});
}

void Console::addPendingLines() {
	std::vector<PENDING_LINE> lines;
	{
		std::lock_guard<std::mutex> lock(logMutex);
		lines.swap(m_pendingLines);
	}
	if (lines.empty()) return;

	// Outside the lock: the toolkit may log while it adds the labels.
	for (PENDING_LINE &line : lines) {
		EngineString text;
		for (int i = 0; i < line.text.length(); i++) {
			if (line.text[i] != u'\n') text.append(line.text[i]);
		}

		const float row = static_cast<float>(m_log->getContainer()->getElements().size());
		CBaseUILabel *label = new CBaseUILabel(3, 13 * row - 1, 150, 13, text, text);
		label->setDrawFrame(false);
		label->setDrawBackground(false);
		label->setTextColor(line.color);
		label->setFont(m_logFont);
		label->setSize(label->getStringWidth() + 2, label->getStringHeight() + 8);
		m_log->getContainer()->addBaseUIElement(label);
	}
	m_log->setScrollSizeToContent(5);
	m_log->scrollToBottom();
}

void Console::clear() {
	{
		std::lock_guard<std::mutex> lock(logMutex);
		m_pendingLines.clear();
	}
	m_log->clear();
}
