// Health of a play on a clock and frame time the test sets: the drain rate and its searches,
// drain in and around breaks, the fail rules with No Fail, Easy and passive fail, the break
// background fade and the section pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Rova.h"
#include "play/RovaDrainCalculator.h"
#include "play/RovaScore.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

using Health = JudgedPlay;

TestBeatmap circlesAt(std::vector<long> times, float HP = 5.0f) {
	TestBeatmap spec;
	spec.HP = HP;
	spec.musicSeconds = 1.0;
	for (long t : times) spec.circles.push_back({256, 192, t});
	return spec;
}

// Frames of 16 ms from `from` to `to`; returns the lowest health seen.
double playFrames(JudgedBeatmap &b, long from, long to) {
	double lowest = b.getHealth();
	for (long t = from; t <= to; t += 16) {
		b.frameAt(t, 0.016);
		lowest = std::min(lowest, b.getHealth());
	}
	return lowest;
}

// A map with every kind the drain search walks without sliders: combos of circles, a spinner and
// a break.
TestBeatmap mixedMap(float HP) {
	TestBeatmap spec;
	spec.HP = HP;
	spec.musicSeconds = 1.0;
	for (int i = 0; i < 24; i++) spec.circles.push_back({64 + (i * 37) % 384, 64 + (i * 53) % 256, 1000 + i * 250L, i % 6 == 0});
	spec.extraObjectLines = {"256,192,7500,12,0,10500"};
	spec.breaks = {{11000, 15500}};
	for (int i = 0; i < 16; i++) spec.circles.push_back({100 + (i * 41) % 300, 80 + (i * 29) % 200, 16000 + i * 200L, i % 4 == 0});
	return spec;
}

}  // namespace

TEST_F(Health, TimeDrainsAtTheComputedRateOutsideBreaksOnly) {
	setMods("auto");
	JudgedBeatmap &b = load(circlesAt({1000, 6000}));
	ASSERT_GT(b.getDrainRate(), 0.0);
	b.frameAt(1400);
	const double before = b.getHealth();
	b.frameAt(1550, 0.15);
	// The stable rate is testDrop / 200 health per ms: 150 ms cost 150 x testDrop / 200.
	EXPECT_NEAR(before - b.getHealth(), b.getDrainRate() * 0.15, 1e-9);

	JudgedBeatmap &withBreak = load([] {
		TestBeatmap spec = circlesAt({1000, 6000});
		spec.breaks = {{1500, 5500}};
		return spec;
	}());
	for (long t : {1200L, 3000L, 5700L}) {
		SCOPED_TRACE(t);
		withBreak.frameAt(t);
		const double h = withBreak.getHealth();
		withBreak.frameAt(t + 100, 0.1);
		EXPECT_EQ(withBreak.getHealth(), h) << "from the object before a break to the object after it nothing drains";
	}
}

TEST_F(Health, DrainTypesOneAndFourDoNotDrainAndAMapWithoutObjectsHasRateZero) {
	for (int type : {1, 4}) {
		ScopedConVar drainType("rova_drain_type", static_cast<float>(type));
		JudgedBeatmap &b = load(circlesAt({1000, 6000}));
		EXPECT_EQ(b.getDrainRate(), 0.0) << type;
	}
	for (int type : {2, 3}) {
		ScopedConVar drainType("rova_drain_type", static_cast<float>(type));
		JudgedBeatmap &b = load(circlesAt({1000, 6000}));
		EXPECT_GT(b.getDrainRate(), 0.0) << type;
	}
	ScopedConVar drainType("rova_drain_type", 2.0f);
	const RovaDrainCalculator::Input empty;
	EXPECT_EQ(RovaDrainCalculator::computeStable(empty).drainRate, 0.0);
	EXPECT_EQ(RovaDrainCalculator::computeZirra(empty).drainRate, 0.0);
}

TEST_F(Health, AFallToZeroFailsUnlessNoFailOrOneOfEasysRecoveries) {
	const struct {
		const char *mods;
		bool fails;
		double health;
	} cases[] = {{"", true, 0.0}, {"nf", false, 0.0}, {"ez", false, 0.8}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mods);
		setMods(c.mods);
		JudgedBeatmap &b = load(circlesAt({1000, 1100, 1200, 6000}, 10.0f));
		b.frameAt(990);
		b.setHealth(0.05);
		b.frameAt(1180);  // the first circle is missed (Easy widens the windows to 175 ms)
		EXPECT_EQ(b.isFailed(), c.fails);
		if (!c.fails) {
			EXPECT_NEAR(b.getHealth(), c.health, 0.01) << "less the drain of that frame";
		}
		EXPECT_EQ(game.app->getScore()->isDead(), c.fails);
	}

	// Easy's two recoveries, then the fail.
	setMods("ez");
	JudgedBeatmap &b = load(circlesAt({1000, 1100, 1200, 6000}, 10.0f));
	for (long t : {1000L, 1100L, 1200L}) {
		b.frameAt(t - 5);
		b.setHealth(0.05);
		b.frameAt(t + 180);
	}
	EXPECT_TRUE(b.isFailed());
	EXPECT_EQ(game.app->getScore()->getEasyRecoveriesLeft(), 0);
}

TEST_F(Health, WithPassiveFailOffDrainAloneDoesNotFailButTheNextMissDoes) {
	for (bool passive : {false, true}) {
		SCOPED_TRACE(passive);
		ScopedConVar passiveFail("rova_drain_stable_passive_fail", passive ? 1.0f : 0.0f);
		JudgedBeatmap &b = load(circlesAt({1000, 3000, 6000}));
		b.frameAt(1001);
		b.clickAt(1001, Vector2(256, 192));
		b.frameAt(1001);
		b.setHealth(0.0001);
		b.frameAt(1500, 0.1);
		EXPECT_EQ(b.getHealth(), 0.0);
		EXPECT_EQ(b.isFailed(), passive);
		b.frameAt(3200);  // the circle at 3000 is missed
		EXPECT_TRUE(b.isFailed());
	}
}

TEST_F(Health, AnAutoPlayNeverEmptiesTheBarWhateverTheHP) {
	setMods("auto");
	for (int type : {2, 3}) {
		ScopedConVar drainType("rova_drain_type", static_cast<float>(type));
		for (float HP : {0.0f, 5.0f, 10.0f}) {
			SCOPED_TRACE(std::to_string(type) + " HP " + std::to_string(HP));
			JudgedBeatmap &b = load(mixedMap(HP));
			ASSERT_GT(b.getDrainRate(), 0.0);
			const double lowest = playFrames(b, 900, 19200);
			EXPECT_GT(lowest, 0.0);
			EXPECT_FALSE(b.isFailed());
		}
	}
}

TEST_F(Health, SearchesThatCannotReachTheirTargetStopAndSayWhy) {
	RovaDrainCalculator::Input input;
	input.objects.push_back({1000, 1000, false, false, true, {}});
	{
		// One object: nothing lies between entries, so the lowest health never moves.
		ScopedConVar drainType("rova_drain_type", 3.0f);
		LogCapture log;
		const RovaDrainCalculator::Result r = RovaDrainCalculator::computeZirra(input);
		EXPECT_TRUE(r.bounded);
		EXPECT_EQ(r.halvings, RovaDrainCalculator::MAX_ZIRRA_HALVINGS);
		EXPECT_TRUE(log.contains("halvings"));
	}
	{
		// A bar below the lowest target can never pass.
		ScopedConVar drainType("rova_drain_type", 2.0f);
		input.hpBarMaximum = 50.0;
		LogCapture log;
		const RovaDrainCalculator::Result r = RovaDrainCalculator::computeStable(input);
		EXPECT_TRUE(r.bounded);
		EXPECT_EQ(r.attempts, RovaDrainCalculator::MAX_STABLE_ATTEMPTS);
		EXPECT_GT(r.drainRate, 0.0) << "the last value is kept";
		EXPECT_TRUE(log.contains("attempts"));
	}
	{
		// A spinner of the longest time a file can give: its rotations do not stall the search.
		ScopedConVar drainType("rova_drain_type", 2.0f);
		RovaDrainCalculator::Input spinner;
		spinner.objects.push_back({1000, 2147483647L, false, true, true, {}});
		const RovaDrainCalculator::Result r = RovaDrainCalculator::computeStable(spinner);
		EXPECT_FALSE(r.bounded);
		EXPECT_GT(r.drainRate, 0.0);
	}
}

TEST_F(Health, OnlyABreakLongerThan1400msFadesTheBackground) {
	const struct {
		long length;
		bool fades;
	} cases[] = {{1200, false}, {2000, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.length);
		TestBeatmap spec = circlesAt({1000, 1500 + c.length + 500});
		spec.breaks = {{1500, 1500 + c.length}};
		JudgedBeatmap &b = load(spec);
		b.frameAt(1400);
		ASSERT_FALSE(b.isInBreak());
		game.frame(0.3);  // the fade after the load has run out
		ASSERT_EQ(b.getBreakBackgroundFadeAnim(), 0.0f);
		b.frameAt(1600);
		ASSERT_TRUE(b.isInBreak());
		game.frame(0.425);  // half the fade-in
		EXPECT_NEAR(b.getBreakBackgroundFadeAnim(), c.fades ? 0.5f : 0.0f, 0.02f);
		game.frame(0.5);
		EXPECT_NEAR(b.getBreakBackgroundFadeAnim(), c.fades ? 1.0f : 0.0f, 0.001f);

		b.frameAt(1500 + c.length + 1);
		ASSERT_FALSE(b.isInBreak());
		game.frame(0.125);  // half the fade-out
		EXPECT_NEAR(b.getBreakBackgroundFadeAnim(), c.fades ? 0.5f : 0.0f, 0.02f);
	}
}

TEST_F(Health, ATenSecondBreakShowsTheSectionPictureFrom25Point02Seconds) {
	TestBeatmap spec = circlesAt({1000, 20000, 30000});
	spec.breaks = {{20500, 29500}};
	const struct {
		double health;
		long t;
		float pass, fail;
	} cases[] = {{1.0, 25019, 0, 0},    {1.0, 25020, 1, 0},   {1.0, 25100, 1, 0},   {1.0, 25101, 0, 0},   {1.0, 25160, 1, 0},
	             {1.0, 26380, 0.5f, 0}, {1.0, 26481, 0, 0},   {0.3, 25020, 0, 0},   {0.3, 25130, 0, 1},   {0.3, 25290, 0, 1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.health) + " at " + std::to_string(c.t));
		JudgedBeatmap &b = load(spec);
		b.frameAt(c.t - 1);
		b.setHealth(c.health);
		b.frameAt(c.t, 0.0001);
		ASSERT_TRUE(b.isInBreak());
		EXPECT_NEAR(b.getSectionPassAlpha(), c.pass, 1e-3f);
		EXPECT_NEAR(b.getSectionFailAlpha(), c.fail, 1e-3f);
	}
}
