// The settings screen in the real game on an X server of the test's own: the game starts with an
// empty library and without saving its settings on the way back, Ctrl+O swings the settings in
// and the test types a search into them.
#pragma once

#include <string>
#include <vector>

#include "GameEndToEndFixture.h"

class OptionsMenuEndToEndTest : public GameEndToEndTest {
protected:
	// Starts the game, its output in that log, opens the settings and types the search. Without a
	// window manager the keys go to the window under the pointer: it stays over the right half,
	// away from the settings panel.
	void openSettingsAndSearch(const std::string &log, const std::string &search) {
		ASSERT_NO_FATAL_FAILURE(startGame(log, "rova_options_save_on_back 0", {}, GameProcess::Library::EMPTY));
		EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w * 3 / 4) + " " + std::to_string(window.y + window.h / 2)), 0);
		pause(500);
		EXPECT_EQ(xdotool("key ctrl+o"), 0);
		pause(800);
		EXPECT_EQ(xdotool("type --delay 60 " + search), 0);
		pause(800);
	}
};
