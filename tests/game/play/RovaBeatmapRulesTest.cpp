// The rules of the beatmap being played that need no running music: the clock interpolation, the
// playfield transform, the per-frame timing of an object, the effective difficulty values, the
// digit layout of combo numbers and the two hit-result slots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaCircle.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// Runs each rule against a loaded play without waiting for real time: a test sets the clock itself
// or calls an object directly with a position in ms, then reads the result back. Settings changed
// through ScopedConVar revert at the end of their block, whereas mods set with setMods stay on
// until another call changes them.
class PlayRules : public JudgedPlay {
protected:
	// Object 0 sits at 1000 ms in the playfield's centre, and the tests here judge only that one.
	// The second circle comes 59 s later, far outside the times they use. The default AR of 9
	// means an approach of 600 ms.
	JudgedBeatmap &loadOneCircle(float AR = 9.0f) {
		TestBeatmap spec;
		spec.AR = AR;
		spec.circles = {{256, 192, 1000}, {400, 300, 60000}};
		return load(spec, "rules");
	}
};

}  // namespace

// Each case predicts 1000 + 10 * speed and compares it with the raw position. Within the tolerance
// an eighth of the difference is applied: raw 1005 against 1010 gives 1010 - 5/8 = 1009.375.
// Between one and two tolerances the clock runs at double or half rate, so 10 ms become 20 or 5.
// Further off, it takes the raw value.
TEST(MusicClock, InterpolationSmoothsJitterCatchesUpSlowsDownAndSnaps) {
	// From 1000 ms, 10 ms of engine time later, at speed 1 unless said.
	const double now = 100.0;
	// The time since the last resync selects the tolerance: at 2.0 s a difference of 30 ms is
	// still smoothed, 1010 + 30/8 = 1013.75, while at 0.1 s the same raw 1040 snaps.
	const struct {
		const char *what;
		double sinceResync, raw, speed;
		double pos;
		bool resynced;
	} cases[] = {
	    {"steady", 0.1, 1010, 1.0, 1010.0, false},
	    {"jitter within 11 ms is smoothed", 0.1, 1005, 1.0, 1009.375, false},
	    {"a lag beyond 11 ms catches up at double rate", 0.1, 1025, 1.0, 1020.0, true},
	    {"a lead beyond 11 ms slows to half rate", 0.1, 995, 1.0, 1005.0, true},
	    {"beyond twice the tolerance it snaps", 0.1, 1040, 1.0, 1040.0, false},
	    {"after 1.5 s of steady play the tolerance is 33 ms", 2.0, 1040, 1.0, 1013.75, false},
	    {"below speed 1 it stays 11 ms", 2.0, 1040, 0.75, 1040.0, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const RovaBeatmap::Interpolation r =
		    RovaBeatmap::interpolateMusicPos(1000.0, now - c.sinceResync, now, now - 0.010, c.raw, c.speed);
		EXPECT_NEAR(r.pos, c.pos, 1e-6);
		// Only the catch-up and slow-down cases move the resync time to now; smoothing and
		// snapping leave it as passed in.
		EXPECT_EQ(r.lastResync == now, c.resynced);
	}
}

// At scale 2.25 the 512x384 field covers 1152x864 pixels. That leaves (1920 - 1152) / 2 = 384 on
// each side, while the top offset of 126 is 18 pixels below the centred 108.
TEST_F(PlayRules, At1920x1080ThePlayfieldHasScale225AtOffset384x126) {
	RovaTestAccess::setInternalResolution(Vector2(1920, 1080));
	JudgedBeatmap &b = loadOneCircle();
	b.setClock(0);
	EXPECT_FLOAT_EQ(b.getPlayfieldScale(), 2.25f);
	EXPECT_EQ(b.getPlayfieldOffset(), Vector2(384, 126));
	EXPECT_EQ(b.rovaCoords2Pixels(Vector2(0, 0)), Vector2(384, 126));
	EXPECT_EQ(b.rovaCoords2Pixels(Vector2(512, 384)), Vector2(384 + 1152, 126 + 864));
	EXPECT_EQ(b.pixels2RovaCoords(Vector2(384 + 576, 126 + 432)), Vector2(256, 192));
	// The resolution is set through a static call and outlives this test's objects, so it is put
	// back by hand. The EXPECT checks above do not return early, so this line is reached even when
	// one fails.
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));
}

TEST_F(PlayRules, HardRockAndTheHorizontalMirrorCancelAndA180DegreeTurnSwapsSides) {
	JudgedBeatmap &b = loadOneCircle();
	b.setClock(0);
	const Vector2 plain = b.rovaCoords2Pixels(Vector2(100, 50));
	{
		// Both flip the y axis: 50 becomes 384 - 50 = 334 and then 50 again, so the pixel must
		// equal the plain one.
		setMods("hr");
		ScopedConVar mirror("rova_playfield_mirror_horizontal", 1);
		EXPECT_EQ(b.rovaCoords2Pixels(Vector2(100, 50)), plain);
		setMods("");
	}
	// Declared before the rotation, so it is restored after it, as locals are destroyed in reverse
	// order.
	ScopedConVar cheats("sv_cheats", 1);
	ScopedConVar rotation("rova_playfield_rotation", 180);
	// The middle of the right edge, turned by 180 degrees about the centre (256, 192), lands on
	// the middle of the left edge, (0, 192).
	const Vector2 turned = b.rovaCoords2Pixels(Vector2(512, 192));
	const Vector2 left = Vector2(b.getPlayfieldOffset().x, b.getPlayfieldOffset().y + 192 * b.getPlayfieldScale());
	EXPECT_NEAR(turned.x, left.x, 0.01f);
	EXPECT_NEAR(turned.y, left.y, 0.01f);
}

// The circle appears at 1000 - 600 = 400 ms. At 999 ms the approach scale is about 1 + 3 * 1/600 =
// 1.005, hence the tolerance, and at its own time the circle is already hidden.
TEST_F(PlayRules, ACircleIsVisibleOverItsApproachAndItsApproachCircleShrinksFrom4To1) {
	JudgedBeatmap &b = loadOneCircle(9.0f);  // approach 600 ms
	RovaHitObject *o = b.object(0);
	o->update(399);
	EXPECT_FALSE(o->isVisible());
	o->update(400);
	EXPECT_TRUE(o->isVisible());
	EXPECT_FLOAT_EQ(o->getApproachScale(), 4.0f);
	EXPECT_FLOAT_EQ(o->getAlpha(), 0.0f);
	o->update(800);
	EXPECT_FLOAT_EQ(o->getAlpha(), 1.0f) << "faded in after 400 ms";
	o->update(999);
	EXPECT_NEAR(o->getApproachScale(), 1.0f, 0.01f);
	o->update(1000);
	EXPECT_FALSE(o->isVisible());
}

// With 600 ms of approach, the fade-in takes 240 ms, from 400 to 640. The fade-out runs from 360
// ms to 180 ms before the hit, 640 to 820, so 520 and 730 are the two midpoints.
TEST_F(PlayRules, UnderHiddenACircleFadesInOver40PercentAndOutBetween60And30Percent) {
	setMods("hd");
	JudgedBeatmap &b = loadOneCircle(9.0f);
	RovaHitObject *o = b.object(0);
	const struct {
		long pos;
		float alpha;
	} cases[] = {{400, 0.0f}, {520, 0.5f}, {640, 1.0f}, {730, 0.5f}, {820, 0.0f}, {900, 0.0f}};
	for (const auto &c : cases) {
		o->update(c.pos);
		EXPECT_NEAR(o->getAlpha(), c.alpha, 1e-4) << c.pos;
	}
}

TEST_F(PlayRules, ZeroLengthFadesShowTheObjectFullyInsteadOfDividingByZero) {
	ScopedConVar cheats("sv_cheats", 1);
	ScopedConVar fadeIn("rova_hitobject_fade_in_time", 0);
	// Puts the start of the hidden fade-in at the 60 percent where it also ends, which leaves it
	// no length.
	ScopedConVar hdStart("rova_mod_hd_circle_fadein_start_percent", 0.6f);
	JudgedBeatmap &b = loadOneCircle(9.0f);
	RovaHitObject *o = b.object(0);
	o->update(400);
	EXPECT_FLOAT_EQ(o->getAlpha(), 1.0f);
	EXPECT_FLOAT_EQ(o->getAlphaForApproachCircle(), 1.0f);
	setMods("hd");
	o->update(500);
	EXPECT_FALSE(std::isnan(o->getAlpha()));
	EXPECT_GE(o->getAlpha(), 0.0f);
	EXPECT_LE(o->getAlpha(), 1.0f);
}

// Each block holds its own overrides so that they are gone before the next value is read.
TEST_F(PlayRules, DifficultyValuesFollowOverridesLocksAndCaps) {
	JudgedBeatmap &b = loadOneCircle(9.0f);
	{
		// Outside a play the application's speed counts.
		RovaBeatmap idle(game.app);
		idle.selectDifficulty(difficulty.get());
		ScopedConVar lock("rova_ar_override_lock", 1);
		setMods("dt");
		EXPECT_NEAR(idle.getAR(), 7.0f, 1e-4) << "600 ms at 1.5x is seen as 900 ms";
		setMods("");
	}
	{
		ScopedConVar over("rova_ar_override", 11);
		// The negative override wins over the ordinary one, even though both are set.
		ScopedConVar negative("rova_ar_overridenegative", -1);
		EXPECT_FLOAT_EQ(b.getAR(), -1.0f);
	}
	{
		// A CS of 15 is cut to the upper limit of 12.1429.
		ScopedConVar over("rova_cs_override", 15);
		EXPECT_FLOAT_EQ(b.getCS(), 12.1429f);
	}
	EXPECT_FLOAT_EQ(b.getOD(), 5.0f);
	setMods("hr");
	// Hard Rock multiplies by 1.4: 5 * 1.4 = 7.
	EXPECT_FLOAT_EQ(b.getOD(), 7.0f);
	setMods("");
}

// Widths 30 and 36 overlapping by 2 span 64, so the number starts at -32. The first centre is -32
// + 15 = -17; the second digit starts at -4, and its centre is -4 + 18 = 14.
TEST(CircleNumbers, DigitsAreCentredOnThePositionWithTheirOverlap) {
	const std::vector<float> centres = RovaCircle::layoutNumberDigits({30.0f, 36.0f}, 1.0f, 2.0f, 1.0f);
	ASSERT_EQ(centres.size(), 2u);
	EXPECT_FLOAT_EQ(centres[0], -17.0f);
	EXPECT_FLOAT_EQ(centres[1], 14.0f);
}

TEST_F(PlayRules, AJudgementFillsTheFirstSlotAndAResetEmptiesIt) {
	JudgedBeatmap &b = loadOneCircle();
	RovaCircle *c = static_cast<RovaCircle *>(b.object(0));
	c->miss(1200);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_MISS);
	EXPECT_EQ(b.deltaOf(0), 200);
	// A start time of -9999 marks a slot that has not been used, so one judgement leaves the
	// second slot empty.
	EXPECT_EQ(c->getHitResultAnim(1).startTime, -9999.0f);
	c->onReset(0);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_NULL);
	EXPECT_FALSE(c->isFinished());
}

// This is what seeking does to an object: a position past the circle marks it finished, with its
// hit animation at the end, but records no result. Going back before it makes it playable again.
TEST_F(PlayRules, ResettingPastACircleFinishesItWithoutAJudgement) {
	JudgedBeatmap &b = loadOneCircle();
	RovaCircle *c = static_cast<RovaCircle *>(b.object(0));
	c->onReset(1500);
	EXPECT_TRUE(c->isFinished());
	EXPECT_EQ(c->getHitAnimation(), 1.0f);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_NULL);
	c->onReset(500);
	EXPECT_FALSE(c->isFinished());
}
