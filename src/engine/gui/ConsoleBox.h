// The engine's drop-down console.
//
// Placeholder until the console box is built: it keeps the last lines of the debug log (any
// thread may log) and the screen size it was laid out for; the text entry, the suggestions and
// the overlay drawing come with the real box.
#pragma once

#include <mutex>
#include <vector>

#include "Color.h"
#include "gui/CBaseUIElement.h"

class ConsoleBox : public CBaseUIElement {
public:
	struct LogEntry {
		EngineString text;
		Color color;
	};

	ConsoleBox();
	~ConsoleBox() override = default;

	void draw(Graphics *g) override { (void)g; }

	// Any thread.
	void log(EngineString text, Color textColor = 0xffffffff);
	void onResolutionChange(Vector2 newResolution);

	std::vector<LogEntry> getLogEntries();

private:
	// Plain and non-recursive: log must not be entered again on a thread already inside it.
	std::mutex m_logMutex;
	std::vector<LogEntry> m_logEntries;
};
