// The engine on a real window, as the process entry builds it, for tests that go through the
// engine's own services (resource manager, renderer, fonts). The renderer is the legacy GL one
// unless a derived fixture names another in `renderer` before SetUp. Read the back buffer before
// any scene ends.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Color.h"
#include "Engine.h"
#include "TestWindow.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLGL3Interface.h"
#include "platform/SDLGLLegacyInterface.h"
#include "platform/SDLMain.h"
#include "renderer/Image.h"

class EngineWindowTest : public ::testing::Test {
protected:
	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::string(driver) == "x11") << "window tests run under scripts/with-xvfb.sh";
		ASSERT_NO_FATAL_FAILURE(openTestWindow(window));
		if (!renderer.empty()) setenv("ROVA_RENDERER", renderer.c_str(), 1);
		new Engine(new SDLEnvironment(window, true), "");
		if (!renderer.empty()) unsetenv("ROVA_RENDERER");
		g = engine->getGraphics();
		width = static_cast<int>(g->getResolution().x);
		height = static_cast<int>(g->getResolution().y);
		ASSERT_GT(width, 0);
	}

	void TearDown() override {
		if (auto *legacy = dynamic_cast<SDLGLLegacyInterface *>(g); legacy != nullptr && legacy->isInScene())
			legacy->endScene();
		if (auto *gl3 = dynamic_cast<SDLGL3Interface *>(g); gl3 != nullptr && gl3->isInScene()) gl3->endScene();
		delete engine;
		Console::commandQueue.clear();
		MessageBoxSink::clear();
		closeTestWindow(window);
	}

	// Whether a back-buffer pixel (top-left origin) is lit: any channel above the threshold.
	bool lit(int x, int y, int threshold = 64) {
		unsigned char rgb[3] = {};
		glReadPixels(x, height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
		return rgb[0] > threshold || rgb[1] > threshold || rgb[2] > threshold;
	}

	// A pixel of a screenshot of the whole back buffer (RGB, top row first).
	Color shotPixel(const std::vector<unsigned char> &shot, int x, int y) const {
		const size_t i = (static_cast<size_t>(y) * width + x) * 3;
		return COLOR(255, shot[i], shot[i + 1], shot[i + 2]);
	}

	// Saves the top-left corner of a screenshot of the whole back buffer as a PNG.
	void saveShotCorner(const std::vector<unsigned char> &shot, int cornerWidth, int cornerHeight, const char *path) const {
		std::vector<unsigned char> crop;
		crop.reserve(static_cast<size_t>(cornerWidth) * cornerHeight * 3);
		for (int y = 0; y < cornerHeight; y++)
			crop.insert(crop.end(), shot.begin() + (static_cast<size_t>(y) * width) * 3,
			            shot.begin() + (static_cast<size_t>(y) * width + cornerWidth) * 3);
		Image::saveToImage(crop.data(), cornerWidth, cornerHeight, path);
	}

	int litCount(int x0, int y0, int x1, int y1) {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) count += lit(x, y) ? 1 : 0;
		return count;
	}

	// The environment's name for the renderer to create ("opengl3"); empty for the default.
	std::string renderer;

	SDL_Window *window = nullptr;
	Graphics *g = nullptr;
	int width = 0;
	int height = 0;
};
