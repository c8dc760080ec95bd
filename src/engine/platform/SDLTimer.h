// The Linux clock behind Timer: CLOCK_MONOTONIC in nanoseconds.
//
// Readings are whole ticks of the monotonic clock (one tick = one nanosecond), so the fields keep
// the meaning of a performance counter: a frequency in ticks per second, integer readings, and
// times derived from reading differences.
#pragma once

#include <cstdint>

#include "BaseTimer.h"

class SDLTimer : public BaseTimer {
public:
	SDLTimer();

	void start() override;
	void update() override;

	double getDelta() const override { return delta; }
	double getElapsedTime() const override { return elapsedTime; }
	int64_t getElapsedTimeMS() const override { return elapsedTimeMS; }

private:
	static int64_t readClock();

	double secondsPerTick;
	int64_t ticksPerSecond;
	int64_t lastReading = 0;
	int64_t startReading = 0;
	double delta = 0.0;
	double elapsedTime = 0.0;
	int64_t elapsedTimeMS = 0;
};
