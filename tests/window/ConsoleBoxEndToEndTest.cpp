// The drop-down console as a player uses it: the game runs in a window on an X server of the
// test's own, xdotool opens the console with Shift+F1, types a line and presses Enter, and the
// setting takes effect (the console echoes its new value).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

int xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()); }

TEST(ConsoleBoxEndToEnd, TypingFpsMaxIntoTheConsoleChangesTheSetting) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();

	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("consolebox-end-to-end.log");
	ASSERT_TRUE(game.isRunning());

	const bool loaded = game.waitForOutput("Engine: Loading app done.", 15000);
	EXPECT_TRUE(loaded);
	if (loaded) {
		// Without a window manager the keys go to the window under the pointer.
		EXPECT_EQ(xdotool("mousemove 512 384"), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_EQ(xdotool("key shift+F1"), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_EQ(xdotool("type --delay 30 'fps_max 144'"), 0);
		EXPECT_EQ(xdotool("key Return"), 0);
		EXPECT_TRUE(game.waitForOutput("fps_max : 144", 5000)) << game.output();
	}

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
