// Monotonic-clock timer for Linux.
#include "SDLTimer.h"

#include <ctime>

namespace {
constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;
}  // namespace

SDLTimer::SDLTimer() : secondsPerTick(1.0 / static_cast<double>(NANOSECONDS_PER_SECOND)), ticksPerSecond(NANOSECONDS_PER_SECOND) {}

int64_t SDLTimer::readClock() {
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + static_cast<int64_t>(now.tv_nsec);
}

void SDLTimer::start() {
	startReading = lastReading = readClock();
	delta = 0.0;
	elapsedTime = 0.0;
	elapsedTimeMS = 0;
}

void SDLTimer::update() {
	const int64_t now = readClock();
	delta = static_cast<double>(now - lastReading) * secondsPerTick;
	elapsedTime = static_cast<double>(now - startReading) * secondsPerTick;
	// Whole milliseconds; dividing by ticks per millisecond cannot overflow the way
	// "ticks * 1000 / frequency" would after a few months of uptime.
	elapsedTimeMS = (now - startReading) / (ticksPerSecond / 1000);
	lastReading = now;
}
