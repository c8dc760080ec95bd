// The drop-down console as a player uses it: the game runs in a window on an X server of the
// test's own, xdotool opens the console with Shift+F1, types a line and presses Enter, and the
// setting takes effect (the console echoes its new value).
#include <string>

#include "GameEndToEndFixture.h"

namespace {

using ConsoleBoxEndToEnd = GameEndToEndTest;

TEST_F(ConsoleBoxEndToEnd, TypingFpsMaxIntoTheConsoleChangesTheSetting) {
	ASSERT_NO_FATAL_FAILURE(startGame("consolebox-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	EXPECT_TRUE(typeConsoleLine("fps_max 144"));
	EXPECT_TRUE(game->waitForOutput("fps_max : 144", 5000)) << game->output();

	expectCleanExit();
}

}  // namespace
