// Timer semantics: values change only on update, and delta is between the last two updates.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Timer.h"

TEST(Timer, StartZeroesAndUpdatesMeasureBetweenReadings) {
	Timer timer;
	timer.start();
	EXPECT_EQ(timer.getDelta(), 0.0);
	EXPECT_EQ(timer.getElapsedTime(), 0.0);
	EXPECT_EQ(timer.getElapsedTimeMS(), 0);

	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	timer.update();
	const double firstElapsed = timer.getElapsedTime();
	EXPECT_GE(firstElapsed, 0.030);

	// Getters do not read the clock.
	std::this_thread::sleep_for(std::chrono::milliseconds(5));
	EXPECT_EQ(timer.getElapsedTime(), firstElapsed);

	std::this_thread::sleep_for(std::chrono::milliseconds(25));
	const auto beforeLastUpdate = std::chrono::steady_clock::now();
	timer.update();
	EXPECT_GE(timer.getDelta(), 0.030);
	EXPECT_LT(timer.getDelta(), timer.getElapsedTime());
	EXPECT_GE(timer.getElapsedTime(), firstElapsed + timer.getDelta() - 1e-9);
	EXPECT_GE(timer.getElapsedTimeMS(), 60);
	EXPECT_LE(timer.getElapsedTimeMS(), static_cast<int64_t>(timer.getElapsedTime() * 1000.0));

	// A second update right away sees only the time since the one before, not the 60 ms since the
	// start. The bound is the time measured around the two updates, so a busy machine that pauses
	// the thread between them cannot fail it.
	timer.update();
	const std::chrono::duration<double> sinceLastUpdate = std::chrono::steady_clock::now() - beforeLastUpdate;
	EXPECT_LE(timer.getDelta(), sinceLastUpdate.count());
}

TEST(Timer, RestartBeginsAgainFromZero) {
	Timer timer;
	timer.start();
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
	timer.update();
	const auto beforeRestart = std::chrono::steady_clock::now();
	timer.start();
	EXPECT_EQ(timer.getElapsedTime(), 0.0);
	timer.update();
	// Only the time since the restart counts, whatever pause the machine puts between the calls.
	const std::chrono::duration<double> sinceRestart = std::chrono::steady_clock::now() - beforeRestart;
	EXPECT_LE(timer.getElapsedTime(), sinceRestart.count());
}
