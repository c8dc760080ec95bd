// The settings screen in the real game on an X server of the test's own: Ctrl+O swings it in,
// typing "vsync" leaves the VSync row under its section and subsection, and a screenshot shows it
// (kept as options-vsync-search.png in the tests' working folder, to look at).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "OptionsMenuEndToEndFixture.h"

namespace {

using RovaOptionsMenuEndToEnd = OptionsMenuEndToEndTest;

TEST_F(RovaOptionsMenuEndToEnd, TypingVsyncLeavesTheVSyncRowUnderItsSectionAndSubsection) {
	ASSERT_NO_FATAL_FAILURE(openSettingsAndSearch("rova-options-end-to-end.log", "vsync"));
	EXPECT_EQ(xdotool("key F12"), 0);
	ASSERT_TRUE(game->waitForOutput("Saving image to screenshots/screenshot0.png", 5000)) << game->output();
	const std::string shot = game->workingFolder() + "/screenshots/screenshot0.png";

	std::vector<unsigned char> rgb;
	unsigned width = 0, height = 0;
	ASSERT_TRUE(decodeWrittenPicture(shot, rgb, width, height));
	std::error_code ignored;
	std::filesystem::copy_file(shot, "options-vsync-search.png", std::filesystem::copy_options::overwrite_existing,
	                           ignored);

	// Inside its frame the panel holds white text near its top (the section title, the
	// subsection and the row) and nothing further down.
	auto brightRowsIn = [&](unsigned top, unsigned bottom) {
		int rows = 0;
		for (unsigned py = top; py < bottom && py < height; py++) {
			for (unsigned px = width / 10; px < width * 9 / 20; px++) {
				const unsigned char *p = &rgb[(py * width + px) * 3];
				if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
					rows++;
					break;
				}
			}
		}
		return rows;
	};
	EXPECT_GT(brightRowsIn(0, height / 2), 20);
	EXPECT_EQ(brightRowsIn(height * 3 / 5, height - height / 6), 0);

	expectCleanExit();
}

// Searching "skin" leaves the Skin section; scrolled down, the screenshot (kept as
// options-previews.png) shows the slider preview drawn with the default skin, its body mesh built.
TEST_F(RovaOptionsMenuEndToEnd, SearchingSkinAndScrollingDownShowsTheSliderPreviewDrawn) {
	ASSERT_NO_FATAL_FAILURE(openSettingsAndSearch("rova-options-previews-end-to-end.log", "skin"));
	// The slider preview sits below the skin rows: the wheel over the panel brings it in.
	EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w / 4) + " " + std::to_string(window.y + window.h / 2)), 0);
	pause(200);
	EXPECT_EQ(xdotool("click --repeat 8 --delay 80 5"), 0);
	pause(800);
	EXPECT_EQ(xdotool("key F12"), 0);
	ASSERT_TRUE(game->waitForOutput("Saving image to screenshots/screenshot0.png", 5000)) << game->output();
	EXPECT_TRUE(game->waitForOutput("Regenerating options menu slider preview vao ...", 2000)) << game->output();
	const std::string shot = game->workingFolder() + "/screenshots/screenshot0.png";

	std::vector<unsigned char> rgb;
	unsigned width = 0, height = 0;
	ASSERT_TRUE(decodeWrittenPicture(shot, rgb, width, height));
	std::error_code ignored;
	std::filesystem::copy_file(shot, "options-previews.png", std::filesystem::copy_options::overwrite_existing, ignored);

	// Strongly coloured pixels (the slider body and its circles) in the panel's half.
	int coloured = 0;
	for (unsigned py = 0; py < height; py += 2)
		for (unsigned px = 0; px < width / 2; px += 2) {
			const unsigned char *p = &rgb[(py * width + px) * 3];
			const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
			if (hi - lo > 80) coloured++;
		}
	EXPECT_GT(coloured, 2000);

	expectCleanExit();
}

}  // namespace
