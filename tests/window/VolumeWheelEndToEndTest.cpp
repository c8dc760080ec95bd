// The volume wheel as a player uses it: the game runs in a window on an X server of the test's
// own, xdotool turns the wheel one notch down over the window, then opens the console and asks for
// the master volume, which the console echoes as lowered by one step.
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

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

TEST(VolumeWheelEndToEnd, OneNotchDownInTheMainMenuLowersTheMasterVolumeToNinetyFivePercent) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();

	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("volume-wheel-end-to-end.log");
	ASSERT_TRUE(game.isRunning());

	const bool loaded = game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS);
	EXPECT_TRUE(loaded);
	if (loaded) {
		// Without a window manager the wheel and the keys go to the window under the pointer.
		EXPECT_EQ(xdotool("mousemove 512 384"), 0);
		pause(300);
		EXPECT_EQ(xdotool("click 5"), 0);
		pause(300);
		EXPECT_EQ(xdotool("key shift+F1"), 0);
		pause(300);
		EXPECT_EQ(xdotool("type --delay 30 'rova_volume_master'"), 0);
		EXPECT_EQ(xdotool("key Return"), 0);
		EXPECT_TRUE(game.waitForOutput("rova_volume_master = 0.95", 5000)) << game.output();
	}

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
