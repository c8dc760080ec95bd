// The game process as a player starts it: a window opens, the loop runs, and a termination
// request closes it cleanly through the window-close path.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "ConVar.h"
#include "platform/SDLMain.h"

extern char **environ;

namespace {

TEST(SDLMain, FpsMaxStaysSixtyWhenTheDisplayReportsNoRefreshRate) {
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
	SDL_Window *window = SDLMain::createWindow();
	ASSERT_NE(window, nullptr);
	SDL_DisplayMode mode;
	ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
	const int rate = SDLMain::applyRefreshRate(window);
	EXPECT_EQ(rate, mode.refresh_rate);
	ConVar *fpsMax = convar->getConVarByName("fps_max");
	if (rate > 0)
		EXPECT_EQ(fpsMax->getInt(), rate);
	else
		EXPECT_EQ(fpsMax->getInt(), 60);  // the test display reports none
	EXPECT_EQ(fpsMax->getDefaultFloat(), fpsMax->getFloat());
	SDL_DestroyWindow(window);
	SDL_Quit();
}

// Starts the game binary with its output in a file, lets it run, then asks it to end.
TEST(SDLMain, TheGameRunsItsLoopAndEndsCleanlyOnATerminationRequest) {
	const std::string binary = "../run/rova";
	ASSERT_EQ(access(binary.c_str(), X_OK), 0) << "build the game first";
	const std::string out = "sdlmain-run.log";

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	char program[] = "../run/rova", noime[] = "-noime", nodpi[] = "-nodpi";
	char *argv[] = {program, noime, nodpi, nullptr};
	pid_t pid = 0;
	ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
	posix_spawn_file_actions_destroy(&actions);

	// Wait for the loop to run (the application loads after the first painted frame).
	bool loaded = false;
	for (int i = 0; i < 200 && !loaded; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		std::ifstream in(out);
		const std::string text((std::istreambuf_iterator<char>(in)), {});
		loaded = text.find("Engine: Loading app done.") != std::string::npos;
	}
	EXPECT_TRUE(loaded);
	kill(pid, SIGTERM);  // SDL turns it into a quit request
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);

	std::ifstream in(out);
	const std::string text((std::istreambuf_iterator<char>(in)), {});
	EXPECT_NE(text.find("Engine: args = -noime -nodpi"), std::string::npos) << text;
	EXPECT_NE(text.find("Engine: ScreenSize = (1280x720)"), std::string::npos);
	EXPECT_NE(text.find("Engine: Goodbye."), std::string::npos);
}

}  // namespace
