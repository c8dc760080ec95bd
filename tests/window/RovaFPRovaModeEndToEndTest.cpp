// The first-person mode as a player uses it, on an X server of the test's own: during a play with
// the mode and raw input on, a relative mouse motion from xdotool turns the camera by the counts
// times the turn per count (400 dpi, 30 cm a turn), and the game's cursor is then where the view
// ray meets the surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Camera.h"
#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "play/RovaBeatmap.h"
#include "play/RovaFPRovaMode.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/PrivateXServer.h"
#include "support/RovaTestSupport.h"

namespace {

int run(const std::string &command) { return std::system(command.c_str()); }

TEST(RovaFPRovaModeEndToEnd, ARelativeMouseMotionTurnsTheCameraAndTheCursorFollowsTheViewRay) {
	PrivateXServer xserver("1600x900x24");
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	SDL_Window *window = SDLMain::createWindow();
	ASSERT_NE(window, nullptr);
	SDL_ShowWindow(window);
	SDLMain::resetWindowState();
	MessageBoxSink::clear();

	float yawBefore = 0.0f, yawAfter = 0.0f, perCount = 0.0f;
	Vector2 cursor, rayCursor;
	bool turned = false;
	{
		auto settings = std::make_unique<ConVarSnapshot>();
		Engine::setAppFactory([]() -> App * { return new Rova(0); });
		new Engine(new SDLEnvironment(window, true), "");
		engine->loadApp();
		convar->getConVarByName("rova_options_save_on_back", false)->setValue(0.0f);
		convar->getConVarByName("mouse_raw_input")->setValue(1.0f);
		convar->getConVarByName("mouse_sensitivity")->setValue(1.0f);
		convar->getConVarByName("rova_mod_fprova")->setValue(1.0f);
		SDLMain::FrameLoop loop(window, true);
		int windowX = 0, windowY = 0;
		SDL_GetWindowPosition(window, &windowX, &windowY);
		run("xdotool mousemove " + std::to_string(windowX + 640) + " " + std::to_string(windowY + 360));
		SDL_SetWindowInputFocus(window);
		for (int i = 0; i < 20; i++) {
			loop.iterate();
			SDL_Delay(5);
		}
		Rova *app = dynamic_cast<Rova *>(engine->getApp());
		ASSERT_NE(app, nullptr);

		TestBeatmap fixture;
		fixture.circles = {{256, 192, 6000}};
		fixture.musicSeconds = 8.0;
		std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "fprova_end_to_end", fixture);
		difficulty->loadMetadata();
		app->getSongBrowser()->onDifficultySelected(difficulty.get(), true);
		RovaBeatmap *beatmap = app->getSelectedBeatmap();
		ASSERT_TRUE(beatmap != nullptr && beatmap->isPlaying());
		RovaFPRovaMode *mode = app->getFPRovaMode();
		perCount = RovaFPRovaMode::degreesPerCount(1.0f, 30.0f, 400.0f);

		// Settle: the cursor hides, relative mode starts, pending motion drains.
		for (int i = 0; i < 60; i++) {
			loop.iterate();
			SDL_Delay(5);
		}
		yawBefore = mode->getCamera()->getYaw();
		run("xdotool mousemove_relative -- 100 0");
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
		while (std::chrono::steady_clock::now() < end) {
			loop.iterate();
			SDL_Delay(5);
			if (std::fabs(mode->getCamera()->getYaw() - yawBefore) > 0.5f * 100.0f * perCount) {
				// The rest of the motion may still arrive over the next frames.
				for (int i = 0; i < 20; i++) {
					loop.iterate();
					SDL_Delay(5);
				}
				turned = true;
				break;
			}
		}
		yawAfter = mode->getCamera()->getYaw();
		cursor = engine->getMouse()->getPos();
		rayCursor = mode->castCursorRay(mode->getCamera()->getPos(), mode->getCamera()->getViewDirection());
		beatmap->stop(true);
		engine->getEnvironment()->setWindowResizable(true);
		delete engine;
		Console::commandQueue.clear();
		Engine::setAppFactory(nullptr);
	}
	SDL_DestroyWindow(window);
	SDLMain::resetWindowState();
	SDL_Quit();

	ASSERT_TRUE(turned) << "no raw motion reached the camera";
	float turn = yawAfter - yawBefore;
	if (turn > 180.0f) turn -= 360.0f;
	if (turn < -180.0f) turn += 360.0f;
	EXPECT_NEAR(turn, -100.0f * perCount, 2.0f * perCount) << "100 counts to the right turn the camera right (negative yaw)";
	EXPECT_NEAR(cursor.x, rayCursor.x, 2.0f);
	EXPECT_NEAR(cursor.y, rayCursor.y, 2.0f);
	EXPECT_GT(rayCursor.x, 640.0f) << "the view moved right on the surface";
}

}  // namespace
