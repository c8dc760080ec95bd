// A score row's texts and its "Use Mods" action, on the application object with UTC as the local
// time zone and a fixed clock. Scores are records built here: the game's own plays (some with
// experimental mods), imported ones and those of the main client's file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScoreRecords.h"
#include "support/SoundProbe.h"

namespace {

constexpr uint64_t NOW = 1800000000;  // the fixed clock
uint64_t fixedClock() { return NOW; }

// Every test builds this fixture anew. The application is a member, so it is already running when
// the constructor body sets the time zone and the clock. Members are destroyed in reverse order:
// the rows go first, while game.app still exists, and snapshot goes last, after the application.
// Keep that declaration order when adding members.
class RovaUISongBrowserScoreButtonTest : public ::testing::Test {
protected:
	RovaUISongBrowserScoreButtonTest() {
		const char *tz = std::getenv("TZ");
		// setenv may invalidate the pointer that getenv returned, so the value is copied first.
		// hadTZ tells an unset TZ from one set to an empty string, which the destructor has to put
		// back differently.
		savedTZ = tz != nullptr ? tz : "";
		hadTZ = tz != nullptr;
		setenv("TZ", "UTC", 1);
		// The C library keeps its own copy of the zone; tzset makes it take the new TZ before a
		// row formats a date.
		tzset();
		RovaUISongBrowserScoreButton::setClock(fixedClock);
	}
	~RovaUISongBrowserScoreButtonTest() override {
		// The clock is installed through a static function, so it would otherwise outlast this
		// fixture and reach tests that expect the real time.
		RovaUISongBrowserScoreButton::setClock(nullptr);
		if (hadTZ)
			setenv("TZ", savedTZ.c_str(), 1);
		else
			unsetenv("TZ");
		tzset();
	}

	// A row of that style holding the score.
	RovaUISongBrowserScoreButton &row(const RovaDatabase::Score &score, RovaUISongBrowserScoreButton::STYLE style =
	                                                                         RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER,
	                                  const RovaDatabaseBeatmap *difficulty = nullptr) {
		// Each row lives on the heap behind a unique_ptr, so the returned reference stays valid
		// when later calls grow the vector. Tests rely on this: fc is read again after three more
		// rows have been made.
		rows.push_back(std::make_unique<RovaUISongBrowserScoreButton>(game.app, nullptr, 0, 0, 400, 60, style));
		rows.back()->setScore(score, difficulty);
		return *rows.back();
	}

	static std::string str(const EngineString &s) { return s.toUtf8(); }
	static std::vector<std::string> lines(const RovaUISongBrowserScoreButton &b) {
		std::vector<std::string> out;
		for (const EngineString &line : b.getTooltipLines()) out.push_back(line.toUtf8());
		return out;
	}

	ConVarSnapshot snapshot;
	RovaHeadless game;
	std::string savedTZ;
	bool hadTZ = false;
	std::vector<std::unique_ptr<RovaUISongBrowserScoreButton>> rows;
};

// ---- mods -----------------------------------------------------------------------------------------------

TEST_F(RovaUISongBrowserScoreButtonTest, ModTextsForDisplayAndForTheModSetting) {
	// One mod mask with both texts built from it. The setting text starts with two spaces even for
	// mask 0, and its order is not that of the display text: 0x18 shows as HD,HR but is stored as
	// hrhd. Mask 0x240 is 0x200 plus 0x40; the display hides the second bit behind NC, while the
	// setting writes dt and nc.
	struct Case {
		uint32_t mods;
		const char *display;
		const char *setting;
	};
	const Case cases[] = {
	    {0, "", "  "},
	    {0x20, "SD,PF", "  sdss,"},          // sudden death alone reads as perfect too
	    {0x240, "NC", "  dtnc"},             // nightcore carries the double-time bit
	    {0x40, "DT", "  dt"},
	    {0x18, "HD,HR", "  hrhd"},
	    {0x408, "HD,FL", "  hdfl"},          // flashlight is carried over after hidden
	    {0x102, "EZ,HT", "  ezht"},
	    {0x800000 | 0x20000000, "v2,Target", "  practicetargetv2"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mods);
		EXPECT_EQ(str(RovaUISongBrowserScoreButton::getModsStringForDisplay(c.mods)), c.display);
		EXPECT_EQ(str(RovaUISongBrowserScoreButton::getModsStringForConVar(c.mods)), c.setting);
	}
}

TEST_F(RovaUISongBrowserScoreButtonTest, ExperimentalModsAddOnePlusEachAndAToolTipLineWithTheirNames) {
	RovaDatabase::Score score = makeScore(NOW - 10, 1000);
	score.modsLegacy = 0x18;
	// Setting names are separated by semicolons. Two names give two plus signs, which join the
	// list as a single entry: HD,HR becomes HD,HR,++.
	score.experimentalModsConVars = "rova_mod_wobble;rova_mod_jigsaw1;";
	RovaUISongBrowserScoreButton &b = row(score);
	EXPECT_EQ(str(b.getModsText()), "HD,HR,++");
	const std::vector<std::string> tooltip = lines(b);
	// This check has to be fatal, because the indexed reads below would run past the end of a
	// shorter vector. The names follow the Mods line in their stored order.
	ASSERT_EQ(tooltip.size(), 6u);
	EXPECT_EQ(tooltip[3], "Mods: HD,HR,++");
	EXPECT_EQ(tooltip[4], "+ rova_mod_wobble");
	EXPECT_EQ(tooltip[5], "+ rova_mod_jigsaw1");

	RovaDatabase::Score plain = makeScore(NOW - 10, 1000);
	EXPECT_EQ(lines(row(plain))[3], "Mods: None");
	// With no ordinary mods in front of it the plus stands alone, without a leading comma.
	plain.experimentalModsConVars = "rova_mod_wobble;";
	EXPECT_EQ(str(row(plain).getModsText()), "+");
}

// ---- texts --------------------------------------------------------------------------------------------

TEST_F(RovaUISongBrowserScoreButtonTest, ScorePPAndAccuracyLinesCarryTheComboMark) {
	RovaDatabase::Score own = makeScore(NOW - 10, 123456, "Alice", 98);
	// 98 hits of 300 and two of 100 give (98 * 300 + 2 * 100) / (100 * 300) = 29600 / 30000,
	// printed as 98.67%. The pp value below is rounded to the nearest whole number, so 87.5 reads
	// 88.
	own.num100s = 2;
	own.comboMax = 150;
	own.maxPossibleCombo = 150;
	own.pp = 87.5f;
	RovaUISongBrowserScoreButton &fc = row(own);
	EXPECT_EQ(str(fc.getScoreText()), "Score: 123456 (150x FC)");
	EXPECT_EQ(str(fc.getPPText()), "PP: 88pp (150x FC)");
	EXPECT_EQ(str(fc.getAccuracyText()), "98.67%");
	EXPECT_EQ(str(fc.getAccuracyFcText()), "FC 98.67%");
	EXPECT_EQ(str(fc.getPlayerNameText()), "Alice");

	// The mark depends on more than the combo. With 150 of 150 reached, the perfect flag gives
	// PFC, its absence FC, and a single slider break removes the mark altogether.
	own.perfect = true;
	EXPECT_EQ(str(row(own).getScoreText()), "Score: 123456 (150x PFC)");
	own.perfect = false;
	own.numSliderBreaks = 1;
	EXPECT_EQ(str(row(own).getScoreText()), "Score: 123456 (150x)");

	// The main client's records carry no slider breaks: never a full combo, no break count.
	RovaDatabase::Score legacy = own;
	// The break count goes back to zero so that isLegacyScore alone is what withholds the FC mark
	// here.
	legacy.numSliderBreaks = 0;
	legacy.isLegacyScore = true;
	RovaUISongBrowserScoreButton &l = row(legacy);
	EXPECT_EQ(str(l.getScoreText()), "Score: 123456 (150x)");
	EXPECT_EQ(lines(l)[1], "300:98 100:2 50:0 Miss:0");
	EXPECT_EQ(lines(fc)[1], "300:98 100:2 50:0 Miss:0 SBreak:0");
}

TEST_F(RovaUISongBrowserScoreButtonTest, AScoreWithoutHitsHasNoAccuracyAndTheTopGrade) {
	RovaDatabase::Score score = makeScore(NOW - 10, 0, "Bob", 0);
	// With no hits the accuracy would be zero divided by zero; the row has to print a plain 0.00%
	// instead.
	EXPECT_EQ(str(row(score).getAccuracyText()), "0.00%");
	EXPECT_EQ(row(score).getGrade(), RovaScore::GRADE_X);
	// The hidden bit turns the top grade into its XH variant, even for a score without hits.
	score.modsLegacy = 0x8;
	EXPECT_EQ(row(score).getGrade(), RovaScore::GRADE_XH);
	// GRADE_N has no picture of its own here and falls back to the small D.
	EXPECT_EQ(RovaUISongBrowserScoreButton::getGradeImage(game.app, RovaScore::GRADE_N), game.app->getSkin()->rankingDSmall);
}

TEST_F(RovaUISongBrowserScoreButtonTest, StoredValuesThatAreNotFinitePrintAsZero) {
	RovaDatabase::Score score = makeScore(NOW - 10, 1000);
	// A NaN compares unequal to everything, itself included, and converting it to an integer is
	// undefined, so such a value has to be replaced before it is rounded or compared. One field of
	// each kind is spoilt here: pp, speed and stars.
	score.pp = std::numeric_limits<float>::quiet_NaN();
	score.speedMultiplier = std::numeric_limits<float>::infinity();
	score.starsKemTotal = std::numeric_limits<float>::quiet_NaN();
	RovaUISongBrowserScoreButton &b = row(score, RovaUISongBrowserScoreButton::STYLE_TOP_RANKS);
	EXPECT_EQ(str(b.getPPText()), "PP: 0pp (0x)");
	EXPECT_EQ(str(b.getPPShortText()), "0pp");
	EXPECT_EQ(str(b.getCustomText()), "Spd: 0x");
	EXPECT_EQ(lines(b)[4], "Stars: 0.00 (0.00 aim, 0.00 speed)");
}

// The changed values: the speed, then each value the beatmap and the mods alone would not give,
// AR and OD as they play at that speed.
TEST_F(RovaUISongBrowserScoreButtonTest, SpeedAndChangedDifficultyValues) {
	RovaDatabaseBeatmap difficulty(nullptr, std::string(), std::string());
	difficulty.AR = 9.0f;
	difficulty.CS = 4.0f;
	difficulty.OD = 8.0f;
	difficulty.HP = 5.0f;
	RovaDatabase::Score score = makeScore(NOW - 10, 1000);
	score.speedMultiplier = 1.0f;
	score.AR = 9.0f;
	score.CS = 4.0f;
	score.OD = 8.0f;
	score.HP = 5.0f;
	// Speed 1 and four values equal to the beatmap's leave nothing to report, so the text is
	// empty.
	EXPECT_EQ(str(row(score, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER, &difficulty).getCustomText()), "");

	// The speed is printed even though the double-time bit already implies it. AR and the other
	// values still match the beatmap and go unmentioned.
	score.modsLegacy = 0x40;
	score.speedMultiplier = 1.5f;
	EXPECT_EQ(str(row(score, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER, &difficulty).getCustomText()), "Spd: 1.5x");
	// AR 10 approaches in 450 ms, 300 ms at 1.5x: AR 11.
	score.AR = 10.0f;
	// CS does not depend on speed, so it is printed as stored, to two decimals: 4.257 reads 4.26.
	score.CS = 4.257f;
	EXPECT_EQ(str(row(score, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER, &difficulty).getCustomText()), "Spd: 1.5x, CS:4.26, AR:11");
	// Hard rock's own values are no change; an imported score shows only the speed.
	RovaDatabase::Score hr = makeScore(NOW - 10, 1000);
	hr.modsLegacy = 0x10;
	hr.speedMultiplier = 1.0f;
	// Hard rock multiplies by 1.4 with a ceiling of 10, and CS by 1.3: AR 12.6 becomes 10, OD 11.2
	// becomes 10, HP is 7 and CS 5.2.
	hr.AR = 9.0f * 1.4f > 10.0f ? 10.0f : 9.0f * 1.4f;
	hr.CS = 4.0f * 1.3f;
	hr.OD = 8.0f * 1.4f > 10.0f ? 10.0f : 8.0f * 1.4f;
	hr.HP = 5.0f * 1.4f;
	EXPECT_EQ(str(row(hr, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER, &difficulty).getCustomText()), "");
	// The score still holds AR 10 and CS 4.257 from above, so the import flag is the reason they
	// vanish from the text.
	score.isImportedLegacyScore = true;
	EXPECT_EQ(str(row(score, RovaUISongBrowserScoreButton::STYLE_SONG_BROWSER, &difficulty).getCustomText()), "Spd: 1.5x");
}

TEST_F(RovaUISongBrowserScoreButtonTest, DateInLocalTimeWithEnglishMonthsAndEmptyWhenItCannotBeConverted) {
	EXPECT_EQ(str(row(makeScore(1700000000, 1)).getDateText()), "14-Nov-23 22:13:20");
	EXPECT_EQ(lines(row(makeScore(1700000000, 1)))[0], "Achieved on 14-Nov-23 22:13:20");
	// Read as a signed 64-bit time the maximum would be -1, a convertible moment just before 1970,
	// yet the text must be empty. 2^62 does fit such a time, but its year is far beyond what the
	// int in struct tm can hold.
	EXPECT_EQ(str(row(makeScore(std::numeric_limits<uint64_t>::max(), 1)).getDateText()), "");
	EXPECT_EQ(str(row(makeScore(uint64_t{1} << 62, 1)).getDateText()), "");
}

TEST_F(RovaUISongBrowserScoreButtonTest, AgeOfTheScoreInBothStyles) {
	struct Case {
		uint64_t age;
		const char *songBrowser;
		const char *topRanks;
	};
	// Ages are cut down to whole units, not rounded: 3599 s is one second short of an hour and
	// reads 59m, 345599 s is one second short of four days and reads 3d. Past that limit the two
	// styles part.
	const Case cases[] = {
	    {0, "0s", "0s"},
	    {59, "59s", "59s"},
	    {90, "1m", "1m"},
	    {3599, "59m", "59m"},
	    {7200, "2h", "2h"},
	    {2 * 86400 + 1, "2d", "2d"},
	    {345599, "3d", "3d"},
	    {5 * 86400, "", "5d"},
	    {400 * 86400, "", "1y"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.age);
		EXPECT_EQ(str(row(makeScore(NOW - c.age, 1)).getElapsedTimeText()), c.songBrowser);
		EXPECT_EQ(str(row(makeScore(NOW - c.age, 1), RovaUISongBrowserScoreButton::STYLE_TOP_RANKS).getElapsedTimeText()), c.topRanks);
	}
	// The song browser stops asking after four days; a time in the future counts as now.
	EXPECT_EQ(row(makeScore(NOW - 5 * 86400, 1)).getElapsedTimeSource(), 0u);
	// Subtracting a later time from NOW in uint64_t would wrap to an enormous age; the expected 0s
	// shows that the difference is held at zero.
	EXPECT_EQ(str(row(makeScore(NOW + 3600, 1)).getElapsedTimeText()), "0s");
}

TEST_F(RovaUISongBrowserScoreButtonTest, TopRanksTextsAndTooltip) {
	RovaDatabase::Score score = makeScore(NOW - 10, 1000);
	score.pp = 200.4f;
	score.speedMultiplier = 1.5f;
	score.version = 20240412;
	score.unstableRate = 95.25f;
	RovaUISongBrowserScoreButton &b = rows.emplace_back(std::make_unique<RovaUISongBrowserScoreButton>(
	                                                        game.app, nullptr, 0, 0, 400, 60, RovaUISongBrowserScoreButton::STYLE_TOP_RANKS))
	                                      .operator*();
	// setScore is called directly because row() passes only the score and the difficulty. Weight
	// 0.9 turns 200.4 pp into 180.36, printed as 180pp.
	b.setScore(score, nullptr, 3, "Artist - Title [Hard]", 0.9f);
	EXPECT_EQ(str(b.getTitleText()), "Artist - Title [Hard]");
	EXPECT_EQ(str(b.getPPShortText()), "200pp");
	EXPECT_EQ(str(b.getWeightedPPText()), "     weighted 90% (180pp)");
	EXPECT_EQ(str(b.getWeightedText()), "weighted 90%");
	const std::vector<std::string> tooltip = lines(b);
	ASSERT_EQ(tooltip.size(), 10u);
	EXPECT_EQ(tooltip[5], "Speed: 1.5x");
	EXPECT_EQ(tooltip[8], "Unstable Rate: 95.25");
	EXPECT_EQ(tooltip[9], "Version: 20240412");

	score.isImportedLegacyScore = true;
	// Setting another score on the same button replaces the old tooltip. The version line moves
	// from index 9 to 8, right behind the import note.
	b.setScore(score, nullptr, 3, "", 1.0f);
	EXPECT_EQ(lines(b)[7], "This score was imported from rova!");
	EXPECT_EQ(lines(b)[8], "Version: 20240412");
}

// ---- "Use Mods" ---------------------------------------------------------------------------------------

class RovaUISongBrowserUseModsTest : public RovaUISongBrowserScoreButtonTest {
protected:
	// The probes take the place of the skin's two sounds by pointer. played() hands back what was
	// heard since the previous call, so the discarded call at the end clears whatever came before
	// the test.
	RovaUISongBrowserUseModsTest() {
		RovaSkin *skin = game.app->getSkin();
		sounds.replace(&skin->checkOn, "check-on");
		sounds.replace(&skin->checkOff, "check-off");
		sounds.played();
	}
	// The name must belong to a registered setting, since the lookup result is used without a
	// check.
	static std::string setting(const char *name) { return convar->getConVarByName(name, false)->getString().toUtf8(); }
	static float value(const char *name) { return convar->getConVarByName(name, false)->getFloat(); }

	// A score the game recorded with the stored values equal to those its mods give at AR 9, CS 4,
	// OD 8, HP 5 (there is no such difficulty in the library, so the score's own values are used).
	static RovaDatabase::Score ownScore(uint32_t mods) {
		RovaDatabase::Score score = makeScore(NOW - 10, 1000);
		score.modsLegacy = mods;
		score.speedMultiplier = 1.0f;
		score.AR = 9.0f;
		score.CS = 4.0f;
		score.OD = 8.0f;
		score.HP = 5.0f;
		return score;
	}

	SoundProbe sounds;
};

TEST_F(RovaUISongBrowserUseModsTest, NoModsIsQuietAndHardRockIsHeard) {
	RovaUISongBrowserScoreButton &none = row(ownScore(0));
	none.onUseModsClicked();
	EXPECT_EQ(setting("rova_mods"), "  ");
	EXPECT_EQ(sounds.played(), "check-off");

	RovaDatabase::Score hr = ownScore(0);
	hr.modsLegacy = 0x10;
	hr.isLegacyScore = true;  // its values are not compared
	row(hr).onUseModsClicked();
	EXPECT_EQ(setting("rova_mods"), "  hr");
	EXPECT_EQ(sounds.played(), "check-on");
}

// Hard rock would raise AR 9, CS 4, OD 8 and HP 5; a score that kept them played with overrides.
TEST_F(RovaUISongBrowserUseModsTest, ChangedValuesBecomeOverridesWithinTheSlidersRanges) {
	// With the bit 0x10 the beatmap's values would have become AR 10, CS 5.2, OD 10 and HP 7. The
	// score stores 9, 4, 8 and 5, so all four differ and each one needs an override; the speed
	// differs from 1 as well.
	RovaDatabase::Score score = ownScore(0x10);
	score.speedMultiplier = 1.25f;
	row(score).onUseModsClicked();
	EXPECT_EQ(setting("rova_mods"), "  hr");
	EXPECT_FLOAT_EQ(value("rova_ar_override"), 9.0f);
	EXPECT_FLOAT_EQ(value("rova_cs_override"), 4.0f);
	EXPECT_FLOAT_EQ(value("rova_od_override"), 8.0f);
	EXPECT_FLOAT_EQ(value("rova_hp_override"), 5.0f);
	EXPECT_FLOAT_EQ(value("rova_speed_override"), 1.25f);
	EXPECT_EQ(sounds.played(), "check-on");
}

// Values from a shared file that no slider can reach are left alone.
TEST_F(RovaUISongBrowserUseModsTest, ValuesOutsideTheSlidersRangesAreSkipped) {
	LogCapture log;
	RovaDatabase::Score wild = ownScore(0x10);
	wild.AR = 40.0f;
	wild.OD = std::numeric_limits<float>::infinity();
	wild.speedMultiplier = 3.0f;
	row(wild).onUseModsClicked();
	// An override of -1 means none is set. Every value is judged separately: AR, OD and speed are
	// dropped, while CS 4 from the same score is still applied.
	EXPECT_FLOAT_EQ(value("rova_ar_override"), -1.0f);
	EXPECT_FLOAT_EQ(value("rova_od_override"), -1.0f);
	EXPECT_FLOAT_EQ(value("rova_speed_override"), -1.0f);
	EXPECT_FLOAT_EQ(value("rova_cs_override"), 4.0f);
	EXPECT_TRUE(log.contains("rova_ar_override"));
}

TEST_F(RovaUISongBrowserUseModsTest, OnlyExperimentalModsAreSwitchedOnAnythingElseIsLoggedAndSkipped) {
	ConVar *wobble = convar->getConVarByName("rova_mod_wobble", false);
	ConVar *timescale = convar->getConVarByName("host_timescale", false);
	ASSERT_NE(wobble, nullptr);
	ASSERT_NE(timescale, nullptr);
	const float timescaleBefore = timescale->getFloat();
	LogCapture log;
	RovaDatabase::Score score = ownScore(0);
	// The valid name stands third, behind two refused ones, so a refusal must not end the walk
	// through the list. host_timescale exists as a setting, which shows that being registered is
	// not enough to be switched on.
	score.experimentalModsConVars = "exit;host_timescale;rova_mod_wobble;no_such_setting;";
	row(score).onUseModsClicked();
	EXPECT_TRUE(wobble->getBool());
	EXPECT_EQ(timescale->getFloat(), timescaleBefore);
	EXPECT_TRUE(log.contains("couldn't find \"exit\""));
	EXPECT_TRUE(log.contains("couldn't find \"host_timescale\""));
	EXPECT_TRUE(log.contains("couldn't find \"no_such_setting\""));
	// The score has no ordinary mods, so this sound comes from the experimental one being switched
	// on.
	EXPECT_EQ(sounds.played(), "check-on");
}

}  // namespace
