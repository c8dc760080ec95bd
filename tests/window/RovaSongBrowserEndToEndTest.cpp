// The song browser in the real game on an X server of the test's own, over an empty Songs/
// folder: P opens the main menu, P again the song browser, and the screenshot key's picture shows
// the bars, the selection buttons and the red and green message about the library. Saves
// songbrowser_empty.png.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "lodepng.h"
#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

struct Picture {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgb;

	// Pixels in the rectangle that are mostly one channel: 'r' red, 'g' green; 'w' bright ones.
	int count(char kind, int x0, int y0, int x1, int y1) const {
		int n = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++) {
				const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
				if (kind == 'r' && p[0] > 150 && p[1] < 60 && p[2] < 60) n++;
				if (kind == 'g' && p[1] > 150 && p[0] < 60 && p[2] < 60) n++;
				if (kind == 'w' && p[0] + p[1] + p[2] > 3 * 120) n++;
			}
		return n;
	}
};

// The game logs before it encodes: the file is read until it decodes, for at most three seconds.
bool load(const std::string &path, Picture &out) {
	for (int attempt = 0; attempt < 60; attempt++) {
		if (lodepng::decode(out.rgb, out.width, out.height, path, LCT_RGB, 8) == 0) return true;
		pause(50);
	}
	return false;
}

TEST(RovaSongBrowserEndToEnd, TheMainMenuOpensTheSongBrowserWhichShowsTheEmptyLibraryMessage) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("rova-songbrowser-end-to-end.log", {}, {}, GameProcess::Library::EMPTY);
	ASSERT_TRUE(game.isRunning());
	ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", 15000)) << game.output();

	const std::string geometry = outputOf("xdotool search --sync --name Velto getwindowgeometry");
	const size_t position = geometry.find("Position: "), size = geometry.find("Geometry: ");
	ASSERT_TRUE(position != std::string::npos && size != std::string::npos) << geometry;
	int x = 0, y = 0, w = 0, h = 0;
	ASSERT_EQ(std::sscanf(geometry.c_str() + position, "Position: %d,%d", &x, &y), 2) << geometry;
	ASSERT_EQ(std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &w, &h), 2) << geometry;

	// Without a window manager the keys go to the window under the pointer. The first P opens the
	// menu, the second one (once its buttons are out) the song browser.
	EXPECT_EQ(xdotool("mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2)), 0);
	pause(500);
	EXPECT_EQ(xdotool("key p"), 0);
	pause(600);
	EXPECT_EQ(xdotool("key p"), 0);

	// The empty library loads at once; the message shows once it has.
	const std::string folder = game.workingFolder() + "/screenshots/";
	Picture shot;
	int number = 0;
	for (; number < 10; number++) {
		pause(500);
		ASSERT_EQ(xdotool("key F12"), 0);
		ASSERT_TRUE(game.waitForOutput("Saving image to screenshots/screenshot" + std::to_string(number) + ".png", 5000)) << game.output();
		ASSERT_TRUE(load(folder + "screenshot" + std::to_string(number) + ".png", shot));
		if (shot.count('r', 0, static_cast<int>(shot.height) / 2, static_cast<int>(shot.width), static_cast<int>(shot.height) * 2 / 3) > 200) break;
	}
	ASSERT_LT(number, 10) << "no song browser message\n" << game.output();
	std::rename((folder + "screenshot" + std::to_string(number) + ".png").c_str(), "songbrowser_empty.png");

	const int sw = static_cast<int>(shot.width), sh = static_cast<int>(shot.height);
	// Red first line just below the middle, green second line below it.
	EXPECT_GT(shot.count('r', sw / 4, sh / 2, sw * 3 / 4, sh / 2 + sh / 18), 200) << "the red line";
	EXPECT_GT(shot.count('g', sw / 4, sh / 2 + sh / 18, sw * 3 / 4, sh / 2 + sh / 8), 200) << "the green line";
	// The grouping and sorting controls at the top right; the selection buttons and the back button
	// in the bottom bar.
	EXPECT_GT(shot.count('w', sw * 2 / 5, 0, sw, sh / 8), 300) << "the top-right controls";
	const int barTop = sh - static_cast<int>(0.116f * static_cast<float>(sh));
	EXPECT_GT(shot.count('w', sw / 8, barTop, sw / 2, sh), 300) << "the selection buttons";
	EXPECT_GT(shot.count('w', 0, barTop - sh / 20, sw / 10, sh), 100) << "the back button";

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
