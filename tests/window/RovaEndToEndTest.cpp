// The game as a player starts it, on an X server of the test's own: its window is titled
// "Velto", a resolution typed into the console goes through the application's callback, and a
// termination request ends the game through its shutdown.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

TEST(RovaEndToEnd, TheWindowIsTitledVeltoAndATerminationRequestShutsTheGameDown) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("rova-end-to-end-title.log");
	ASSERT_TRUE(game.isRunning());
	ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS)) << game.output();

	EXPECT_NE(outputOf("xdotool search --name Velto"), "");

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	const std::string text = game.output();
	const size_t shutdown = text.find("Rova::onShutdown()");
	EXPECT_NE(shutdown, std::string::npos) << text;
	EXPECT_LT(shutdown, text.find("Engine: Goodbye."));
}

TEST(RovaEndToEnd, AResolutionTypedIntoTheConsoleGoesThroughTheApplication) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	GameProcess game("rova-end-to-end-resolution.log");
	ASSERT_TRUE(game.isRunning());
	const bool loaded = game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS);
	EXPECT_TRUE(loaded);
	if (loaded) {
		EXPECT_TRUE(typeConsoleLine("rova_resolution 800x600"));
		EXPECT_TRUE(game.waitForOutput("disabling resampler", 5000)) << game.output();

		// In a window the resampler switches itself off again at once.
		const std::string text = game.output();
		const size_t changed = text.find("Rova::onResolutionChanged(800, 600), minimized = 0");
		ASSERT_NE(changed, std::string::npos) << text;
		EXPECT_LT(changed, text.find("Internal resolution == Engine resolution || !Fullscreen, disabling resampler (0, 1)"));
	}
	const int status = game.terminate();
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
