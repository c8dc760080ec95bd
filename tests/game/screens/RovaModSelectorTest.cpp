// The mod selector on the headless game: the legacy mask both ways, the click cycle of a cell with
// its sounds and the coupling of the speed cells, the `rova_mods` text, availability (settings and
// room rules), the keys, the layouts, the warning label and the cross of an unavailable cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUILabel.h"
#include "online/ParloSession.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "support/AudioFixtures.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScriptedMouse.h"
#include "support/ScopedConVar.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIButton.h"

namespace {

std::string text(const ConVar *cv) { return cv->getString().toUtf8(); }

// Cells are addressed as (x, y) in a grid of six columns and three rows. Tests click them directly
// or through the mouse and keys, then read the result from `rova_mods`, the cells themselves and
// played(). Toggling the selector takes effect in the next frame, which is why show() and
// toggleScheduled() run one.
class RovaModSelectorTest : public ::testing::Test {
protected:
	RovaModSelectorTest() {
		selector = game.app->getModSelector();
		mods = convar->getConVarByName("rova_mods", false);
		speedOverride = convar->getConVarByName("rova_speed_override", false);
		// The check sounds are tones of our own; the sound engine's clock ticks once per question,
		// so a sound's last start time tells whether it started since the last look.
		SoundEngine::setTimeSource([this] { return ++clock; });
		checkOn = AudioFixtures::loadSound(AudioFixtures::toneWav("modselector-check-on", 0.2), false, true);
		checkOff = AudioFixtures::loadSound(AudioFixtures::toneWav("modselector-check-off", 0.2), false, true);
		RovaSkin *skin = game.app->getSkin();
		// The skin's own sounds are kept so that the destructor can put them back. The game is
		// declared before checkOn and checkOff and so outlives them; without this the skin would
		// be left with pointers to destroyed sounds.
		savedOn = skin->checkOn;
		savedOff = skin->checkOff;
		skin->checkOn = checkOn.get();
		skin->checkOff = checkOff.get();
		selector->resetMods();
		// Takes the current start times as the baseline, so that nothing from the setup counts as
		// played in the test.
		played();
	}
	~RovaModSelectorTest() override {
		parlo.room = Room();
		parlo.daycore = false;
		RovaSkin *skin = game.app->getSkin();
		skin->checkOn = savedOn;
		skin->checkOff = savedOff;
		// The time source captures this fixture, so it must be gone before the fixture is.
		SoundEngine::setTimeSource(nullptr);
	}

	RovaUIModSelectorModButton *cell(int x, int y) { return selector->getModButton(x, y); }
	RovaUIModSelectorModButton *dt() { return cell(2, 1); }
	RovaUIModSelectorModButton *ht() { return cell(2, 0); }

	// "check-on", "check-off", both or "" since the last call.
	std::string played() {
		// Compares start times with those of the last call and then stores them, so asking twice
		// in a row gives "" the second time. Several starts of one sound count once, and
		// "check-on" is listed first whichever sound began first.
		std::string out;
		if (checkOn->getLastPlayTime() != lastOn) out += "check-on";
		if (checkOff->getLastPlayTime() != lastOff) out += out.empty() ? "check-off" : " check-off";
		lastOn = checkOn->getLastPlayTime();
		lastOff = checkOff->getLastPlayTime();
		return out;
	}
	bool key(int code) {
		KeyboardEvent e(code);
		selector->onKeyDown(e);
		return e.isConsumed();
	}
	void keyUp(int code) {
		KeyboardEvent e(code);
		selector->onKeyUp(e);
	}
	// Shows the selector at once, outside play.
	void show() {
		game.app->toggleModSelection(false);
		game.frame();
		// A fatal assertion in a helper leaves just the helper; the calling test goes on and is
		// reported as failed.
		ASSERT_TRUE(selector->isVisible());
	}
	// Runs a frame itself, so a toggle it reports has already happened: after a true result for an
	// open selector, the selector is hidden and show() can open it again.
	bool toggleScheduled() {
		// The scheduled toggle is carried out in the next frame.
		const bool before = selector->isVisible();
		game.frame();
		return selector->isVisible() != before;
	}

	// Declared before the game, so it is taken before the game starts and destroyed after the game
	// has gone.
	ConVarSnapshot snapshot;
	RovaHeadless game;
	RovaModSelector *selector = nullptr;
	ConVar *mods = nullptr;
	ConVar *speedOverride = nullptr;
	// The source increments before it answers, so the first time given out is 1 and cannot be
	// mistaken for the initial 0 in lastOn and lastOff.
	double clock = 0.0;
	std::unique_ptr<Sound> checkOn, checkOff;
	Sound *savedOn = nullptr, *savedOff = nullptr;
	double lastOn = 0.0, lastOff = 0.0;
};

// ---- the legacy mask ---------------------------------------------------------------------------------

TEST_F(RovaModSelectorTest, MasksTranslateBothWaysByTheNameOfTheShownState) {
	// The text lists the cells column by column, top to bottom. Mask 0x3093 is 0x2000 | 0x1000 |
	// 0x80 | 0x10 | 0x2 | 0x1 and gives ez, hr and relax from column 0, nf and autopilot from
	// column 1, and spunout from column 2.
	struct Case {
		uint32_t mask;
		bool daycore;
		bool nightcoreEnjoyer;
		const char *text;  // `rova_mods` after enabling the mask
		uint32_t back;     // getModFlags afterwards
	};
	const Case cases[] = {
	    {0x48, false, false, "dthd", 0x48},
	    {0x240, false, false, "nc", 0x240},
	    {0x4020, false, false, "ss", 0x4020},
	    {0x20, false, false, "sd", 0x20},
	    {0x100, false, false, "ht", 0x100},
	    {0x100, true, false, "dc", 0x100},
	    {0x400, false, false, "fl", 0x400},
	    {0x800000, false, false, "practicetarget", 0x800000},
	    {0x3093, false, false, "ezhrrelaxnfautopilotspunout", 0x3093},
	    {0, false, false, "", 0},
	    // The reversed speed states keep their meaning on the wire.
	    {0x40, false, true, "dt", 0x40},
	    {0x240, false, true, "nc", 0x240},
	    {0x100, true, true, "dc", 0x100},
	    {0x100, false, true, "ht", 0x100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << std::hex << c.mask << " daycore " << c.daycore << " enjoyer " << c.nightcoreEnjoyer);
		ScopedConVar enjoyer("nightcore_enjoyer", c.nightcoreEnjoyer ? 1.0f : 0.0f);
		// Comes after the setting has changed, so that the cells follow it before the mask is
		// applied.
		selector->updateButtons(false);
		selector->resetMods();
		// Must be set before the mask is enabled, since 0x100 alone does not say which half-time
		// variant is meant: with the flag it becomes "dc", without it "ht".
		parlo.daycore = c.daycore;
		selector->enableModsFromFlags(c.mask);
		EXPECT_EQ(text(mods), c.text);
		EXPECT_EQ(selector->getModFlags(), c.back);
	}
	// Enabling is silent.
	EXPECT_EQ(played(), "");
}

TEST_F(RovaModSelectorTest, AnEmptyMaskLeavesTheSpeedAndPerfectCellsAsTheyWere) {
	// Both speed cells show one variant: daycore with nightcore.
	parlo.daycore = true;
	// This mask holds the bits of both speed cells, a combination that clicking does not give,
	// because a click on one speed cell switches the other off. It lets one test look at both.
	selector->enableModsFromFlags(0x240 | 0x4020 | 0x100 | 0x1 | 0x2 | 0x8 | 0x10 | 0x80 | 0x1000 | 0x2000 | 0x800000 | 0x400);
	// Zero is not the same as a reset: the plain cells below go off, while both speed cells and
	// the sd/ss cell at (1, 1) stay on. Code that needs a clean grid has to call resetMods()
	// first, as the mask test does.
	selector->enableModsFromFlags(0);
	EXPECT_TRUE(dt()->isOn());
	EXPECT_EQ(dt()->getActiveModName().toUtf8(), std::string("nc"));
	EXPECT_TRUE(cell(1, 1)->isOn());
	EXPECT_TRUE(ht()->isOn());
	for (const auto &[x, y] : std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {5, 1}, {3, 1}, {0, 1}, {0, 2}, {2, 2}, {1, 2}, {4, 2}, {4, 1}})
		EXPECT_FALSE(cell(x, y)->isOn()) << x << "," << y;
}

// ---- clicks ------------------------------------------------------------------------------------------

TEST_F(RovaModSelectorTest, ThreeClicksOnDoubleTimeGiveDtThenNcThenOff) {
	// Read while the cell is off, because the on pose is measured relative to it: 1.25 times the
	// scale and a rotation of 6.
	const float base = dt()->getImageScale().x;
	dt()->onClicked();
	EXPECT_TRUE(dt()->isOn());
	EXPECT_EQ(text(mods), "dt");
	EXPECT_EQ(played(), "check-on");

	// Ten frames of 0.01 s add up to 0.1 s, by which time the pose must have been reached.
	for (int i = 0; i < 10; i++) game.frame(0.01);
	EXPECT_NEAR(dt()->getImageScale().x, 1.25f * base, 1e-4f);
	EXPECT_NEAR(dt()->getImageRotation(), 6.0f, 1e-4f);

	// The state change bounces: back to the base pose first, then out to the on pose.
	dt()->onClicked();
	EXPECT_EQ(text(mods), "nc");
	EXPECT_EQ(played(), "check-on");
	float lowest = dt()->getImageScale().x;
	for (int i = 0; i < 10; i++) {
		game.frame(0.01);
		lowest = std::min(lowest, dt()->getImageScale().x);
	}
	// Without the bounce the scale would stay at 1.25 times the base throughout; falling below 1.2
	// shows that it went back towards the base in between.
	EXPECT_LT(lowest, 1.2f * base);
	EXPECT_NEAR(dt()->getImageScale().x, 1.25f * base, 1e-4f);
	// The half-time cell mirrors the variant while it stays off.
	EXPECT_FALSE(ht()->isOn());
	EXPECT_EQ(ht()->getActiveModName().toUtf8(), std::string("dc"));

	// The click after the last state switches the cell off and returns it to state 0, so the next
	// cycle starts with dt again. The half-time cell goes back to ht along with it.
	dt()->onClicked();
	EXPECT_FALSE(dt()->isOn());
	EXPECT_EQ(dt()->getState(), 0);
	EXPECT_EQ(text(mods), "");
	EXPECT_EQ(played(), "check-off");
	EXPECT_EQ(ht()->getActiveModName().toUtf8(), std::string("ht"));
}

TEST_F(RovaModSelectorTest, DoubleTimeSwitchesHalfTimeOffSilentlyAndEndsTheSpeedOverride) {
	ht()->onClicked();
	// Throws away the sound of the half-time click, so that the check at the end covers the
	// double-time click alone.
	played();
	speedOverride->setValue(0.8f);
	dt()->onClicked();
	EXPECT_FALSE(ht()->isOn());
	EXPECT_TRUE(dt()->isOn());
	// -1 is the value left once the override has ended; the 0.8 set above must not survive the
	// choice of a speed mod.
	EXPECT_EQ(speedOverride->getFloat(), -1.0f);
	// One sound: the double-time cell's, not the switched-off half-time cell's.
	EXPECT_EQ(played(), "check-on");
	EXPECT_EQ(text(mods), "dt");
}

TEST_F(RovaModSelectorTest, OnePoseForSilentSwitchesAndASingleStateCellToggles) {
	RovaUIModSelectorModButton *hd = cell(3, 1);
	// With a base scale of 2 the on pose is 2 × 1.25 = 2.5, which shows that the pose builds on
	// the base scale and not on a fixed size.
	hd->setBaseScale(2.0f, 2.0f);
	hd->setOn(true, true);
	// Zero-time animations land at the next update of the handler.
	game.frame();
	EXPECT_FLOAT_EQ(hd->getImageScale().x, 2.5f);
	EXPECT_FLOAT_EQ(hd->getImageRotation(), 6.0f);
	EXPECT_EQ(played(), "");

	hd->onClicked();
	EXPECT_FALSE(hd->isOn());
	hd->onClicked();
	EXPECT_TRUE(hd->isOn());
	// With one state there is nothing to advance to, so clicks alternate between on and off and
	// the state index stays 0.
	EXPECT_EQ(hd->getState(), 0);
}

TEST_F(RovaModSelectorTest, TheTextFollowsGridOrderAndHidingWritesItOnceMore) {
	cell(3, 1)->onClicked();  // hd
	cell(0, 1)->onClicked();  // hr
	// hd was clicked first, but hr sits in column 0 and hd in column 3, so the text does not
	// depend on the click order.
	EXPECT_EQ(text(mods), "hrhd");
	EXPECT_EQ(game.app->getModHR(), true);
	EXPECT_EQ(game.app->getModHD(), true);

	show();
	selector->resetMods();
	// Written past the selector, with all cells off. Hiding builds the text from the cells again,
	// so the stale value has to give way to an empty one.
	mods->setValue(EngineString("stale"));
	game.app->toggleModSelection(false);
	game.frame();
	EXPECT_FALSE(selector->isVisible());
	EXPECT_EQ(text(mods), "");
}

TEST_F(RovaModSelectorTest, TheMouseClicksACellAndHoverShowsItsTooltipUnlessCrossedOut) {
	show();
	ScriptedMouse mouse(game.engine->getMouse());
	const auto centre = [&](RovaUIModSelectorModButton *b) { return b->getPos() + b->getSize() / 2.0f; };
	const auto hover = [&](RovaUIModSelectorModButton *b) {
		game.environment->mouse = centre(b);
		mouse.moveTo(centre(b)).frame(selector);
		std::vector<std::string> lines;
		for (const EngineString &line : game.app->getTooltipOverlay()->getLines()) lines.push_back(line.toUtf8());
		return lines;
	};

	EXPECT_EQ(hover(cell(1, 0)), (std::vector<std::string>{"You can't fail. No matter what.", "NOTE: To disable drain completely:",
	                                                       "Options > Gameplay > Mechanics > \"Select HP Drain\" > \"None\"."}));
	// The two clicks move the cell from sd to ss, so the tooltip read afterwards must be the one
	// for ss.
	mouse.click(selector, centre(cell(1, 1)).x, centre(cell(1, 1)).y);
	EXPECT_EQ(text(mods), "sd");
	EXPECT_EQ(played(), "check-on");
	// The tooltip follows the state shown.
	mouse.click(selector, centre(cell(1, 1)).x, centre(cell(1, 1)).y);
	EXPECT_EQ(hover(cell(1, 1)), (std::vector<std::string>{"SS or quit."}));

	// A crossed-out cell fills in no tooltip.
	game.app->getTooltipOverlay()->begin();
	game.app->getTooltipOverlay()->end();
	// Set directly, without any room or setting behind it, so this checks the cell's own handling
	// of the flag. Calling updateButtons() would work the flag out anew.
	cell(4, 0)->available = false;
	EXPECT_EQ(hover(cell(4, 0)), std::vector<std::string>{});
	mouse.click(selector, centre(cell(4, 0)).x, centre(cell(4, 0)).y);
	EXPECT_FALSE(cell(4, 0)->isOn());
}

TEST_F(RovaModSelectorTest, ACellWithoutStatesIgnoresClicks) {
	// (3,0) and (5,0) hold no mod.
	for (RovaUIModSelectorModButton *empty : {cell(3, 0), cell(5, 0)}) {
		EXPECT_FALSE(empty->isVisible());
		empty->onClicked();
		EXPECT_FALSE(empty->isOn());
	}
	EXPECT_EQ(text(mods), "");
}

// ---- availability ------------------------------------------------------------------------------------

TEST_F(RovaModSelectorTest, TouchDeviceAndDrainSettingsCrossTheirCellsOut) {
	{
		ScopedConVar touch("rova_mod_touchdevice", 1.0f);
		selector->updateButtons(false);
		EXPECT_FALSE(cell(5, 1)->available);
		// Switches the cell off silently while the setting is still in force, so the check after
		// the block starts from an off cell.
		cell(5, 1)->setOn(false, true);
	}
	// Restoring the setting does not make the cell available by itself; availability is worked out
	// again in updateButtons().
	selector->updateButtons(false);
	EXPECT_TRUE(cell(5, 1)->available);

	ScopedConVar cheats("sv_cheats", 1.0f);
	ScopedConVar drain("rova_drain_type", 1.0f);
	if (!drain.exists()) return;  // the drain setting comes with the play
	selector->updateButtons(false);
	EXPECT_FALSE(cell(1, 0)->available);
	// A click on an unavailable cell must neither switch it on nor play a sound.
	cell(1, 0)->onClicked();
	EXPECT_FALSE(cell(1, 0)->isOn());
	EXPECT_EQ(played(), "");
}

// Three cells are crossed out in any room. A free mod player who is not the host also loses both
// speed cells, (2, 0) and (2, 1), and the cell at (4, 2).
TEST_F(RovaModSelectorTest, RoomRulesCrossOutTheirCells) {
	struct Case {
		bool freemod, host;
		std::vector<std::pair<int, int>> crossed;
	};
	const std::vector<std::pair<int, int>> always = {{3, 2}, {4, 0}, {5, 2}};  // auto, nightmare, score v2
	const Case cases[] = {
	    {false, false, always},
	    {false, true, always},
	    {true, true, always},
	    {true, false, {{3, 2}, {4, 0}, {5, 2}, {2, 0}, {2, 1}, {4, 2}}},
	};
	// Host or not is decided by comparing this id with host_id, so it must be set before the
	// buttons are updated.
	parlo.user_id = 1000;
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << "freemod " << c.freemod << " host " << c.host);
		parlo.room = Room();
		parlo.room.player_count = 2;
		parlo.room.freemod = c.freemod;
		parlo.room.host_id = c.host ? 1000 : 2000;
		selector->updateButtons(false);
		for (int x = 0; x < 6; x++) {
			for (int y = 0; y < 3; y++) {
				// All 18 cells are checked, so a cell crossed out without being listed fails the
				// test as much as a listed one that is still available.
				const bool crossed = std::find(c.crossed.begin(), c.crossed.end(), std::make_pair(x, y)) != c.crossed.end();
				EXPECT_EQ(cell(x, y)->available, !crossed) << x << "," << y;
			}
		}
	}
	// Out of the room its rules must be lifted again, including the three that held in each case
	// above.
	parlo.user_id = 0;
	parlo.room = Room();
	selector->updateButtons(false);
	for (int x = 0; x < 6; x++)
		for (int y = 0; y < 3; y++) EXPECT_TRUE(cell(x, y)->available) << x << "," << y;
}

// ---- keys --------------------------------------------------------------------------------------------

TEST_F(RovaModSelectorTest, KeysCloseResetAndClickTheirCells) {
	struct Case {
		const char *name;
		int code;
		bool waitForRelease;
		bool closes;
	};
	const Case cases[] = {
	    {"2", '2', false, true},
	    {"Enter", KEY_ENTER, false, true},
	    {"Escape", KEY_ESCAPE, false, true},
	    {"F1", KEY_F1, false, true},
	    {"F1 that just opened it", KEY_F1, true, false},
	    {"a letter", 'P', false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		show();
		selector->setWaitForF1KeyUp(c.waitForRelease);
		// An open selector consumes the key even if it does nothing with it, as with the letter
		// and the held F1.
		EXPECT_TRUE(key(c.code));
		EXPECT_EQ(toggleScheduled(), c.closes);
		// show() toggles, so a selector left open by a key that does not close it must be hidden
		// here, or the next round would close it instead of opening it.
		if (selector->isVisible()) {
			game.app->toggleModSelection(false);
			game.frame();
		}
	}

	// The release of F1 lets the next press close.
	show();
	selector->setWaitForF1KeyUp(true);
	keyUp(KEY_F1);
	key(KEY_F1);
	EXPECT_TRUE(toggleScheduled());

	// The bound pause key closes too.
	ScopedConVar pause("rova_key_game_pause", static_cast<float>('P'));
	show();
	key('P');
	EXPECT_TRUE(toggleScheduled());

	show();
	key(RovaKeyBindings::MOD_HIDDEN.getInt());
	key(RovaKeyBindings::MOD_DOUBLETIME.getInt());
	// The keys arrive as hidden, then double time, yet the text follows the grid, with column 2
	// before column 3. The two clicks show up as a single "check-on", since played() does not
	// count starts.
	EXPECT_EQ(text(mods), "dthd");
	EXPECT_EQ(played(), "check-on");
	key('1');
	EXPECT_EQ(text(mods), "");
	EXPECT_EQ(played(), "check-off");
	EXPECT_TRUE(selector->isVisible());
}

TEST_F(RovaModSelectorTest, AHiddenSelectorTakesNoKeys) {
	EXPECT_FALSE(selector->isVisible());
	// The key stays unconsumed, so a hidden selector does not keep it from other listeners.
	EXPECT_FALSE(key(RovaKeyBindings::MOD_HIDDEN.getInt()));
	EXPECT_EQ(text(mods), "");
}

// ---- layout, drawing, labels -------------------------------------------------------------------------

TEST_F(RovaModSelectorTest, InPlayTheGridSitsAtTheBottomAndSlidesUp) {
	show();
	const float middleTop = cell(0, 0)->getPos().y;
	// The middle between the top edge of the first row and the bottom edge of the last; outside
	// play it must lie within a pixel of the middle of the screen.
	const float middleCentre = middleTop + (cell(0, 2)->getPos().y + cell(0, 2)->getSize().y - middleTop) / 2.0f;
	EXPECT_NEAR(middleCentre, Rova::getScreenHeight() / 2.0f, 1.0f);
	EXPECT_TRUE(selector->getResetButton()->isVisible());
	// Closed before play starts, because show() toggles and would otherwise hide the open
	// selector.
	game.app->toggleModSelection(false);
	game.frame();

	game.play(true);
	show();
	const float bottom = cell(0, 2)->getPos().y + cell(0, 2)->getSize().y;
	EXPECT_LT(bottom, static_cast<float>(Rova::getScreenHeight()));
	EXPECT_GT(cell(0, 0)->getPos().y, Rova::getScreenHeight() / 2.0f);
	EXPECT_FALSE(selector->getResetButton()->isVisible());
	EXPECT_FALSE(selector->getScoreMultiplierLabel()->isVisible());

	// Right after opening the grid is drawn a full grid height lower, and it rises over 0.1 s.
	RecordingGraphics g;
	selector->draw(&g);
	const float slideStart = selector->getSlideAnimation();
	EXPECT_LT(slideStart, 0.5f);
	// Twelve frames make 0.12 s, a little more than the 0.1 s slide, so the animation must have
	// ended at exactly 1.
	for (int i = 0; i < 12; i++) game.frame(0.01);
	EXPECT_FLOAT_EQ(selector->getSlideAnimation(), 1.0f);

	// Hidden during play, it is still drawn while it slides out.
	game.app->toggleModSelection(false);
	game.frame();
	g.clear();
	// isVisible() is already false here, so drawing cannot depend on it alone. Once the slide is
	// over, the same call must draw nothing.
	selector->draw(&g);
	EXPECT_FALSE(g.calls.empty());
	for (int i = 0; i < 12; i++) game.frame(0.01);
	g.clear();
	selector->draw(&g);
	EXPECT_TRUE(g.calls.empty());
	game.play(false);
}

TEST_F(RovaModSelectorTest, AnUnavailableCellIsCrossedOverTheSquareOfItsLongerSide) {
	RovaUIModSelectorModButton *nightmare = cell(4, 0);
	nightmare->setVisible(true);
	nightmare->setPos(10, 20);
	nightmare->setSize(100, 60);
	nightmare->available = false;
	RecordingGraphics g;
	nightmare->draw(&g);
	// The longer side is 100, so the cross spans (10, 20) to (110, 120) and reaches below the
	// cell, whose bottom edge is at 80. Each diagonal is drawn twice, one pixel apart in x, which
	// makes the stroke thicker.
	EXPECT_EQ(g.named("line"), (std::vector<std::string>{"line 11 20 111 120", "line 10 20 110 120", "line 111 20 11 120",
	                                                     "line 110 20 10 120"}));
	g.clear();
	nightmare->available = true;
	nightmare->draw(&g);
	EXPECT_TRUE(g.named("line").empty());
}

TEST_F(RovaModSelectorTest, TheMultiplierLabelAndTheWarningFollowTheMods) {
	const auto label = [&] { return selector->getScoreMultiplierLabel(); };
	selector->updateScoreMultiplierLabelText();
	EXPECT_EQ(label()->getText().toUtf8(), std::string("Score Multiplier: 1.00X"));
	cell(3, 1)->onClicked();  // hidden raises the multiplier
	EXPECT_GT(game.app->getScoreMultiplier(), 1.0f);
	// The expected text is formatted from the game's own multiplier, so the test does not depend
	// on the exact value for hidden, just on it being above 1.
	EXPECT_EQ(label()->getText().toUtf8(), std::string(EngineString::format("Score Multiplier: %.2fX", game.app->getScoreMultiplier()).toUtf8()));
	// Hidden goes off before easy is clicked; with both on, the raised and the lowered factor
	// would mix and the check below 1 would not speak for easy alone.
	cell(3, 1)->onClicked();
	cell(0, 0)->onClicked();  // easy lowers it
	EXPECT_LT(game.app->getScoreMultiplier(), 1.0f);

	// The vanilla check reaches the label through the game link.
	ASSERT_TRUE(game.app->hasScoreSubmissionWarningLabel());
	game.app->setScoreSubmissionWarningVisible(true);
	EXPECT_TRUE(selector->getWarningLabel()->isVisible());
	EXPECT_EQ(selector->getWarningLabel()->getText().toUtf8(),
	          std::string("WARNING: Score submission will be disabled due to non-vanilla mod selection."));
	game.app->setScoreSubmissionWarningVisible(false);
	EXPECT_FALSE(selector->getWarningLabel()->isVisible());
}

}  // namespace
