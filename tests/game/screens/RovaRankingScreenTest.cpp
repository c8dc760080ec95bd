// The ranking screen: a stored score's values, icons, placement and tooltip; the effective AR and
// OD at the played speed; the header's scale and date; leaving the screen; and a live Auto play of
// a fixture map that ends on the screen. Headless, with the application object.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIScrollView.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaRankingScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScoreRecords.h"
#include "support/WorkFolder.h"
#include "ui/RovaUIRankingScreenInfoLabel.h"
#include "ui/RovaUIRankingScreenRankingPanel.h"

namespace {

// A beatmap with fixed difficulty values, for the live conversion.
class FixedBeatmap : public RecordingBeatmap {
public:
	explicit FixedBeatmap(Rova *app) : RecordingBeatmap(app) {}
	// AR 9, OD 8, CS 4 and HP 6 are also what stored() writes into a score, so one table of
	// expected values serves both the live and the stored path.
	float getAR() const override { return 9.0f; }
	float getOD() const override { return 8.0f; }
	float getCS() const override { return 4.0f; }
	float getHP() const override { return 6.0f; }
};

// gtest builds the fixture anew for each test, so a score or placement set on the screen in one
// test is gone in the next.
class RovaRankingScreenTest : public ::testing::Test {
protected:
	RovaRankingScreen *ranking() const { return game.app->getRankingScreen(); }

	// The baseline score: 97 300s, two 100s and one miss at normal speed. The accuracy, AR and OD
	// expected further down are derived from these numbers, so a change here moves them too.
	RovaDatabase::Score stored(uint32_t mods = 0) const {
		RovaDatabase::Score s = makeScore(1700000000, 123456, "Alice", 97);
		s.num100s = 2;
		s.numMisses = 1;
		s.comboMax = 80;
		s.modsLegacy = mods;
		s.speedMultiplier = 1.0f;
		s.AR = 9.0f;
		s.OD = 8.0f;
		s.CS = 4.0f;
		s.HP = 6.0f;
		s.pp = 123.5f;
		return s;
	}

	RovaHeadless game;
};

// Nightcore (0x240) holds the bit of Double Time (0x40), and Perfect (0x4020) that of Sudden Death
// (0x20). A plain test of each bit would give two icons, while the table expects one. Flashlight
// appears in the text but has no icon.
TEST_F(RovaRankingScreenTest, AStoredScoreShowsItsMaskAsIconsNightcoreAndPerfectReplacingTheirBaseMods) {
	RovaSkin *skin = game.app->getSkin();
	ASSERT_NE(skin, nullptr);
	struct Case {
		uint32_t mods;
		std::vector<RovaSkinImage *> icons;
		const char *modsText;
	} cases[] = {
	    {0x40, {skin->selectionModDoubleTime}, "Mods: DT"},
	    {0x240, {skin->selectionModNightCore}, "Mods: NC"},
	    {0x20, {skin->selectionModSuddenDeath}, "Mods: SD,PF"},
	    {0x4020, {skin->selectionModPerfect}, "Mods: SD,PF"},
	    {0x400, {}, "Mods: FL"},
	    {0x8 | 0x10 | 0x800, {skin->selectionModHidden, skin->selectionModHardRock, skin->selectionModAutoplay}, "Mods: HD,HR,AT"},
	    {0, {}, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mods);
		// A null expected icon would equal a null one in the result, so the comparison would pass
		// without proving anything; the test stops here instead.
		for (RovaSkinImage *icon : c.icons) ASSERT_NE(icon, nullptr);
		ranking()->setScore(stored(c.mods), "date");
		EXPECT_EQ(RovaRankingScreen::getModImages(ranking()->getMods(), skin), c.icons);
		EXPECT_STREQ(ranking()->getModsText().toUtf8(), c.modsText);
	}

	// Flashlight and Hidden raise an S to SH and an X to XH.
	RovaDatabase::Score perfectRun = stored(0x400);
	// Without the 100s and the miss the score earns an X, although comboMax stays at 80 for 97
	// hits. The same score is then graded twice, so the mask alone decides between XH and X.
	perfectRun.num100s = perfectRun.numMisses = 0;
	ranking()->setScore(perfectRun, "date");
	EXPECT_EQ(ranking()->getGrade(), RovaScore::GRADE_XH);
	perfectRun.modsLegacy = 0;
	ranking()->setScore(perfectRun, "date");
	EXPECT_EQ(ranking()->getGrade(), RovaScore::GRADE_X);
}

TEST_F(RovaRankingScreenTest, TheEffectiveARAndODFollowThePlayedSpeedForLiveAndStoredScores) {
	FixedBeatmap beatmap(game.app);
	// The numbers fit an approach time of 1200 ms at AR 5 and 450 ms at AR 10. AR 9 is 600 ms, at
	// speed 1.5 it lasts 400 ms, and 5 + (1200 - 400) / 150 is 10.33. For OD they fit a window of
	// 80 - 6 * OD ms: OD 8 is 32 ms, at speed 1.5 it is 21.33 ms, which reads as 9.78. The results
	// are rounded to two decimals.
	const struct {
		float speed, AR, OD;
	} cases[] = {{1.5f, 10.33f, 9.78f}, {0.75f, 7.67f, 6.22f}, {1.0f, 9.0f, 8.0f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.speed);
		RovaDatabase::Score s = stored();
		s.speedMultiplier = c.speed;
		ranking()->setScore(s, "date");
		EXPECT_FLOAT_EQ(ranking()->getAR(), c.AR);
		EXPECT_FLOAT_EQ(ranking()->getOD(), c.OD);
		EXPECT_FLOAT_EQ(ranking()->getSpeed(), c.speed);

		// A stored score brings its own speedMultiplier, while the live path takes the speed from
		// this setting. It holds for the rest of this pass of the loop, so the next case starts
		// without it.
		ScopedConVar speed("rova_speed_override", c.speed);
		ranking()->setBeatmapInfo(&beatmap, nullptr);
		EXPECT_FLOAT_EQ(ranking()->getAR(), c.AR);
		EXPECT_FLOAT_EQ(ranking()->getOD(), c.OD);
		EXPECT_FLOAT_EQ(ranking()->getCS(), 4.0f);
		EXPECT_FLOAT_EQ(ranking()->getHP(), 6.0f);
	}

	// A live play takes the approach-time mod's anchors: halved anchors on the same AR 9.
	{
		ScopedConVar halvine("rova_mod_halvine", 1.0f);
		ScopedConVar speed("rova_speed_override", 1.0f);
		ranking()->setBeatmapInfo(&beatmap, nullptr);
		EXPECT_FLOAT_EQ(ranking()->getAR(), 9.0f) << "the same anchors both ways round";
	}
	// Two equal anchors on the side of the value would divide by zero: the mid point instead.
	{
		// With both anchors at 450 ms, AR 9 lasts 450 ms too, and 300 ms at speed 1.5. That falls
		// on the side whose span is zero, hence the expected 5.
		ScopedConVar mid("rova_approachtime_mid", 450.0f);
		ScopedConVar speed("rova_speed_override", 1.5f);
		ranking()->setBeatmapInfo(&beatmap, nullptr);
		EXPECT_FLOAT_EQ(ranking()->getAR(), 5.0f);
		EXPECT_TRUE(std::isfinite(ranking()->getOD()));
	}
}

TEST_F(RovaRankingScreenTest, TheAccuracyOfAStoredScoreIsRoundedToFourDecimalsAndZeroWithoutHits) {
	ranking()->setScore(stored(), "date");
	// (97 * 300 + 2 * 100) / (100 * 300) is 0.97667, which rounds to 0.9767. The unrounded value
	// would fail, as EXPECT_FLOAT_EQ allows a difference of only a few units in the last place.
	EXPECT_FLOAT_EQ(ranking()->getRankingPanel()->getAccuracy(), 0.9767f);
	EXPECT_EQ(ranking()->getRankingPanel()->getNum300s(), 97);
	EXPECT_EQ(ranking()->getRankingPanel()->getScore(), 123456u);

	// With no hits the accuracy would be zero divided by zero, which is NaN and equals nothing, so
	// the exact comparison with 0 also proves that this case is caught.
	RovaDatabase::Score none = makeScore(1, 0, "Alice", 0);
	ranking()->setScore(none, "date");
	EXPECT_EQ(ranking()->getRankingPanel()->getAccuracy(), 0.0f);
}

TEST_F(RovaRankingScreenTest, APlacementLabelOnlyForANewScoreAndTheArrowHintOnlyForANewBest) {
	// The index counts from zero and the text from one, so index 4 reads #5. An index of -1 means
	// no placement; its label text is then left unchecked.
	const struct {
		int index;
		bool box, hint;
		const char *text;
	} cases[] = {{0, true, true, "You achieved the #1 score on local rankings!"},
	             {4, true, false, "You achieved the #5 score on local rankings!"},
	             {-1, false, false, nullptr}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.index);
		ranking()->setIndex(c.index);
		EXPECT_EQ(ranking()->getRankingIndex()->drawBox, c.box);
		EXPECT_EQ(ranking()->getRankingBottom()->drawBox, c.box);
		EXPECT_EQ(ranking()->getScrollDownInfoButton()->drawText, c.hint);
		if (c.text != nullptr) {
			EXPECT_STREQ(ranking()->getRankingIndex()->getText().toUtf8(), c.text);
		}
	}
	{
		// Index 0 would show the box, as the first case proved, so a missing box here comes from
		// the setting.
		ScopedConVar off("rova_scores_enabled", 0.0f);
		ranking()->setIndex(0);
		EXPECT_FALSE(ranking()->getRankingIndex()->drawBox);
	}
	// A stored score never shows a placement.
	ranking()->setIndex(0);
	// The placement is set first so that the box and hint are on, and setScore() has something to
	// clear. After the loop alone, which ends on -1, the checks would pass even if it cleared
	// nothing.
	ranking()->setScore(stored(), "date");
	EXPECT_FALSE(ranking()->getRankingIndex()->drawBox);
	EXPECT_FALSE(ranking()->getScrollDownInfoButton()->drawText);
}

TEST_F(RovaRankingScreenTest, TheTooltipAndPPOfOwnImportedAndLegacyScores) {
	RovaDatabase::Score own = stored(0x40);
	own.speedMultiplier = 1.5f;
	own.starsKemTotal = 5.125f;
	own.unstableRate = 88.5f;
	ranking()->setScore(own, "date");
	// The label rounds 123.5 to whole points, while the tooltip keeps two decimals for the same
	// value.
	EXPECT_STREQ(ranking()->getPPText().toUtf8(), "124pp");
	std::vector<EngineString> lines = ranking()->getTooltipLines();
	// Stops the test on a wrong count, because the fixed indices below would otherwise read past
	// the end of the vector.
	ASSERT_EQ(lines.size(), 9u);
	EXPECT_STREQ(lines[0].toUtf8(), "123.50pp");
	EXPECT_STREQ(lines[3].toUtf8(), "Speed: 1.5x");
	EXPECT_STREQ(lines[4].toUtf8(), "CS:4 AR:10.33 OD:9.78 HP:6");
	EXPECT_STREQ(lines[5].toUtf8(), "Mods: DT");
	EXPECT_STREQ(lines[8].toUtf8(), "Unstable Rate: 88.50");

	RovaDatabase::Score imported = stored();
	imported.isImportedLegacyScore = true;
	ranking()->setScore(imported, "date");
	lines = ranking()->getTooltipLines();
	ASSERT_FALSE(lines.empty());
	EXPECT_STREQ(lines.back().toUtf8(), "This score was imported from rova!");

	RovaDatabase::Score legacy = stored();
	legacy.isLegacyScore = true;
	ranking()->setScore(legacy, "date");
	EXPECT_TRUE(ranking()->isLegacyScore());
	EXPECT_TRUE(ranking()->getTooltipLines().empty());

	// A damaged record: nothing non-finite reaches the screen.
	RovaDatabase::Score damaged = stored();
	// AR and speed are both NaN because the tooltip's AR is computed from the two of them;
	// repairing just one would still give NaN.
	damaged.pp = std::numeric_limits<float>::quiet_NaN();
	damaged.starsKemTotal = std::numeric_limits<float>::infinity();
	damaged.AR = std::numeric_limits<float>::quiet_NaN();
	damaged.speedMultiplier = std::numeric_limits<float>::quiet_NaN();
	ranking()->setScore(damaged, "date");
	EXPECT_STREQ(ranking()->getPPText().toUtf8(), "0pp");
	lines = ranking()->getTooltipLines();
	EXPECT_STREQ(lines[2].toUtf8(), "Stars: 0.00 (0.00 aim, 0.00 speed)");
	// Only the text "nan" is ruled out, so the value shown in place of the damaged one is left
	// open.
	EXPECT_EQ(std::string(lines[4].toUtf8()).find("nan"), std::string::npos) << lines[4].toUtf8();
}

TEST_F(RovaRankingScreenTest, TheExperimentalModsOfAStoredScoreSkipUnknownNames) {
	RovaDatabase::Score s = stored();
	// The list is separated by semicolons. Besides the unknown name it has an empty entry in the
	// middle and one after the last semicolon; all three must be skipped and the order of the rest
	// kept.
	s.experimentalModsConVars = "rova_mod_halvine;no_such_setting;;rova_mod_orvane;";
	ranking()->setScore(s, "date");
	std::vector<std::string> names;
	for (ConVar *cv : ranking()->getEnabledExperimentalMods()) names.push_back(cv->getName().toUtf8());
	EXPECT_EQ(names, (std::vector<std::string>{"rova_mod_halvine", "rova_mod_orvane"}));
}

TEST_F(RovaRankingScreenTest, TheHeaderKeepsScaleOneBelowItsNaturalHeightAndGrowsAboveIt) {
	RovaUIRankingScreenInfoLabel *header = ranking()->getSongInfo();
	const float natural = header->getMinimumHeight();
	ASSERT_GT(natural, 0.0f);
	header->setSizeY(natural * 0.5f);
	EXPECT_FLOAT_EQ(header->getDrawScale(), 1.0f);
	header->setSizeY(natural);
	EXPECT_FLOAT_EQ(header->getDrawScale(), 1.0f);
	header->setSizeY(natural * 3.0f);
	// The factor 0.741 applies only above the natural height: three times that height gives 2.223,
	// while exactly the natural height still gives 1.
	EXPECT_FLOAT_EQ(header->getDrawScale(), 3.0f * 0.741f);

	// Laid out, the header is never lower than its three lines.
	ranking()->setVisible(true);
	EXPECT_GE(ranking()->getSongInfo()->getSize().y, natural);
	ranking()->setVisible(false);
}

TEST_F(RovaRankingScreenTest, TheDateHasTheFixedFormWithoutALineBreak) {
	const char *oldTz = std::getenv("TZ");
	// The value is copied because setenv() may overwrite or free the memory that getenv()
	// returned. After that oldTz serves only to tell whether TZ was set at all.
	const std::string saved = oldTz != nullptr ? oldTz : "";
	setenv("TZ", "UTC", 1);
	tzset();
	// These are EXPECT checks, not ASSERT, so a failure doesn't leave the function before the time
	// zone is put back for the tests that follow.
	EXPECT_STREQ(RovaUIRankingScreenInfoLabel::formatDate(741476948).toUtf8(), "Wed Jun 30 21:49:08 1993");
	EXPECT_STREQ(RovaUIRankingScreenInfoLabel::formatDate(0).toUtf8(), "Thu Jan  1 00:00:00 1970");
	// An unset TZ must be unset again and not set to an empty string, since the C library treats
	// the two differently.
	if (oldTz != nullptr)
		setenv("TZ", saved.c_str(), 1);
	else
		unsetenv("TZ");
	tzset();
}

TEST_F(RovaRankingScreenTest, BackHidesTheScreenShowsTheSongBrowserAndTheNextShowingStartsAtTheTop) {
	ranking()->setIndex(0);
	ranking()->setVisible(true);
	CBaseUIScrollView *list = ranking()->getRankings();
	ASSERT_GT(list->getScrollSize().y, list->getSize().y) << "the placement lies below the first screenful";
	// Scrolling down means a negative y. Asking for the whole content height goes further than the
	// list can scroll, so the test needs no exact position, just one that has left the top.
	list->scrollToY(-static_cast<int>(list->getScrollSize().y), false);
	EXPECT_LT(list->getScrollPos().y, 0.0f);

	ranking()->onBack();
	EXPECT_FALSE(ranking()->isVisible());
	EXPECT_TRUE(game.app->getSongBrowser()->isVisible());

	ranking()->setVisible(true);
	EXPECT_EQ(list->getScrollPos().y, 0.0f);
	ranking()->setVisible(false);
}

// The demo-like fixture played by Auto ends on the screen with the play's values.
TEST(RovaRankingScreenLivePlay, AnAutoPlayEndsOnTheScreenAsVeltoWithAFullCombo) {
	// The play is run for real, so the order matters: the auto mod is applied through updateMods()
	// before onDifficultySelected() starts the play.
	RovaHeadless game;
	WorkFolder folder("ranking_screen_live");
	TestBeatmap spec;
	spec.OD = 8.0f;
	spec.musicSeconds = 3.0;
	spec.circles = {{100, 100, 600, false}, {300, 120, 900, false}, {420, 300, 1200, true}, {200, 250, 1500, false}};
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(game.app, "ranking_live", spec);
	difficulty->loadMetadata();
	ScopedConVar mods("rova_mods", std::string("auto"));
	game.app->updateMods();

	RovaSongBrowser *browser = game.app->getSongBrowser();
	browser->onDifficultySelected(difficulty.get(), true);
	RovaBeatmap *beatmap = game.app->getSelectedBeatmap();
	ASSERT_TRUE(beatmap != nullptr && beatmap->isPlaying());
	// A limit in real time: a play that doesn't end makes the checks below fail and doesn't hang
	// the test run.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
	while (std::chrono::steady_clock::now() < end && (beatmap->isPlaying() || beatmap->isPaused())) {
		// Each pass advances the game by 1 ms and sleeps for about as long, which keeps game time
		// close to the real clock.
		game.frame(0.001);
		std::this_thread::sleep_for(std::chrono::microseconds(900));
	}
	// A few more frames let anything the end of the play left for a later update happen before the
	// screen is read.
	for (int i = 0; i < 5; i++) game.frame();

	RovaRankingScreen *ranking = game.app->getRankingScreen();
	EXPECT_TRUE(ranking->isVisible());
	EXPECT_TRUE(ranking->isUnranked());
	EXPECT_STREQ(ranking->getSongInfo()->getPlayer().toUtf8(), "Velto");
	// All four circles of the fixture are hit with 300, which gives accuracy 1 and, without Hidden
	// or Flashlight, an X and not an XH.
	EXPECT_EQ(ranking->getRankingPanel()->getNum300s(), 4);
	EXPECT_TRUE(ranking->getRankingPanel()->isPerfect());
	EXPECT_FLOAT_EQ(ranking->getRankingPanel()->getAccuracy(), 1.0f);
	EXPECT_EQ(ranking->getGrade(), RovaScore::GRADE_X);
	EXPECT_TRUE(ranking->getMods().autoplay);
	EXPECT_FALSE(ranking->getRankingIndex()->drawBox) << "an Auto play is not stored";
	const std::string title = ranking->getSongInfo()->getTitleLine().toUtf8();
	EXPECT_NE(title.find(" - "), std::string::npos);

	ranking->onBack();
	EXPECT_FALSE(ranking->isVisible());
	EXPECT_TRUE(browser->isVisible());
	// The setting is emptied by hand because updateMods() must run while it is empty; the scoped
	// value above is released only after this last call.
	convar->getConVarByName("rova_mods")->setValue(EngineString(""));
	game.app->updateMods();
}

}  // namespace
