// Player statistics: the level table and its cap, the weighted pp and accuracy with the bonus,
// which records count, the cache, the level's progress, and the player-name lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "play/RovaScore.h"
#include "support/LibraryFixture.h"
#include "support/ScopedConVar.h"
#include "support/ScoreRecords.h"

namespace {

using Score = RovaDatabase::Score;

// A beatmap MD5 of its own for each number.
Md5HexDigest beatmap(int n) { return Md5HexDigest(md5(std::to_string(n)).c_str()); }

// The first argument to makeScore is built from pp and score so that two records on one beatmap
// stay distinct: 90 pp with score 10 gives 90010, 120 pp with score 20 gives 120020. pp is set
// directly and has no relation to the hit counts.
Score record(const char *name, float pp, uint64_t score = 1000, int num100s = 0) {
	Score s = makeScore(static_cast<uint64_t>(pp * 1000.0f) + score, score, name, 100);
	s.pp = pp;
	s.num100s = num100s;
	return s;
}

// Uses the game's own accuracy formula, so the tests check the weighting of accuracies and not the
// formula itself.
float accuracyOf(const Score &s) { return RovaScore::calculateAccuracy(s.num300s, s.num100s, s.num50s, s.numMisses); }

}  // namespace

using RovaPlayerStats = LibraryFixture;

TEST_F(RovaPlayerStats, RequiredScoresFollowTheCurveThenRiseLinearly) {
	// Levels below 2 all need 1, negative ones included. From 101 on each level costs 100000000000
	// more: level 120 is 19 steps above 101, so 126931190829 + 1900000000000 = 2026931190829.
	const std::pair<int, uint64_t> cases[] = {
	    {-5, 1}, {0, 1}, {1, 1}, {2, 29988}, {3, 129948}, {100, 26928544228ull}, {101, 126931190829ull}, {120, 2026931190829ull},
	};
	for (const auto &[level, required] : cases) EXPECT_EQ(RovaDatabase::getRequiredScoreForLevel(level), required) << "level " << level;
	// At that step the largest int would need about 2.1e20, more than 64 bits hold, so the result
	// has to stop at the maximum instead of wrapping round.
	EXPECT_EQ(RovaDatabase::getRequiredScoreForLevel(std::numeric_limits<int>::max()), std::numeric_limits<uint64_t>::max());
}

TEST_F(RovaPlayerStats, LevelIsTheTrueLevelCappedAtTheMaximum) {
	const uint64_t level119 = RovaDatabase::getRequiredScoreForLevel(119);
	const uint64_t level120 = RovaDatabase::getRequiredScoreForLevel(120);
	const uint64_t most = std::numeric_limits<uint64_t>::max();
	struct Case {
		uint64_t score;
		int maxLevel;
		int level;
	};
	// A maximum of 0 means no cap. A score of 0 misses even the 1 that level 0 needs and gives -1.
	// For the largest score, (2^64 - 1 - 26931190829) / 100000000000 is 184467440 whole steps
	// above level 100, hence 184467540. The last row has a cap below the true level, and the cap
	// wins.
	const Case cases[] = {
	    {0, 0, -1},
	    {1, 0, 1},  // levels 0 and 1 both need 1
	    {29987, 0, 1},
	    {29988, 0, 2},
	    {26928544228ull, 0, 100},
	    {126931190828ull, 0, 100},
	    {126931190829ull, 0, 101},
	    {level119 + 1, 120, 119},
	    {level120 - 1, 120, 119},
	    {level120, 120, 120},
	    {RovaDatabase::getRequiredScoreForLevel(150), 120, 120},
	    {RovaDatabase::getRequiredScoreForLevel(150), 0, 150},
	    {most, 120, 120},
	    {most, 0, 184467540},
	    {29988, 1, 1},
	};
	for (const Case &c : cases) EXPECT_EQ(RovaDatabase::getLevelForScore(c.score, c.maxLevel), c.level) << c.score << " max " << c.maxLevel;
}

TEST_F(RovaPlayerStats, WeightedPpAndAccuracyOfTheBestRecordPerBeatmap) {
	const float bonus1 = RovaDatabase::getBonusPPForNumScores(1);
	const float bonus3 = RovaDatabase::getBonusPPForNumScores(3);
	EXPECT_EQ(RovaDatabase::getBonusPPForNumScores(0), 0.0f);
	EXPECT_NEAR(bonus1, 0.25f, 1e-4f);
	EXPECT_EQ(RovaDatabase::getWeightForIndex(0), 1.0f);
	// The weight is 0.95 to the power of the index, so index 2 gives 0.95 * 0.95 = 0.9025.
	EXPECT_FLOAT_EQ(RovaDatabase::getWeightForIndex(2), 0.9025f);

	struct Case {
		const char *what;
		std::vector<std::pair<int, Score>> records;  // beatmap, record
		bool includeRelax;
		float pp;
		int count;
		// Sums every record that counts, not just the best per beatmap: the two records of 10 and
		// 20 on one beatmap give 30, while count and pp take only the better one.
		uint64_t totalScore;
	};
	Score relax = record("Alice", 500.0f);
	relax.modsLegacy = 0x80;
	Score autopilot = record("Alice", 400.0f);
	autopilot.modsLegacy = 0x2000;
	// Its pp is higher than any other here, so a legacy record counted by mistake would show up
	// clearly in the sum.
	Score legacy = record("Alice", 600.0f);
	legacy.isLegacyScore = true;
	// Expected pp ranks the records by pp, whatever their order of insertion: for 100, 300 and 200
	// that is 300 + 190 + 90.25 = 580.25, plus the bonus for three scores.
	const Case cases[] = {
	    {"one record", {{1, record("Alice", 100.0f)}}, false, 100.0f + bonus1, 1, 1000},
	    {"three beatmaps",
	     {{1, record("Alice", 100.0f)}, {2, record("Alice", 300.0f)}, {3, record("Alice", 200.0f)}},
	     false,
	     300.0f + 0.95f * 200.0f + 0.9025f * 100.0f + bonus3,
	     3,
	     3000},
	    {"the better of one beatmap's two", {{1, record("Alice", 90.0f, 10)}, {1, record("Alice", 120.0f, 20)}}, false, 120.0f + bonus1, 1, 30},
	    {"Relax and Autopilot left out", {{1, record("Alice", 100.0f)}, {2, relax}, {3, autopilot}}, false, 100.0f + bonus1, 1, 1000},
	    {"Relax and Autopilot allowed",
	     {{1, record("Alice", 100.0f)}, {2, relax}, {3, autopilot}},
	     true,
	     500.0f + 0.95f * 400.0f + 0.9025f * 100.0f + bonus3,
	     3,
	     3000},
	    {"other players and legacy records left out", {{1, record("Bob", 100.0f)}, {2, legacy}}, false, 0.0f, 0, 0},
	};
	for (const Case &c : cases) {
		// A fresh database per case keeps the records and cached statistics of the previous case
		// out of this one.
		makeDatabase();
		ScopedConVar relaxAllowed("rova_user_include_relax_and_autopilot_for_stats", c.includeRelax ? 1.0f : 0.0f);
		for (const auto &[map, s] : c.records) db->addScoreRaw(beatmap(map), s);

		const RovaDatabase::PlayerStats stats = db->calculatePlayerStats("Alice");
		EXPECT_NEAR(stats.pp, c.pp, 1e-3f) << c.what;
		EXPECT_EQ(stats.numScoresWithPP, c.count) << c.what;
		EXPECT_EQ(stats.totalScore, c.totalScore) << c.what;
		EXPECT_EQ(stats.name, EngineString("Alice")) << c.what;
		// With no record there is no weight to divide by; accuracy has to be a plain 0 and not
		// NaN.
		if (c.count == 0) {
			EXPECT_EQ(stats.accuracy, 0.0f) << c.what;
		}
	}
}

TEST_F(RovaPlayerStats, AccuracyIsWeightedLikePpAndBonusCanBeSwitchedOff) {
	ScopedConVar noBonus("rova_scores_bonus_pp", 0.0f);
	const Score best = record("Alice", 300.0f, 1000, 0);
	const Score second = record("Alice", 200.0f, 1000, 10);
	db->addScoreRaw(beatmap(1), second);
	// The better record goes in last, so the weights can only come out right if the records are
	// sorted by pp.
	db->addScoreRaw(beatmap(2), best);

	const RovaDatabase::PlayerStats stats = db->calculatePlayerStats("Alice");
	EXPECT_FLOAT_EQ(stats.pp, 300.0f + 0.95f * 200.0f);
	// The divisor is the sum of the weights: (1 - 0.95^2) * 20 = 1.95 = 1 + 0.95. Two perfect
	// plays therefore still average to 1.
	const float weights = (1.0f - 0.9025f) * 20.0f;
	EXPECT_NEAR(stats.accuracy, (accuracyOf(best) + 0.95f * accuracyOf(second)) / weights, 1e-5f);

	const RovaDatabase::PlayerPPScores ppScores = db->getPlayerPPScores("Alice");
	ASSERT_EQ(ppScores.ppScores.size(), 2u);
	EXPECT_EQ(ppScores.ppScores[0]->pp, 200.0f);  // ascending
	EXPECT_EQ(ppScores.ppScores[1]->pp, 300.0f);
}

TEST_F(RovaPlayerStats, StatsAreCachedUntilAScoreChangesOrAnotherPlayerIsAsked) {
	db->addScoreRaw(beatmap(1), record("Alice", 100.0f));
	db->addScoreRaw(beatmap(2), record("Bob", 50.0f));
	const float first = db->calculatePlayerStats("Alice").pp;

	// Writing through the reference bypasses addScoreRaw and deleteScore, so nothing marks the
	// cache as out of date and the next call must still return the old pp.
	db->getScores()[beatmap(1)][0].pp = 200.0f;  // behind the library's back
	EXPECT_EQ(db->calculatePlayerStats("Alice").pp, first);
	// Asking for Bob replaces the cached player: 50 pp plus 0.25 bonus. The next question about
	// Alice is then calculated anew and finds the changed 200 pp.
	EXPECT_NEAR(db->calculatePlayerStats("Bob").pp, 50.25f, 1e-3f);
	EXPECT_NEAR(db->calculatePlayerStats("Alice").pp, 200.25f, 1e-3f);

	// The record is identified by beatmap and timestamp. Deletion goes through the library, so the
	// cache is renewed although Alice was the last player asked for.
	db->deleteScore(beatmap(1), db->getScores()[beatmap(1)][0].unixTimestamp);
	EXPECT_EQ(db->calculatePlayerStats("Alice").numScoresWithPP, 0);

	// With nothing counted the cache stays dirty, so a record added later is seen.
	db->addScoreRaw(beatmap(3), record("Alice", 10.0f));
	EXPECT_EQ(db->calculatePlayerStats("Alice").numScoresWithPP, 1);
}

TEST_F(RovaPlayerStats, LevelAndProgressFollowTheTotalScore) {
	db->addScoreRaw(beatmap(1), record("Alice", 1.0f, 29988));
	db->addScoreRaw(beatmap(2), record("Alice", 2.0f, 14994));
	RovaDatabase::PlayerStats stats = db->calculatePlayerStats("Alice");
	EXPECT_EQ(stats.totalScore, 44982u);
	EXPECT_EQ(stats.level, 2);
	// The share of the way from level 2 to level 3: 44982 - 29988 = 14994 out of 129948 - 29988 =
	// 99960, which is 0.15.
	EXPECT_FLOAT_EQ(stats.percentToNextLevel, 14994.0f / (129948.0f - 29988.0f));

	// Another player with the same total keeps the level part as it was.
	db->addScoreRaw(beatmap(3), record("Bob", 1.0f, 44982));
	stats = db->calculatePlayerStats("Bob");
	EXPECT_EQ(stats.level, 2);

	// One above the requirement of level 119 is level 119, just started.
	makeDatabase();
	db->addScoreRaw(beatmap(1), record("Alice", 1.0f, RovaDatabase::getRequiredScoreForLevel(119) + 1));
	stats = db->calculatePlayerStats("Alice");
	EXPECT_EQ(stats.level, 119);
	EXPECT_GE(stats.percentToNextLevel, 0.0f);
	EXPECT_LT(stats.percentToNextLevel, 0.001f);

	// Beyond the cap the level stops at 120 and the bar at full.
	makeDatabase();
	db->addScoreRaw(beatmap(1), record("Alice", 1.0f, RovaDatabase::getRequiredScoreForLevel(130)));
	stats = db->calculatePlayerStats("Alice");
	EXPECT_EQ(stats.level, 120);
	EXPECT_EQ(stats.percentToNextLevel, 1.0f);
}

TEST_F(RovaPlayerStats, PlayerNamesComeFromTheScoresAndTheActivePlayer) {
	// Zed has no record at all, so this name can reach the lists only as the active player.
	ScopedConVar name("name", "Zed");
	db->addScoreRaw(beatmap(1), record("Alice", 1.0f));
	db->addScoreRaw(beatmap(1), record("Alice", 2.0f));
	// A record without a player name must not put an empty entry into the lists.
	db->addScoreRaw(beatmap(2), record("", 3.0f));
	Score relax = record("Rex", 4.0f);
	// Relax matters for the statistics but not for the names: Rex is expected in each list below.
	relax.modsLegacy = 0x80;
	db->addScoreRaw(beatmap(2), relax);
	Score legacy = record("Old", 5.0f);
	legacy.isLegacyScore = true;
	db->addScoreRaw(beatmap(3), legacy);

	// Sorting makes the comparison independent of the order in which names are returned;
	// duplicates are kept, so Alice's two records would show if she were listed twice.
	const auto sorted = [](std::vector<EngineString> names) {
		std::vector<std::string> out;
		for (const EngineString &n : names) out.push_back(n.toUtf8());
		std::sort(out.begin(), out.end());
		return out;
	};
	// Old has only a legacy record, so this list leaves the name out; the user switcher's list
	// includes it when its setting allows.
	EXPECT_EQ(sorted(db->getPlayerNamesWithPPScores()), (std::vector<std::string>{"Alice", "Rex", "Zed"}));
	{
		ScopedConVar legacyNames("rova_user_switcher_include_legacy_scores_for_names", 1.0f);
		EXPECT_EQ(sorted(db->getPlayerNamesWithScoresForUserSwitcher()), (std::vector<std::string>{"Alice", "Old", "Rex", "Zed"}));
	}
	ScopedConVar noLegacyNames("rova_user_switcher_include_legacy_scores_for_names", 0.0f);
	EXPECT_EQ(sorted(db->getPlayerNamesWithScoresForUserSwitcher()), (std::vector<std::string>{"Alice", "Rex", "Zed"}));
}
