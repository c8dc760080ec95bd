// Judging circles on the beatmap being played, on a clock the test sets: the hit windows, the
// radius, note lock, auto-play and Relax, the end-of-combo flags, stacking and the live replay
// watched back.
#include <gtest/gtest.h>

#include <memory>

#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaCircle.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

using Judging = JudgedPlay;

// Circles in one combo with a far last one, so the judged ones end no combo.
TestBeatmap circlesAt(std::vector<TestBeatmap::Circle> circles) {
	TestBeatmap spec;
	spec.circles = std::move(circles);
	// Without this extra circle the last judged one would be the map's last object and so end its
	// combo, and a 300 there could come back as HIT_300G instead of the plain HIT_300 the tests
	// expect.
	spec.circles.push_back({500, 380, 60000, false});
	return spec;
}

}  // namespace

// The cases sit on both sides of each edge: 50 is the last 300, 51 the first 100, 101 the first
// 50, and an early click from 151 to 400 ms ahead is a miss rather than ignored.
TEST_F(Judging, AClickIsJudgedByItsDeltaInTheWindowsOfOD5) {
	const struct {
		long delta;
		RovaScore::HIT result;
	} cases[] = {{0, RovaScore::HIT_300},   {-50, RovaScore::HIT_300},  {50, RovaScore::HIT_300}, {-51, RovaScore::HIT_100},
	             {100, RovaScore::HIT_100}, {-101, RovaScore::HIT_50},  {150, RovaScore::HIT_50}, {-151, RovaScore::HIT_MISS},
	             {-400, RovaScore::HIT_MISS}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.delta);
		// Each case needs a fresh load, because a finished circle cannot be judged a second time.
		JudgedBeatmap &b = load(circlesAt({{256, 192, 1000}}));
		// Brings the clock to the millisecond before the click without finishing the circle. Even
		// for delta 150 this is 1149, still inside the 50 window.
		b.judgeAt(1000 + c.delta - 1);
		b.clickAt(1000 + c.delta, Vector2(256, 192));
		// The click only waits in a queue until this update judges it, so both calls carry the
		// same time.
		b.judgeAt(1000 + c.delta);
		EXPECT_EQ(b.resultOf(0), c.result);
		EXPECT_EQ(b.deltaOf(0), c.delta);
		EXPECT_TRUE(b.object(0)->isFinished());
	}
}

TEST_F(Judging, AClick401msEarlyIsIgnoredAndALateCircleIsMissedAfterIts50Window) {
	JudgedBeatmap &b = load(circlesAt({{256, 192, 1000}}));
	// 599 - 1000 is -401, one millisecond beyond the earliest click that still counts as a miss.
	b.clickAt(599, Vector2(256, 192));
	b.judgeAt(599);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_NULL);
	EXPECT_FALSE(b.object(0)->isFinished());

	b.judgeAt(1150);
	EXPECT_FALSE(b.object(0)->isFinished()) << "the 50 window still holds";
	b.judgeAt(1151);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_MISS);
	// A circle that times out gets the clock's distance as its delta: 1151 - 1000.
	EXPECT_EQ(b.deltaOf(0), 151);
}

TEST_F(Judging, AClickExactlyAtTheRadiusDoesNotCount) {
	JudgedBeatmap &b = load(circlesAt({{256, 192, 1000}}));
	b.judgeAt(999);
	const Vector2 centre = b.rovaCoords2Pixels(Vector2(256, 192));
	// The diameter is in screen pixels like the converted centre, so the clicks below are placed
	// in pixels too.
	const float radius = b.getHitcircleDiameter() / 2.0f;
	ASSERT_GT(radius, 10.0f);

	b.clickAtPixels(1000, centre + Vector2(radius, 0));
	b.judgeAt(1000);
	EXPECT_FALSE(b.object(0)->isFinished());

	// The distance has to be strictly less than the radius, so moving in by a hundredth of a pixel
	// is enough to hit.
	b.clickAtPixels(1001, centre + Vector2(radius - 0.01f, 0));
	b.judgeAt(1001);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_300);
}

TEST_F(Judging, UnderNoteLock2ABlockedCircleShakesAndKeepsTheClickUntilTheOneBeforeIsHit) {
	ScopedConVar noteLock("rova_notelock_type", 2);
	JudgedBeatmap &b = load(circlesAt({{100, 100, 1000}, {300, 100, 1100}}));
	b.judgeAt(900);

	// The second circle alone: blocked, it shakes and judges nothing.
	b.clickAt(950, Vector2(300, 100));
	b.judgeAt(950);
	EXPECT_FALSE(b.object(1)->isFinished());
	EXPECT_GT(static_cast<RovaCircle *>(b.object(1))->getShakeEndTime(), 0.0f);

	// Both in one frame, the first circle's click first: its hit frees the second for the next click.
	b.clickAt(1000, Vector2(100, 100));
	b.clickAt(1000, Vector2(300, 100));
	b.judgeAt(1000);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_300);
	EXPECT_EQ(b.resultOf(1), RovaScore::HIT_100);
	// 1000 - 1100 is -100, the last delta that still earns a 100. The blocked click at 950 would
	// have given -150, so it was not the one judged here.
	EXPECT_EQ(b.deltaOf(1), -100);
}

TEST_F(Judging, UnderNoteLock1HittingACircleMissesTheOpenOnesBeforeIt) {
	ScopedConVar noteLock("rova_notelock_type", 1);
	JudgedBeatmap &b = load(circlesAt({{100, 100, 1000}, {300, 100, 1100}}));
	b.judgeAt(1050);
	b.clickAt(1100, Vector2(300, 100));
	b.judgeAt(1100);
	EXPECT_EQ(b.resultOf(1), RovaScore::HIT_300);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_MISS);
	// At 100 ms late the first circle was still inside its 150 ms window, so this miss comes from
	// the hit on the second circle and not from running out of time.
	EXPECT_EQ(b.deltaOf(0), 100);
}

TEST_F(Judging, WithoutNoteLockALaterCircleIsHitWhileAnEarlierOneStaysOpen) {
	ScopedConVar noteLock("rova_notelock_type", 0);
	JudgedBeatmap &b = load(circlesAt({{100, 100, 1000}, {300, 100, 1100}}));
	b.clickAt(1000, Vector2(300, 100));
	// The click is 100 ms early for the second circle and touches nothing of the first, which is
	// due at this very moment.
	b.judgeAt(1000);
	EXPECT_EQ(b.resultOf(1), RovaScore::HIT_100);
	EXPECT_FALSE(b.object(0)->isFinished());
}

TEST_F(Judging, TwoPressesInOneFrameAreTakenInOrderBySuccessiveCircles) {
	JudgedBeatmap &b = load(circlesAt({{256, 192, 1000}, {256, 192, 1040}}));
	b.clickAt(1010, Vector2(256, 192));
	b.clickAt(1010, Vector2(256, 192));
	b.judgeAt(1010);
	EXPECT_EQ(b.deltaOf(0), 10);
	EXPECT_EQ(b.deltaOf(1), -30);
	// One press judges one circle: the same moment gives 1010 - 1000 = 10 and 1010 - 1040 = -30,
	// and nothing is left over for a later update.
	EXPECT_EQ(b.queuedClicks(), 0u);
}

TEST_F(Judging, AutoPlayHitsEveryCircleWith300AtTheFirstClockAtOrAfterItsTime) {
	setMods("auto");
	JudgedBeatmap &b = load(circlesAt({{100, 100, 1000}, {300, 100, 1500}}));
	b.judgeAt(999);
	EXPECT_FALSE(b.object(0)->isFinished());
	b.judgeAt(1003);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_300);
	// The clock jumped from 999 to 1003, yet the delta is 0 and not 3: auto-play counts as exactly
	// on time however coarse the updates are.
	EXPECT_EQ(b.deltaOf(0), 0);
	EXPECT_FALSE(b.object(1)->isFinished());
}

TEST_F(Judging, RelaxHitsTheCircleUnderTheCursorAtItsTimePlusTheRelaxOffset) {
	setMods("relax");
	ScopedConVar offset("rova_relax_offset", -12);
	JudgedBeatmap &b = load(circlesAt({{100, 100, 1000}, {300, 100, 1500}}));
	b.setClock(0);
	engine->getMouse()->onPosChange(b.rovaCoords2Pixels(Vector2(100, 100)));
	// With the offset of -12 the hit is due at 1000 - 12 = 988, so this is the last millisecond
	// without one.
	b.judgeAt(987);
	EXPECT_FALSE(b.object(0)->isFinished());
	b.judgeAt(988);
	EXPECT_EQ(b.resultOf(0), RovaScore::HIT_300);
	EXPECT_EQ(b.deltaOf(0), -12);

	// With the cursor elsewhere the second one is missed after its window.
	b.judgeAt(1651);
	EXPECT_EQ(b.resultOf(1), RovaScore::HIT_MISS);
}

TEST_F(Judging, TheLastObjectOfEachComboEndsItAndAComboOf300sEarnsTheBonus) {
	TestBeatmap spec;
	// The third circle starts a new combo, which makes the second the end of the first combo; the
	// third ends its own as the map's last object.
	spec.circles = {{100, 100, 1000, true}, {200, 100, 1200}, {300, 100, 1400, true}};
	JudgedBeatmap &b = load(spec);
	EXPECT_FALSE(b.object(0)->isEndOfCombo());
	EXPECT_TRUE(b.object(1)->isEndOfCombo());
	EXPECT_TRUE(b.object(2)->isEndOfCombo());
	b.clickAt(1000, Vector2(100, 100));
	b.judgeAt(1000);
	b.clickAt(1200, Vector2(200, 100));
	b.judgeAt(1200);
	// Only the object that ends the combo shows the bonus, and it needs the 300 on the first
	// circle as well.
	EXPECT_EQ(b.resultOf(1), RovaScore::HIT_300G);
}

TEST_F(Judging, ThreeCirclesOnOneSpotStack210InBothStackingRules) {
	for (int version : {14, 5}) {
		SCOPED_TRACE(version);
		TestBeatmap spec;
		spec.version = version;
		spec.circles = {{200, 200, 1000}, {200, 200, 1100}, {200, 200, 1200}};
		JudgedBeatmap &b = load(spec);
		// Each stack level shifts a circle by a twentieth of the diameter in playfield units,
		// hence the raw diameter. The last circle has level 0 and stays at 200, the first moves
		// left by two steps.
		const float offset = b.getRawHitcircleDiameter() * 0.05f;
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(b.object(i)->getStack(), 2 - i);
			EXPECT_FLOAT_EQ(b.object(i)->getRawPosAt(0).x, 200.0f - static_cast<float>(2 - i) * offset);
		}
	}
}

TEST_F(Judging, AKeyboardPressStoresKeys5AtItsOwnMomentAndAMousePress1) {
	JudgedBeatmap &b = load(circlesAt({{256, 192, 1000}}));
	// Only the clock is set and no update runs, so the stored time must come from the press
	// itself.
	b.setClock(900);
	engine->getMouse()->onPosChange(b.rovaCoords2Pixels(Vector2(256, 192)));
	// The argument tells the device: false is a keyboard press and stores 5, true is a mouse press
	// and stores 1.
	b.keyPressed1(false);
	ASSERT_GE(b.getReplayFrames().size(), 3u);
	EXPECT_EQ(b.getReplayFrames().back().keys, 5);
	EXPECT_EQ(b.getReplayFrames().back().time, 900);
	// The mouse was moved in screen pixels, but the frame holds playfield units.
	EXPECT_NEAR(b.getReplayFrames().back().x, 256.0f, 0.01f);
	b.keyReleased1(false);
	b.setClock(950);
	b.keyPressed1(true);
	EXPECT_EQ(b.getReplayFrames().back().keys, 1);
	EXPECT_EQ(b.getReplayFrames().back().time, 950);
}

TEST_F(Judging, ARecordedPlayWatchedBackJudgesEveryPressAlike) {
	const TestBeatmap spec = circlesAt({{100, 100, 1000}, {300, 150, 1400}, {420, 300, 1800}});
	const long pressTimes[] = {980, 1415, 1840};
	const Vector2 positions[] = {{100, 100}, {300, 150}, {420, 300}};
	std::vector<long> recorded;
	std::vector<RovaReplayFile::Frame> frames;
	{
		JudgedBeatmap &b = load(spec, "watched");
		for (int i = 0; i < 3; i++) {
			b.setClock(pressTimes[i]);
			engine->getMouse()->onPosChange(b.rovaCoords2Pixels(positions[i]));
			b.keyPressed2(false);
			b.judgeAt(pressTimes[i]);
			b.keyReleased2(false);
			recorded.push_back(b.deltaOf(i));
		}
		// These frames carry the recording past the last press at 1840, up to the end of the
		// watched stretch.
		for (long t : {1900, 1916, 1932}) {
			b.setClock(t);
			b.recordFrame();
		}
		// Copied out, so the second load below cannot affect the recording.
		frames = b.getReplayFrames();
	}
	EXPECT_EQ(recorded, (std::vector<long>{-20, 15, 40}));

	JudgedBeatmap &w = load(spec, "watched");
	ASSERT_TRUE(w.watch(frames, 0.0));
	w.startPlaying();
	// The real mouse is parked away from the circles, so hits can only come from the recorded
	// positions.
	engine->getMouse()->onPosChange(Vector2(0, 0));
	// The 5 ms steps land exactly on the presses at 980, 1415 and 1840.
	for (long t = 900; t <= 1900; t += 5) w.judgeAt(t);
	for (int i = 0; i < 3; i++) EXPECT_EQ(w.deltaOf(i), recorded[i]) << i;
}

TEST_F(Judging, AReplayOfTwoFramesCannotBeWatched) {
	JudgedBeatmap &b = load(circlesAt({{256, 192, 1000}}));
	EXPECT_FALSE(b.watch({{0, 0, 0, 0, 0}, {16, 16, 0, 0, 1}}, 0.0));
	// A refused replay must leave the beatmap in ordinary play, not partly switched to watching.
	EXPECT_FALSE(b.isWatchingReplay());
}
