// The end of a play: which plays are stored with their replay and which are not, the score record's
// derived fields (perfect, mods, experimental mods, play time), and the final stars and pp left on
// the live score. The library writes into a scratch working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Rova.h"
#include "data/RovaDatabase.h"
#include "play/RovaScore.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/JudgedBeatmap.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

class EndOfPlay : public JudgedPlay {
protected:
	// Two circles hit on their times: every object judged, a score above 0.
	JudgedBeatmap &playBoth() {
		TestBeatmap spec;
		spec.circles = {{100, 100, 1000}, {300, 200, 2000}};
		JudgedBeatmap &b = load(spec);
		for (long t : {1000L, 2000L}) {
			b.judgeAt(t - 1);
			b.clickAt(t, t == 1000 ? Vector2(100, 100) : Vector2(300, 200));
			b.judgeAt(t);
		}
		return b;
	}
	RovaDatabase &library() { return *game.app->getSongBrowser()->getDatabase(); }
	size_t storedCount() { return library().getScores()[difficulty->md5hash].size(); }

	// One per test: the tests run side by side in separate processes.
	WorkFolder folder{std::string("end_of_play_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
	ScopedConVar saveNow{"rova_scores_save_immediately", 0.0f};
};

}  // namespace

TEST_F(EndOfPlay, APassedPlayIsStoredWithItsReplayAndTheLiveScoreKeepsItsIndex) {
	JudgedBeatmap &b = playBoth();
	b.recordFrame();
	b.stop(false);

	ASSERT_EQ(storedCount(), 1u);
	const RovaDatabase::Score &stored = library().getScores()[difficulty->md5hash][0];
	EXPECT_EQ(stored.num300s, 2);
	EXPECT_EQ(stored.comboMax, 2);
	EXPECT_TRUE(stored.perfect);
	EXPECT_EQ(stored.version, RovaDatabase::SCORE_VERSION);
	EXPECT_EQ(stored.server, "");
	EXPECT_GE(stored.replay.size(), 3u);
	EXPECT_TRUE(std::filesystem::exists(folder.root / RovaDatabase::getReplayPath(stored.server, stored.unixTimestamp)));

	const RovaScore *live = game.app->getScore();
	EXPECT_EQ(live->getIndex(), 0);
	EXPECT_GT(live->getStarsTotal(), 0.0f);
	EXPECT_GT(live->getPPv2(), 0.0f);
	EXPECT_EQ(b.getFinalAimStars(), live->getStarsAim());
	EXPECT_EQ(b.getFinalSpeedStars(), live->getStarsSpeed());
}

TEST_F(EndOfPlay, UnrankedUnfinishedAndOnceDeadPlaysAreNotStored) {
	const struct {
		const char *name;
		const char *mods;
		std::function<void(JudgedBeatmap &, RovaScore &)> during;
		bool quit;
	} cases[] = {
	    {"auto", "auto", nullptr, false},
	    {"autopilot with relax", "autopilot relax", nullptr, false},
	    {"died once and recovered", "", [](JudgedBeatmap &, RovaScore &s) { s.setDead(true), s.setDead(false); }, false},
	    {"quit before the end", "", [](JudgedBeatmap &b, RovaScore &) { b.judgeAt(500); }, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		setMods(c.mods);
		JudgedBeatmap *b = nullptr;
		if (std::string(c.name) == "quit before the end") {
			TestBeatmap spec;
			spec.circles = {{100, 100, 1000}, {300, 200, 2000}};
			b = &load(spec);
		} else {
			b = &playBoth();
		}
		if (c.during) c.during(*b, *game.app->getScore());
		b->stop(c.quit);
		EXPECT_EQ(storedCount(), 0u);
		EXPECT_EQ(game.app->getScore()->getIndex(), -1);
		EXPECT_FALSE(std::filesystem::exists(folder.root / "replays")) << "no replay file";
	}
	setMods("");
}

TEST_F(EndOfPlay, TheRecordDerivesPerfectModsExperimentalModsAndPlayTime) {
	JudgedBeatmap &b = playBoth();
	EXPECT_TRUE(b.scoreRecord(false).perfect);
	EXPECT_TRUE(b.scoreRecord(false).passed);
	b.setMaxPossibleCombo(0);
	EXPECT_FALSE(b.scoreRecord(false).perfect) << "a full combo of a map without a maximum";

	const uint32_t mods = b.scoreRecord(false).modsLegacy;
	{
		ScopedConVar scoreV2("rova_slider_scorev2", 1.0f);
		ASSERT_TRUE(scoreV2.exists());
		EXPECT_EQ(b.scoreRecord(false).modsLegacy, mods | 0x20000000u);
	}

	const std::vector<ConVar *> &experimental = game.app->getExperimentalMods();
	ASSERT_GE(experimental.size(), 3u);
	// Switched on in the opposite order: the record keeps the list's.
	ScopedConVar third(experimental[2]->getName().toUtf8(), 1.0f);
	ScopedConVar first(experimental[0]->getName().toUtf8(), 1.0f);
	EXPECT_EQ(b.scoreRecord(false).experimentalModsConVars,
	          std::string(experimental[0]->getName().toUtf8()) + ";" + experimental[2]->getName().toUtf8() + ";");

	b.setClock(2000);
	EXPECT_EQ(b.scoreRecord(false).playTimeMS, 2000u);
	b.setClock(-700);
	EXPECT_EQ(b.scoreRecord(true).playTimeMS, 0u) << "a quit in the lead-in";
	EXPECT_EQ(b.scoreRecord(true).quit, true);
}
