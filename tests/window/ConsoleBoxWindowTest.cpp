// The open console box through the legacy renderer in a real window: the entry at the bottom
// edge with the typed text, the suggestion list above it and the log overlay in the top-left
// corner. Saves the frame as build/testwork/console_box.png.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "ConVar.h"
#include "Engine.h"
#include "EngineWindowFixture.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/ConsoleBox.h"
#include "renderer/Image.h"

namespace {

class ConsoleBoxInWindow : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		engine->loadApp();
		frames(3);
	}

	void frames(int count) {
		for (int i = 0; i < count; i++) {
			engine->setFrameTime(1.0 / 60.0);
			engine->onUpdate();
			engine->onPaint();
		}
	}
};

TEST_F(ConsoleBoxInWindow, TheOpenBoxDrawsItsEntrySuggestionsAndOverlay) {
	ConsoleBox *box = Engine::m_consoleBox;
	ASSERT_NE(box, nullptr);
	convar->getConVarByName("showconsolebox")->exec();
	Engine::debugLog("Console overlay line one\n");
	Engine::debugLog(0xff00ff00, "a green line\n");
	// One log call of two lines: two overlay lines.
	Engine::debugLog("Usage:  help <cvarname>\nTo get a list of all available commands, type \"listcommands\".\n");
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
