// Timer front end: picks the platform clock.
#include "Timer.h"

#include <chrono>

#include "platform/SDLTimer.h"

Timer::Timer() : timer(std::make_unique<SDLTimer>()) {}

double Timer::monotonicSeconds() {
	static const auto origin = std::chrono::steady_clock::now();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

Timer::~Timer() = default;
