// A stopwatch on the platform's high-resolution clock.
//
// The frame loop, the engine and the game's database and song-browser timing each own one.
// A timer belongs to the thread that uses it. Call update() once per use: the delta is the time
// between the last two updates, so two updates in a row give a tiny delta.
#pragma once

#include <cstdint>
#include <memory>

#include "BaseTimer.h"

class Timer {
public:
	Timer();
	~Timer();
	Timer(const Timer &) = delete;
	Timer &operator=(const Timer &) = delete;

	// Seconds on the monotonic clock since the first call in this process; any thread may call
	// it. The default clock of whatever takes an injectable one.
	static double monotonicSeconds();

	void start() { timer->start(); }
	void update() { timer->update(); }

	double getDelta() const { return timer->getDelta(); }
	double getElapsedTime() const { return timer->getElapsedTime(); }
	int64_t getElapsedTimeMS() const { return timer->getElapsedTimeMS(); }

private:
	std::unique_ptr<BaseTimer> timer;
};
