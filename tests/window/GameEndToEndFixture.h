// The real game on an X server of the test's own, driven from outside: started as a player starts
// it, its window found, its screenshot key's pictures read back, and asked to quit at the end.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ConsoleKeys.h"
#include "support/GameProcess.h"
#include "support/PrivateXServer.h"
#include "support/WrittenPicture.h"

class GameEndToEndTest : public ::testing::Test {
protected:
	// A screenshot decoded, for the helpers that only need it taken.
	struct PlainPicture {
		std::vector<unsigned char> rgb;
		unsigned width = 0, height = 0;
	};

	static void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

	// Starts the game (see GameProcess for what the arguments put in its folder), waits up to
	// startupMs for it to have loaded (by default as long as a sanitizer build may take), and
	// finds its window.
	void startGame(const std::string &log, const std::string &extraConfig, const std::vector<std::string> &copyIn,
	               GameProcess::Library library, int startupMs = GameProcess::STARTUP_MS) {
		ASSERT_TRUE(xserver.isRunning()) << xserver.error();
		ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
		game = std::make_unique<GameProcess>(log, extraConfig, copyIn, library);
		ASSERT_TRUE(game->isRunning());
		ASSERT_TRUE(game->waitForOutput("Engine: Loading app done.", startupMs)) << game->output();
		ASSERT_TRUE(gameWindowGeometry(window)) << window.printed;
	}

	// The screenshot key after a pause, and the picture it saved as the next
	// screenshots/screenshot<n>.png, decoded into a picture with rgb, width and height. A failure
	// says which step failed.
	template <class Picture>
	::testing::AssertionResult screenshot(Picture &shot, int pauseMs = 700) {
		pause(pauseMs);
		if (xdotool("key F12") != 0) return ::testing::AssertionFailure() << "the screenshot key could not be sent";
		const std::string name = "screenshots/screenshot" + std::to_string(screenshots) + ".png";
		if (!game->waitForOutput("Saving image to " + name, 5000)) return ::testing::AssertionFailure() << "the game did not save " << name;
		if (!decodeWrittenPicture(game->workingFolder() + "/" + name, shot.rgb, shot.width, shot.height))
			return ::testing::AssertionFailure() << name << " could not be read back";
		screenshots++;
		return ::testing::AssertionSuccess();
	}
	// A screenshot kept for a look: taken as above, its picture copied to `name` in the tests' folder.
	::testing::AssertionResult keepScreenshot(const std::string &name, int pauseMs = 700) {
		PlainPicture shot;
		if (::testing::AssertionResult taken = screenshot(shot, pauseMs); !taken) return taken;
		std::error_code error;
		std::filesystem::copy_file(lastScreenshot(), name, std::filesystem::copy_options::overwrite_existing, error);
		if (error) return ::testing::AssertionFailure() << "the screenshot could not be copied to " << name << ": " << error.message();
		return ::testing::AssertionSuccess();
	}
	// A click in frames of its own, however long a frame takes: the game reads its buttons once a
	// frame, so a release that came within the press's frame would be no click. A screenshot saved
	// while the button is down shows that a frame saw the press; with `awaitRelease` a second one
	// shows that a frame saw the release too, so what the click opens is there for the next key.
	::testing::AssertionResult clickHeld(bool awaitRelease = true) {
		PlainPicture shot;
		if (xdotool("mousedown 1") != 0) return ::testing::AssertionFailure() << "the press could not be sent";
		::testing::AssertionResult pressed = screenshot(shot, 100);
		if (xdotool("mouseup 1") != 0) return ::testing::AssertionFailure() << "the release could not be sent";
		if (!pressed) return pressed << " (while the button was down)";
		if (!awaitRelease) return ::testing::AssertionSuccess();
		::testing::AssertionResult released = screenshot(shot, 100);
		if (!released) return released << " (after the release)";
		return ::testing::AssertionSuccess();
	}
	// The file of the last screenshot read back.
	std::string lastScreenshot() const {
		return game->workingFolder() + "/screenshots/screenshot" + std::to_string(screenshots - 1) + ".png";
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
	int screenshots = 0;
};
