// The application's frame headless: screen updates and their click propagation, the deferred
// screen switches, the play frame's skip, scrubbing and quick retry, the flashlight and cursor
// rules, and what the draw hands the renderer.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/Packet.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "options/RovaOptionsMenu.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaChangelog.h"
#include "screens/RovaEditor.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaUserStatsScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// A screen that counts its updates and may take the click.
class CountingScreen : public RovaScreen {
public:
	CountingScreen(Rova *app, bool takesClick) : RovaScreen(app), takesClick(takesClick) {}
	// The flag is only cleared here and otherwise left as it came, so a screen that does not take
	// the click cannot undo an earlier one that did.
	void update(bool *propagateClicks) override {
		updates++;
		if (takesClick) *propagateClicks = false;
	}
	bool takesClick;
	int updates = 0;
};

TEST(RovaFrame, AScreenThatTakesTheClickStopsTheUpdateOfEveryLaterScreen) {
	RovaHeadless game;
	// A reference to the application's live list: assigning to it replaces the screens that the
	// next frame updates.
	std::vector<RovaScreen *> &screens = RovaTestAccess::screens(game.app);
	CountingScreen first(game.app, false), taker(game.app, true), later(game.app, false);
	std::vector<RovaScreen *> kept = screens;
	screens = {&first, &taker, &later};
	game.frame();
	EXPECT_EQ(first.updates, 1);
	EXPECT_EQ(taker.updates, 1);
	EXPECT_EQ(later.updates, 0);
	// The three test screens live on the stack, so the application's own list goes back before
	// they are destroyed; otherwise the game would be left with dangling pointers.
	screens = kept;
}

// A toggle only records the wish, and the following frame carries it out. Each step therefore
// toggles, runs one frame and then looks at both screens, because a switch has to hide one as well
// as show the other.
TEST(RovaFrame, ScreenSwitchesHappenInTheNextUpdateNotWhenAsked) {
	RovaHeadless game;
	Rova *app = game.app;
	ASSERT_TRUE(app->getMainMenu()->isVisible());

	app->toggleSongBrowser();
	// Still hidden right after the request: changing visibility at once would alter the screens in
	// the middle of whatever called the toggle.
	EXPECT_FALSE(app->getSongBrowser()->isVisible());
	game.frame();
	EXPECT_TRUE(app->getSongBrowser()->isVisible());
	EXPECT_FALSE(app->getMainMenu()->isVisible());
	app->toggleSongBrowser();
	game.frame();
	EXPECT_FALSE(app->getSongBrowser()->isVisible());
	EXPECT_TRUE(app->getMainMenu()->isVisible());

	// The changelog and the editor take the main menu's place and give it back.
	app->toggleChangelog();
	game.frame();
	EXPECT_TRUE(app->getChangelog()->isVisible());
	EXPECT_FALSE(app->getMainMenu()->isVisible());
	app->toggleChangelog();
	game.frame();
	EXPECT_FALSE(app->getChangelog()->isVisible());
	EXPECT_TRUE(app->getMainMenu()->isVisible());

	// The user statistics replace the song browser.
	app->toggleSongBrowser();
	game.frame();
	app->showUserStatsScreen();
	game.frame();
	EXPECT_TRUE(app->getUserStatsScreen()->isVisible());
	EXPECT_FALSE(app->getSongBrowser()->isVisible());
}

// In a room the room screen stands where the main menu would.
TEST(RovaFrame, InARoomTheSongBrowserAndTheModSelectorGiveWayToTheRoom) {
	RovaHeadless game;
	Rova *app = game.app;
	// The session is a global shared by all tests, so the room is put back to a default one at the
	// end; a later test would otherwise start inside it.
	parlo.room.id = 12;
	parlo.room.player_count = 1;
	// Visibility is set directly here, which takes effect without a frame and gives the toggle
	// below an open song browser to close.
	app->getMainMenu()->setVisible(false);
	app->getSongBrowser()->setVisible(true);
	app->toggleSongBrowser();
	game.frame();
	EXPECT_FALSE(app->getSongBrowser()->isVisible());
	EXPECT_FALSE(app->getMainMenu()->isVisible());

	// The first toggle opens the selector, which keeps the room hidden; the second closes it and
	// the room appears, where outside a room the song browser would return.
	app->toggleModSelection();
	game.frame();
	EXPECT_FALSE(app->getRoom()->isVisible());
	app->toggleModSelection();
	game.frame();
	EXPECT_TRUE(app->getRoom()->isVisible());
	parlo.room = Room();
	parlo.in_match = false;
}

TEST(RovaFrame, TheModSelectorTakesTheSongBrowsersPlaceOutsideAPlay) {
	RovaHeadless game;
	Rova *app = game.app;
	app->getSongBrowser()->setVisible(true);
	app->toggleModSelection(true);
	// Unlike the switch itself, this flag is set as soon as the toggle is called with true, before
	// the frame runs.
	EXPECT_TRUE(app->getModSelector()->m_bWaitForF1KeyUp);
	game.frame();
	EXPECT_TRUE(app->getModSelector()->isVisible());
	EXPECT_FALSE(app->getSongBrowser()->isVisible());
	app->toggleModSelection();
	game.frame();
	EXPECT_FALSE(app->getModSelector()->isVisible());
	// The selector gives back the screen it replaced: the browser was open before, so it is the
	// browser that returns and not the main menu.
	EXPECT_TRUE(app->getSongBrowser()->isVisible());
}

TEST(RovaFrame, TheOptionsMenuReturnsToTheMainMenuOnlyWhenOpenedFromThere) {
	RovaHeadless game;
	Rova *app = game.app;
	app->getOptionsMenu()->setReturnToMainMenu(true);
	app->toggleOptionsMenu();
	game.frame();
	EXPECT_TRUE(app->getOptionsMenu()->isVisible());
	EXPECT_FALSE(app->getMainMenu()->isVisible());
	// The flag is already cleared once the menu is open, so the second toggle closes the options
	// without bringing the main menu back.
	EXPECT_FALSE(app->getOptionsMenu()->shouldReturnToMainMenu());

	app->toggleOptionsMenu();
	game.frame();
	EXPECT_FALSE(app->getOptionsMenu()->isVisible());
	EXPECT_FALSE(app->getMainMenu()->isVisible()) << "the flag was used up";
}

// A new skin is made pending and swapped in by the next update; the old one draws until then.
TEST(RovaFrame, AChangedSkinBecomesCurrentInTheNextUpdate) {
	RovaHeadless game;
	RovaSkin *first = game.app->getSkin();
	ASSERT_NE(first, nullptr);
	convar->getConVarByName("rova_skin")->setValue("Tidal");
	// Changing the setting does not touch the current skin, so code still holding the old pointer
	// in this frame keeps a live object.
	EXPECT_EQ(game.app->getSkin(), first);
	game.frame();
	ASSERT_NE(game.app->getSkin(), first);
	EXPECT_EQ(game.app->getSkin()->getName(), std::string("Tidal"));
	EXPECT_FALSE(game.app->getSkin()->isDefault());
	EXPECT_EQ(game.app->getSkin()->getFilePath(), std::string("/home/player/.local/share/velto/rova!/Skins/Tidal/"));

	// An empty name is ignored; a reload makes a fresh skin of the same name.
	RovaSkin *tidal = game.app->getSkin();
	// The pointer comparison after the frame shows that no new skin was made, not even one with
	// the same name.
	convar->getConVarByName("rova_skin")->setValue("");
	game.frame();
	EXPECT_EQ(game.app->getSkin(), tidal);
	// Puts a real name back after the empty one, so the reload below has a skin to load.
	convar->getConVarByName("rova_skin")->setValue("Tidal");
	game.frame();
	game.app->getSkin()->animationSpeedMultiplier = 3.0f;  // marks the old object
	convar->getConVarByName("rova_skin_reload")->exec();
	game.frame();
	// The mark tells old from new more surely than the pointer would, since an allocator may hand
	// the new skin the address of the freed one. The changed 3.0 is gone, and 1.0 is what a newly
	// made skin starts with.
	EXPECT_EQ(game.app->getSkin()->animationSpeedMultiplier, 1.0f) << "a fresh skin";
	EXPECT_EQ(game.app->getSkin()->getName(), std::string("Tidal"));
}

// ---- the play frame ------------------------------------------------------------------------------------

struct SkipCase {
	const char *name;
	// 0 stands for the time before the first object, the intro, and 3 for a gap in the middle of
	// the song, a break. Which of the two settings applies depends on it.
	int hitObjectIndex;
	bool introEnabled;
	bool breaksEnabled;
	bool loading;
	bool skips;
	// Whether the request survives the frame. While the beatmap loads it is kept for later; in the
	// other rows it is used up, even where the setting forbids the skip.
	bool staysScheduled;
};

TEST(RovaPlayFrame, ARequestedSkipSkipsTheIntroOrABreakWhenAllowed) {
	const SkipCase cases[] = {
	    {"intro", 0, true, true, false, true, false},
	    {"intro switched off", 0, false, true, false, false, false},
	    {"break", 3, true, true, false, true, false},
	    {"breaks switched off", 3, true, false, false, false, false},
	    {"still loading", 0, true, true, true, false, true},
	};
	for (const SkipCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A new game for each row, so neither a request left scheduled nor a recorded call carries
		// over to the next.
		RovaHeadless game;
		ScopedConVar intro("rova_skip_intro_enabled", c.introEnabled ? 1.0f : 0.0f);
		ScopedConVar breaks("rova_skip_breaks_enabled", c.breaksEnabled ? 1.0f : 0.0f);
		game.play();
		game.beatmap->skippable = true;
		game.beatmap->hitObjectIndex = c.hitObjectIndex;
		game.beatmap->loading = c.loading;
		RovaTestAccess::scheduleSkip(game.app);
		game.frame();
		const std::vector<std::string> calls = game.beatmap->controlCalls();
		// Counts the skips instead of comparing the whole list, so other control calls made in the
		// frame do not matter.
		EXPECT_EQ(std::count(calls.begin(), calls.end(), "skip"), c.skips ? 1 : 0);
		EXPECT_EQ(RovaTestAccess::isSkipScheduled(game.app), c.staysScheduled);
	}
}

// Both halves make the same local request on a skippable beatmap. Only the flag that says all
// players have skipped differs, so that flag alone decides.
TEST(RovaPlayFrame, InAMatchOnlyTheServersAllSkippedAnnouncementSkips) {
	RovaHeadless game;
	parlo.room.id = 3;
	parlo.room.player_count = 1;
	parlo.in_match = true;
	game.play();
	game.beatmap->skippable = true;
	RovaTestAccess::scheduleSkip(game.app);
	game.frame();
	EXPECT_TRUE(game.beatmap->controlCalls().empty());

	parlo.room.all_players_skipped = true;
	// Requested again, so the second frame has a skip to act on whatever became of the first
	// request.
	RovaTestAccess::scheduleSkip(game.app);
	game.frame();
	EXPECT_EQ(game.beatmap->controlCalls(), std::vector<std::string>{"skip"});
	parlo.room = Room();
	parlo.in_match = false;
}

TEST(RovaPlayFrame, ScrubbingSeeksToTheCursorAndSmoothScrubbingLetsTheMusicPlayOn) {
	RovaHeadless game;
	Mouse *mouse = game.engine->getMouse();
	game.play();
	RovaTestAccess::setSeekKey(game.app, true);

	game.environment->mouse = Vector2(320, 100);
	game.engine->onMouseLeftChange(true);
	game.frame();
	// With smooth scrubbing on, a resting cursor sends no further seek. The two frames together
	// therefore leave one seek in the list, to 320 / 1280 = 0.25 of the song.
	game.frame();  // the cursor rests
	ASSERT_EQ(mouse->getPos().x, 320.0f);
	// The order matters: a running fail animation is cancelled before the jump, and the score is
	// reset after it.
	EXPECT_EQ(game.beatmap->controlCalls(), (std::vector<std::string>{"cancelFailing", "seek 0.25", "resetScore"}));
	EXPECT_TRUE(game.app->isSeeking());

	game.beatmap->calls.clear();
	{
		ScopedConVar smooth("rova_scrubbing_smooth", 0.0f);
		// With smooth scrubbing off the same resting cursor seeks again, to the same 0.25. The
		// other two calls are not repeated.
		game.frame();
	}
	EXPECT_EQ(game.beatmap->controlCalls(), std::vector<std::string>{"seek 0.25"});

	// Paused, nothing scrubs.
	game.beatmap->calls.clear();
	game.beatmap->paused = true;
	// The cursor is moved as well, so the missing seek comes from the pause and not from a cursor
	// at rest.
	game.environment->mouse = Vector2(640, 100);
	game.frame();
	EXPECT_TRUE(game.beatmap->controlCalls().empty());
	EXPECT_FALSE(game.app->isSeeking());
	game.engine->onMouseLeftChange(false);
}

TEST(RovaPlayFrame, TheRightButtonStoresTheQuickSavePositionUnlessTheSongHasNoLength) {
	RovaHeadless game;
	game.play();
	RovaTestAccess::setSeekKey(game.app, true);
	game.environment->mouse = Vector2(640, 100);
	game.engine->onMouseRightChange(true);
	game.frame();
	// (1000 + 9000) x 0.5 / 20000
	EXPECT_FLOAT_EQ(game.app->getQuickSeekPercent(), 0.25f);

	// A length of 0 would make the sum divide by zero, so nothing may be stored. The 0.125 set
	// beforehand is a value the test can recognise; finding it unchanged shows that the held
	// button wrote nothing.
	game.beatmap->length = 0;
	RovaTestAccess::setQuickSaveTime(game.app, 0.125f);
	game.frame();
	EXPECT_FLOAT_EQ(game.app->getQuickSeekPercent(), 0.125f);
	game.engine->onMouseRightChange(false);
}

TEST(RovaPlayFrame, AHeldQuickRetryRestartsOnceItsTimeHasPassed) {
	RovaHeadless game;
	game.play();
	game.app->getPauseMenu()->setVisible(true);
	const float now = static_cast<float>(game.engine->getTime());
	// The stored value is the engine time at which the retry fires, not how long the key has been
	// held. 100 seconds ahead is out of reach of a single frame.
	RovaTestAccess::holdQuickRetry(game.app, now + 100.0f);
	game.frame();
	EXPECT_TRUE(game.beatmap->controlCalls().empty()) << "held too short";

	// Just in the past, so the next update finds the time reached.
	RovaTestAccess::holdQuickRetry(game.app, now - 0.01f);
	game.frame();
	EXPECT_EQ(game.beatmap->controlCalls(), std::vector<std::string>{"restart quick"});
	EXPECT_FALSE(game.app->getPauseMenu()->isVisible());
	// Zero means that no retry is pending; were the old time left in place, the next frame would
	// find it passed again and restart once more.
	EXPECT_EQ(RovaTestAccess::quickRetryTime(game.app), 0.0f);
}

// ---- flashlight and cursor rules ---------------------------------------------------------------------------

TEST(RovaFlashlight, TheRadiusShrinksAtCombo100AndAgainAt200) {
	// Each step takes off 0.1875: 1.0, then 0.8125 from combo 100, then 0.625 from 200. The rows
	// sit on both sides of each limit, and 5000 shows that there is no third step. The hard
	// setting gives the smallest radius even at combo 0.
	const struct {
		int combo;
		bool alwaysHard;
		float factor;
	} cases[] = {{0, false, 1.0f},   {99, false, 1.0f},   {100, false, 0.8125f}, {199, false, 0.8125f},
	             {200, false, 0.625f}, {5000, false, 0.625f}, {0, true, 0.625f}};
	RovaHeadless game;
	for (const auto &c : cases) {
		ScopedConVar hard("flashlight_always_hard", c.alwaysHard ? 1.0f : 0.0f);
		EXPECT_FLOAT_EQ(Rova::getFlashlightRadiusFactor(c.combo), c.factor) << c.combo;
	}
}

TEST(RovaFlashlight, TheLightEasesTowardsTheCursorAndSnapsWithoutADelay) {
	RovaHeadless game;
	ScopedConVar cheats("sv_cheats", 1.0f);  // the follow delay is a cheat setting
	const Vector2 from(0, 0), to(100, 40);
	// Half the delay: k = 0.5 moves k (2 - k) = 0.75 of the way.
	EXPECT_EQ(Rova::followFlashlight(from, to, 0.06f), Vector2(75, 30));
	// One second is far more than the delay of 0.12, so k has to be capped at 1, where k (2 - k)
	// is 1. Uncapped, k would be about 8.3 and the factor about -53, throwing the light far off to
	// the other side.
	EXPECT_EQ(Rova::followFlashlight(from, to, 1.0f), to) << "a long frame arrives";
	ScopedConVar noDelay("flashlight_follow_delay", 0.0f);
	// No delay and no frame time would be 0 / 0, so this case must be handled before the division
	// and give the target itself.
	EXPECT_EQ(Rova::followFlashlight(from, to, 0.0f), to);
}

TEST(RovaCursor, TheFadingCursorFadesWithComboAndAZeroComboHidesIt) {
	RovaHeadless game;
	EXPECT_FLOAT_EQ(Rova::getCursorAlphaForCombo(0), 1.0f);
	EXPECT_FLOAT_EQ(Rova::getCursorAlphaForCombo(25), 0.5f);
	// The first two values fit 1 - combo / 50. At 80 that would be -0.6, so the result is held at
	// 0.
	EXPECT_FLOAT_EQ(Rova::getCursorAlphaForCombo(80), 0.0f);
	ScopedConVar zero("rova_mod_fadingcursor_combo", 0.0f);
	// A setting of 0 would divide by zero, here even 0 / 0, and is answered with a hidden cursor.
	EXPECT_FLOAT_EQ(Rova::getCursorAlphaForCombo(0), 0.0f);
}

// ---- draw ------------------------------------------------------------------------------------------------

TEST(RovaDraw, OutsideAPlayTheFrameRateAndTheCursorAreDrawn) {
	RovaHeadless game;
	game.app->getMainMenu()->setVisible(false);  // the menu's own texts aside
	game.environment->mouse = Vector2(200, 150);
	// The frame carries the new mouse position from the environment into the engine; the draw
	// afterwards only reads it.
	game.frame();
	RecordingGraphics g;
	game.app->draw(&g);
	const std::vector<std::string> texts = g.named("text");
	// An assertion that stops the test, because the lines below index the list. The texts proper
	// are the last two entries, so they lie on top of their shadows.
	ASSERT_EQ(texts.size(), 4u) << "the rate and the frame time, each with its shadow";
	EXPECT_NE(texts[2].find(" fps at "), std::string::npos) << texts[2];
	EXPECT_NE(texts[3].find(" ms at "), std::string::npos) << texts[3];
	// The skin's cursor, last, centred on the mouse.
	const std::vector<std::string> images = g.named("image");
	// Calling back() on an empty list is undefined, so the test stops here if no image was drawn.
	ASSERT_FALSE(images.empty());
	EXPECT_NE(images.back().find(" at 200 150 "), std::string::npos) << images.back();

	g.clear();
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	game.app->draw(&g);
	EXPECT_TRUE(g.named("text").empty());
}

TEST(RovaDraw, APlayDrawsTheBeatmapThenTheCursorAtItsCursorPosition) {
	RovaHeadless game;
	game.play();
	// Differs from where the mouse is, so the check shows that a play takes the position from the
	// beatmap.
	game.beatmap->cursor = Vector2(400, 300);
	RecordingGraphics g;
	game.app->draw(&g);
	// No frame runs between starting the play and drawing, and the exact comparison shows that
	// drawing makes no control call on the beatmap.
	EXPECT_EQ(game.beatmap->calls, std::vector<std::string>{"draw"});
	const std::vector<std::string> images = g.named("image");
	ASSERT_FALSE(images.empty());
	EXPECT_NE(images.back().find(" at 400 300 "), std::string::npos) << images.back();
}

TEST(RovaDraw, TheHeldQuickRetryKeyDarkensTheFrame) {
	RovaHeadless game;
	game.play();
	ScopedConVar delay("rova_quick_retry_delay", 1.0f);
	// Half of the one second delay is still to go, which gives the alpha of 0.5 looked for below.
	RovaTestAccess::holdQuickRetry(game.app, static_cast<float>(game.engine->getTime()) + 0.5f);
	RecordingGraphics g;
	game.app->draw(&g);
	const std::vector<std::string> fills = g.named("fill");
	ASSERT_FALSE(fills.empty());
	// The last fill covers the whole window, so the darkening lies over the fills drawn before it.
	EXPECT_EQ(fills.back(), "fill 0 0 1280 720");
	const std::vector<std::string> alphas = g.named("alpha");
	// Searched for anywhere in the list, as other parts of the draw set alphas of their own.
	EXPECT_NE(std::find(alphas.begin(), alphas.end(), "alpha 0.5"), alphas.end());
}

}  // namespace
