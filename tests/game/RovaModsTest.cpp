// The mods, the speed and the play life cycle of the application, headless on the real Rova:
// the flags each source gives and the multipliers they make, the speed override and the mod
// selector's speed buttons, and what the three life-cycle calls leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConVar.h"
#include "ConVarGameLink.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "online/ParloSession.h"
#include "options/RovaOptionsMenu.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaRankingScreen.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// The callers dereference the result at once, so the name must belong to a setting that is already
// registered.
ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

// The active flags by their names in `rova_mods`, in one fixed order.
std::string activeMods(const Rova *app) {
	// Expected strings in the tables below must follow this order, not the order of the mod text:
	// "hrdtv2" reads back as "v2 dt hr". Moving an entry changes the expected text of each case
	// that has it together with a flag it moved past.
	const std::pair<const char *, bool> flags[] = {
	    {"auto", app->getModAuto()},       {"autopilot", app->getModAutopilot()}, {"relax", app->getModRelax()},
	    {"spunout", app->getModSpunout()}, {"target", app->getModTarget()},        {"v2", app->getModScorev2()},
	    {"fl", app->getModFlashlight()},   {"dt", app->getModDT()},                {"nc", app->getModNC()},
	    {"nf", app->getModNF()},           {"ht", app->getModHT()},                {"dc", app->getModDC()},
	    {"hd", app->getModHD()},           {"hr", app->getModHR()},                {"ez", app->getModEZ()},
	    {"sd", app->getModSD()},           {"ss", app->getModSS()},                {"nightmare", app->getModNightmare()},
	    {"td", app->getModTD()},
	};
	std::string out;
	for (const auto &[name, on] : flags) {
		if (!on) continue;
		// The separator goes in front of a name only once there is one before it, so no active
		// flag gives the empty string and a single flag has no stray space.
		if (!out.empty()) out += " ";
		out += name;
	}
	return out;
}

// The room and the remembered speed variant are process-wide: cleared for the length of a scope.
class CleanModSources {
public:
	// Resetting at both ends covers both directions: what an earlier test left behind cannot reach
	// this scope, and what this scope sets cannot reach the next test.
	CleanModSources() { reset(); }
	~CleanModSources() { reset(); }
	// A copy would reset the shared state in its own destructor, in the middle of the scope that
	// still relies on it.
	CleanModSources(const CleanModSources &) = delete;
	CleanModSources &operator=(const CleanModSources &) = delete;

private:
	// The room is replaced as a whole, so its mask, free-mod switch, win condition and slots go
	// back together. A source of flags added to the process-wide state has to be cleared here too,
	// or the order of the tests starts to matter.
	static void reset() {
		parlo.room = Room();
		parlo.user_id = 0;
		parlo.in_match = false;
		RovaTestAccess::setAlternateSpeedVariant(false);
	}
};

// Each test gets its own game, but the room, the user id and the speed variant outlive it, which
// is why the cleaner is a member next to the game.
class RovaModsTest : public ::testing::Test {
protected:
	CleanModSources clean;  // constructed before the game, gone after it
	RovaHeadless game;
};

TEST_F(RovaModsTest, ModTextsGiveTheirFlagsAndMultipliers) {
	struct Case {
		const char *text;
		const char *flags;
		// The expected score factors multiply: "ezht" is 0.5 * 0.3 = 0.15 and "spunoutfl" is 0.9 *
		// 1.12. Relax and autopilot bring a factor of 0, which wipes out whatever else is on.
		float score;
		float rawSpeed;
		float difficulty;
		float circleSize;
	};
	// Score v2 changes the factors of other mods. No fail alone gives 0.5 but 1.0 next to v2, and
	// "hrdtv2" gives 1.32 where the plain factors would make 1.06 * 1.12 = 1.1872. "dtnc" keeps
	// both flags and yet counts the speed-up once, at 1.5 and 1.12.
	const Case cases[] = {
	    {"", "", 1.0f, 1.0f, 1.0f, 1.0f},
	    {"autopilot", "autopilot", 0.0f, 1.0f, 1.0f, 1.0f},
	    {"autohd", "auto hd", 1.06f, 1.0f, 1.0f, 1.0f},
	    {"dtnc", "dt nc", 1.12f, 1.5f, 1.0f, 1.0f},
	    {"ezht", "ht ez", 0.15f, 0.75f, 0.5f, 0.5f},
	    {"dc", "dc", 0.3f, 0.75f, 1.0f, 1.0f},
	    {"hrdtv2", "v2 dt hr", 1.32f, 1.5f, 1.4f, 1.3f},
	    {"hr", "hr", 1.06f, 1.0f, 1.4f, 1.3f},
	    {"nf", "nf", 0.5f, 1.0f, 1.0f, 1.0f},
	    {"nfv2", "v2 nf", 1.0f, 1.0f, 1.0f, 1.0f},
	    {"relaxhdhrdt", "relax dt hd hr", 0.0f, 1.5f, 1.4f, 1.3f},
	    {"spunoutfl", "spunout fl", 0.9f * 1.12f, 1.0f, 1.0f, 1.0f},
	    {"practicetargetnerftd", "target td", 1.0f, 1.0f, 1.0f, 1.0f},
	    // A name inside another joined name does not count.
	    {"nightmare", "nightmare", 1.0f, 1.0f, 1.0f, 1.0f},
	    {"ssdt", "dt ss", 1.12f, 1.5f, 1.0f, 1.0f},
	    // Text between the names is skipped.
	    {"x-hd?", "hd", 1.06f, 1.0f, 1.0f, 1.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// Writing the setting is enough here: no updateMods call follows, so the flags and
		// multipliers have to be current as soon as the value is set.
		cvar("rova_mods")->setValue(EngineString(c.text));
		EXPECT_EQ(activeMods(game.app), c.flags);
		EXPECT_FLOAT_EQ(game.app->getScoreMultiplier(), c.score);
		EXPECT_FLOAT_EQ(game.app->getRawSpeedMultiplier(), c.rawSpeed);
		// With no speed override in this test, the effective speed has to equal the raw one that
		// the mods give.
		EXPECT_FLOAT_EQ(game.app->getSpeedMultiplier(), c.rawSpeed);
		EXPECT_FLOAT_EQ(game.app->getDifficultyMultiplier(), c.difficulty);
		EXPECT_FLOAT_EQ(game.app->getCSDifficultyMultiplier(), c.circleSize);

		// The engine's vanilla rule and the sound's nightcore rate read the same flags.
		const ConVarGameLink::ModFlags link = convarGameLink->getModFlags();
		// The right-hand sides come from the application and not from the table, because the flag
		// text compared above has already pinned them for this row.
		EXPECT_EQ(link.dt, game.app->getModDT());
		EXPECT_EQ(link.nc, game.app->getModNC());
		EXPECT_EQ(link.ht, game.app->getModHT());
		EXPECT_EQ(link.dc, game.app->getModDC());
		EXPECT_EQ(link.ez, game.app->getModEZ());
		EXPECT_EQ(link.hr, game.app->getModHR());
		EXPECT_EQ(link.nightmare, game.app->getModNightmare());
		EXPECT_EQ(link.targetPractice, game.app->getModTarget());
	}
}

// The settings go through the console here, so the whole path from a typed line to the beatmap is
// covered, not just the setting's own value.
TEST_F(RovaModsTest, ConsoleLinesSetTheModsAndTheSpeed) {
	game.play(false);
	Console::processCommand("rova_mods hddt");
	EXPECT_EQ(activeMods(game.app), "dt hd");
	// Double time is 1.5, and the last recorded speed is the one in force; earlier entries may
	// stem from starting the play.
	EXPECT_EQ(game.beatmap->speeds.back(), 1.5f);
	// The beatmap and the star rating follow every change.
	EXPECT_EQ(game.beatmap->modCalls.back(), "onModUpdate 11");
	EXPECT_GT(game.app->getSongBrowser()->getStarRecalculations(), 0);

	// The application floors its own multiplier, so 0.01 is read back as 0.05.
	Console::processCommand("rova_speed_override 0.01");
	EXPECT_FLOAT_EQ(game.app->getSpeedMultiplier(), 0.05f);
	// The beatmap gets the override as it stands; flooring it is the beatmap's.
	EXPECT_FLOAT_EQ(game.beatmap->speeds.back(), 0.01f);
	// An override below 1 swaps the speed mod for its slow counterpart, double time for half time
	// here, and leaves hidden alone.
	EXPECT_EQ(activeMods(game.app), "ht hd");

	// A negative value means no override, so the speed falls back to what the mods give.
	Console::processCommand("rova_speed_override -1");
	// Comparing with the raw multiplier instead of a literal keeps the check valid whichever speed
	// mod the override left switched on.
	EXPECT_FLOAT_EQ(game.app->getSpeedMultiplier(), game.app->getRawSpeedMultiplier());
}

// One table serves both sources, since most bits mean the same in a replay's mask and in a room's.
// Where bits overlap, the masks follow their own rules: 0x240 contains the double time bit 0x40
// but gives "nc" alone, 0x2800 contains the auto bit 0x800 but gives "autopilot" alone, while
// 0x4020 gives both "sd" and "ss".
TEST_F(RovaModsTest, ReplayAndRoomMasksGiveTheirFlags) {
	enum Source { REPLAY, ROOM };
	struct Case {
		Source source;
		uint32_t mask;
		uint8_t winCondition;
		// Half time and its variant share the bit 0x100, so the mask cannot tell them apart; the
		// remembered variant decides between "ht" and "dc".
		bool alternateVariant;
		const char *flags;
	};
	// The last row combines nine bits and expects nine flags, so a bit that is dropped or read as
	// its neighbour shows up in the text.
	const Case cases[] = {
	    {REPLAY, 0x240, 0, false, "nc"},
	    {REPLAY, 0x40, 0, false, "dt"},
	    {REPLAY, 0x20, 0, false, "sd"},
	    {ROOM, 0x20, 0, false, "sd"},
	    {REPLAY, 0x4020, 0, false, "sd ss"},
	    {ROOM, 0x4020, 0, false, "sd ss"},
	    {REPLAY, 0x2800, 0, false, "autopilot"},
	    {REPLAY, 0x800, 0, false, "auto"},
	    {ROOM, 0x800, 0, false, "auto"},
	    {REPLAY, 0x100, 0, false, "ht"},
	    {REPLAY, 0x100, 0, true, "dc"},
	    {ROOM, 0x100, 0, true, "dc"},
	    // Score v2 comes from the replay's bit, in a room from the win condition alone.
	    {REPLAY, 0x20000000, 0, false, "v2"},
	    {ROOM, 0x20000000, 0, false, ""},
	    {ROOM, 0, 3, false, "v2"},
	    {REPLAY, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x400 | 0x1000 | 0x800000, 0, false, "relax spunout target fl nf hd hr ez td"},
	};
	// All rows share this one game, so each row has to set every source again, including the ones
	// it does not use.
	game.play(true);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.source == REPLAY ? "replay " : "room ") << std::hex << c.mask);
		// The text names other mods; a replay or a room overrides them.
		cvar("rova_mods")->setValue(EngineString("hrdtfl"));
		RovaTestAccess::setAlternateSpeedVariant(c.alternateVariant);
		// Only one source may speak in a row: a room row turns the replay off and clears its mask,
		// and a replay row is left with the empty room assigned below.
		game.beatmap->watchingReplay = c.source == REPLAY;
		game.app->setReplayModsLegacy(c.source == REPLAY ? c.mask : 0);
		parlo.room = Room();
		if (c.source == ROOM) {
			parlo.room.id = 5;
			parlo.room.player_count = 1;
			parlo.room.mods = c.mask;
			parlo.room.win_condition = c.winCondition;
		}
		// The room and the replay switch are plain data without a callback, so nothing reads them
		// until this call. The write of the mod text above still ran with the previous row's
		// sources, and this call replaces its outcome.
		game.app->updateMods();
		EXPECT_EQ(activeMods(game.app), c.flags);
	}
}

TEST_F(RovaModsTest, AReplayResetsTheSpeedOverrideAndShowsTheCursor) {
	cvar("rova_speed_override")->setValue(1.2f);
	game.play(true);
	game.beatmap->watchingReplay = true;
	game.app->setReplayModsLegacy(0x40);
	// Hidden by hand first, so that a visible cursor afterwards can only come from the update.
	game.environment->cursorVisible = false;
	game.app->updateMods();
	// The setting itself is rewritten, not merely ignored, so the override does not come back when
	// the replay ends.
	EXPECT_EQ(cvar("rova_speed_override")->getString(), EngineString("-1"));
	EXPECT_FLOAT_EQ(game.app->getSpeedMultiplier(), 1.5f);
	EXPECT_FLOAT_EQ(game.beatmap->speeds.back(), 1.5f);
	EXPECT_TRUE(game.environment->cursorVisible);
	EXPECT_TRUE(RovaTestAccess::shouldCursorBeVisible(game.app));

	// The replay's mask stays as it was; ending the watching alone has to hide the cursor again.
	game.beatmap->watchingReplay = false;
	game.app->updateMods();
	EXPECT_FALSE(game.environment->cursorVisible);
}

TEST_F(RovaModsTest, ARoomMaskWithoutASpeedBitClearsDoubleTime) {
	cvar("rova_mods")->setValue(EngineString("dt"));
	// Without double time on at the start, its absence at the end would prove nothing, so the test
	// stops here if the text did not apply.
	ASSERT_TRUE(game.app->getModDT());
	parlo.room.id = 5;
	parlo.room.player_count = 1;
	// Hidden only, no speed bit. The room's mask replaces the player's own mods completely, so the
	// speed must return to 1 and must not stay at 1.5.
	parlo.room.mods = 0x8;
	game.app->updateMods();
	EXPECT_EQ(activeMods(game.app), "hd");
	EXPECT_FLOAT_EQ(game.app->getSpeedMultiplier(), 1.0f);
}

// With free mod on, the room's mask contributes only flashlight and double time; its hidden and no
// fail are dropped, and the rest comes from the player's slot.
TEST_F(RovaModsTest, AFreeModRoomTakesThePlayersOwnSlotButKeepsFlashlightAndSpeed) {
	parlo.user_id = 7;
	parlo.room.id = 5;
	parlo.room.player_count = 1;
	parlo.room.mods = 0x400 | 0x40 | 0x8 | 0x1;  // flashlight, double time, hidden, no fail
	parlo.room.freemod = true;
	// Slot 0 belongs to user 3. Taking it by mistake would still give hard rock, but not
	// autopilot, so the expected text tells the two slots apart.
	parlo.room.slots[0] = {0x04, 0, 3, 0x10};
	parlo.room.slots[2] = {0x04, 0, 7, 0x10 | 0x2000 | 0x800};  // hard rock, autopilot, auto
	// A second slot with the same user id 7 but another mask: the first match has to win, or the
	// result would carry 0x2 and lose hard rock and autopilot.
	parlo.room.slots[4] = {0x04, 0, 7, 0x2};
	game.app->updateMods();
	EXPECT_EQ(activeMods(game.app), "autopilot fl dt hr");

	// Without free mod the slots no longer count, and the room's whole mask applies to everyone:
	// hidden and no fail return, hard rock and autopilot go.
	parlo.room.freemod = false;
	game.app->updateMods();
	EXPECT_EQ(activeMods(game.app), "fl dt nf hd");
}

// An override below 1 selects the half time side and one above 1 the double time side. Which of
// the two variants comes on depends on the mods before it, the remembered variant and the
// nightcore setting.
TEST_F(RovaModsTest, TheSpeedOverrideDrivesTheSpeedButtons) {
	struct Case {
		const char *mods;
		bool alternateBefore;
		// The setting turns plain double time into its variant, as in "dt" at 1.25 giving "nc".
		// With no speed mod on beforehand it has no effect, and the same override gives "dt".
		bool nightcoreEnjoyer;
		float speedOverride;
		const char *flags;
		bool doubleTimeOn;
		bool halfTimeOn;
		// One value for both buttons: 0 is the plain mod and 1 the variant. Both buttons switch
		// together, although at most one of them is on.
		int state;
		bool alternateAfter;
	};
	const Case cases[] = {
	    {"dt", false, false, 0.8f, "ht", false, true, 0, false},
	    {"", true, false, 0.8f, "dc", false, true, 1, true},
	    {"nc", false, false, 1.25f, "nc", true, false, 1, true},
	    {"ht", false, false, 1.25f, "dt", true, false, 0, false},
	    {"dt", false, true, 1.25f, "nc", true, false, 1, true},
	    {"", false, true, 1.25f, "dt", true, false, 0, false},
	    // At 1 or without an override the buttons and the flags stay.
	    {"dc", true, false, 1.0f, "dc", false, false, 0, true},
	    {"dt", false, false, -1.0f, "dt", false, false, 0, false},
	};
	game.play(false);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.mods << " at " << c.speedOverride);
		RovaUIModSelectorModButton *doubleTime = game.app->getModSelector()->getModButtonDoubletime();
		RovaUIModSelectorModButton *halfTime = game.app->getModSelector()->getModButtonHalftime();
		// The buttons keep their state from row to row because the game is shared, so each row
		// starts with both of them off and at state 0.
		doubleTime->setOn(false, true);
		halfTime->setOn(false, true);
		doubleTime->setState(0, false);
		halfTime->setState(0, false);
		ScopedConVar enjoyer("nightcore_enjoyer", c.nightcoreEnjoyer ? 1.0f : 0.0f);
		// The old override has to go before the mods are written, since a standing override would
		// swap the row's speed mod before the row begins.
		cvar("rova_speed_override")->setValue(-1.0f);
		cvar("rova_mods")->setValue(EngineString(c.mods));
		// Set after the mods, so that nothing the writes above do to the variant can blur the
		// row's starting point.
		RovaTestAccess::setAlternateSpeedVariant(c.alternateBefore);

		// The tested step. The %g format writes 0.8 and -1 just as a user would type them.
		Console::processCommand(EngineString::format("rova_speed_override %g", c.speedOverride));
		EXPECT_EQ(activeMods(game.app), c.flags);
		EXPECT_EQ(doubleTime->isOn(), c.doubleTimeOn);
		EXPECT_EQ(halfTime->isOn(), c.halfTimeOn);
		EXPECT_EQ(doubleTime->getState(), c.state);
		EXPECT_EQ(halfTime->getState(), c.state);
		EXPECT_EQ(RovaTestAccess::isAlternateSpeedVariant(), c.alternateAfter);
		// A negative override reaches the beatmap as the raw speed: the row "dt" at -1 expects
		// 1.5, while "nc" at 1.25 expects 1.25 itself.
		EXPECT_FLOAT_EQ(game.beatmap->speeds.back(), c.speedOverride >= 0.0f ? c.speedOverride : game.app->getRawSpeedMultiplier());
	}
}

// The skin's factor is the animation speed divided by the speed of the music, so it has to be
// worked out again when either of them changes.
TEST_F(RovaModsTest, TheSkinAnimatesAtTheAnimationSpeedRelativeToTheMusic) {
	RovaSkin *skin = game.app->getSkin();
	ASSERT_NE(skin, nullptr);
	// Without a selected beatmap nothing plays, and the skin keeps its factor.
	skin->animationSpeedMultiplier = 1.0f;
	cvar("rova_mods")->setValue(EngineString("dt"));
	cvar("rova_animation_speed_override")->setValue(0.75f);
	EXPECT_FLOAT_EQ(skin->animationSpeedMultiplier, 1.0f);

	game.play(false);
	// The settings were written before there was a play, so the skin has not taken them yet; this
	// update applies them.
	game.app->updateMods();
	EXPECT_FLOAT_EQ(game.app->getAnimationSpeedMultiplier(), 0.75f);
	// 0.75 for the animation over 1.5 for double time gives 0.5.
	EXPECT_FLOAT_EQ(skin->animationSpeedMultiplier, 0.5f);

	// A skin that becomes current takes the factor at once.
	cvar("rova_skin_reload")->exec();
	// The reload only takes effect in a frame, and it puts a different skin object in place. The
	// old pointer must not be used after this, so it is fetched again below.
	game.frame();
	ASSERT_NE(game.app->getSkin(), skin);
	skin = game.app->getSkin();
	EXPECT_FLOAT_EQ(skin->animationSpeedMultiplier, 0.5f);

	cvar("rova_animation_speed_override")->setValue(0.01f);
	// The animation speed is floored at 0.05 before the division, so 0.01 gives 0.05 / 1.5 and not
	// 0.01 / 1.5.
	EXPECT_FLOAT_EQ(skin->animationSpeedMultiplier, 0.05f / 1.5f);

	// Without an animation override the animation follows the music: 2.0 over 2.0 leaves the skin
	// at 1.
	cvar("rova_animation_speed_override")->setValue(-1.0f);
	cvar("rova_speed_override")->setValue(2.0f);
	EXPECT_FLOAT_EQ(game.app->getAnimationSpeedMultiplier(), 2.0f);
	EXPECT_FLOAT_EQ(skin->animationSpeedMultiplier, 1.0f);
}

TEST_F(RovaModsTest, BeforeThePlayTheMenusCloseAndNoGameKeyStaysHeld) {
	Rova *app = game.app;
	game.play(false);
	// The pause menu first: showing it hides the mod selector.
	for (RovaScreen *screen : {static_cast<RovaScreen *>(app->getPauseMenu()), static_cast<RovaScreen *>(app->getMainMenu()),
	                           static_cast<RovaScreen *>(app->getModSelector()), static_cast<RovaScreen *>(app->getOptionsMenu())})
		screen->setVisible(true);
	// Held keys would otherwise carry over into the play, so each has to be released, from the
	// keyboard as well as from the mouse.
	RovaTestAccess::holdAllGameKeys(app);
	// The selector's cells are what `rova_mods` is rewritten from when it closes.
	app->getModSelector()->enableModsFromFlags(0x8);
	// Drops what starting the play and opening the menus recorded, so the exact list compared
	// below holds only the calls of onBeforePlayStart.
	game.beatmap->modCalls.clear();

	LogCapture log;
	app->onBeforePlayStart();
	EXPECT_TRUE(log.contains("Rova::onBeforePlayStart()\n"));
	EXPECT_FALSE(app->getMainMenu()->isVisible());
	EXPECT_FALSE(app->getModSelector()->isVisible());
	EXPECT_FALSE(app->getOptionsMenu()->isVisible());
	EXPECT_FALSE(app->getPauseMenu()->isVisible());
	EXPECT_FALSE(RovaTestAccess::isAnyGameKeyHeld(app));
	// The mods apply before the menus close, then again as the closing selector writes `rova_mods`
	// (through the setting's callback and the selector's own call).
	EXPECT_EQ(game.beatmap->modCalls,
	          (std::vector<std::string>{"setSpeed", "onModUpdate 11", "setSpeed", "onModUpdate 11", "setSpeed", "onModUpdate 11", "keyReleased1 key",
	                                    "keyReleased1 mouse", "keyReleased2 key", "keyReleased2 mouse"}));
	// The mod text was never written in this test. Hidden can only have come from the selector's
	// cells, by way of the selector closing.
	EXPECT_EQ(activeMods(app), "hd");
}

TEST_F(RovaModsTest, APlayStopsOutputDevicePollingUntilItEnds) {
	Rova *app = game.app;
	ConVar *interval = cvar("snd_change_check_interval");
	game.play(true);
	// A value other than 0, so that the reset at the start of the play can be seen.
	RovaTestAccess::setQuickSaveTime(app, 0.4f);

	LogCapture log;
	app->onPlayStart();
	EXPECT_TRUE(log.contains("Rova::onPlayStart()\n"));
	// An interval of 0 is the off state for the whole play.
	EXPECT_FLOAT_EQ(interval->getFloat(), 0.0f);
	EXPECT_FLOAT_EQ(app->getQuickSeekPercent(), 0.0f);

	app->onPlayEnd(true);
	EXPECT_TRUE(log.contains("Rova::onPlayEnd()\n"));
	// The first check ties the restored value to the setting's default, the second pins that
	// default at 0.5.
	EXPECT_FLOAT_EQ(interval->getFloat(), interval->getDefaultFloat());
	EXPECT_FLOAT_EQ(interval->getFloat(), 0.5f);
}

TEST_F(RovaModsTest, APlayWithALocalOffsetSaysSoBriefly) {
	// A local object that the song browser will point to. It is destroyed before the fixture's
	// game, so it has to be deselected at the end of the test.
	RovaDatabaseBeatmap difficulty(game.app, "demo.txt", "demo/");
	game.play(true);
	game.app->getSongBrowser()->setSelectedDifficulty(&difficulty);
	RovaNotificationOverlay *overlay = game.app->getNotificationOverlay();

	// Without an offset nothing is said.
	game.app->onPlayStart();
	EXPECT_EQ(overlay->getCurrent().text, EngineString(""));

	// The smallest int, written as a subtraction because 2147483648 itself does not fit an int. It
	// shows that the message formats the full range with its sign.
	difficulty.localoffset = -2147483647 - 1;
	game.app->onPlayStart();
	EXPECT_EQ(overlay->getCurrent().text, EngineString("Using local beatmap offset (-2147483648 ms)"));
	EXPECT_EQ(overlay->getCurrent().textColor, 0xffffffffu);
	// It stays as long as any message of 0.75 s.
	const float until = overlay->getCurrent().time;
	// No frame runs between the two messages, so equal end times mean equal durations.
	overlay->addNotification("for comparison", 0xffffffff, false, 0.75f);
	EXPECT_FLOAT_EQ(overlay->getCurrent().time, until);
	game.app->getSongBrowser()->setSelectedDifficulty(nullptr);
}

TEST_F(RovaModsTest, TheOSCursorShowsForAPlayThatTheGameSteers) {
	struct Case {
		const char *mods;
		bool replay;
		bool visible;
	};
	// The cursor shows when auto, autopilot or a replay moves it, and stays hidden when the player
	// does.
	const Case cases[] = {{"", false, false}, {"auto", false, true}, {"autopilot", false, true}, {"", true, true}};
	game.play(true);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mods);
		game.beatmap->watchingReplay = c.replay;
		cvar("rova_mods")->setValue(EngineString(c.mods));
		// Starts each row hidden, so a visible cursor must come from onPlayStart and not from the
		// row before.
		game.environment->cursorVisible = false;
		game.app->onPlayStart();
		EXPECT_EQ(game.environment->cursorVisible, c.visible);
		game.app->onPlayEnd(true);
		EXPECT_FALSE(game.environment->cursorVisible);
		EXPECT_FALSE(RovaTestAccess::shouldCursorBeVisible(game.app));
	}
}

// Walks through the ways a play can end. Each row builds its own game, because the scheduled
// follow-ups and the ranking screen's contents would otherwise leak into the next row.
TEST(RovaPlayEnd, AfterThePlayTheResultsOrTheSongBrowserFollow) {
	struct Case {
		const char *name;
		bool quit;
		bool endless;
		bool inMatch;
		bool resultsHanded;
		bool rankingShown;
		bool songBrowserToggled;
		bool randomBeatmap;
	};
	// Quitting goes back to the song browser, in endless mode too, except in a match, where
	// neither the browser nor the ranking screen opens. A finished match still hands over its
	// results.
	const Case cases[] = {
	    {"finished", false, false, false, true, true, false, false},
	    {"quit", true, false, false, false, false, true, false},
	    {"endless", false, true, false, false, false, false, true},
	    {"quit in endless", true, true, false, false, false, true, false},
	    {"finished in a match", false, false, true, true, false, false, false},
	    {"quit in a match", true, false, true, false, false, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Declared before the game, so it is destroyed after it and resets the shared state once
		// the game is gone.
		CleanModSources clean;
		RovaHeadless other;
		Rova *app = other.app;
		RovaDatabaseBeatmap difficulty(app, "demo.txt", "demo/");
		other.play(true);
		app->getSongBrowser()->setSelectedDifficulty(&difficulty);
		// Both menus are opened first, since otherwise finding them closed would say nothing about
		// the end of the play.
		app->getMainMenu()->setVisible(true);
		app->getPauseMenu()->setVisible(true);
		ScopedConVar endless("rova_mod_endless", c.endless ? 1.0f : 0.0f);
		parlo.in_match = c.inMatch;

		app->onPlayEnd(c.quit);
		// Cleared right after the call, so that the checks and the teardown of this game do not
		// run as if still in a match.
		parlo.in_match = false;

		RovaRankingScreen *ranking = app->getRankingScreen();
		// The null check matters: a ranking screen without a score and an application without one
		// would compare equal and pass as handed over.
		EXPECT_EQ(ranking->getScore() == app->getScore() && ranking->getScore() != nullptr, c.resultsHanded);
		EXPECT_EQ(ranking->getBeatmap() == other.beatmap.get(), c.resultsHanded);
		EXPECT_EQ(ranking->getDifficulty() == &difficulty, c.resultsHanded);
		EXPECT_EQ(ranking->isVisible(), c.rankingShown);
		// No frame has run since the play ended, so the follow-up is still only scheduled and can
		// be told apart here.
		EXPECT_EQ(RovaTestAccess::isSongBrowserToggleScheduled(app), c.songBrowserToggled);
		EXPECT_EQ(RovaTestAccess::isRandomBeatmapScheduled(app), c.randomBeatmap);
		// Endless mode leaves at once; everything else closes the play's menus.
		const bool closed = !c.randomBeatmap;
		EXPECT_EQ(app->getSongBrowser()->getPlayEnds(), closed ? 1 : 0);
		// Read only when the browser was told of an end; in endless mode there is no last end to
		// ask about.
		if (closed) {
			EXPECT_EQ(app->getSongBrowser()->wasLastPlayEndQuit(), c.quit);
		}
		EXPECT_EQ(app->getMainMenu()->isVisible(), !closed);
		EXPECT_EQ(app->getPauseMenu()->isVisible(), !closed);
		// The local difficulty is destroyed before the game of this row, so the browser must let
		// go of it first.
		app->getSongBrowser()->setSelectedDifficulty(nullptr);
	}
}

}  // namespace
