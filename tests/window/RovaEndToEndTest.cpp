// The game as a player starts it, on an X server of the test's own: its window is titled
// "Velto", a resolution typed into the console goes through the application's callback, and a
// termination request ends the game through its shutdown.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/PrivateXServer.h"

namespace {

int xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()); }

// What a command printed, without its exit status.
std::string outputOf(const std::string &command) {
	std::string text;
	if (FILE *pipe = popen(command.c_str(), "r")) {
		char buffer[256];
		while (fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
		pclose(pipe);
	}
	return text;
}

TEST(RovaEndToEnd, TheWindowIsTitledVeltoAndATerminationRequestShutsTheGameDown) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("rova-end-to-end-title.log");
	ASSERT_TRUE(game.isRunning());
	ASSERT_TRUE(game.waitForOutput("Engine: Loading app done.", 15000)) << game.output();

	EXPECT_NE(outputOf("xdotool search --name Velto"), "");

	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	const std::string text = game.output();
	const size_t shutdown = text.find("Rova::onShutdown()");
	EXPECT_NE(shutdown, std::string::npos) << text;
	EXPECT_LT(shutdown, text.find("Engine: Goodbye."));
}

TEST(RovaEndToEnd, AResolutionTypedIntoTheConsoleGoesThroughTheApplication) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	GameProcess game("rova-end-to-end-resolution.log");
	ASSERT_TRUE(game.isRunning());
	const bool loaded = game.waitForOutput("Engine: Loading app done.", 15000);
	EXPECT_TRUE(loaded);
	if (loaded) {
		// Without a window manager the keys go to the window under the pointer.
		EXPECT_EQ(xdotool("mousemove 512 384"), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_EQ(xdotool("key shift+F1"), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_EQ(xdotool("type --delay 30 'rova_resolution 800x600'"), 0);
		EXPECT_EQ(xdotool("key Return"), 0);
		EXPECT_TRUE(game.waitForOutput("disabling resampler", 5000)) << game.output();

		// In a window the resampler switches itself off again at once.
		const std::string text = game.output();
		const size_t changed = text.find("Rova::onResolutionChanged(800, 600), minimized = 0");
		ASSERT_NE(changed, std::string::npos) << text;
		EXPECT_LT(changed, text.find("Internal resolution == Engine resolution || !Fullscreen, disabling resampler (0, 1)"));
	}
	const int status = game.terminate();
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
