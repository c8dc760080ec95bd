// The settings screen in the real game on an X server of the test's own: the game starts with an
// empty library and without saving its settings on the way back, Ctrl+O swings the settings in
// and the test types a search into them.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

class OptionsMenuEndToEndTest : public ::testing::Test {
protected:
	static void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

	// Starts the game, its output in that log, opens the settings and types the search. Without a
	// window manager the keys go to the window under the pointer: it stays over the right half,
	// away from the settings panel.
	void openSettingsAndSearch(const std::string &log, const std::string &search) {
		ASSERT_TRUE(xserver.isRunning()) << xserver.error();
		ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
		game = std::make_unique<GameProcess>(log, "rova_options_save_on_back 0", std::vector<std::string>{},
		                                     GameProcess::Library::EMPTY);
		ASSERT_TRUE(game->isRunning());
		ASSERT_TRUE(game->waitForOutput("Engine: Loading app done.", 15000)) << game->output();
		ASSERT_TRUE(gameWindowGeometry(window)) << window.printed;

		EXPECT_EQ(xdotool("mousemove " + std::to_string(window.x + window.w * 3 / 4) + " " + std::to_string(window.y + window.h / 2)), 0);
		pause(500);
		EXPECT_EQ(xdotool("key ctrl+o"), 0);
		pause(800);
		EXPECT_EQ(xdotool("type --delay 60 " + search), 0);
		pause(800);
	}

	// Asks the game to quit: it ends by itself, with status 0.
	void expectCleanExit() {
		const int status = game->terminate();
		ASSERT_NE(status, -1);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
	}

	PrivateXServer xserver;
	std::unique_ptr<GameProcess> game;
	WindowGeometry window;
};
