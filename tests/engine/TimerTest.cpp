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
	timer.update();
	EXPECT_GE(timer.getDelta(), 0.030);
	EXPECT_LT(timer.getDelta(), timer.getElapsedTime());
	EXPECT_GE(timer.getElapsedTime(), firstElapsed + timer.getDelta() - 1e-9);
	EXPECT_GE(timer.getElapsedTimeMS(), 60);
	EXPECT_LE(timer.getElapsedTimeMS(), static_cast<int64_t>(timer.getElapsedTime() * 1000.0));

	// A second update right away sees almost no time pass.
	timer.update();
	EXPECT_LT(timer.getDelta(), 0.005);
}

TEST(Timer, RestartBeginsAgainFromZero) {
	Timer timer;
	timer.start();
	std::this_thread::sleep_for(std::chrono::milliseconds(10));
	timer.update();
	timer.start();
	EXPECT_EQ(timer.getElapsedTime(), 0.0);
	timer.update();
	EXPECT_LT(timer.getElapsedTime(), 0.005);
}
