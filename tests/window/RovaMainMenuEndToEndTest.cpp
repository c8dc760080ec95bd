// The main menu as a player meets it in the real game on an X server of the test's own: a click
// in the middle of the window opens the menu, X exits, the game ends by itself with status 0, and
// version.txt then holds the current version.
#include <cstdio>
#include <fstream>
#include <string>

#include "GameEndToEndFixture.h"

namespace {

using RovaMainMenuEndToEnd = GameEndToEndTest;

TEST_F(RovaMainMenuEndToEnd, AClickOnTheCubeThenXExitsTheGameAndWritesTheVersionFile) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-main-menu-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));

	// The window's middle, from its place and size ("Position: X,Y" and "Geometry: WxH").
	const int x = window.x, y = window.y, w = window.w, h = window.h;

	// Without a window manager the keys go to the window under the pointer.
	outputOf("xdotool mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2));
	pause(500);
	// The click opens the menu's buttons at once (they slide out after), and X is one of their keys.
	ASSERT_TRUE(clickHeld()) << game->output();
	outputOf("xdotool key x");

	const int status = game->waitForExit(10000);
	ASSERT_NE(status, -1) << "the game did not end by itself\n" << game->output();
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);

	std::ifstream in(game->workingFolder() + "/version.txt");
	std::string line;
	std::getline(in, line);
	EXPECT_EQ(line, "34.09");
}

}  // namespace
