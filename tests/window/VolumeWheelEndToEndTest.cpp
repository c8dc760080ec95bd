// The volume wheel as a player uses it: the game runs in a window on an X server of the test's
// own, xdotool turns the wheel one notch down over the window, then opens the console and asks for
// the master volume, which the console echoes as lowered by one step.
#include <string>

#include "GameEndToEndFixture.h"

namespace {

using VolumeWheelEndToEnd = GameEndToEndTest;

TEST_F(VolumeWheelEndToEnd, OneNotchDownInTheMainMenuLowersTheMasterVolumeToNinetyFivePercent) {
	ASSERT_NO_FATAL_FAILURE(startGame("volume-wheel-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));
	// Without a window manager the wheel and the keys go to the window under the pointer.
	EXPECT_EQ(xdotool("mousemove 512 384"), 0);
	pause(300);
	EXPECT_EQ(xdotool("click 5"), 0);
	pause(300);
	EXPECT_TRUE(typeConsoleLine("rova_volume_master"));
	EXPECT_TRUE(game->waitForOutput("rova_volume_master = 0.95", 5000)) << game->output();

	expectCleanExit();
}

}  // namespace
