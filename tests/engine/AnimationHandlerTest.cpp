// AnimationHandler against a fake engine clock.
#include <gtest/gtest.h>

#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "support/LogCapture.h"

namespace {

// Drives an AnimationHandler with a clock that the tests set by hand, so the value at every frame
// can be worked out on paper. frameAt() writes the shared g_now and then calls update(), which
// moves the floats the tests handed over by pointer. An animation's time counts from the moment it
// is added, so a test must set the clock first, then start the animation, then step the frames.
double g_now = 0.0;
double fakeClock() { return g_now; }

class AnimationHandlerTest : public ::testing::Test {
protected:
	// The handler member is built before this body runs, while g_now still holds the time the
	// previous test left; animations added afterwards start at 100.
	AnimationHandlerTest() { g_now = 100.0; }

	// Moves the fake engine time on and runs one frame.
	void frameAt(double seconds) {
		g_now = 100.0 + seconds;
		handler.update();
	}

	AnimationHandler handler{&fakeClock};
};

}  // namespace

TEST_F(AnimationHandlerTest, RegistersItselfAsTheGlobal) {
	EXPECT_EQ(anim, &handler);
	{
		AnimationHandler other(&fakeClock);
		EXPECT_EQ(anim, &other);
	}
	// Destroying the second handler clears the global rather than restoring the first, so anim is
	// null although handler still lives.
	EXPECT_EQ(anim, nullptr);
}

TEST_F(AnimationHandlerTest, LinearReachesTheMiddleAndThenExactlyTheEnd) {
	float value = 0.0f;
	handler.moveLinear(&value, 10.0f, 2.0f);
	frameAt(1.0);
	EXPECT_FLOAT_EQ(value, 5.0f);
	EXPECT_TRUE(handler.isAnimating(&value));
	frameAt(2.0);
	// Compared exactly: the finished animation must leave the end value itself, without
	// interpolation error.
	EXPECT_EQ(value, 10.0f);
	EXPECT_FALSE(handler.isAnimating(&value));
}

TEST_F(AnimationHandlerTest, CurvesAtAQuarterAndThreeQuarters) {
	using Starter = void (AnimationHandler::*)(float *, float, float, float, bool);
	struct Case {
		const char *name;
		Starter start;
		// Values at t = 0.25 and t = 0.75. Quad in is t^2 = 0.0625, cubic out is 1 - (1 - t)^3 = 1
		// - 0.421875 = 0.578125, and quad in-out is 2t^2 = 0.125 in its first half.
		float atQuarter, atThreeQuarters;
	};
	const Case cases[] = {
		{"linear", &AnimationHandler::moveLinear, 0.25f, 0.75f},
		{"quad in", &AnimationHandler::moveQuadIn, 0.0625f, 0.5625f},
		{"quad out", &AnimationHandler::moveQuadOut, 0.4375f, 0.9375f},
		{"quad in-out", &AnimationHandler::moveQuadInOut, 0.125f, 0.875f},
		{"cubic in", &AnimationHandler::moveCubicIn, 0.015625f, 0.421875f},
		{"cubic out", &AnimationHandler::moveCubicOut, 0.578125f, 0.984375f},
		{"quart in", &AnimationHandler::moveQuartIn, 0.00390625f, 0.31640625f},
		{"quart out", &AnimationHandler::moveQuartOut, 0.68359375f, 0.99609375f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Rewinds the clock the previous row left at 104; otherwise this row would start at 104
		// and its first frame would lie in the past.
		g_now = 100.0;
		float value = 0.0f;
		(handler.*c.start)(&value, 1.0f, 4.0f, 0.0f, false);
		frameAt(1.0);
		EXPECT_NEAR(value, c.atQuarter, 1e-6f);
		frameAt(3.0);
		EXPECT_NEAR(value, c.atThreeQuarters, 1e-6f);
		frameAt(4.0);
		EXPECT_EQ(value, 1.0f);
	}

	// An unknown curve number moves linearly.
	g_now = 100.0;
	float value = 0.0f;
	handler.addAnimation(&value, 8.0f, 4.0f, 0.0f, false, 77, 0.0f);
	frameAt(1.0);
	EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST_F(AnimationHandlerTest, SmoothEndSnapsToTheEndValueOnceItsWholeNumberIsReached) {
	float value = 0.0f;
	handler.moveSmoothEnd(&value, 100.7f, 10.0f, 4);
	// 1 - (1 - t)^4 passes 100 / 100.7 at t ~ 0.709.
	frameAt(5.0);
	// At half time the curve gives 1 - 0.5^4 = 0.9375, so the value is about 94.4.
	EXPECT_LT(value, 100.0f);
	frameAt(7.5);
	// At t = 0.75 the curve alone would give about 100.3; its whole number equals that of 100.7,
	// so the end value is stored early.
	EXPECT_EQ(value, 100.7f);
	EXPECT_TRUE(handler.isAnimating(&value));  // it still runs out its time
	frameAt(10.0);
	EXPECT_FALSE(handler.isAnimating(&value));
}

TEST_F(AnimationHandlerTest, DelayedAnimationStartsFromTheValueAtTheEndOfItsDelay) {
	float value = 0.0f;
	handler.moveLinear(&value, 10.0f, 2.0f, 1.0f);
	EXPECT_TRUE(handler.isAnimating(&value));
	// One second of delay plus two of movement.
	EXPECT_FLOAT_EQ(handler.getRemainingDuration(&value), 3.0f);
	frameAt(0.5);
	EXPECT_EQ(value, 0.0f);  // untouched while waiting
	value = 4.0f;            // the owner moves it meanwhile
	frameAt(1.0);
	EXPECT_EQ(value, 4.0f);
	frameAt(2.0);
	// Halfway from the 4 found when the delay ended to 10; starting from the original 0 would give
	// 5.
	EXPECT_FLOAT_EQ(value, 7.0f);
	frameAt(3.0);
	EXPECT_EQ(value, 10.0f);
	EXPECT_EQ(handler.getRemainingDuration(&value), 0.0f);
}

TEST_F(AnimationHandlerTest, OverrideReplacesWhileWithoutItTheLaterOneWins) {
	float replaced = 0.0f;
	handler.moveLinear(&replaced, 10.0f, 1.0f);
	frameAt(0.5);
	handler.moveLinear(&replaced, -10.0f, 1.0f, 0.0f, true);
	EXPECT_EQ(handler.getNumActiveAnimations(), 1);
	EXPECT_FLOAT_EQ(replaced, 5.0f);  // left where the first one was
	frameAt(1.0);
	// The replacement starts from 5, so halfway it is at 5 + 0.5 * (-10 - 5) = -2.5.
	EXPECT_FLOAT_EQ(replaced, -2.5f);

	// Removed so that the count below covers only the two animations on both.
	handler.deleteExistingAnimation(&replaced);
	float both = 0.0f;
	handler.moveLinear(&both, 10.0f, 2.0f);
	handler.moveLinear(&both, 100.0f, 2.0f, false);
	EXPECT_EQ(handler.getNumActiveAnimations(), 2);
	frameAt(2.0);
	// Both began at 1.0 and are halfway at 2.0: the first gives 5 and the later one leaves 50.
	EXPECT_FLOAT_EQ(both, 50.0f);
}

TEST_F(AnimationHandlerTest, DeleteLeavesTheValueWhereItIs) {
	float value = 0.0f;
	handler.moveQuadOut(&value, 1.0f, 1.0f);
	frameAt(0.5);
	const float midway = value;
	handler.deleteExistingAnimation(&value);
	EXPECT_FALSE(handler.isAnimating(&value));
	frameAt(1.0);
	EXPECT_EQ(value, midway);
}

TEST_F(AnimationHandlerTest, ZeroAndNegativeDurationsEndAtTheNextUpdate) {
	float zero = 0.0f, negative = 0.0f;
	handler.moveLinear(&zero, 3.0f, 0.0f);
	handler.moveLinear(&negative, 4.0f, -1.0f);
	frameAt(0.0);  // no time has passed: still no division by zero
	EXPECT_EQ(zero, 3.0f);
	EXPECT_EQ(negative, 4.0f);
	EXPECT_EQ(handler.getNumActiveAnimations(), 0);

	// A null target is not added, so update() has nothing to write through.
	handler.moveLinear(nullptr, 1.0f, 1.0f);
	EXPECT_EQ(handler.getNumActiveAnimations(), 0);
}

TEST_F(AnimationHandlerTest, WarnsEveryFrameWhileMoreThan512Run) {
	// Sized up front: the handler works on pointers to the elements, which a growing vector could
	// move.
	std::vector<float> values(513, 0.0f);
	for (int i = 0; i < 512; i++)
		handler.moveLinear(&values[i], 1.0f, 10.0f);
	LogCapture log;
	frameAt(0.1);
	EXPECT_FALSE(log.contains("WARNING: AnimationHandler"));
	// 512 is still within the limit; this one crosses it, and each of the two frames after it logs
	// its own line.
	handler.moveLinear(&values[512], 1.0f, 10.0f);
	frameAt(0.2);
	frameAt(0.3);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"WARNING: AnimationHandler has 513 animations!",
	                                                  "WARNING: AnimationHandler has 513 animations!"}));
}

TEST_F(AnimationHandlerTest, DebugAnimLogsProgressAndRemoval) {
	ConVar *debugAnim = convar->getConVarByName("debug_anim", false);
	ASSERT_NE(debugAnim, nullptr);
	float value = 0.0f;
	handler.moveLinear(&value, 1.0f, 2.0f);
	LogCapture log;
	debugAnim->setValue(1.0f);
	frameAt(1.0);
	// One second past the end: the progress is capped at 1, while the removal line reports the
	// full 3 seconds.
	frameAt(3.0);
	// Switched off by hand because the setting outlives this test.
	debugAnim->setValue(0.0f);
	EXPECT_EQ(log.lines(), (std::vector<std::string>{"animation #0, percent = 0.500000", "animation #0, percent = 1.000000",
	                                                  "removing animation #0, dtime = 3.000000"}));
}
