// Timer front end: picks the platform clock.
#include "Timer.h"

#include "platform/SDLTimer.h"

Timer::Timer() : timer(std::make_unique<SDLTimer>()) {}

Timer::~Timer() = default;
