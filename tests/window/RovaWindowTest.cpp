// The application's frame on a real window: the flashlight's dark fill with its disc around the
// cursor, and the internal-resolution frame letterboxed into the window.
#include <memory>

#include "RovaWindowFixture.h"
#include "Environment.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "screens/RovaMainMenu.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScriptedMouse.h"

namespace {

class RovaWindowTest : public RovaAppWindowTest<RecordingBeatmap> {
protected:
	void SetUp() override {
		RovaAppWindowTest::SetUp();
		beatmap->fill = 0xffffffff;
	}
};

TEST_F(RovaWindowTest, TheFlashlightLeavesADiscAroundTheCursorAndDarkensTheRest) {
	ASSERT_EQ(width, 1280);
	ASSERT_EQ(height, 720);
	ScopedConVar cheats("sv_cheats", 1.0f);  // the follow delay is a cheat setting
	ScopedConVar noDelay("flashlight_follow_delay", 0.0f);
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	convar->getConVarByName("rova_mods")->setValue("fl");
	ASSERT_TRUE(app->getModFlashlight());
	beatmap->cursor = Vector2(400, 300);

	const std::vector<unsigned char> shot = drawGame();
	ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 3);
	Image::saveToImage(shot.data(), width, height, "rova_flashlight.png");

	// The radius at combo 0: playfield scale x 100; the soft edge ends at 1.4 times that.
	const float scale = RovaGameRules::getPlayfieldScaleFactor(Vector2(1280, 720));
	const int radius = static_cast<int>(scale * 100.0f);
	EXPECT_GT(brightness(shotPixel(shot, 400, 300)), 240) << "the light's centre";
	EXPECT_GT(brightness(shotPixel(shot, 400 + radius - 4, 300)), 240) << "inside the disc";
	EXPECT_LT(brightness(shotPixel(shot, 400 + radius * 3 / 2 + 4, 300)), 10) << "beyond the soft edge";
	EXPECT_LT(brightness(shotPixel(shot, 1200, 650)), 10) << "far away";
	// The disc is round: the same distance up is as light as to the side.
	EXPECT_NEAR(brightness(shotPixel(shot, 400, 300 - radius - 20)), brightness(shotPixel(shot, 400 + radius + 20, 300)), 6);
}

TEST_F(RovaWindowTest, TheInternalResolutionIsLetterboxedIntoTheMiddleOfTheWindow) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	convar->getConVarByName("rova_resolution_enabled")->setValue(1.0f);
	RovaTestAccess::setInternalResolution(Vector2(800, 600));
	app->rebuildRenderTargets();
	beatmap->cursor = Vector2(-100, -100);

	const std::vector<unsigned char> shot = drawGame("rova_letterboxed.png");
	RovaTestAccess::setInternalResolution(Vector2(1280, 720));

	// The white 800 x 600 frame sits at (240, 60); around it the window stays black.
	EXPECT_EQ(shotPixel(shot, 240, 60), 0xffffffff);
	EXPECT_EQ(shotPixel(shot, 1039, 659), 0xffffffff);
	EXPECT_EQ(shotPixel(shot, 640, 360), 0xffffffff);
	EXPECT_EQ(shotPixel(shot, 239, 360), 0xff000000);
	EXPECT_EQ(shotPixel(shot, 1040, 360), 0xff000000);
	EXPECT_EQ(shotPixel(shot, 640, 59), 0xff000000);
	EXPECT_EQ(shotPixel(shot, 640, 660), 0xff000000);
}

// Until the main menu draws, the frame outside a play is black but for the frame-rate counter in
// the bottom-right corner and the skin's cursor.
TEST_F(RovaWindowTest, OutsideAPlayTheFrameShowsTheFrameRateAndTheCursor) {
	app->getSongBrowser()->setHasSelectedAndIsPlaying(false);
	app->getMainMenu()->setVisible(false);  // the frame's own parts, without the menu's cube
	ScriptedMouse(engine->getMouse()).moveTo(300, 200);
	engine->setFrameTime(1.0 / 60.0);

	const std::vector<unsigned char> shot = drawGame("rova_menu_frame.png");

	int counterPixels = 0;
	for (int y = height - 30; y < height; y++)
		for (int x = width - 80; x < width; x++) counterPixels += COLOR_GET_Ri(shotPixel(shot, x, y)) > 128 ? 1 : 0;
	EXPECT_GT(counterPixels, 30) << "the counter's text, red at 60 fps";
	EXPECT_GT(brightness(shotPixel(shot, 300, 200)), 200) << "the cursor's middle";
	EXPECT_EQ(shotPixel(shot, 640, 360), 0xff000000);
	EXPECT_EQ(shotPixel(shot, 360, 200), 0xff000000) << "the cursor is small";
}

}  // namespace
