// Frame pacing of the main loop: which iterations paint, and how long an iteration waits.
//
// In the foreground the limiter yields its time slice in a loop until the frame target
// (1 / fps_max) is used up, so the frame rate follows fps_max closely; in the background it sleeps
// a whole frame length (1 / fps_max_background) at a time to save processor time. The clock and
// the two ways of waiting are injectable so tests can run the arithmetic on a fake clock.
#pragma once

#include <cstdint>
#include <functional>

struct FrameLimiterSettings {
	float fpsMax = 60.0f;            // fps_max
	bool fpsMaxYield = false;        // fps_max_yield
	float fpsMaxBackground = 30.0f;  // fps_max_background
	bool fpsUnlimited = false;       // fps_unlimited
	bool fpsUnlimitedYield = false;  // fps_unlimited_yield
};

class FrameLimiter {
public:
	using Clock = std::function<double()>;               // seconds from any fixed origin
	using SleepMs = std::function<void(unsigned int)>;   // sleep whole milliseconds (0 yields)
	using Yield = std::function<void()>;                 // give up the rest of the time slice

	// What one call of limit() did.
	struct Result {
		bool limited = false;     // a frame target applied
		double workTime = 0.0;    // seconds since the end of the previous wait
		int sleeps = 0;           // sleeps of a frame length (background)
		int yields = 0;           // zero-length waits
	};

	// Null functions use the monotonic clock, nanosleep and sched_yield.
	FrameLimiter(Clock clock = nullptr, SleepMs sleepMs = nullptr, Yield yield = nullptr);

	// Starts measuring the first frame's work from now.
	void reset();

	// Waits out the rest of this iteration's frame target. The window is in the background when it
	// is minimized or unfocused. A background limit of 0 or below, or one that is not finite, and a
	// foreground limit below 1 or not finite, mean no limit.
	Result limit(bool background, const FrameLimiterSettings &settings);

	// The paint decision: paint while drawing is enabled, and in the background only every
	// interleaved-th iteration (0 and 1 paint every iteration).
	static bool shouldPaint(bool drawingEnabled, bool foreground, uint32_t frameCounter, uint32_t interleaved);

private:
	// Subtracts the time since the last mark from remaining and moves the mark.
	void consume(double &remaining);

	Clock clock;
	SleepMs sleepMs;
	Yield yield;
	double lastMark = 0.0;
};
