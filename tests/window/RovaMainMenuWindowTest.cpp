// The main menu on a real window with the generated default skin and the game's fonts: the cube
// at rest with the title written as sliders, and the cube mid-turn with the friend on its face.
#include "AnimationHandler.h"
#include "GameWindowFixture.h"
#include "Keyboard.h"
#include "Rova.h"
#include "screens/RovaMainMenu.h"
#include "support/ScopedConVar.h"

namespace {

class RovaMainMenuWindowTest : public GameWindowTest {
protected:
	void SetUp() override {
		GameWindowTest::SetUp();
		if (HasFatalFailure()) return;
		menu = app->getMainMenu();
	}

	RovaMainMenu *menu = nullptr;
};

TEST_F(RovaMainMenuWindowTest, TheCubeAtRestShowsTheTitleAsSlidersWithTheSubtitleAndTheCornerWidgets) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ASSERT_TRUE(menu->isVisible());
	ASSERT_TRUE(menu->hasSliderText());
	// The start-up animation and the letters have grown in; they wait as long as the engine has
	// been running before they start, which a slow build makes seconds.
	run(3.0 + engine->getTimeRunning());
	ASSERT_FLOAT_EQ(menu->getStartupAnimation(), 1.0f);

	const std::vector<unsigned char> shot = drawGame("main_menu_rest.png");
	const Rect cube = menu->getCubeRect();
	ASSERT_GT(cube.getWidth(), 300.0f);
	// A white outline around a black face; the letters light up its middle row.
	EXPECT_GT(brightness(shotPixel(shot, static_cast<int>(cube.getX()), static_cast<int>(cube.getY() + cube.getHeight() / 2))), 200);
	EXPECT_LT(brightness(shotPixel(shot, static_cast<int>(cube.getX() + 6), static_cast<int>(cube.getY() + 6))), 20);
	int lit = 0;
	const int row = static_cast<int>(cube.getY() + cube.getHeight() / 2);
	for (int x = static_cast<int>(cube.getX()) + 4; x < static_cast<int>(cube.getMaxX()) - 4; x++) lit += brightness(shotPixel(shot, x, row)) > 60 ? 1 : 0;
	EXPECT_GT(lit, 20) << "the slider letters cross the face's middle";
}

TEST_F(RovaMainMenuWindowTest, TheCubeMidTurnWithTheFriendForced) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	run(3.0 + engine->getTimeRunning());
	// Shift and a middle click force the friend and start a turn.
	engine->getKeyboard()->onKeyDown(0x10);
	menu->setRandomSource([] { return 0xffffffffu; });  // a turn (kind 0) over the longest durations
	menu->onMiddleChange(true);
	engine->getKeyboard()->onKeyUp(0x10);
	ASSERT_TRUE(menu->isFriendForced());
	run(0.25);
	ASSERT_GT(menu->getIdleAnimationProgress(), 0.0f);
	EXPECT_LT(menu->getIdleAnimationProgress(), 1.0f);
	ASSERT_TRUE(menu->isFriendShown());

	const std::vector<unsigned char> shot = drawGame("main_menu.png");
	// The friend's light blue fills much of the screen's middle.
	int blue = 0;
	for (int y = height / 4; y < height * 3 / 4; y += 4)
		for (int x = width / 4; x < width * 3 / 4; x += 4) {
			const Color c = shotPixel(shot, x, y);
			blue += COLOR_GET_Bi(c) > 200 && COLOR_GET_Ri(c) < 160 ? 1 : 0;
		}
	EXPECT_GT(blue, 200);
}

}  // namespace
