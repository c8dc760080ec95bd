// A key binding set in the real game on an X server of the test's own: the settings open with
// Ctrl+O, the search "aus" leaves the "Game Pause" row, a click on its binding button and a key press
// store the key, and the row's label shows it (the screenshot is kept as options-key-binding.png).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "OptionsMenuEndToEndFixture.h"

namespace {

struct Shot {
	std::vector<unsigned char> rgb;
	unsigned width = 0, height = 0;
	const unsigned char *at(unsigned x, unsigned y) const { return &rgb[(y * width + x) * 3]; }
};

using RovaOptionsMenuKeyBindingEndToEnd = OptionsMenuEndToEndTest;

TEST_F(RovaOptionsMenuKeyBindingEndToEnd, AClickOnTheBindingButtonAndAKeyShowTheKeyInItsLabel) {
	// Letters the main menu behind reads as its own keys (P, E, X, C, O) stay out of the search.
	ASSERT_NO_FATAL_FAILURE(openSettingsAndSearch("rova-key-binding-end-to-end.log", "aus"));
	const int x = window.x, y = window.y, w = window.w, h = window.h;
	Shot before;
	ASSERT_TRUE(screenshot(before, 0));
	std::error_code ignored;

	// The row's key label is the gold text on the screen; the binding button ends just left of it.
	const auto gold = [](const unsigned char *p) { return p[0] > 200 && p[1] > 170 && p[1] < 230 && p[2] < 60; };
	long sumY = 0, count = 0;
	unsigned labelLeft = before.width;
	for (unsigned py = 0; py < before.height; py++)
		for (unsigned px = 0; px < before.width * 3 / 4; px++)
			if (gold(before.at(px, py))) {
				sumY += py;
				count++;
				labelLeft = std::min(labelLeft, px);
			}
	ASSERT_GT(count, 10) << "no key label on the screen";
	const int buttonY = static_cast<int>(sumY / count);
	const int buttonX = static_cast<int>(labelLeft) - 60;
	EXPECT_EQ(xdotool("mousemove " + std::to_string(x + buttonX) + " " + std::to_string(y + buttonY)), 0);
	pause(400);
	// The release makes the button wait for a key, so no screenshot key may follow it.
	ASSERT_TRUE(clickHeld(false)) << game->output();
	pause(600);

	EXPECT_EQ(xdotool("mousemove " + std::to_string(x + w * 3 / 4) + " " + std::to_string(y + h / 2)), 0);
	pause(300);
	EXPECT_EQ(xdotool("key k"), 0);
	ASSERT_TRUE(game->waitForOutput("keyCode = ", 5000)) << game->output();
	pause(600);

	Shot after;
	ASSERT_TRUE(screenshot(after, 0));
	std::filesystem::copy_file(lastScreenshot(), "options-key-binding.png",
	                           std::filesystem::copy_options::overwrite_existing, ignored);
	// The label right of the button now names the new key: fewer gold pixels than "Escape".
	long goldAfter = 0;
	for (unsigned py = 0; py < after.height; py++)
		for (unsigned px = 0; px < after.width * 3 / 4; px++)
			if (gold(after.at(px, py))) goldAfter++;
	EXPECT_GT(goldAfter, 10);
	EXPECT_LT(goldAfter, count);

	expectCleanExit();
}

}  // namespace
