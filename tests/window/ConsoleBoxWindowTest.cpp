// The open console box through the legacy renderer in a real window: the entry at the bottom
// edge with the typed text, the suggestion list above it and the log overlay in the top-left
// corner. Saves the frame as build/testwork/console_box.png.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "ConVar.h"
#include "Engine.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/Console.h"
#include "gui/ConsoleBox.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLGLLegacyInterface.h"
#include "platform/SDLMain.h"
#include "renderer/Image.h"

namespace {

class ConsoleBoxInWindow : public ::testing::Test {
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
		engine->loadApp();
		frames(3);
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

	void frames(int count) {
		for (int i = 0; i < count; i++) {
			engine->setFrameTime(1.0 / 60.0);
			engine->onUpdate();
			engine->onPaint();
		}
	}

	int litCount(int x0, int y0, int x1, int y1) {
		int count = 0;
		for (int y = y0; y < y1; y++) {
			for (int x = x0; x < x1; x++) {
				unsigned char rgb[3] = {};
				glReadPixels(x, height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
				count += (rgb[0] > 64 || rgb[1] > 64 || rgb[2] > 64) ? 1 : 0;
			}
		}
		return count;
	}

	SDL_Window *window = nullptr;
	Graphics *g = nullptr;
	int width = 0;
	int height = 0;
};

TEST_F(ConsoleBoxInWindow, TheOpenBoxDrawsItsEntrySuggestionsAndOverlay) {
	ConsoleBox *box = Engine::m_consoleBox;
	ASSERT_NE(box, nullptr);
	convar->getConVarByName("showconsolebox")->exec();
	Engine::debugLog("Console overlay line one\n");
	Engine::debugLog(0xff00ff00, "a green line\n");
	for (const char *c = "mouse_s"; *c != '\0'; c++) engine->onKeyboardChar(*c);
	frames(90);
	ASSERT_FALSE(box->isAnimatingIn());
	ASSERT_TRUE(box->getSuggestionView()->isVisible());

	g->beginScene();
	engine->getGUI()->draw(g);
	glFinish();
	const std::vector<unsigned char> screenshot = g->getScreenshot();
	Image::saveToImage(screenshot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height), "console_box.png");

	const Vector2 entry = box->getTextbox()->getPos();
	const Vector2 entrySize = box->getTextbox()->getSize();
	EXPECT_EQ(static_cast<int>(entry.y), height - 32);
	// Typed text inside the entry, the overlay lines at the top left, nothing in the middle.
	EXPECT_GT(litCount(static_cast<int>(entry.x) + 3, static_cast<int>(entry.y) + 3, static_cast<int>(entry.x) + 80,
	                   static_cast<int>(entry.y + entrySize.y) - 3),
	          30);
	EXPECT_GT(litCount(0, 0, 200, 30), 30);
	EXPECT_EQ(litCount(width / 2 - 50, height / 2 - 50, width / 2 + 50, height / 2 + 50), 0);
	const Vector2 list = box->getSuggestionView()->getPos();
	EXPECT_LT(list.y + box->getSuggestionView()->getSize().y, entry.y);
	EXPECT_GT(litCount(static_cast<int>(list.x) + 4, static_cast<int>(list.y) + 4, static_cast<int>(list.x) + 120,
	                   static_cast<int>(list.y) + 24),
	          30);
}

}  // namespace
