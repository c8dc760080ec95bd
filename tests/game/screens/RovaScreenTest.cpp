// The screen base classes: every screen starts hidden; a backable screen leaves on Escape or the
// pause binding unless a child took the key, keeps its back button in the bottom-left corner of
// the internal resolution, and a press on the button hides it from the screen's children.
#include <gtest/gtest.h>

#include "KeyboardEvent.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "gui/CBaseUIButton.h"
#include "screens/RovaScreenBackable.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaUIBackButton.h"

namespace {

// Counts the onBack calls and does nothing else, so the screen stays visible after a back and one
// instance can take several keys in a row within a test.
class LeavableScreen : public RovaScreenBackable {
public:
	explicit LeavableScreen(Rova *app) : RovaScreenBackable(app) {}
	void onBack() override { backs++; }
	int backs = 0;
};

// A child that takes every key it sees, or counts its clicks.
class KeyTaker : public CBaseUIButton {
public:
	// Spans the whole 1280 x 720 area, so it lies under the back button too. A press there would
	// be counted if the screen let it through.
	KeyTaker() : CBaseUIButton(0, 0, 1280, 720, "taker", "") {}
	void onKeyDown(KeyboardEvent &e) override {
		if (takesKeys) e.consume();
	}
	void onMouseDownInside() override { presses++; }
	bool takesKeys = true;
	int presses = 0;
};

// Sends one key down through the screen and tells whether anything consumed it. The result doesn't
// say who did: a child and the screen itself both give 1, so the tests read backs as well.
int pressKey(RovaScreen &screen, int keyCode) {
	KeyboardEvent e(keyCode);
	screen.onKeyDown(e);
	return e.isConsumed() ? 1 : 0;
}

TEST(RovaScreen, ANewScreenIsHiddenAndDrawsNothing) {
	RovaHeadless game;
	LeavableScreen screen(game.app);
	EXPECT_FALSE(screen.isVisible());
	EXPECT_EQ(screen.getPos(), Vector2(0, 0));
	RecordingGraphics g;
	screen.draw(&g);
	EXPECT_TRUE(g.calls.empty());
}

TEST(RovaScreenBackable, EscapeOrThePauseBindingLeavesAVisibleScreenOnce) {
	RovaHeadless game;
	LeavableScreen screen(game.app);
	// A hidden screen must neither leave nor consume the key, or it would swallow an Escape meant
	// for the screen that is showing.
	EXPECT_EQ(pressKey(screen, 27), 0) << "hidden";
	EXPECT_EQ(screen.backs, 0);

	screen.setVisible(true);
	EXPECT_EQ(pressKey(screen, 27), 1);
	EXPECT_EQ(screen.backs, 1);
	EXPECT_EQ(pressKey(screen, 'A'), 0);
	EXPECT_EQ(screen.backs, 1);

	// The binding moves to P for the rest of the test. Escape has to keep working beside it, so
	// backs goes from 1 to 2 with P and to 3 with Escape.
	ScopedConVar pause("rova_key_game_pause", 'P');
	EXPECT_EQ(pressKey(screen, 'P'), 1);
	EXPECT_EQ(pressKey(screen, 27), 1);
	EXPECT_EQ(screen.backs, 3);
}

TEST(RovaScreenBackable, AnEscapeAChildTookDoesNotLeave) {
	RovaHeadless game;
	LeavableScreen screen(game.app);
	auto *child = new KeyTaker();
	screen.addBaseUIElement(child);
	screen.setVisible(true);
	// Consumed by the child, not by the screen: the result is 1 while backs stays 0.
	EXPECT_EQ(pressKey(screen, 27), 1);
	EXPECT_EQ(screen.backs, 0);
	child->takesKeys = false;
	pressKey(screen, 27);
	EXPECT_EQ(screen.backs, 1);
}

TEST(RovaScreenBackable, TheBackButtonSitsOnTheBottomEdgeAfterAResolutionChange) {
	RovaHeadless game;
	LeavableScreen screen(game.app);
	RovaUIBackButton *button = screen.getBackButton();
	// The button starts one unit left of the screen edge, and its y plus its height must meet the
	// bottom, 720 at the internal resolution used here.
	EXPECT_EQ(button->getPos().x, -1.0f);
	EXPECT_FLOAT_EQ(button->getPos().y + button->getSize().y, 720.0f);
	EXPECT_TRUE(screen.getElements().empty()) << "the button is no child";

	// The internal resolution is set first and then announced with the same size, so the button
	// finds the new height when it places itself again.
	RovaTestAccess::setInternalResolution(Vector2(1024, 600));
	screen.onResolutionChange(Vector2(1024, 600));
	EXPECT_FLOAT_EQ(button->getPos().y + button->getSize().y, 600.0f);
	EXPECT_EQ(button->getPos().x, -1.0f);
	// The setting isn't tied to this test's screen, so it goes back to 1280 x 720 for the tests
	// that follow.
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));
}

TEST(RovaScreenBackable, APressOnTheBackButtonDoesNotReachTheChildren) {
	RovaHeadless game;
	LeavableScreen screen(game.app);
	screen.setSize(1280, 720);  // as every screen's layout does
	auto *child = new KeyTaker();
	screen.addBaseUIElement(child);
	screen.setVisible(true);
	RovaUIBackButton *button = screen.getBackButton();
	// With these values the button covers y 670 to 720 and ends near x 99. The point (40, 700) is
	// therefore on it and (600, 300) is well outside.
	button->setSize(100, 50);
	button->setPosY(670);

	// On the button: the button takes the press and its release leaves the screen.
	game.environment->mouse = Vector2(40, 700);
	// One frame passes with the cursor in place before the button goes down, so the press starts
	// from a known position.
	game.frame();
	bool propagate = true;
	game.engine->onMouseLeftChange(true);
	game.frame();
	// The screen is updated by hand, and propagate comes back false once the press is taken. Its
	// children must not see the mouse in that same update.
	screen.update(&propagate);
	EXPECT_FALSE(propagate);
	EXPECT_EQ(child->presses, 0);
	game.engine->onMouseLeftChange(false);
	game.frame();
	// The update before left the flag false, so it is set again before each further update.
	propagate = true;
	screen.update(&propagate);
	EXPECT_EQ(screen.backs, 1);

	// Elsewhere the child gets it.
	game.environment->mouse = Vector2(600, 300);
	game.frame();
	game.engine->onMouseLeftChange(true);
	game.frame();
	propagate = true;
	screen.update(&propagate);
	// The total is 1 after two presses, which shows that the first one, on the back button, never
	// arrived here.
	EXPECT_EQ(child->presses, 1);
	game.engine->onMouseLeftChange(false);
}

TEST(RovaKeyBindings, ThirtyEightBindingsInOrderWithTheirDefaults) {
	// Compared by position, since a key code doesn't identify a binding: 90, 88 and 112 are each
	// the default of two bindings, and 0 of three.
	const std::vector<std::pair<const char *, int>> expected = {
	    {"rova_key_left_click", 90},         {"rova_key_right_click", 88},         {"rova_key_left_click_2", 0},
	    {"rova_key_right_click_2", 0},       {"rova_key_fprova_zoom", 0},          {"rova_key_increase_volume", 38},
	    {"rova_key_decrease_volume", 40},    {"rova_key_increase_local_offset", 107}, {"rova_key_decrease_local_offset", 109},
	    {"rova_key_game_pause", 27},         {"rova_key_skip_cutscene", 32},       {"rova_key_toggle_scoreboard", 9},
	    {"rova_key_seek_time", 16},          {"rova_key_seek_time_backward", 37},  {"rova_key_seek_time_forward", 39},
	    {"rova_key_quick_retry", 8},         {"rova_key_quick_save", 117},         {"rova_key_quick_load", 118},
	    {"rova_key_instant_replay", 112},    {"rova_key_toggle_chat", 119},        {"rova_key_save_screenshot", 123},
	    {"rova_key_disable_mouse_buttons", 121}, {"rova_key_boss", 45},            {"rova_key_toggle_modselect", 112},
	    {"rova_key_random_beatmap", 113},    {"rova_key_mod_easy", 81},            {"rova_key_mod_nofail", 87},
	    {"rova_key_mod_halftime", 69},       {"rova_key_mod_hardrock", 65},        {"rova_key_mod_suddendeath", 83},
	    {"rova_key_mod_doubletime", 68},     {"rova_key_mod_hidden", 70},          {"rova_key_mod_flashlight", 71},
	    {"rova_key_mod_relax", 90},          {"rova_key_mod_autopilot", 88},       {"rova_key_mod_spunout", 67},
	    {"rova_key_mod_auto", 86},           {"rova_key_mod_scorev2", 66},
	};
	// Fatal on a mismatch, because the loops below index ALL up to the length of the expected
	// table.
	ASSERT_EQ(RovaKeyBindings::ALL.size(), 38u);
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(RovaKeyBindings::ALL[i]->getName(), EngineString(expected[i].first)) << i;
		EXPECT_EQ(RovaKeyBindings::ALL[i]->getDefaultFloat(), static_cast<float>(expected[i].second)) << expected[i].first;
		EXPECT_EQ(RovaKeyBindings::ALL[i]->getFlags(), 0);
	}

	// A reset through the list puts every binding back.
	for (ConVar *binding : RovaKeyBindings::ALL) binding->setValue(1.0f);
	// None of the defaults is 1, so each binding had really moved away before this loop. It also
	// leaves the bindings at their defaults for later tests.
	for (ConVar *binding : RovaKeyBindings::ALL) binding->setValue(binding->getDefaultFloat());
	for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(RovaKeyBindings::ALL[i]->getInt(), expected[i].second);
}

}  // namespace
