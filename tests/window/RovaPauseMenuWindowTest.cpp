// The pause menu on a real window with the generated default skin, over a play that fills the
// screen with one colour: the dimmed play under the skin's pause overlay, the three buttons in
// the middle and the selection arrows beside the selected one.
#include <memory>

#include "RovaWindowFixture.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "screens/RovaPauseMenu.h"
#include "support/ScopedConVar.h"

namespace {

class FailablePlay : public RecordingBeatmap {
public:
	using RecordingBeatmap::RecordingBeatmap;
	bool isFailed() const override { return failed; }
	bool failed = false;
};

class RovaPauseMenuWindowTest : public RovaAppWindowTest<FailablePlay> {
protected:
	void SetUp() override {
		RovaAppWindowTest::SetUp();
		if (HasFatalFailure()) return;
		beatmap->fill = 0xffe0e0e0;  // a light play, so the dimming shows
		beatmap->paused = true;
		menu = app->getPauseMenu();
	}
	void TearDown() override {
		if (app != nullptr) app->getSongBrowser()->setHasSelectedAndIsPlaying(false);
		RovaAppWindowTest::TearDown();
	}

	RovaPauseMenu *menu = nullptr;
};

TEST_F(RovaPauseMenuWindowTest, ThePausedPlayIsDimmedUnderTheOverlayWithTheButtonsAndTheArrowsOnRetry) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	run(0.5);  // the skin has loaded
	menu->setVisible(true);
	for (int i = 0; i < 2; i++) {  // continue, then retry
		KeyboardEvent down(0x28);
		menu->onKeyDown(down);
	}
	run(0.6);
	ASSERT_EQ(menu->getSelectedButton(), menu->getButtons()[1]);

	const std::vector<unsigned char> shot = drawGame("pause_menu.png");
	// The light play is dark at the corners: dimmed, then shaded by the overlay.
	EXPECT_LT(brightness(shotPixel(shot, 4, 4)), 120);
	EXPECT_LT(brightness(shotPixel(shot, width - 5, height - 5)), 120);

	// Each button's middle carries its image, brighter than the shade around the stack.
	for (RovaUIPauseMenuButton *button : menu->getButtons()) {
		const Vector2 pos = button->getPos();
		const Vector2 size = button->getSize();
		ASSERT_GT(size.x, 100.0f);
		int lit = 0;
		const int row = static_cast<int>(pos.y + size.y / 2.0f);
		for (int x = static_cast<int>(pos.x); x < static_cast<int>(pos.x + size.x); x += 2)
			lit += brightness(shotPixel(shot, x, row)) > 120 ? 1 : 0;
		EXPECT_GT(lit, 5) << pos.y;
	}

	// The arrows: blue left of and right of retry's row, none beside continue's.
	const auto blueBeside = [&](const RovaUIPauseMenuButton *button) {
		int blue = 0;
		const int row = static_cast<int>(button->getPos().y + button->getSize().y / 2.0f);
		for (int y = row - 10; y <= row + 10; y += 2)
			for (int x = 0; x < static_cast<int>(button->getPos().x); x += 2) {
				const Color c = shotPixel(shot, x, y);
				blue += COLOR_GET_Bi(c) > 150 && COLOR_GET_Ri(c) < 100 ? 1 : 0;
			}
		return blue;
	};
	EXPECT_GT(blueBeside(menu->getButtons()[1]), 5);
	EXPECT_EQ(blueBeside(menu->getButtons()[0]), 0);
}

TEST_F(RovaPauseMenuWindowTest, AfterAFailTheFailBackgroundShowsWithRetryAndBackOnly) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	run(0.5);
	beatmap->failed = true;
	menu->setVisible(true);
	run(0.5);
	ASSERT_FALSE(menu->getButtons()[0]->isVisible());

	const std::vector<unsigned char> shot = drawGame("pause_menu_failed.png");
	// The fail background is red-tinted where the pause overlay is blue-tinted.
	const Color corner = shotPixel(shot, width / 2, 8);
	EXPECT_GT(COLOR_GET_Ri(corner), COLOR_GET_Bi(corner));
	// Nothing where continue stood.
	const RovaUIPauseMenuButton *gone = menu->getButtons()[0];
	const int row = static_cast<int>(gone->getPos().y + gone->getSize().y / 2.0f);
	int lit = 0;
	for (int x = static_cast<int>(gone->getPos().x); x < static_cast<int>(gone->getPos().x + gone->getSize().x); x += 2)
		lit += brightness(shotPixel(shot, x, row)) > 120 ? 1 : 0;
	EXPECT_EQ(lit, 0);
}

}  // namespace
