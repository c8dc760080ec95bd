// The settings screen on a real window: shown, its panel covers the left of the screen; while it
// swings in, the panel is turned away about the vertical axis and pushed back, so the screen
// behind shows through where the flat panel would stand.
#include <memory>
#include <vector>

#include "GameWindowFixture.h"
#include "Rova.h"
#include "gui/CBaseUIScrollView.h"
#include "options/RovaOptionsMenu.h"
#include "options/RovaOptionsMenuSkinPreview.h"
#include "options/RovaOptionsMenuSliderPreview.h"
#include "screens/RovaMainMenu.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

class RovaOptionsMenuWindowTest : public GameWindowTest {
protected:
	void SetUp() override {
		GameWindowTest::SetUp();
		if (HasFatalFailure()) return;
		menu = app->getOptionsMenu();
	}

	// The settings screen alone over white.
	std::vector<unsigned char> drawMenu(const char *file) {
		g->beginScene();
		g->setColor(0xffffffff);
		g->fillRect(0, 0, width, height);
		menu->draw(g);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		Image::saveToImage(shot.data(), width, height, file);
		return shot;
	}
	bool dark(const std::vector<unsigned char> &shot, int x, int y) const { return COLOR_GET_Ri(shotPixel(shot, x, y)) < 100; }

	RovaOptionsMenu *menu = nullptr;
};

TEST_F(RovaOptionsMenuWindowTest, ItSwingsInFromTheLeftTurnedAwayAndFlatOnceShown) {
	ScopedConVar noSave("rova_options_save_on_back", 0.0f);
	app->getMainMenu()->setVisible(false);
	menu->setVisible(true);
	runFrames(2, 0.025);
	ASSERT_GT(menu->getAnimation(), 0.0f);
	ASSERT_LT(menu->getAnimation(), 0.9f);
	const std::vector<unsigned char> swinging = drawMenu("options_menu_swing.png");
	runFrames(10, 0.05);
	ASSERT_FLOAT_EQ(menu->getAnimation(), 1.0f);
	const std::vector<unsigned char> shown = drawMenu("options_menu.png");

	const int panelWidth = static_cast<int>(menu->getOptionsPanel()->getSize().x);
	ASSERT_GT(panelWidth, 100);
	const int x = panelWidth * 3 / 4;
	const int y = height / 2;
	// Shown, the panel's dark background stands there; mid-swing the white behind shows.
	EXPECT_TRUE(dark(shown, x, y));
	EXPECT_FALSE(dark(swinging, x, y));
	// Mid-swing the half-faded panel stands nearer the left edge.
	int panelPixels = 0;
	for (int px = 0; px < panelWidth / 2; px += 4)
		if (COLOR_GET_Ri(shotPixel(swinging, px, y)) < 200) panelPixels++;
	EXPECT_GT(panelPixels, panelWidth / 16);
}

// The skin preview's three views, one above the other, with the generated default skin.
TEST_F(RovaOptionsMenuWindowTest, TheSkinPreviewDrawsCirclesHitResultsAndBothKindsOfDigits) {
	RovaOptionsMenuSkinPreviewElement preview(app, 0, 0, 600, 200, "preview");
	g->beginScene();
	g->setColor(0xff000000);
	g->fillRect(0, 0, width, height);
	for (int mode = 0; mode < 3; mode++) {
		preview.setPos(20.0f, 20.0f + 220.0f * static_cast<float>(mode));
		preview.draw(g);
		preview.onMouseUpInside();
	}
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	Image::saveToImage(shot.data(), width, height, "options_skin_preview.png");

	// Each view lights pixels in its band.
	for (int mode = 0; mode < 3; mode++) {
		int lit = 0;
		for (int y = 20 + 220 * mode; y < 220 + 220 * mode && y < height; y += 3)
			for (int x = 20; x < 620; x += 3)
				if (COLOR_GET_Ri(shotPixel(shot, x, y)) + COLOR_GET_Gi(shotPixel(shot, x, y)) > 200) lit++;
		EXPECT_GT(lit, 10) << "view " << mode;
	}
}

// The slider preview with both renderers, then rows too narrow for it.
TEST_F(RovaOptionsMenuWindowTest, TheSliderPreviewDrawsASaggingSliderAndNothingInARowTooNarrow) {
	RovaOptionsMenuSliderPreviewElement preview(app, 0, 0, 600, 200, "skinsliderpreview");
	const auto lit = [this](const std::vector<unsigned char> &shot, int top) {
		int count = 0;
		for (int y = top; y < top + 200 && y < height; y += 3)
			for (int x = 20; x < 620; x += 3)
				if (COLOR_GET_Ri(shotPixel(shot, x, y)) + COLOR_GET_Gi(shotPixel(shot, x, y)) + COLOR_GET_Bi(shotPixel(shot, x, y)) > 150)
					count++;
		return count;
	};
	LogCapture log;
	g->beginScene();
	g->setColor(0xff000000);
	g->fillRect(0, 0, width, height);
	preview.setPos(20.0f, 20.0f);
	preview.draw(g);
	{
		ScopedConVar legacy("rova_options_slider_preview_use_legacy_renderer", 1.0f);
		preview.setPos(20.0f, 240.0f);
		preview.draw(g);
	}
	preview.setSize(0.0f, 200.0f);
	preview.setPos(20.0f, 460.0f);
	preview.draw(g);
	preview.setSize(90.0f, 200.0f);  // narrower than its circle
	preview.draw(g);
	preview.setSize(101.0f, 200.0f);  // room for one point only
	preview.draw(g);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	Image::saveToImage(shot.data(), width, height, "options_slider_preview.png");

	EXPECT_GT(lit(shot, 20), 500) << "the mesh body";
	EXPECT_GT(lit(shot, 240), 500) << "the legacy body";
	EXPECT_EQ(lit(shot, 460), 0) << "the rows too narrow";
	// Between the ends the body lies lower in the middle than near the head.
	const auto firstLit = [&](int x) {
		for (int y = 20; y < 220; y++)
			if (COLOR_GET_Ri(shotPixel(shot, x, y)) + COLOR_GET_Gi(shotPixel(shot, x, y)) + COLOR_GET_Bi(shotPixel(shot, x, y)) > 150) return y;
		return -1;
	};
	EXPECT_GT(firstLit(20 + 200), firstLit(20 + 120));
	EXPECT_EQ(log.text().find("ERROR"), std::string::npos) << log.text();
}

TEST_F(RovaOptionsMenuWindowTest, TheSliderPreviewRebuildsItsBodyOnlyWhenItsLengthChanges) {
	RovaOptionsMenuSliderPreviewElement preview(app, 20, 20, 600, 200, "skinsliderpreview");
	const auto rebuilds = [](LogCapture &log) {
		int n = 0;
		for (const std::string &line : log.lines())
			if (line.find("Regenerating options menu slider preview vao ...") != std::string::npos) n++;
		return n;
	};
	LogCapture log;
	g->beginScene();
	preview.draw(g);
	preview.draw(g);
	preview.setPos(40.0f, 60.0f);  // moved, same length
	preview.draw(g);
	EXPECT_EQ(rebuilds(log), 1);
	preview.setSize(500.0f, 200.0f);  // a resize
	preview.draw(g);
	preview.draw(g);
	EXPECT_EQ(rebuilds(log), 2);
	// Swinging, the body is not drawn, so nothing is rebuilt either.
	preview.setDrawSliderHack(false);
	preview.setSize(400.0f, 200.0f);
	preview.draw(g);
	EXPECT_EQ(rebuilds(log), 2);
	g->endScene();
}

TEST_F(RovaOptionsMenuWindowTest, TheScreenDrawsTheSliderBodyOnlyWhileShownAndStill) {
	ScopedConVar noSave("rova_options_save_on_back", 0.0f);
	RovaOptionsMenuSliderPreviewElement *preview = menu->getSliderPreviewElement();
	ASSERT_NE(preview, nullptr);
	app->getMainMenu()->setVisible(false);
	menu->setVisible(true);
	runFrames(2, 0.025);
	drawMenu("options_menu_swing.png");
	EXPECT_FALSE(preview->getDrawSliderHack());
	runFrames(10, 0.05);
	drawMenu("options_menu.png");
	EXPECT_TRUE(preview->getDrawSliderHack());
}

}  // namespace
