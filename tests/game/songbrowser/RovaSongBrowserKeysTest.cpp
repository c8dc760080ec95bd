// The song browser's keys as synthetic key events: typing and editing the search text (Control
// with Backspace takes a word, a paste drops control characters and stops at the longest text),
// Escape, the held function keys, and keys that must do nothing.
#include <gtest/gtest.h>

#include <string>

#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rova.h"
#include "SongBrowserFixture.h"

namespace {

using Access = RovaSongBrowserTestAccess;
constexpr int VK_BACK = 8, VK_RETURN = 13, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27, VK_UP = 38, VK_DOWN = 40, VK_V = 86,
              VK_F1 = 112, VK_F2 = 113;

class RovaSongBrowserKeysTest : public SongBrowserFixture {
protected:
	void SetUp() override {
		SongBrowserFixture::SetUp();
		showLoaded();
	}
	void down(int key) {
		KeyboardEvent e(key);
		browser->onKeyDown(e);
	}
	void up(int key) {
		KeyboardEvent e(key);
		browser->onKeyUp(e);
	}
	void type(const std::string &text) {
		for (char c : text) {
			KeyboardEvent e(static_cast<unsigned char>(c));
			browser->onChar(e);
		}
	}
	std::string text() const { return browser->getSearchText().toUtf8(); }
	// A modifier held on the engine's keyboard for the scope.
	struct Held {
		explicit Held(int key) : key(key) { engine->getKeyboard()->onKeyDown(key); }
		~Held() { engine->getKeyboard()->onKeyUp(key); }
		int key;
	};
};

TEST_F(RovaSongBrowserKeysTest, BackspaceTakesACharacterAndWithControlTheTrailingSpacesAndOneWord) {
	type("ab cd  ");
	EXPECT_EQ(text(), "ab cd  ");
	{
		Held control(VK_CONTROL);
		down(VK_BACK);
	}
	EXPECT_EQ(text(), "ab ");
	down(VK_BACK);
	EXPECT_EQ(text(), "ab");
	down(VK_BACK);
	down(VK_BACK);
	EXPECT_EQ(text(), "");
	// (Emptied: the search starts at once, on the next update.)
	frames(0.05);
	EXPECT_FALSE(Access::inSearch(browser));
}

TEST_F(RovaSongBrowserKeysTest, APasteDropsControlCharactersAndTheTextStopsAtItsLongest) {
	environment->clipboard = "a\tb\nc";
	{
		Held control(VK_CONTROL);
		down(VK_V);
	}
	EXPECT_EQ(text(), "abc");
	environment->clipboard = std::string(2000, 'x');
	{
		Held control(VK_CONTROL);
		down(VK_V);
	}
	EXPECT_EQ(browser->getSearchText().length(), 1024);
	type("y");
	EXPECT_EQ(browser->getSearchText().length(), 1024) << "typing stops there too";
	{
		Held control(VK_CONTROL);
		type("z");
	}
	EXPECT_EQ(text().find('z'), std::string::npos) << "Control alone types nothing";
}

TEST_F(RovaSongBrowserKeysTest, EscapeClearsTheTextFirstAndThenClosesTheBrowser) {
	type("night");
	down(VK_ESCAPE);
	EXPECT_EQ(text(), "");
	EXPECT_FALSE(RovaTestAccess::isSongBrowserToggleScheduled(app));
	down(VK_ESCAPE);
	EXPECT_TRUE(RovaTestAccess::isSongBrowserToggleScheduled(app));
}

TEST_F(RovaSongBrowserKeysTest, AHeldF2PicksOnceAndNothingIsTypedWhileF1IsHeld) {
	down(VK_F2);
	EXPECT_TRUE(Access::randomRequested(browser));
	frames(0.05);
	EXPECT_FALSE(Access::randomRequested(browser));
	down(VK_F2);  // the key repeats
	EXPECT_FALSE(Access::randomRequested(browser));
	up(VK_F2);
	down(VK_F2);
	EXPECT_TRUE(Access::randomRequested(browser)) << "a new press picks again";
	up(VK_F2);

	down(VK_F1);
	type("abc");
	EXPECT_EQ(text(), "");
	up(VK_F1);
	type("abc");
	EXPECT_EQ(text(), "abc");
}

TEST_F(RovaSongBrowserKeysTest, KeysWithNothingToActOnDoNothing) {
	{
		Held alt(VK_MENU);
		down(VK_UP);
		down(VK_DOWN);
	}
	down(VK_RETURN);  // no selected difficulty
	EXPECT_EQ(browser->getSelectedBeatmap(), nullptr);
	EXPECT_TRUE(browser->isVisible());
}

}  // namespace
