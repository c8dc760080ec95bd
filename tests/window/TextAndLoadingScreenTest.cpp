// Text through the legacy renderer in a real window, and the engine's loading screen: the white
// "Loading ..." inside its white frame, centred on the black screen. Saves what they draw as
// build/testwork/text_default_font.png and build/testwork/loading_screen.png.
#include <gtest/gtest.h>

#include "App.h"
#include "EngineWindowFixture.h"
#include "Environment.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

namespace {

using TextInWindow = EngineWindowTest;

// A text sits on its baseline at the pen: glyphs reach up by their top and never left of the pen.
TEST_F(TextInWindow, TextDrawsOnItsBaselineWithinItsMeasuredWidth) {
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans-Bold.ttf", "TEXT_TEST", 20, true, 96);
	ASSERT_TRUE(font->isReady());
	const EngineString text("Rova HIT");
	const int w = static_cast<int>(font->getStringWidth(text));
	const int top = static_cast<int>(font->getHeight());

	g->beginScene();
	g->pushTransform();
	g->translate(100, 100);
	g->setColor(0xffffffff);
	g->drawString(font, text);
	g->popTransform();
	glFinish();
	const std::vector<unsigned char> screenshot = g->getScreenshot();
	Image::saveToImage(screenshot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height), "text_default_font.png");

	EXPECT_GT(litCount(100, 100 - top, 100 + w, 100), 150);
	EXPECT_EQ(litCount(60, 60, 99, 140), 0) << "nothing left of the pen";
	EXPECT_EQ(litCount(100 + w + 2, 60, 100 + w + 40, 140), 0) << "nothing past the measured width";
	EXPECT_EQ(litCount(100, 60, 100 + w, 100 - top - 2), 0) << "nothing above the tallest glyph";
	EXPECT_EQ(litCount(100, 103, 100 + w, 140), 0) << "these letters have no descenders";
}

// Characters outside the font's list draw exactly as "?" does.
TEST_F(TextInWindow, ACharacterTheFontLacksDrawsAsAQuestionMark) {
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans.ttf", "QUESTION_TEST", 16, false, 96);
	ASSERT_TRUE(font->isReady());
	g->beginScene();
	g->setColor(0xffffffff);
	g->pushTransform();
	g->translate(50, 50);
	g->drawString(font, EngineString(u"\u4E00"));
	g->popTransform();
	g->pushTransform();
	g->translate(150, 50);
	g->drawString(font, "?");
	g->popTransform();
	glFinish();

	int litPixels = 0;
	for (int y = 30; y < 60; y++) {
		for (int x = 45; x < 70; x++) {
			EXPECT_EQ(lit(x, y), lit(x + 100, y)) << x << ", " << y;
			litPixels += lit(x, y) ? 1 : 0;
		}
	}
	EXPECT_GT(litPixels, 10);
}

TEST_F(TextInWindow, TheLoadingScreenShowsItsTextInsideItsFrame) {
	engine->loadApp();  // the first phase: default fonts and the loading screen
	App *app = engine->getApp();
	ASSERT_NE(app, nullptr);
	KlFont *font = engine->getResourceManager()->getFont("FONT_CONSOLE");
	ASSERT_NE(font, nullptr);
	ASSERT_TRUE(font->isReady());

	const float scale = static_cast<float>(static_cast<int>(env->getDPIScale() + 0.255f + 0.5f));
	const float w = font->getStringWidth("Loading ...") * scale;
	const float h = font->getHeight() * scale;
	const float m = 5.0f * scale;
	const int left = static_cast<int>(static_cast<float>(width / 2) - w / 2 - m);
	const int top = static_cast<int>(static_cast<float>(height / 2) - h / 2 - m);
	const int right = left + static_cast<int>(w + 2 * m);
	const int bottom = top + static_cast<int>(h + 2 * m);

	g->beginScene();
	app->draw(g);
	glFinish();

	const std::vector<unsigned char> screenshot = g->getScreenshot();
	ASSERT_EQ(screenshot.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
	Image::saveToImage(screenshot.data(), static_cast<unsigned int>(width), static_cast<unsigned int>(height), "loading_screen.png");

	// The frame: lit along its edges (give or take the outline's pixel rule).
	const int midX = (left + right) / 2, midY = (top + bottom) / 2;
	EXPECT_TRUE(lit(midX, top) || lit(midX, top + 1)) << "top edge";
	EXPECT_TRUE(lit(midX, bottom) || lit(midX, bottom - 1)) << "bottom edge";
	EXPECT_TRUE(lit(left, midY) || lit(left + 1, midY)) << "left edge";
	EXPECT_TRUE(lit(right, midY) || lit(right - 1, midY)) << "right edge";

	// The text: lit pixels inside the frame, none on the margin between frame and text.
	const int inside = litCount(left + 2, top + 2, right - 1, bottom - 1);
	EXPECT_GT(inside, 30);
	EXPECT_EQ(litCount(left + 2, top + 2, left + static_cast<int>(m) - 1, bottom - 1), 0) << "left margin";

	// Everything outside the frame stays black.
	EXPECT_EQ(litCount(0, 0, width, top - 1), 0);
	EXPECT_EQ(litCount(0, bottom + 2, width, height), 0);
	EXPECT_EQ(litCount(0, top, left - 1, bottom), 0);
	EXPECT_EQ(litCount(right + 2, top, width, bottom), 0);
}

}  // namespace
