// Frame pacing of the main loop.
#include "FrameLimiter.h"

#include <cmath>

#include "SDLProcess.h"
#include "Timer.h"

// Paces the main loop by measuring each iteration's work against a frame target and waiting out
// the rest. lastMark is the shared state: limit and consume both move it forward, so time waited
// in the loops is not counted as work of the next iteration. Call limit once per iteration, and
// reset after a pause that should not count as work.
FrameLimiter::FrameLimiter(Clock clock, SleepMs sleepMs, Yield yield)
    : clock(clock ? std::move(clock) : Clock(Timer::monotonicSeconds)),
      sleepMs(sleepMs ? std::move(sleepMs) : SleepMs(SDLProcess::sleepMilliseconds)),
      yield(yield ? std::move(yield) : Yield(SDLProcess::yield)) {
	reset();
}

void FrameLimiter::reset() { lastMark = clock(); }

void FrameLimiter::consume(double &remaining) {
	const double now = clock();
	remaining -= now - lastMark;
	lastMark = now;
}

FrameLimiter::Result FrameLimiter::limit(bool background, const FrameLimiterSettings &settings) {
	Result result;
	const double now = clock();
	result.workTime = now - lastMark;
	lastMark = now;

	// A background target of zero or an infinite one would divide into an unbounded wait.
	const bool backgroundLimited =
	    background && std::isfinite(settings.fpsMaxBackground) && settings.fpsMaxBackground > 0.0f;
	const bool foregroundLimited =
	    !background && !settings.fpsUnlimited && std::isfinite(settings.fpsMax) && settings.fpsMax >= 1.0f;

	if (!backgroundLimited && !foregroundLimited) {
		if (settings.fpsUnlimitedYield) {
			yield();
			result.yields++;
		}
		return result;
	}

	result.limited = true;
	const float fps = backgroundLimited ? settings.fpsMaxBackground : settings.fpsMax;
	// At 50 fps with 0.015 s of work, 0.02 - 0.015 leaves 0.005 s to wait.
	double remaining = 1.0 / static_cast<double>(fps) - result.workTime;
	if (remaining <= 0.0) {
		if (settings.fpsMaxYield) {
			yield();
			result.yields++;
		}
		return result;
	}

	if (backgroundLimited) {
		// The cast drops the fraction, so 30 fps sleeps 33 ms at a time; a target above 1000 fps
		// gives 0, which is counted as a yield.
		const auto frameMs = static_cast<unsigned int>((1.0f / settings.fpsMaxBackground) * 1000.0f);
		do {
			sleepMs(frameMs);
			if (frameMs == 0)
				result.yields++;
			else
				result.sleeps++;
			consume(remaining);
		} while (remaining > 0.0);
	} else {
		do {
			yield();
			result.yields++;
			consume(remaining);
		} while (remaining > 0.0);
	}
	return result;
}

bool FrameLimiter::shouldPaint(bool drawingEnabled, bool foreground, uint32_t frameCounter, uint32_t interleaved) {
	// With interleaved 3, a background window paints at counters 0, 3 and 6.
	return drawingEnabled && (interleaved <= 1 || foreground || frameCounter % interleaved == 0);
}
