// The main menu as a player meets it in the real game on an X server of the test's own: a click
// in the middle of the window opens the menu, X exits, the game ends by itself with status 0, and
// version.txt then holds the current version.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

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
	ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", 15000)) << game.output();

	// The window's middle, from its geometry ("Geometry: WxH").
	const std::string window = outputOf("xdotool search --sync --name Velto | head -n 1");
	ASSERT_NE(window, "");
	const std::string id = window.substr(0, window.find('\n'));
	int w = 0, h = 0;
	const std::string geometry = outputOf("xdotool getwindowgeometry " + id);
	ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Geometry: "), "Geometry: %dx%d", &w, &h), 2) << geometry;

	outputOf("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool mousemove --window " + id + " " + std::to_string(w / 2) + " " +
	         std::to_string(h / 2) + " click 1");
	usleep(500 * 1000);  // the buttons slide out
	outputOf("xdotool key --window " + id + " x");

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
