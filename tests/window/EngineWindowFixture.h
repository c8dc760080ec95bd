// The engine on a real window with the legacy GL renderer, as the process entry builds it, for
// tests that go through the engine's own services (resource manager, renderer, fonts). Read the
// back buffer before any scene ends.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "Engine.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLGLLegacyInterface.h"
#include "platform/SDLMain.h"

class EngineWindowTest : public ::testing::Test {
protected:
	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::string(driver) == "x11") << "window tests run under scripts/with-xvfb.sh";
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		window = SDLMain::createWindow();
		ASSERT_NE(window, nullptr);
		SDL_ShowWindow(window);
		SDLMain::resetWindowState();
		MessageBoxSink::clear();
		new Engine(new SDLEnvironment(window, true), "");
		g = engine->getGraphics();
		width = static_cast<int>(g->getResolution().x);
		height = static_cast<int>(g->getResolution().y);
		ASSERT_GT(width, 0);
	}

	void TearDown() override {
		auto *gl = dynamic_cast<SDLGLLegacyInterface *>(g);
		if (gl != nullptr && gl->isInScene()) gl->endScene();
		delete engine;
		Console::commandQueue.clear();
		MessageBoxSink::clear();
		if (window != nullptr) SDL_DestroyWindow(window);
		SDLMain::resetWindowState();
		SDL_Quit();
	}

	// Whether a back-buffer pixel (top-left origin) is lit: any channel above the threshold.
	bool lit(int x, int y, int threshold = 64) {
		unsigned char rgb[3] = {};
		glReadPixels(x, height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
		return rgb[0] > threshold || rgb[1] > threshold || rgb[2] > threshold;
	}

	int litCount(int x0, int y0, int x1, int y1) {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) count += lit(x, y) ? 1 : 0;
		return count;
	}

	SDL_Window *window = nullptr;
	Graphics *g = nullptr;
	int width = 0;
	int height = 0;
};
