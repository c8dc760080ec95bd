// The one-line text entry: caret placement by click, mouse selection, editing keys, the clipboard
// (never for a password), typed characters with Ctrl and AltGr, horizontal scrolling of long
// text, the Enter flag and consuming keys while active.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "KeyboardListener.h"
#include "gui/CBaseUITextbox.h"
#include "platform/NullEnvironment.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedMouse.h"

namespace {

// A clipboard that remembers what it was given.
class ClipboardEnvironment : public NullEnvironment {
public:
	EngineString getClipBoardText() override { return clipboard; }
	void setClipBoardText(EngineString text) override {
		clipboard = text;
		writes++;
	}
	EngineString clipboard;
	int writes = 0;
};

constexpr int KEY_A = 'A';
constexpr int KEY_C = 'C';
constexpr int KEY_V = 'V';
constexpr int KEY_X = 'X';
constexpr int KEY_HOME = 36;

// A 200 x 30 box at (50, 40) with the engine's default font.
class TextboxTest : public ::testing::Test {
public:
	TextboxTest() {
		ResourceManager *rm = headless->getResourceManager();
		if (rm->getFont("FONT_DEFAULT") == nullptr) rm->loadFont("DejaVuSans-Bold.ttf", "FONT_DEFAULT", 15, true, 96);
		box = std::make_unique<CBaseUITextbox>(50, 40, 200, 30, "box");
	}

	KlFont *font() const { return box->getFont(); }
	float width(const char *text) const { return font()->getStringWidth(text); }

	void key(int code) {
		KeyboardEvent e(code);
		box->onKeyDown(e);
	}
	void type(const char *text) {
		for (const char *c = text; *c != '\0'; c++) {
			KeyboardEvent e(*c);
			box->onChar(e);
		}
	}
	// Holds the modifiers as the keyboard sees them.
	void hold(int modifier, bool down) {
		if (down)
			headless->getKeyboard()->onKeyDown(modifier);
		else
			headless->getKeyboard()->onKeyUp(modifier);
	}
	void ctrl(int code) {
		hold(KEY_CONTROL, true);
		key(code);
		hold(KEY_CONTROL, false);
	}
	void clickAt(float x) { mouse.click(box.get(), x, 55); }

	ClipboardEnvironment *environment = new ClipboardEnvironment();
	HeadlessEngine headless{environment};
	ScriptedMouse mouse{headless->getMouse()};
	RecordingGraphics g;
	std::unique_ptr<CBaseUITextbox> box;
};

}  // namespace

// Boundaries lie half a character left of each character's end: the left half of a character
// puts the caret before it, the right half after it.
TEST_F(TextboxTest, AClickPutsTheCaretAtTheNearestCharacterBoundary) {
	box->setText("WiW");
	const float origin = 50.0f + static_cast<float>(box->getTextOffsetX());
	struct Case {
		const char *what;
		float x;
		int caret;
	};
	const Case cases[] = {
	    {"left of the text", 51, 0},
	    {"left half of the first W", origin + width("W") * 0.25f, 0},
	    {"right half of the first W", origin + width("W") * 0.75f, 1},
	    {"left half of the i", origin + width("W") + width("i") * 0.2f, 1},
	    {"right half of the i", origin + width("W") + width("i") * 0.8f + 1, 2},
	    {"right of the last character", 240, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clickAt(c.x);
		EXPECT_TRUE(box->isActive()); // keepActive: still active after the release
		EXPECT_EQ(box->getCaretPos(), c.caret);
		EXPECT_FALSE(box->hasSelectedText());
	}
}

TEST_F(TextboxTest, DraggingSelectsButAPressThatBeganOutsideSelectsNothing) {
	box->setText("hello world");
	mouse.moveTo(52, 55).frame(box.get());
	mouse.press().frame(box.get());
	mouse.moveTo(240, 55).frame(box.get());
	mouse.release().frame(box.get());
	EXPECT_EQ(std::string(box->getSelectedText().toUtf8()), "hello world");
	EXPECT_EQ(box->getCaretPos(), 11);

	// A press outside takes the focus away; dragging it into the box selects nothing.
	mouse.moveTo(10, 55).press().frame(box.get());
	EXPECT_FALSE(box->isActive());
	mouse.moveTo(100, 55).frame(box.get());
	mouse.moveTo(200, 55).frame(box.get());
	mouse.release().frame(box.get());
	EXPECT_FALSE(box->hasSelectedText());
	EXPECT_FALSE(box->isActive());
}

TEST_F(TextboxTest, CtrlBackspaceRemovesTheWordBeforeTheCaretAndEmptiesAPassword) {
	struct Case {
		const char *text;
		bool password;
		const char *left;
	};
	const Case cases[] = {
	    {"one two", false, "one "},
	    {"one two  ", false, "one "},
	    {"two", false, ""},
	    {"   ", false, ""},
	    {"one two", true, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		box->setPasswordMode(c.password);
		box->focus();
		box->setText(c.text);
		box->moveCaretToEnd();
		ctrl(KEY_BACKSPACE);
		EXPECT_EQ(std::string(box->getText().toUtf8()), c.left);
		EXPECT_EQ(box->getCaretPos(), box->getText().length());
	}
}

TEST_F(TextboxTest, EditingKeysMoveTheCaretAndRemoveCharacters) {
	box->focus();
	type("abcd");
	key(KEY_LEFT);
	key(KEY_BACKSPACE); // ab|d
	EXPECT_EQ(std::string(box->getText().toUtf8()), "abd");
	key(KEY_DELETE); // ab|
	EXPECT_EQ(std::string(box->getText().toUtf8()), "ab");
	key(KEY_DELETE); // nothing after the caret
	key(KEY_HOME);
	key(KEY_LEFT); // never below 0
	EXPECT_EQ(box->getCaretPos(), 0);
	key(KEY_BACKSPACE); // nothing before it
	type("x");
	EXPECT_EQ(std::string(box->getText().toUtf8()), "xab");
	key(KEY_UP); // consumed, does nothing
	EXPECT_EQ(box->getCaretPos(), 1);
}

TEST_F(TextboxTest, CtrlASelectsAllAndATypedCharacterReplacesIt) {
	box->focus();
	type("hello");
	ctrl(KEY_A);
	EXPECT_EQ(box->getCaretPos(), 5);
	EXPECT_EQ(box->getCaretX(), 0); // drawn at the left of the text
	EXPECT_EQ(std::string(box->getSelectedText().toUtf8()), "hello");
	type("j");
	EXPECT_EQ(std::string(box->getText().toUtf8()), "j");
	EXPECT_EQ(box->getCaretPos(), 1);

	type("ump");
	ctrl(KEY_A);
	key(KEY_LEFT);
	EXPECT_EQ(box->getCaretPos(), 0);
	ctrl(KEY_A);
	key(KEY_RIGHT);
	EXPECT_EQ(box->getCaretPos(), 4);
}

TEST_F(TextboxTest, ClipboardKeysCopyCutAndPasteTheSelection) {
	box->focus();
	type("copy me");
	ctrl(KEY_C); // nothing selected: an empty text
	EXPECT_EQ(environment->writes, 1);
	EXPECT_EQ(std::string(environment->clipboard.toUtf8()), "");
	ctrl(KEY_X); // nothing selected: nothing at all
	EXPECT_EQ(environment->writes, 1);

	ctrl(KEY_A);
	ctrl(KEY_C);
	EXPECT_EQ(std::string(environment->clipboard.toUtf8()), "copy me");
	ctrl(KEY_X);
	EXPECT_EQ(std::string(box->getText().toUtf8()), "");
	ctrl(KEY_V);
	ctrl(KEY_V);
	EXPECT_EQ(std::string(box->getText().toUtf8()), "copy mecopy me");
	EXPECT_EQ(box->getCaretPos(), 14);
}

TEST_F(TextboxTest, APasswordNeverReachesTheClipboard) {
	box->setPasswordMode(true);
	box->focus();
	type("hunter2");
	EXPECT_EQ(std::string(box->getVisibleText().toUtf8()), "*******");
	ctrl(KEY_A);
	ctrl(KEY_C);
	ctrl(KEY_X);
	EXPECT_EQ(environment->writes, 0);
	EXPECT_EQ(std::string(box->getText().toUtf8()), "hunter2"); // a refused cut loses nothing

	box->draw(&g);
	for (const std::string &call : g.named("text")) EXPECT_EQ(call.find("hunter2"), std::string::npos) << call;
}

TEST_F(TextboxTest, CtrlWithoutAltTypesNothingWhileAltGrTypes) {
	struct Case {
		bool control;
		bool alt;
		bool inserted;
	};
	const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.control ? "ctrl " : "") + (c.alt ? "alt" : ""));
		box->focus();
		box->clear();
		if (c.control) hold(KEY_CONTROL, true);
		if (c.alt) hold(KEY_ALT, true);
		type("@");
		if (c.control) hold(KEY_CONTROL, false);
		if (c.alt) hold(KEY_ALT, false);
		EXPECT_EQ(box->getText().length(), c.inserted ? 1 : 0);
	}
	// Control characters and DEL never go in.
	box->clear();
	for (int code : {8, 13, 27, 31, 127}) {
		KeyboardEvent e(code);
		box->onChar(e);
	}
	EXPECT_EQ(box->getText().length(), 0);
}

// Long text ends at the right margin; Home brings its start to the left margin; dragging at the
// left edge scrolls 3 px a frame, faster once the mouse is left of the box, never past the start.
TEST_F(TextboxTest, LongTextScrollsToKeepTheCaretInView) {
	box->focus();
	type("the quick brown fox jumps over the lazy dog again and again");
	ASSERT_GT(box->getTextWidth(), 200.0f);
	const float textStart = static_cast<float>(box->getTextOffsetX()) + box->getScrollOffset();
	EXPECT_NEAR(textStart + box->getTextWidth(), 200.0f - 3.0f, 1.0f);

	key(KEY_HOME);
	EXPECT_GE(static_cast<float>(box->getTextOffsetX()) + box->getScrollOffset(), 0.0f);
	EXPECT_LE(static_cast<float>(box->getTextOffsetX()) + box->getScrollOffset(), 3.0f);

	box->moveCaretToEnd();
	EXPECT_EQ(box->getScrollOffset(), 0.0f);
	mouse.moveTo(150, 55).frame(box.get());
	mouse.press().frame(box.get());
	mouse.moveTo(55, 55).frame(box.get()); // inside the left 15 %
	EXPECT_EQ(box->getScrollOffset(), 3.0f);
	mouse.moveTo(20, 55).frame(box.get()); // 30 px left of the box: 30 / 2 + 1
	EXPECT_EQ(box->getScrollOffset(), 19.0f);
	for (int i = 0; i < 100; i++) mouse.frame(box.get());
	const float most = static_cast<float>(static_cast<int>(box->getTextWidth() - 200.0f + 6.0f));
	EXPECT_EQ(box->getScrollOffset(), most);
	EXPECT_EQ(box->getCaretPos(), 0);
	mouse.release().frame(box.get());
}

TEST_F(TextboxTest, EnterIsReportedOncePerPress) {
	box->focus();
	EXPECT_FALSE(box->hitEnter());
	key(KEY_ENTER);
	EXPECT_TRUE(box->hitEnter());
	EXPECT_FALSE(box->hitEnter());
}

// While active the box consumes every key event, so no listener after it sees one; Escape is
// consumed too and ends the focus, after which keys pass by.
TEST_F(TextboxTest, AnActiveBoxConsumesEveryKeyIncludingEscape) {
	struct Behind : KeyboardListener {
		std::vector<int> keys;
		void onKeyDown(KeyboardEvent &e) override { keys.push_back(e.getKeyCode()); }
		void onKeyUp(KeyboardEvent &) override {}
		void onChar(KeyboardEvent &) override {}
	} behind;
	Keyboard *keyboard = headless->getKeyboard();
	keyboard->addListener(box.get());
	keyboard->addListener(&behind);

	box->focus();
	keyboard->onKeyDown(KEY_UP);
	keyboard->onKeyDown(KEY_ESCAPE);
	EXPECT_TRUE(behind.keys.empty());
	keyboard->onKeyDown(KEY_UP);
	EXPECT_EQ(behind.keys, std::vector<int>{KEY_UP});

	keyboard->removeListener(box.get());
	keyboard->removeListener(&behind);
}

TEST_F(TextboxTest, DrawsTheSelectionTheTextAndTheCaretInsideItsClip) {
	box->focus();
	type("abc");
	ctrl(KEY_A);
	box->draw(&g);
	const std::vector<std::string> &calls = g.calls;
	auto at = [&](const std::string &prefix) {
		for (size_t i = 0; i < calls.size(); i++)
			if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
		return -1;
	};
	EXPECT_EQ(calls[0], "color ff000000");
	EXPECT_EQ(calls[1], "fill 50 40 200 30");
	EXPECT_EQ(at("pushclip"), 4);
	EXPECT_LT(at("color ff56bcff"), at("text abc"));
	EXPECT_LT(at("text abc"), at("popclip"));
	EXPECT_EQ(g.clipDepth(), 0);
}
