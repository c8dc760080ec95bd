// The clock interface behind Timer; each platform supplies one.
#pragma once

#include <cstdint>

class BaseTimer {
public:
	virtual ~BaseTimer() = default;

	// Zeroes delta and elapsed time and takes the current reading as the start.
	virtual void start() = 0;
	// Takes a new reading: delta since the previous reading, elapsed since start().
	virtual void update() = 0;

	// The values as of the last update(); these do not read the clock.
	virtual double getDelta() const = 0;
	virtual double getElapsedTime() const = 0;
	virtual int64_t getElapsedTimeMS() const = 0;
};
