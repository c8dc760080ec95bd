// The game as a player starts it, on an X server of the test's own: its window is titled
// "Velto", a resolution typed into the console goes through the application's callback, and a
// termination request ends the game through its shutdown.
#include <string>

#include "GameEndToEndFixture.h"

namespace {

using RovaEndToEnd = GameEndToEndTest;

TEST_F(RovaEndToEnd, TheWindowIsTitledVeltoAndATerminationRequestShutsTheGameDown) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-end-to-end-title.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));

	EXPECT_NE(outputOf("xdotool search --name Velto"), "");

	ASSERT_NO_FATAL_FAILURE(expectCleanExit());
	const std::string text = game->output();
	const size_t shutdown = text.find("Rova::onShutdown()");
	EXPECT_NE(shutdown, std::string::npos) << text;
	EXPECT_LT(shutdown, text.find("Engine: Goodbye."));
}

TEST_F(RovaEndToEnd, AResolutionTypedIntoTheConsoleGoesThroughTheApplication) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-end-to-end-resolution.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	EXPECT_TRUE(typeConsoleLine("rova_resolution 800x600"));
	EXPECT_TRUE(game->waitForOutput("disabling resampler", 5000)) << game->output();

	// In a window the resampler switches itself off again at once.
	const std::string text = game->output();
	const size_t changed = text.find("Rova::onResolutionChanged(800, 600), minimized = 0");
	ASSERT_NE(changed, std::string::npos) << text;
	EXPECT_LT(changed, text.find("Internal resolution == Engine resolution || !Fullscreen, disabling resampler (0, 1)"));

	expectCleanExit();
}

}  // namespace
