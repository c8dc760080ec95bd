// The game process as a player starts it: a window opens, the loop runs, and a termination
// request closes it cleanly through the window-close path.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ConVar.h"
#include "platform/SDLMain.h"
#include "support/GameProcess.h"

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
	ASSERT_EQ(access(GameProcess::BINARY, X_OK), 0) << "build the game first";
	GameProcess game("sdlmain-run.log");
	ASSERT_TRUE(game.isRunning());

	// Wait for the loop to run (the application loads after the first painted frame).
	EXPECT_TRUE(game.waitForOutput("Engine: Loading app done.", GameProcess::STARTUP_MS));
	const int status = game.terminate();
	ASSERT_NE(status, -1);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);

	const std::string text = game.output();
	EXPECT_NE(text.find("Engine: args = -noime -nodpi"), std::string::npos) << text;
	EXPECT_NE(text.find("Engine: ScreenSize = (1280x720)"), std::string::npos);
	EXPECT_NE(text.find("Engine: Goodbye."), std::string::npos);
}

}  // namespace
