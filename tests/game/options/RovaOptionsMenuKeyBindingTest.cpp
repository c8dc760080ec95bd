// The key-binding rows of the settings screen inside the headless game: the key label's text and
// colour, capture through the real notification overlay (the last row pressed takes the key, the
// pause row refuses the left mouse button), unbinding, and the four-press reset of every binding.
#include <gtest/gtest.h>

#include <string>

#include "ConVar.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUILabel.h"
#include "options/RovaOptionsMenu.h"
#include "options/RovaOptionsMenuKeyBinding.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// Names the letters; every other code is unknown to it.
class KeyNamingEnvironment : public RovaTestEnvironment {
public:
	// Returns "K" for 75, the code of K, and "?" for 200, which gives the label test both a known
	// and an unknown name.
	EngineString keyCodeToString(unsigned int keyCode) override {
		if (keyCode >= 'A' && keyCode <= 'Z') return EngineString(std::string(1, static_cast<char>(keyCode)).c_str());
		return "?";
	}
};

// Reaches each binding row by the name of its bind button and plays the key press into the
// notification overlay, which passes the captured key on to the row. Labels are refreshed in a
// frame, so a test that changes a binding runs one before it reads the text.
class RovaOptionsMenuKeyBindingTest : public ::testing::Test {
protected:
	RovaOptionsMenuKeyBindingTest() : game(new KeyNamingEnvironment()) {
		menu = game.app->getOptionsMenu();
		overlay = game.app->getNotificationOverlay();
		menu->setVisible(true);
		game.frame();
	}
	// The bindings are global settings that outlive this game, so every one goes back to its
	// default for the next test.
	~RovaOptionsMenuKeyBindingTest() override {
		menu->setVisible(false);
		for (ConVar *bind : RovaKeyBindings::ALL) bind->setValue(bind->getDefaultFloat());
	}

	// A binding row holds the unbind button at 0, the bind button at 1 and the key label at 2. A
	// wrong name records a failure and returns the first entry, because a reference has to be
	// bound to something; the test then carries on with the wrong row.
	const RovaOptionsMenu::OptionsEntry &row(const char *name) const {
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			if (entry.kind == RovaOptionsMenu::ENTRY_KIND_BINDING && entry.elements[1]->getName() == EngineString(name)) return entry;
		ADD_FAILURE() << "no binding row " << name;
		return menu->getEntries().front();
	}
	CBaseUIButton *bindButton(const char *name) const { return static_cast<CBaseUIButton *>(row(name).elements[1]); }
	CBaseUIButton *unbindButton(const char *name) const { return static_cast<CBaseUIButton *>(row(name).elements[0]); }
	CBaseUILabel *keyLabel(const char *name) const { return static_cast<CBaseUILabel *>(row(name).elements[2]); }
	// Skips the engine's keyboard dispatch and hands the key straight to the overlay, the part
	// that waits for it.
	void press(int code) {
		KeyboardEvent e(code);
		overlay->onKeyDown(e);
	}
	std::string notification() const { return overlay->getCurrent().text.toUtf8(); }
	// Filters the list so that the rows are in view: the panel updates only the rows it shows.
	void search(const char *text) {
		// The text goes in one character at a time, as typing would, and the frame afterwards lets
		// the list apply the filter.
		for (const char *c = text; *c != '\0'; c++) {
			KeyboardEvent e(*c);
			menu->onChar(e);
		}
		game.frame();
	}

	RovaHeadless game;
	RovaOptionsMenu *menu = nullptr;
	RovaNotificationOverlay *overlay = nullptr;
};

TEST_F(RovaOptionsMenuKeyBindingTest, TheLabelNamesTheKeyInGoldAddsTheCodeToAnUnknownNameOrSaysUnbound) {
	// The three cases are a named key, a key whose name is "?" and so gets its code appended, and
	// 0, which means no key and turns the label red.
	const struct {
		int code;
		const char *text;
		Color color;
	} cases[] = {
	    {'K', "K", 0xffffd700},
	    {200, "?  (200)", 0xffffd700},
	    {0, "<UNBOUND>", 0xffbb0000},
	};
	ConVar *key = convar->getConVarByName("rova_key_quick_retry");
	search("quick retry");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		// Bindings are stored as floats, so key codes are converted on the way in and compared as
		// floats on the way out.
		key->setValue(static_cast<float>(c.code));
		game.frame();
		EXPECT_EQ(std::string(keyLabel("Quick Retry (hold briefly)")->getText().toUtf8()), c.text);
		EXPECT_EQ(keyLabel("Quick Retry (hold briefly)")->getTextColor(), c.color);
	}
}

TEST_F(RovaOptionsMenuKeyBindingTest, TheLastRowPressedTakesTheKeyAndUnbindClearsIt) {
	ConVar *left = convar->getConVarByName("rova_key_left_click");
	ConVar *right = convar->getConVarByName("rova_key_right_click");
	// Right Click is asked first but never receives a key, so it must still hold this value at the
	// end.
	const float rightBefore = right->getFloat();
	search("click");
	// No key is pressed between the two requests, so the second has to replace the first instead
	// of queueing behind it.
	bindButton("Right Click")->onClicked();
	EXPECT_EQ(notification(), "Press new key for Right Click:");
	// A click on the label is a click on its binding button.
	keyLabel("Left Click")->onMouseUpInside();
	EXPECT_EQ(notification(), "Press new key for Left Click:");
	ASSERT_TRUE(overlay->isWaitingForKey());
	press('J');
	EXPECT_FLOAT_EQ(left->getFloat(), static_cast<float>('J'));
	EXPECT_FLOAT_EQ(right->getFloat(), rightBefore);
	game.frame();
	EXPECT_EQ(std::string(keyLabel("Left Click")->getText().toUtf8()), "J");

	unbindButton("Left Click")->onClicked();
	// Unbinding stores 0, the same value the label shows as <UNBOUND>.
	EXPECT_FLOAT_EQ(left->getFloat(), 0.0f);
	game.frame();
	EXPECT_EQ(std::string(keyLabel("Left Click")->getText().toUtf8()), "<UNBOUND>");
}

TEST_F(RovaOptionsMenuKeyBindingTest, OnlyThePauseRowRefusesTheLeftMouseButton) {
	const struct {
		const char *row, *setting;
		bool takesLeftButton;
	} cases[] = {
	    {"Game Pause", "rova_key_game_pause", false},
	    {"Left Click", "rova_key_left_click", true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.row);
		ConVar *key = convar->getConVarByName(c.setting);
		// A refused key must leave the old binding in place, not clear it to 0.
		const float before = key->getFloat();
		bindButton(c.row)->onClicked();
		press(1);  // the left mouse button
		// The press ends the capture in both cases; a refusal does not keep the overlay waiting
		// for another key.
		EXPECT_FALSE(overlay->isWaitingForKey());
		EXPECT_FLOAT_EQ(key->getFloat(), c.takesLeftButton ? 1.0f : before);
	}
}

TEST_F(RovaOptionsMenuKeyBindingTest, ResettingEveryBindingTakesFourPressesCountedAgainOnEachVisit) {
	ConVar *pause = convar->getConVarByName("rova_key_game_pause");
	// Q marks a changed binding: it has to survive the first three presses of a visit and vanish
	// on the fourth.
	pause->setValue(static_cast<float>('Q'));
	// Searches every element of every entry, because the button is known only by its name and not
	// by its place in a row.
	const auto &resetRow = [&]() -> CBaseUIButton * {
		for (const RovaOptionsMenu::OptionsEntry &entry : menu->getEntries())
			for (CBaseUIElement *e : entry.elements)
				if (e->getName() == EngineString("Reset all key bindings")) return static_cast<CBaseUIButton *>(e);
		return nullptr;
	};
	CBaseUIButton *reset = resetRow();
	ASSERT_NE(reset, nullptr);

	const struct {
		const char *text;
		Color color;
	} presses[] = {
	    {"Press 3 more times to confirm.", 0xffffffff},
	    {"Press 2 more times to confirm.", 0xffffffff},
	    {"Press 1 more time to confirm!", 0xffffff00},
	};
	// The count includes the current press: the first of four leaves three, and the last warning
	// switches to the singular and to yellow.
	for (const auto &p : presses) {
		reset->onClicked();
		game.frame();
		EXPECT_EQ(notification(), p.text);
		EXPECT_EQ(overlay->getCurrent().textColor, p.color);
	}
	// Leaving the screen forgets the count.
	menu->setVisible(false);
	menu->setVisible(true);
	// Three presses were already made before the screen was closed. Had they still counted, the
	// first of these would have been the fourth and would have reset Q.
	for (int i = 0; i < 3; i++) reset->onClicked();
	EXPECT_FLOAT_EQ(pause->getFloat(), static_cast<float>('Q'));
	reset->onClicked();
	game.frame();
	EXPECT_EQ(notification(), "All key bindings have been reset.");
	EXPECT_EQ(overlay->getCurrent().textColor, 0xff00ff00u);
	// The pause binding stands for all of them here; its default is read from the setting itself.
	EXPECT_FLOAT_EQ(pause->getFloat(), pause->getDefaultFloat());
}

}  // namespace
