// The engine with the real game in the test's own process, on an SDL window of a 1600x900 X server
// of the test's own and run by the platform's frame loop, for the end-to-end tests that drive it
// from outside with xdotool while reading the game's state directly. The settings are restored,
// the engine deleted and the window closed afterwards, also after a failed assertion.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Rova.h"
#include "TestWindow.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "support/PrivateXServer.h"
#include "support/RovaTestSupport.h"

class LiveGameTest : public ::testing::Test {
protected:
	// Opens the window and starts the engine with the game; `configure` runs once the game is
	// loaded and before the frame loop starts (settings the loop's first frame must see).
	void startGame(const std::function<void()> &configure = {}) {
		ASSERT_TRUE(xserver.isRunning()) << xserver.error();
		ASSERT_NO_FATAL_FAILURE(openTestWindow(window));

		settings = std::make_unique<ConVarSnapshot>();
		Engine::setAppFactory([]() -> App * { return new Rova(0); });
		new Engine(new SDLEnvironment(window, true), "");
		engine->loadApp();
		// The shutdown would save the user config file into the shared working folder.
		convar->getConVarByName("rova_options_save_on_back", false)->setValue(0.0f);
		if (configure) configure();
		loop = std::make_unique<SDLMain::FrameLoop>(window, true);
		SDL_GetWindowPosition(window, &windowX, &windowY);
	}

	// Gives the window the input focus and runs the first frames, which make the game's
	// application (`app`); the test puts the pointer over the window first (without a window
	// manager the window then also gets the keys).
	void focusAndSettle() {
		SDL_SetWindowInputFocus(window);
		runFrames(20);
		app = dynamic_cast<Rova *>(engine->getApp());
		ASSERT_NE(app, nullptr);
	}

	void runFrames(int frames) {
		for (int i = 0; i < frames; i++) {
			loop->iterate();
			SDL_Delay(5);
		}
	}

	void TearDown() override {
		if (engine != nullptr) {
			engine->getEnvironment()->setWindowResizable(true);
			delete engine;
			Console::commandQueue.clear();
			Engine::setAppFactory(nullptr);
		}
		app = nullptr;
		loop.reset();
		settings.reset();
		closeTestWindow(window);
	}

	PrivateXServer xserver{"1600x900x24"};
	SDL_Window *window = nullptr;
	std::unique_ptr<ConVarSnapshot> settings;
	std::unique_ptr<SDLMain::FrameLoop> loop;
	Rova *app = nullptr;
	int windowX = 0, windowY = 0;
};
