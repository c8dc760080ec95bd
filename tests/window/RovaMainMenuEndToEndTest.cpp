// The main menu as a player meets it in the real game on an X server of the test's own: a click
// in the middle of the window opens the menu, X exits, the game ends by itself with status 0, and
// version.txt then holds the current version.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

std::string outputOf(const std::string &command) {
	std::string text;
	if (FILE *pipe = popen(command.c_str(), "r")) {
		char buffer[256];
		while (fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
		pclose(pipe);
	}
	return text;
}

TEST(RovaMainMenuEndToEnd, AClickOnTheCubeThenXExitsTheGameAndWritesTheVersionFile) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("rova-main-menu-end-to-end.log");
	ASSERT_TRUE(game.isRunning());
	ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS)) << game.output();

	// The window's middle, from its place and size ("Position: X,Y" and "Geometry: WxH").
	WindowGeometry window;
	ASSERT_TRUE(gameWindowGeometry(window)) << window.printed;
	const int x = window.x, y = window.y, w = window.w, h = window.h;

	// Without a window manager the keys go to the window under the pointer.
	outputOf("xdotool mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2));
	usleep(500 * 1000);
	// A press held for a few frames: the game polls its buttons once a frame.
	outputOf("xdotool mousedown 1");
	usleep(100 * 1000);
	outputOf("xdotool mouseup 1");
	usleep(600 * 1000);  // the buttons slide out
	outputOf("xdotool key x");

	const int status = game.waitForExit(10000);
	ASSERT_NE(status, -1) << "the game did not end by itself\n" << game.output();
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);

	std::ifstream in(game.workingFolder() + "/version.txt");
	std::string line;
	std::getline(in, line);
	EXPECT_EQ(line, "34.09");
}

}  // namespace
