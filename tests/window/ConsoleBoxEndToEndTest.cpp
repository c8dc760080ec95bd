// The drop-down console as a player uses it: the game runs in a window on an X server of the
// test's own, xdotool opens the console with Shift+F1, types a line and presses Enter, and the
// setting takes effect (the console echoes its new value).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

TEST(ConsoleBoxEndToEnd, TypingFpsMaxIntoTheConsoleChangesTheSetting) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();

	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("consolebox-end-to-end.log");
	ASSERT_TRUE(game.isRunning());

	const bool loaded = game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS);
	EXPECT_TRUE(loaded);
	if (loaded) {
		EXPECT_TRUE(typeConsoleLine("fps_max 144"));
		EXPECT_TRUE(game.waitForOutput("fps_max : 144", 5000)) << game.output();
	}

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
