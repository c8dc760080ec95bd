// The engine's drop-down console: a one-line entry that slides up from the bottom edge (Shift+F1
// or `showconsolebox` opens it, F1 or Escape closes it), a list of console-variable suggestions
// above it that follows what is typed, a history of entered lines, and a log overlay in the
// top-left corner that shows the last lines of the debug log and fades out when nothing new
// arrives.
//
// The engine puts it into its GUI root before the profiler, hands it every debug-log line through
// log() (from any thread) and every resolution change. Entered lines go to the console
// interpreter. Everything but log() runs on the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Color.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIElement.h"
#include "gui/CBaseUITextbox.h"

class CBaseUIScrollView;
class ConsoleBox;
class KlFont;

// The entry line, with the top suggestion drawn in grey behind the typed text.
class ConsoleBoxTextbox : public CBaseUITextbox {
public:
	ConsoleBoxTextbox(float xPos, float yPos, float xSize, float ySize, EngineString name)
	    : CBaseUITextbox(xPos, yPos, xSize, ySize, std::move(name)) {}

	void setPreview(EngineString preview) { m_sPreview = std::move(preview); }
	const EngineString &getPreview() const { return m_sPreview; }

	void drawText(Graphics *g) override;

private:
	EngineString m_sPreview;
};

// One suggestion row: named after its console variable, showing the suggestion text and, after a
// grey dash, the variable's help text.
class ConsoleBoxSuggestionButton : public CBaseUIButton {
public:
	ConsoleBoxSuggestionButton(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text,
	                           EngineString helpText, ConsoleBox *consoleBox);

	void drawText(Graphics *g) override;

	const EngineString &getHelpText() const { return m_sHelpText; }

private:
	ConsoleBox *m_consoleBox;
	EngineString m_sHelpText;
};

class ConsoleBox : public CBaseUIElement {
public:
	struct LogEntry {
		EngineString text;
		Color color;
	};

	ConsoleBox();
	~ConsoleBox() override;

	void onKeyDown(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	bool isActive() override;
	bool isBusy() override;

	// Opens a closed box, closes an open one (consuming the event); does nothing while it slides
	// out.
	void toggle(KeyboardEvent &e);

	// Any thread. Appends each line of the text as an overlay line (a last line feed ends the last
	// one) and restarts the fade.
	void log(EngineString text, Color textColor = 0xffffffff);
	void onResolutionChange(Vector2 newResolution);

	void addSuggestion(const EngineString &text, const EngineString &helpText, const EngineString &command);
	void clearSuggestions();
	void drawLogOverlay(Graphics *g);
	void onSuggestionClicked(CBaseUIButton *suggestion);

	ConsoleBoxTextbox *getTextbox() const { return m_textbox.get(); }
	CBaseUIScrollView *getSuggestionView() const { return m_suggestion.get(); }
	// Newest row first.
	const std::vector<ConsoleBoxSuggestionButton *> &getSuggestionButtons() const { return m_suggestionButtons; }
	int getSelectedSuggestion() const { return m_iSelectedSuggestion; }
	const std::vector<EngineString> &getCommandHistory() const { return m_commandHistory; }
	std::vector<LogEntry> getLogEntries();
	float getLogSlide() const { return m_fLogSlide; }
	float getSlideOffset() const { return m_fSlideOffset; }
	bool isAnimatingIn() const { return m_bAnimatingIn; }
	bool isAnimatingOut() const { return m_bAnimatingOut; }

private:
	// The larger of the entry font's and the environment's DPI, over 96.
	float dpi() const;
	// The text a chosen suggestion puts into the entry: the name, and a space when the variable
	// takes a value.
	static EngineString completionFor(const EngineString &name);
	void selectSuggestion(int index);
	void showHistoryLine(int index);
	void updateLogFade();

	int m_iSuggestionCount = 0;
	int m_iSelectedSuggestion = -1;
	std::unique_ptr<ConsoleBoxTextbox> m_textbox;
	std::unique_ptr<CBaseUIScrollView> m_suggestion;
	std::vector<ConsoleBoxSuggestionButton *> m_suggestionButtons; // owned by the view's content
	float m_fSuggestionOffset = 0.0f;

	float m_fSlideOffset = 0.0f;
	bool m_bAnimatingIn = false;
	bool m_bAnimatingOut = false;
	bool m_bSuggestionAnimatingIn = false;
	bool m_bSuggestionAnimatingOut = false;
	float m_fSuggestionSlide = 0.0f;

	float m_fLogFadeTime = 0.0f;
	float m_fLogSlide = 0.0f;
	std::vector<LogEntry> m_logEntries;
	KlFont *m_logFont = nullptr;

	std::vector<EngineString> m_commandHistory;
	int m_iSelectedHistory = -1;

	// Plain and non-recursive: log must not be entered again on a thread already inside it. It
	// guards the entries and the fade-restart request; the fade itself lives in the main
	// thread's animations, which only update() touches.
	std::mutex m_logMutex;
	bool m_bLogFadeRestart = false;
};
