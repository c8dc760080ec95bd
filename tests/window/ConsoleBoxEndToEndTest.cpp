// The drop-down console as a player uses it: the game runs in a window on an X server of the
// test's own, xdotool opens the console with Shift+F1, types a line and presses Enter, and the
// setting takes effect (the console echoes its new value).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/PrivateXServer.h"

extern char **environ;

namespace {

std::string readFile(const std::string &path) {
	std::ifstream in(path);
	return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Polls the game's output for a line, for at most the given time.
bool waitForOutput(const std::string &path, const std::string &needle, int milliseconds) {
	for (int waited = 0; waited < milliseconds; waited += 50) {
		if (readFile(path).find(needle) != std::string::npos) return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return false;
}

int xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()); }

TEST(ConsoleBoxEndToEnd, TypingFpsMaxIntoTheConsoleChangesTheSetting) {
	PrivateXServer xserver;
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();

	const std::string binary = "../run/rova";
	ASSERT_EQ(access(binary.c_str(), X_OK), 0) << "build the game first";
	const std::string out = "consolebox-end-to-end.log";

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	char program[] = "../run/rova", noime[] = "-noime", nodpi[] = "-nodpi";
	char *argv[] = {program, noime, nodpi, nullptr};
	pid_t pid = 0;
	ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
	posix_spawn_file_actions_destroy(&actions);

	const bool loaded = waitForOutput(out, "Engine: Loading app done.", 15000);
	EXPECT_TRUE(loaded);
	if (loaded) {
		// Without a window manager the keys go to the window under the pointer.
		EXPECT_EQ(xdotool("mousemove 512 384"), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_EQ(xdotool("key shift+F1"), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_EQ(xdotool("type --delay 30 'fps_max 144'"), 0);
		EXPECT_EQ(xdotool("key Return"), 0);
		EXPECT_TRUE(waitForOutput(out, "fps_max : 144", 5000)) << readFile(out);
	}

	kill(pid, SIGTERM);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
