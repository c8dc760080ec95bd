// The mod selector in the real game on an X server of the test's own: from the song browser's
// mods button, the hidden mod's key and Escape; the console then prints "hd" for `rova_mods`.
#include <string>

#include "GameEndToEndFixture.h"

namespace {

using RovaModSelectorEndToEnd = GameEndToEndTest;

TEST_F(RovaModSelectorEndToEnd, TheHiddenModsKeyInTheSelectorEndsUpInRovaMods) {
	ASSERT_NO_FATAL_FAILURE(startGame("rova-modselector-end-to-end.log", {}, {}, GameProcess::Library::EMPTY));

	const int x = window.x, y = window.y, w = window.w, h = window.h;

	EXPECT_TRUE(openSongBrowser(window));
	pause(1500);

	// The bottom bar's second button opens the selector: it starts 3 + 57.6 base pixels after the
	// first one, which stands 140 base pixels in on a window wider than 4:3, else 120 (a base
	// pixel is h / 480).
	const float unit = static_cast<float>(h) / 480.0f;
	const int bar = static_cast<int>(0.116f * static_cast<float>(h));
	const float first = w * 3 > h * 4 ? 140.0f : 120.0f;
	const int modsX = static_cast<int>((first + 3.0f + 57.6f) * unit) + bar / 3;
	EXPECT_EQ(xdotool("mousemove " + std::to_string(x + modsX) + " " + std::to_string(y + h - bar / 2)), 0);
	pause(300);
	ASSERT_TRUE(clickHeld()) << game->output();
	pause(600);

	EXPECT_EQ(xdotool("key f"), 0);  // the hidden mod's default key
	pause(300);
	EXPECT_EQ(xdotool("key Escape"), 0);
	pause(600);

	EXPECT_TRUE(typeConsoleLine("rova_mods"));
	EXPECT_TRUE(game->waitForOutput("rova_mods = hd ", 5000)) << game->output();

	expectCleanExit();
}

}  // namespace
