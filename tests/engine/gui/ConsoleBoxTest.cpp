// The drop-down console box on the headless engine, driven through the engine's own key entry
// points: opening and closing, keys dropped while it slides out, suggestions with their values
// (secret ones masked), selecting rows, the history, running lines, and the log overlay with its
// line limit, its fade and lines logged from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "KeyboardKeys.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/ConsoleBox.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"

namespace {

// Three variables whose names nothing else shares.
ConVar cbtest_alpha("cbtest_alpha", 1.5f, FCVAR_NONE, "a float for the console box tests");
ConVar cbtest_beta("cbtest_beta", FCVAR_NONE, ConVarCallback([] {}));
ConVar cbtest_gamma("cbtest_gamma", "hunter2", FCVAR_SECRET);

std::string utf8(const EngineString &s) { return s.toUtf8(); }

class ConsoleBoxTest : public ::testing::Test {
public:
	static constexpr double FRAME = 1.0 / 60.0;

	ConsoleBoxTest() : headless(new NullEnvironment(), &TestApp::create) {
		headless.loadApp();
		box = Engine::m_consoleBox;
	}
	~ConsoleBoxTest() override {
		cbtest_alpha.setValue(1.5f);
		convar->getConVarByName("console_overlay_lines")->setValue(6.0f);
	}

	void frames(int count) {
		for (int i = 0; i < count; i++) headless.frame(FRAME);
	}
	void press(int key) {
		headless->onKeyboardKeyDown(key);
		headless->onKeyboardKeyUp(key);
	}
	void pressWith(int modifier, int key) {
		headless->onKeyboardKeyDown(modifier);
		press(key);
		headless->onKeyboardKeyUp(modifier);
	}
	void type(const char *text) {
		for (const char *c = text; *c != '\0'; c++) headless->onKeyboardChar(*c);
	}
	// Shift+F1, then until the slide has ended.
	void open() {
		pressWith(KEY_SHIFT, KEY_F1);
		frames(90);
		ASSERT_TRUE(box->getTextbox()->isVisible());
		ASSERT_FALSE(box->isAnimatingIn());
	}
	std::string entry() const { return utf8(box->getTextbox()->getText()); }
	std::vector<std::string> rows() const {
		std::vector<std::string> texts;
		for (auto *row : box->getSuggestionButtons()) texts.push_back(utf8(row->getText()));
		return texts;
	}

	HeadlessEngine headless;
	ConsoleBox *box;
};

}  // namespace

TEST_F(ConsoleBoxTest, ShiftF1OrTheCommandOpensAndF1OrEscapeCloses) {
	const float height = static_cast<float>(headless->getScreenHeight());

	press(KEY_F1);
	frames(5);
	EXPECT_FALSE(box->getTextbox()->isVisible()); // F1 alone does not open it

	open();
	EXPECT_FLOAT_EQ(box->getSlideOffset(), 32.0f);
	EXPECT_FLOAT_EQ(box->getTextbox()->getPos().y, height - 32.0f);
	EXPECT_TRUE(box->getTextbox()->isActive());

	press(KEY_F1); // focused: closes
	EXPECT_TRUE(box->isAnimatingOut());
	frames(150);
	EXPECT_FALSE(box->getTextbox()->isVisible());
	EXPECT_FLOAT_EQ(box->getTextbox()->getPos().y, height);

	ConVar *show = convar->getConVarByName("showconsolebox");
	show->exec();
	frames(90);
	EXPECT_TRUE(box->getTextbox()->isVisible());
	show->exec(); // never closes it
	frames(5);
	EXPECT_FALSE(box->isAnimatingOut());

	press(KEY_ESCAPE);
	EXPECT_TRUE(box->isAnimatingOut());
	frames(150);
	EXPECT_FALSE(box->getTextbox()->isVisible());
}

TEST_F(ConsoleBoxTest, KeysPressedWhileItSlidesOutAreDroppedAndLeftToTheGame) {
	open();
	press(KEY_F1);
	ASSERT_TRUE(box->isAnimatingOut());
	TestApp::instance->keysDown.clear();

	press('A');
	press(KEY_F1);
	press(KEY_ESCAPE);
	EXPECT_TRUE(box->isAnimatingOut()); // nothing changed
	EXPECT_EQ(TestApp::instance->keysDown, (std::vector<int>{'A', KEY_F1, KEY_ESCAPE}));

	// While open, the focused entry keeps every key from the game.
	frames(150);
	open();
	TestApp::instance->keysDown.clear();
	press('A');
	press(KEY_LEFT);
	EXPECT_TRUE(TestApp::instance->keysDown.empty());
}

TEST_F(ConsoleBoxTest, TypingSuggestsVariablesWithTheirValuesAndMasksSecretOnes) {
	open();
	type("mouse_sensitiv");
	ASSERT_FALSE(rows().empty());
	EXPECT_EQ(rows().back(), "mouse_sensitivity 1"); // the first match is the top row
	EXPECT_EQ(utf8(box->getTextbox()->getPreview()), "mouse_sensitivity");
	EXPECT_TRUE(box->getSuggestionView()->isVisible());

	box->getTextbox()->clear();
	type("cbtest_");
	EXPECT_EQ(rows(), (std::vector<std::string>{"cbtest_gamma ********", "cbtest_beta", "cbtest_alpha 1.5"}));
	EXPECT_EQ(utf8(box->getSuggestionButtons().back()->getHelpText()), "a float for the console box tests");

	type("x"); // no match: no rows, no preview
	EXPECT_TRUE(rows().empty());
	EXPECT_FALSE(box->getSuggestionView()->isVisible());
	EXPECT_EQ(utf8(box->getTextbox()->getPreview()), "");
}

// Rows are added top-down, the newest first in the list: Down or Tab from no selection takes the
// top row, Up the bottom one. A variable's completion ends in a space, a command's does not.
TEST_F(ConsoleBoxTest, ArrowsAndTabWalkTheRowsAndFillInTheName) {
	struct Case {
		std::vector<int> keys; // KEY_SHIFT before a key means Shift is held for it
		std::string entry;
	};
	const Case cases[] = {
	    {{KEY_DOWN}, "cbtest_alpha "},
	    {{KEY_TAB}, "cbtest_alpha "},
	    {{KEY_UP}, "cbtest_gamma "},
	    {{KEY_SHIFT, KEY_TAB}, "cbtest_gamma "},
	    {{KEY_DOWN, KEY_DOWN}, "cbtest_beta"},
	    {{KEY_UP, KEY_UP, KEY_UP, KEY_UP}, "cbtest_gamma "},
	};
	open();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.entry + " after " + std::to_string(c.keys.size()) + " keys");
		box->getTextbox()->clear();
		type("cbtest_");
		for (size_t i = 0; i < c.keys.size(); i++) {
			if (c.keys[i] == KEY_SHIFT)
				pressWith(KEY_SHIFT, c.keys[++i]);
			else
				press(c.keys[i]);
		}
		EXPECT_EQ(entry(), c.entry);
		EXPECT_EQ(box->getTextbox()->getCaretPos(), box->getTextbox()->getText().length());
		EXPECT_EQ(utf8(box->getTextbox()->getPreview()), "");
	}
}

TEST_F(ConsoleBoxTest, EnterRunsTheLineAndKeepsItInTheHistory) {
	open();
	type("cbtest_alpha 5");
	press(KEY_ENTER);
	frames(1);
	EXPECT_FLOAT_EQ(cbtest_alpha.getFloat(), 5.0f);
	EXPECT_EQ(entry(), "");
	EXPECT_TRUE(rows().empty());
	ASSERT_EQ(box->getCommandHistory().size(), 1u);

	// An empty line runs nothing and is not kept.
	press(KEY_ENTER);
	frames(1);
	EXPECT_EQ(box->getCommandHistory().size(), 1u);

	// With one line, Up and Down both show it, however often.
	for (int key : {KEY_UP, KEY_UP, KEY_DOWN, KEY_DOWN, KEY_UP}) {
		press(key);
		EXPECT_EQ(entry(), "cbtest_alpha 5");
	}

	box->getTextbox()->clear();
	for (const char *line : {"cbtest_alpha 6", "cbtest_alpha 7"}) {
		type(line);
		press(KEY_ENTER);
		frames(1);
	}
	press(KEY_UP);
	EXPECT_EQ(entry(), "cbtest_alpha 7");
	press(KEY_UP);
	EXPECT_EQ(entry(), "cbtest_alpha 6");
	press(KEY_DOWN);
	EXPECT_EQ(entry(), "cbtest_alpha 7");
	press(KEY_DOWN); // past the newest: back to the oldest
	EXPECT_EQ(entry(), "cbtest_alpha 5");
}

TEST_F(ConsoleBoxTest, TheOverlayKeepsTheLastLinesAndFadesEightSecondsAfterTheLast) {
	frames(1);
	for (int i = 1; i <= 7; i++) Engine::debugLog("line %i\n", i);
	auto entries = box->getLogEntries();
	ASSERT_EQ(entries.size(), 6u);
	EXPECT_EQ(utf8(entries.front().text), "line 2");
	EXPECT_EQ(utf8(entries.back().text), "line 7");

	// The block slides up by (lines + 1) line heights of the console font.
	const float fadedOut = 7.0f * headless->getResourceManager()->getFont("FONT_CONSOLE")->getHeight();
	frames(7 * 60);
	EXPECT_EQ(box->getLogSlide(), 0.0f);
	frames(70); // past 8 s: the fade runs
	EXPECT_GT(box->getLogSlide(), 0.0f);
	EXPECT_LT(box->getLogSlide(), fadedOut);

	Engine::debugLog("again\n"); // full alpha again
	frames(1);
	EXPECT_EQ(box->getLogSlide(), 0.0f);
	EXPECT_EQ(box->getLogEntries().size(), 6u);

	frames(8 * 60 + 60);
	EXPECT_EQ(box->getLogSlide(), fadedOut);
	EXPECT_TRUE(box->getLogEntries().empty());
}

TEST_F(ConsoleBoxTest, EachLineOfALoggedTextIsItsOwnOverlayLine) {
	frames(1);
	struct Case {
		const char *text;
		std::vector<std::string> lines;
	} cases[] = {
	    {"Usage:  help <cvarname>\nTo get a list of all available commands, type \"listcommands\".\n",
	     {"Usage:  help <cvarname>", "To get a list of all available commands, type \"listcommands\"."}},
	    {"no line feed", {"no line feed"}},
	    {"\n", {""}},
	    {"a\n\nb\n", {"a", "", "b"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		box->log(EngineString("-"));
		box->log(EngineString(c.text));
		const auto entries = box->getLogEntries();
		std::vector<std::string> last;
		for (size_t i = entries.size() - c.lines.size(); i < entries.size(); i++) last.push_back(utf8(entries[i].text));
		EXPECT_EQ(last, c.lines);
		EXPECT_EQ(utf8(entries[entries.size() - c.lines.size() - 1].text), "-");
	}
}

// Loader and network threads log while the main thread runs its frames: every line arrives whole,
// the limit holds, and only the main thread touches the fade.
TEST_F(ConsoleBoxTest, LinesLoggedFromOtherThreadsArriveWhileTheMainThreadAnimates) {
	open();
	std::atomic<bool> go{false};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&go, t] {
			while (!go.load()) std::this_thread::yield();
			for (int i = 0; i < 200; i++) Engine::debugLog("thread %i line %i\n", t, i);
		});
	}
	go = true;
	RecordingGraphics g;
	for (int i = 0; i < 50; i++) {
		frames(1);
		box->draw(&g);
		g.clear();
	}
	for (std::thread &thread : threads) thread.join();
	frames(1);

	const auto entries = box->getLogEntries();
	ASSERT_EQ(entries.size(), 6u);
	for (const auto &entry : entries) EXPECT_EQ(utf8(entry.text).rfind("thread ", 0), 0u) << utf8(entry.text);
	EXPECT_EQ(box->getLogSlide(), 0.0f);
}

TEST_F(ConsoleBoxTest, DrawsTheOverlayThePreviewAndTheRowsHelpText) {
	open();
	Engine::debugLog("hello overlay\n");
	type("cbtest_al");
	frames(2);
	RecordingGraphics g;
	box->draw(&g);

	auto has = [&](const std::string &start) {
		for (const std::string &call : g.calls)
			if (call.rfind(start, 0) == 0) return true;
		return false;
	};
	EXPECT_TRUE(has("text hello overlay")); // shadow and line
	EXPECT_TRUE(has("text cbtest_alpha 1.5"));
	EXPECT_TRUE(has("text - "));
	EXPECT_TRUE(has("text a float for the console box tests"));
	// The preview is drawn in grey before the typed text covers its start.
	auto index = [&](const std::string &start) {
		for (size_t i = 0; i < g.calls.size(); i++)
			if (g.calls[i].rfind(start, 0) == 0) return static_cast<int>(i);
		return -1;
	};
	const int preview = index("text cbtest_alpha at");
	const int typed = index("text cbtest_al at");
	ASSERT_GE(preview, 0);
	EXPECT_LT(preview, typed);
	EXPECT_EQ(g.calls[static_cast<size_t>(preview) - 1], "color ff444444");
	EXPECT_EQ(g.clipDepth(), 0);
}
