// The frame limiter on a fake clock: which frames wait, how (yields in the foreground, frame-long
// sleeps in the background), and which background frames paint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/FrameLimiter.h"

namespace {

// A clock that only moves when the test or a wait moves it.
struct FakeTime {
	double now = 100.0;
	double yieldCost = 0.0005;  // each yield lets this much time pass
	int sleepCalls = 0;
	unsigned int lastSleepMs = 0;
	int yieldCalls = 0;

	FrameLimiter make() {
		return FrameLimiter([this] { return now; },
		                    [this](unsigned int ms) {
			                    sleepCalls++;
			                    lastSleepMs = ms;
			                    now += ms == 0 ? yieldCost : ms / 1000.0;
		                    },
		                    [this] {
			                    yieldCalls++;
			                    now += yieldCost;
		                    });
	}
};

TEST(FrameLimiter, ForegroundYieldsUntilTheFrameTargetIsUsedUp) {
	FakeTime time;
	FrameLimiter limiter = time.make();
	FrameLimiterSettings settings;
	settings.fpsMax = 100.0f;  // 10 ms per frame

	time.now += 0.004;  // 4 ms of work
	const FrameLimiter::Result result = limiter.limit(false, settings);
	EXPECT_TRUE(result.limited);
	EXPECT_NEAR(result.workTime, 0.004, 1e-9);
	EXPECT_EQ(result.sleeps, 0);
	EXPECT_EQ(result.yields, 12);  // 6 ms in 0.5 ms yields
	EXPECT_EQ(time.sleepCalls, 0);
	EXPECT_NEAR(time.now, 100.010, 1e-9);

	// The next frame's work is measured from the end of this wait.
	time.now += 0.002;
	EXPECT_NEAR(limiter.limit(false, settings).workTime, 0.002, 1e-9);
}

TEST(FrameLimiter, BackgroundSleepsWholeFrameLengths) {
	FakeTime time;
	FrameLimiter limiter = time.make();
	FrameLimiterSettings settings;
	settings.fpsMaxBackground = 30.0f;

	time.now += 0.001;
	const FrameLimiter::Result result = limiter.limit(true, settings);
	EXPECT_TRUE(result.limited);
	EXPECT_EQ(result.sleeps, 1);
	EXPECT_EQ(time.lastSleepMs, 33u);
	EXPECT_EQ(time.yieldCalls, 0);

	// fps_unlimited does not lift the background limit.
	settings.fpsUnlimited = true;
	EXPECT_TRUE(limiter.limit(true, settings).limited);
}

TEST(FrameLimiter, NoForegroundLimitBelowOneFrameOrWhenUnlimited) {
	struct Case {
		float fpsMax;
		bool unlimited;
	};
	const Case cases[] = {{0.0f, false}, {0.5f, false}, {-60.0f, false}, {144.0f, true},
	                      {std::numeric_limits<float>::quiet_NaN(), false},
	                      {std::numeric_limits<float>::infinity(), false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.fpsMax);
		for (const bool unlimitedYield : {false, true}) {
			FakeTime time;
			FrameLimiter limiter = time.make();
			FrameLimiterSettings settings;
			settings.fpsMax = c.fpsMax;
			settings.fpsUnlimited = c.unlimited;
			settings.fpsUnlimitedYield = unlimitedYield;
			settings.fpsMaxYield = true;  // only applies when a limit does
			const FrameLimiter::Result result = limiter.limit(false, settings);
			EXPECT_FALSE(result.limited);
			EXPECT_EQ(result.sleeps, 0);
			EXPECT_EQ(result.yields, unlimitedYield ? 1 : 0);
		}
	}
}

TEST(FrameLimiter, BackgroundLimitOfZeroOrNotFiniteDoesNotWait) {
	for (const float fps : {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
		SCOPED_TRACE(fps);
		FakeTime time;
		FrameLimiter limiter = time.make();
		FrameLimiterSettings settings;
		settings.fpsMaxBackground = fps;
		const double before = time.now;
		const FrameLimiter::Result result = limiter.limit(true, settings);
		EXPECT_FALSE(result.limited);
		EXPECT_EQ(time.sleepCalls, 0);
		EXPECT_EQ(time.now, before);
	}
}

TEST(FrameLimiter, WorkPastTheTargetYieldsOnceOnlyWithFpsMaxYield) {
	for (const bool background : {false, true}) {
		for (const bool fpsMaxYield : {false, true}) {
			SCOPED_TRACE(::testing::Message() << "background " << background << " yield " << fpsMaxYield);
			FakeTime time;
			FrameLimiter limiter = time.make();
			FrameLimiterSettings settings;
			settings.fpsMax = 60.0f;
			settings.fpsMaxBackground = 30.0f;
			settings.fpsMaxYield = fpsMaxYield;
			time.now += 0.050;  // longer than either target
			const FrameLimiter::Result result = limiter.limit(background, settings);
			EXPECT_TRUE(result.limited);
			EXPECT_EQ(result.sleeps, 0);
			EXPECT_EQ(result.yields, fpsMaxYield ? 1 : 0);
		}
	}
}

TEST(FrameLimiter, BackgroundInterleavingPaintsEveryNthIteration) {
	std::vector<uint32_t> painted;
	for (uint32_t counter = 0; counter < 10; counter++)
		if (FrameLimiter::shouldPaint(true, false, counter, 3)) painted.push_back(counter);
	EXPECT_EQ(painted, (std::vector<uint32_t>{0, 3, 6, 9}));

	for (uint32_t counter = 0; counter < 10; counter++) {
		EXPECT_TRUE(FrameLimiter::shouldPaint(true, true, counter, 3));    // foreground paints always
		EXPECT_TRUE(FrameLimiter::shouldPaint(true, false, counter, 0));   // 0 and 1 mean every frame
		EXPECT_TRUE(FrameLimiter::shouldPaint(true, false, counter, 1));
		EXPECT_FALSE(FrameLimiter::shouldPaint(false, true, counter, 1));  // drawing disabled
	}
	// A negative setting read as unsigned is a huge interval: only counter 0 paints.
	EXPECT_TRUE(FrameLimiter::shouldPaint(true, false, 0, static_cast<uint32_t>(-2)));
	EXPECT_FALSE(FrameLimiter::shouldPaint(true, false, 5, static_cast<uint32_t>(-2)));
}

}  // namespace
