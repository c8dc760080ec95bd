// Screenshots as a player takes them: the game runs in a window on an X server of the test's own,
// xdotool presses the screenshot key, and the PNGs the game writes are read back. Each has the
// window's size and shows what the window showed: the frame-rate counter in the bottom-right
// corner, and a notification typed into the console in the middle of the screen.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GameEndToEndFixture.h"

namespace {

using ScreenshotEndToEnd = GameEndToEndTest;

struct Screenshot {
	unsigned width = 0, height = 0;
	std::vector<unsigned char> rgb;

	// Pixels brighter than 200 in every channel inside the rectangle (clipped to the image).
	int brightPixels(int x0, int y0, int x1, int y1) const {
		int count = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++) {
				const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
				if (p[0] > 200 && p[1] > 200 && p[2] > 200) count++;
			}
		return count;
	}
	// Pixels with a red channel above 200: the frame-rate counter in any of its colours (white,
	// yellow or red, by the rate the loaded machine reaches).
	int counterPixels(int x0, int y0, int x1, int y1) const {
		int count = 0;
		for (int y = std::max(0, y0); y < std::min(static_cast<int>(height), y1); y++)
			for (int x = std::max(0, x0); x < std::min(static_cast<int>(width), x1); x++)
				count += rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3] > 200 ? 1 : 0;
		return count;
	}
};

bool load(const std::string &path, Screenshot &out) { return decodeWrittenPicture(path, out.rgb, out.width, out.height); }

// The screenshot key, and the game's word that the file was written; numbered by the test, which
// checks the numbering itself.
bool takeScreenshot(const GameProcess &game, int number) {
	if (xdotool("key F12") != 0) return false;
	return game.waitForOutput("Saving image to screenshots/screenshot" + std::to_string(number) + ".png", 5000);
}

TEST_F(ScreenshotEndToEnd, TheScreenshotKeyWritesNumberedWindowSizedPicturesOfTheFrame) {
	ASSERT_NO_FATAL_FAILURE(startGame("screenshot-end-to-end.log", {}, {}, GameProcess::Library::DEMO_SONGS, GameProcess::STARTUP_MS));

	// Without a window manager the keys go to the window under the pointer.
	EXPECT_EQ(xdotool("mousemove 512 384"), 0);
	pause(500);
	// The main menu's cube and letters are faded out, so the middle of the pictures is dark.
	// The console echoes each setting it changed: a slow game (a sanitizer build on a busy
	// machine) gets the time it needs before the next line and the pictures.
	EXPECT_TRUE(typeConsoleLine("rova_main_menu_alpha 0"));
	EXPECT_TRUE(game->waitForOutput("rova_main_menu_alpha : 0", 20000)) << game->output();
	EXPECT_EQ(xdotool("type --delay 30 'rova_main_menu_slider_text_alpha 0'"), 0);
	EXPECT_EQ(xdotool("key Return"), 0);
	EXPECT_TRUE(game->waitForOutput("rova_main_menu_slider_text_alpha : 0", 20000)) << game->output();
	EXPECT_EQ(xdotool("key Escape"), 0);
	pause(800);
	const std::string folder = game->workingFolder() + "/screenshots/";
	EXPECT_TRUE(takeScreenshot(*game, 0)) << game->output();
	pause(200);
	EXPECT_TRUE(takeScreenshot(*game, 1)) << game->output();

	const unsigned windowWidth = static_cast<unsigned>(window.w), windowHeight = static_cast<unsigned>(window.h);

	Screenshot shots[2];
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		ASSERT_TRUE(load(folder + "screenshot" + std::to_string(i) + ".png", shots[i]));
		EXPECT_EQ(shots[i].width, windowWidth);
		EXPECT_EQ(shots[i].height, windowHeight);
		const int w = static_cast<int>(shots[i].width), h = static_cast<int>(shots[i].height);
		// The counter's digits in the bottom-right corner.
		EXPECT_GT(shots[i].counterPixels(w - 90, h - 30, w, h), 20);
	}

	// A notification typed into the console, kept on screen while the console closes again.
	EXPECT_TRUE(typeConsoleLine("rova_notification_duration 30"));
	EXPECT_TRUE(game->waitForOutput("rova_notification_duration : 30", 20000)) << game->output();
	EXPECT_EQ(xdotool("type --delay 30 'rova_notification Hello'"), 0);
	EXPECT_EQ(xdotool("key Return"), 0);
	pause(300);
	EXPECT_EQ(xdotool("key Escape"), 0);
	pause(800);

	// The first free number is taken again once its file is gone.
	ASSERT_EQ(std::remove((folder + "screenshot0.png").c_str()), 0);
	EXPECT_TRUE(takeScreenshot(*game, 0)) << game->output();
	Screenshot withNotification;
	ASSERT_TRUE(load(folder + "screenshot0.png", withNotification));
	const int w = static_cast<int>(withNotification.width), h = static_cast<int>(withNotification.height);
	// Beside the cursor, which both pictures show in the middle (the notification's backdrop dims
	// it), the word adds its letters.
	const auto besideTheCursor = [&](const Screenshot &shot) {
		return shot.brightPixels(0, h / 2 - 40, w / 2 - 24, h / 2 + 40) + shot.brightPixels(w / 2 + 24, h / 2 - 40, w, h / 2 + 40);
	};
	const int middleBefore = besideTheCursor(shots[1]);
	const int middleAfter = besideTheCursor(withNotification);
	EXPECT_GT(middleAfter - middleBefore, 80) << middleBefore << " then " << middleAfter;
	EXPECT_GT(withNotification.counterPixels(w - 90, h - 30, w, h), 20);
	std::rename((folder + "screenshot0.png").c_str(), "screenshot_notification.png");
	std::rename((folder + "screenshot1.png").c_str(), "screenshot_menu.png");

	expectCleanExit();
}

}  // namespace
