// The live score: the value rules as tables (accuracy, grades at their boundaries, the classic and
// ScoreV2 increments, health by drain type, the mod mask and text), the counting and statistics
// through addHitResult on a loaded beatmap, and whole plays of fixture maps judged by clicks for
// the combo-end bonuses and the totals.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "play/RovaScore.h"
#include "resources/ResourceManager.h"
#include "support/JudgedBeatmap.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

using HIT = RovaScore::HIT;

}  // namespace

// ---- value rules ---------------------------------------------------------------------------------

TEST(ScoreValues, AccuracyWeighs100sAThirdAnd50sASixth) {
	const struct {
		int n300, n100, n50, misses;
		float accuracy;
	} cases[] = {{0, 0, 0, 0, 0.0f}, {1, 1, 0, 0, 0.6666667f}, {0, 0, 0, 5, 0.0f}, {1, 0, 1, 0, 0.5833333f}, {10, 0, 0, 0, 1.0f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.n300 << " " << c.n100 << " " << c.n50 << " " << c.misses);
		EXPECT_FLOAT_EQ(RovaScore::calculateAccuracy(c.n300, c.n100, c.n50, c.misses), c.accuracy);
	}
}

// The ratios are doubles and the thresholds single-precision constants: 9/10 passes 0.9, 8/10
// does not pass 0.8, and 1/100 is not at most 0.01.
TEST(ScoreValues, GradesAtEveryBoundary) {
	const struct {
		int n300, n100, n50, misses;
		bool hidden;
		RovaScore::GRADE grade;
	} cases[] = {
	    {0, 0, 0, 0, false, RovaScore::GRADE_X}, {0, 0, 0, 0, true, RovaScore::GRADE_XH},  {10, 0, 0, 0, false, RovaScore::GRADE_X},
	    {9, 1, 0, 0, false, RovaScore::GRADE_S}, {9, 1, 0, 0, true, RovaScore::GRADE_SH},  {8, 2, 0, 0, false, RovaScore::GRADE_B},
	    {7, 3, 0, 0, false, RovaScore::GRADE_B}, {6, 4, 0, 0, false, RovaScore::GRADE_D},  {99, 0, 1, 0, false, RovaScore::GRADE_A},
	    {18, 1, 0, 1, false, RovaScore::GRADE_A}, {95, 3, 2, 0, false, RovaScore::GRADE_A}, {17, 2, 0, 1, false, RovaScore::GRADE_B},
	    {13, 7, 0, 0, false, RovaScore::GRADE_C}, {0, 0, 0, 3, false, RovaScore::GRADE_D}, {17, 3, 0, 0, false, RovaScore::GRADE_A},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.n300 << " " << c.n100 << " " << c.n50 << " " << c.misses << (c.hidden ? " hd" : ""));
		EXPECT_EQ(RovaScore::calculateGrade(c.n300, c.n100, c.n50, c.misses, c.hidden, false), c.grade);
		if (c.hidden) {
			EXPECT_EQ(RovaScore::calculateGrade(c.n300, c.n100, c.n50, c.misses, false, true), c.grade) << "flashlight counts alike";
		}
	}
}

TEST(ScoreValues, ClassicIncrementsGrowWithTheComboAndTheDifficulty) {
	// 120 objects over 60 s of drain at CS 4, HP 6, OD 8: density 16, 4 difficulty points.
	EXPECT_EQ(RovaScore::getDifficultyPoints(4.0f, 6.0f, 8.0f, 120, 60000, 0), 4);
	// Breaks come off the drain time, which is at least a second.
	EXPECT_EQ(RovaScore::getDifficultyPoints(4.0f, 6.0f, 8.0f, 1, 70000, 10000), 2);
	EXPECT_EQ(RovaScore::getDifficultyPoints(4.0f, 6.0f, 8.0f, 1, 500, 900), 3);
	EXPECT_EQ(RovaScore::getDifficultyPoints(0.0f, 0.0f, 0.0f, 0, 0, 0), 0);

	const struct {
		int points, comboBefore, difficultyPoints;
		float multiplier;
		uint64_t increment;
	} cases[] = {{300, 0, 4, 1.0f, 300}, {300, 9, 4, 1.0f, 732}, {100, 9, 4, 1.0f, 244},
	             {50, 9, 4, 1.0f, 122},  {300, 9, 4, 0.5f, 516}, {0, 9, 4, 1.0f, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.points << " after " << c.comboBefore << " x" << c.multiplier);
		EXPECT_EQ(RovaScore::getClassicScoreIncrement(c.points, c.comboBefore, c.difficultyPoints, c.multiplier), c.increment);
	}
	EXPECT_EQ(RovaScore::getScoreV2ComboIncrement(300, 0), 300u);
	EXPECT_EQ(RovaScore::getScoreV2ComboIncrement(300, 15), 750u);
}

TEST(ScoreValues, AScoreV2PartWithNothingToDivideByCountsZero) {
	// Half the combo part and a perfect first object of ten.
	EXPECT_EQ(RovaScore::calculateScoreV2(500, 1000, 1.0f, 1, 10, 0, 1.0f), 350000u + 30000u);
	EXPECT_EQ(RovaScore::calculateScoreV2(500, 0, 1.0f, 1, 10, 0, 1.0f), 30000u);
	EXPECT_EQ(RovaScore::calculateScoreV2(500, 1000, 1.0f, 1, 0, 0, 1.0f), 350000u);
	EXPECT_EQ(RovaScore::calculateScoreV2(500, 0, 1.0f, 1, 0, 7, 1.0f), 7u);
	EXPECT_EQ(RovaScore::calculateScoreV2(1000, 1000, 1.0f, 10, 10, 0, 1.1f), 1100000u);
}

TEST(ScoreValues, HealthOfEachResultByDrainType) {
	ScopedConVar cheats("sv_cheats", 1.0f);
	const struct {
		int drainType;
		HIT hit;
		double HP;
		double increase;
	} cases[] = {
	    {2, RovaScore::HIT_300, 5.0, 0.03},     {2, RovaScore::HIT_MISS, 5.0, -0.125}, {2, RovaScore::HIT_300G, 5.0, 0.07},
	    {2, RovaScore::HIT_MISS, 0.0, -0.03},   {2, RovaScore::HIT_100, 10.0, 0.011},   {2, RovaScore::HIT_COMBO_END, 5.0, 0.03},
	    {2, RovaScore::HIT_SLIDER30, 5.0, 0.02}, {2, RovaScore::HIT_NULL, 5.0, 0.0},    {3, RovaScore::HIT_300, 5.0, 0.05},
	    {3, RovaScore::HIT_MISS_SLIDERBREAK, 5.0, -0.05}, {3, RovaScore::HIT_50, 5.0, -0.0025}, {3, RovaScore::HIT_300G, 5.0, 0.0},
	    {4, RovaScore::HIT_300, 5.0, 0.052},    {4, RovaScore::HIT_MISS, 5.0, -0.1},   {4, RovaScore::HIT_100, 5.0, 0.03},
	    {4, RovaScore::HIT_300, 12.0, 0.002},   {1, RovaScore::HIT_300, 5.0, 0.0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << "type " << c.drainType << " hit " << c.hit << " HP " << c.HP);
		ScopedConVar drain("rova_drain_type", static_cast<float>(c.drainType));
		EXPECT_NEAR(RovaScore::getHealthIncrease(c.hit, c.HP, 1.0, 1.0, 200.0), c.increase, 1e-6);
	}
}

// ---- the live score on a loaded beatmap ---------------------------------------------------------

namespace {

class LiveScore : public JudgedPlay {
protected:
	LiveScore() : score(game.app->getScore()) {}
	~LiveScore() override {
		parlo.fprova_allowed = false;
		parlo.mirror_allowed = false;
		setMods("");
	}

	// Ten circles, a new combo every `comboLength`, 500 ms apart from 1 s on.
	JudgedBeatmap &loadCircles(int count = 10, int comboLength = 100) {
		TestBeatmap spec;
		for (int i = 0; i < count; i++) spec.circles.push_back({100 + (i % 6) * 60, 100 + (i % 4) * 50, 1000 + i * 500L, i % comboLength == 0});
		return load(spec, "live_score");
	}
	void add(HIT hit, long delta = 0, bool hitErrorBarOnly = false, bool ignoreCombo = false) {
		score->addHitResult(beatmap.get(), nullptr, hit, delta, hitErrorBarOnly, hitErrorBarOnly, ignoreCombo, hitErrorBarOnly);
	}
	// Clicks every circle at its time plus its delta, one judging pass per click.
	void play(JudgedBeatmap &b, const std::vector<long> &deltas) {
		for (size_t i = 0; i < deltas.size(); i++) {
			const long t = b.object(i)->getTime() + deltas[i];
			b.judgeAt(t - 1);
			b.clickAt(t, b.object(i)->getRawPosAt(b.object(i)->getTime()));
			b.judgeAt(t);
		}
	}

	RovaScore *score;
};

}  // namespace

TEST_F(LiveScore, APlayStartsAt100PercentAndTheFirst300GivesExactly300) {
	loadCircles();
	EXPECT_FLOAT_EQ(score->getAccuracy(), 1.0f);
	EXPECT_EQ(score->getGrade(), RovaScore::GRADE_N);
	add(RovaScore::HIT_300, 4);
	EXPECT_EQ(score->getScoreV1(), 300u);
	EXPECT_EQ(score->getScore(), 300u);
	EXPECT_EQ(score->getCombo(), 1);
	EXPECT_EQ(score->getGrade(), RovaScore::GRADE_X);
	// ScoreV2 is left alone while its mod is off.
	EXPECT_EQ(score->getScoreV2(), 0u);
}

TEST_F(LiveScore, AMissResetsTheComboButStillRaisesTheFullComboCount) {
	loadCircles();
	add(RovaScore::HIT_300);
	add(RovaScore::HIT_100, 60);
	add(RovaScore::HIT_MISS, 200);
	EXPECT_EQ(score->getCombo(), 0);
	EXPECT_EQ(score->getComboMax(), 2);
	EXPECT_EQ(score->getComboFull(), 3);
	EXPECT_EQ(score->getNumMisses(), 1);
	EXPECT_EQ(score->getNum100s(), 1);
	EXPECT_EQ(score->getHitResults().size(), 3u);
	EXPECT_EQ(score->getHitDeltas(), (std::vector<int>{0, 60})) << "misses leave no delta";
	EXPECT_FLOAT_EQ(score->getAccuracy(), RovaScore::calculateAccuracy(1, 1, 0, 1));
	EXPECT_EQ(score->getComboEndBitmask(), 3);

	// A result that carries no combo leaves the full-combo count alone.
	add(RovaScore::HIT_MISS, 0, false, true);
	EXPECT_EQ(score->getComboFull(), 3);

	// A slider break costs the combo, not a miss.
	add(RovaScore::HIT_300);
	score->addSliderBreak();
	EXPECT_EQ(score->getCombo(), 0);
	EXPECT_EQ(score->getNumSliderBreaks(), 1);
	EXPECT_EQ(score->getNumMisses(), 2);

	score->reset();
	EXPECT_EQ(score->getComboFull(), 0);
	EXPECT_EQ(score->getScoreV1(), 0u);
	EXPECT_TRUE(score->getHitDeltas().empty());
	EXPECT_FLOAT_EQ(score->getAccuracy(), 1.0f);
}

TEST_F(LiveScore, AHitErrorBarOnlyResultCountsNothingButTheStatisticsAreRecomputed) {
	loadCircles();
	add(RovaScore::HIT_300, 10);
	add(RovaScore::HIT_100, -70);
	const uint64_t total = score->getScoreV1();
	const float ur = score->getUnstableRate();
	score->addHitResult(beatmap.get(), nullptr, RovaScore::HIT_300, 0, false, true, true, true);
	EXPECT_EQ(score->getScoreV1(), total);
	EXPECT_EQ(score->getCombo(), 2);
	EXPECT_EQ(score->getNum300s(), 1);
	EXPECT_EQ(score->getHitResults().size(), 2u);
	// Its delta is on the bar and in the statistics.
	EXPECT_EQ(score->getHitDeltas().size(), 3u);
	EXPECT_NE(score->getUnstableRate(), ur);
}

TEST_F(LiveScore, HitErrorAveragesOverAllDeltasAndOverTheLastChunk) {
	loadCircles();
	// Ten early hits of -100, then thirty alternating +20 and -20.
	std::vector<long> deltas(10, -100);
	for (int i = 0; i < 30; i++) deltas.push_back(i % 2 == 0 ? 20 : -20);
	const struct {
		float chunk;
		float customEarly, customLate;
	} cases[] = {{30.0f, -20.0f, 20.0f}, {-1.0f, -52.0f, 20.0f}, {35.0f, -40.0f, 20.0f}, {0.0f, 0.0f, 0.0f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.chunk);
		ScopedConVar chunk("rova_hud_statistics_hitdelta_chunksize", c.chunk);
		score->reset();
		for (long d : deltas) add(RovaScore::HIT_300, d);
		EXPECT_FLOAT_EQ(score->getHitErrorAvgMin(), -52.0f);
		EXPECT_FLOAT_EQ(score->getHitErrorAvgMax(), 20.0f);
		EXPECT_FLOAT_EQ(score->getHitErrorAvgCustomMin(), c.customEarly);
		EXPECT_FLOAT_EQ(score->getHitErrorAvgCustomMax(), c.customLate);
	}

	// Three hits right on time: both sides average 0 and nothing is unstable.
	score->reset();
	for (int i = 0; i < 3; i++) add(RovaScore::HIT_300, 0);
	EXPECT_EQ(score->getHitErrorAvgMin(), 0.0f);
	EXPECT_EQ(score->getHitErrorAvgMax(), 0.0f);
	EXPECT_EQ(score->getUnstableRate(), 0.0f);
	// -10 and +10: a spread of 10 ms, an unstable rate of 100.
	score->reset();
	add(RovaScore::HIT_300, -10);
	add(RovaScore::HIT_300, 10);
	EXPECT_FLOAT_EQ(score->getUnstableRate(), 100.0f);
}

TEST_F(LiveScore, KeysDeathAndTheUnrankedFlag) {
	loadCircles();
	for (int key : {1, 1, 2, 3, 4, 4, 4, 0, 5}) score->addKeyCount(key);
	EXPECT_EQ(score->getKeyCount(1), 2);
	EXPECT_EQ(score->getKeyCount(2), 1);
	EXPECT_EQ(score->getKeyCount(3), 1);
	EXPECT_EQ(score->getKeyCount(4), 3);
	EXPECT_EQ(score->getKeyCount(5), 0);

	score->setDead(true);
	score->setDead(false);
	EXPECT_FALSE(score->isDead());
	EXPECT_TRUE(score->hasDied()) << "a death stays on record until the reset";
	EXPECT_EQ(score->getEasyRecoveriesLeft(), 2);

	EXPECT_FALSE(score->isUnranked());
	setMods("auto");
	add(RovaScore::HIT_300);
	setMods("");
	EXPECT_TRUE(score->isUnranked()) << "auto at any moment of the play";
	score->reset();
	EXPECT_FALSE(score->isUnranked());
	EXPECT_FALSE(score->hasDied());
}

TEST_F(LiveScore, TheLegacyModMaskAndTheModsText) {
	const struct {
		const char *mods;
		uint32_t mask;
		const char *text;
	} cases[] = {
	    {"", 0u, ""},          {"nchd", 0x248u, "HDNC"},        {"sssd", 0x4020u, "SDPF"},  {"fl", 0u, ""},
	    {"hddthr", 0x58u, "HDHRDT"}, {"htez", 0x102u, "EZHT"}, {"dc", 0x100u, ""},        {"v2nf", 0x20000001u, "NFv2"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mods);
		setMods(c.mods);
		EXPECT_EQ(score->getModsLegacy(), c.mask);
		EXPECT_EQ(std::string(score->getModsStringForRichPresence().toUtf8()), c.text);
	}
	setMods("");

	// The first-person and mirror bits exist only on a server that announced them.
	ScopedConVar mirror("rova_playfield_mirror_horizontal", 1.0f);
	EXPECT_EQ(score->getModsLegacy(), 0u);
	parlo.mirror_allowed = true;
	EXPECT_EQ(score->getModsLegacy(), 0x40000000u);
	EXPECT_EQ(game.app->getLiveScoreModsLegacy(), 0x40000000);
}

// ---- whole plays ----------------------------------------------------------------------------------

TEST_F(LiveScore, ComboEndsEarnTheirBonusesByWhatTheComboHeld) {
	// Four combos of three: all 300s; a 100 inside; a 100 at the end; a 50 inside.
	JudgedBeatmap &b = loadCircles(12, 3);
	play(b, {0, 0, 0, 0, 70, 0, 0, 0, 70, 0, 120, 0});
	EXPECT_EQ(score->getNum300gs(), 1);
	EXPECT_EQ(score->getNum100ks(), 2) << "the 300K of the second combo and the 100K of the third";
	EXPECT_EQ(score->getNum300s(), 9);
	EXPECT_EQ(score->getNum100s(), 2);
	EXPECT_EQ(score->getNum50s(), 1);
	EXPECT_EQ(score->getCombo(), 12);
	EXPECT_EQ(score->getComboMax(), 12);
	const std::vector<HIT> slots = {b.resultOf(2), b.resultOf(5), b.resultOf(8), b.resultOf(11)};
	EXPECT_EQ(slots, (std::vector<HIT>{RovaScore::HIT_300G, RovaScore::HIT_300K, RovaScore::HIT_100K, RovaScore::HIT_300}));
	EXPECT_EQ(score->getComboEndBitmask(), 0) << "each combo end clears it";
}

TEST_F(LiveScore, APerfectScoreV2PlayEndsAtAMillionAndTheClassicTotalFollowsTheCombo) {
	setMods("v2");
	JudgedBeatmap &b = loadCircles(10, 4);
	ASSERT_GT(b.getScoreV2ComboPortionMaximum(), 0u);
	play(b, std::vector<long>(10, 0));
	EXPECT_EQ(score->getScoreV2ComboPortion(), b.getScoreV2ComboPortionMaximum());
	EXPECT_EQ(score->getScoreV2(), 1000000u);
	EXPECT_EQ(score->getScore(), 1000000u);

	// The classic total of the same play: each 300 worth 300 plus the combo before it times the
	// difficulty points.
	const int points = RovaScore::getDifficultyPoints(difficulty->CS, difficulty->HP, difficulty->OD, difficulty->numObjects,
	                                                   b.getLengthPlayable(), b.getBreakDurationTotal());
	uint64_t classic = 0;
	for (int i = 0; i < 10; i++) classic += RovaScore::getClassicScoreIncrement(300, std::max(i - 1, 0), points, game.app->getScoreMultiplier());
	EXPECT_EQ(score->getScoreV1(), classic);
	setMods("");
}

TEST_F(LiveScore, LivePPRisesWithEveryHitAndAMissCostsSome) {
	// The HUD's switch; its owner is not part of this build yet.
	ConVar *livePP = findOrMakeSetting("rova_draw_statistics_pp", "draw live pp");
	livePP->setValue(1.0f);
	const auto playWith = [&](const std::vector<long> &deltas) {
		JudgedBeatmap &b = loadCircles(8);
		const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (b.isStarCacheLoading() && std::chrono::steady_clock::now() < giveUp) engine->getResourceManager()->update();
		b.takeStarCache();
		EXPECT_EQ(b.getAimStars().size(), 8u);
		std::vector<float> pp;
		for (size_t i = 0; i < deltas.size(); i++) {
			// A delta past every window stands for no click: the circle closes as a miss.
			const bool click = deltas[i] <= 150;
			const long t = b.object(i)->getTime() + (click ? deltas[i] : 200);
			b.judgeAt(t - 1);
			if (click) b.clickAt(t, b.object(i)->getRawPosAt(b.object(i)->getTime()));
			b.judgeAt(t);
			pp.push_back(score->getPPv2());
		}
		return pp;
	};
	LogCapture log;
	ScopedConVar debug("rova_debug_pp", 1.0f);
	const std::vector<float> perfect = playWith(std::vector<long>(8, 0));
	for (size_t i = 1; i < perfect.size(); i++) EXPECT_GT(perfect[i], perfect[i - 1]) << "after hit " << i;
	EXPECT_TRUE(log.contains("pp = ")) << "rova_debug_pp logs the inputs";
	// The fourth circle missed (no click; it closes after its 50 window).
	const std::vector<float> missed = playWith({0, 0, 0, 9999, 0, 0, 0, 0});
	EXPECT_EQ(score->getNumMisses(), 1);
	EXPECT_LT(missed.back(), perfect.back());
	EXPECT_GT(missed.back(), 0.0f);
	livePP->setValue(0.0f);
}
