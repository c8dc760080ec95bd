// The overlays and the popup menu drawn by the legacy renderer into a real window, read back and
// saved as "rova_overlay_panel.png" for a look: a notification across the middle, a tooltip beside
// the cursor, the three volume sliders in the bottom-right corner (music at zero, so its icon is
// crossed out) and an open context menu.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "EngineWindowFixture.h"
#include "support/ScopedConVar.h"
#include "support/ScriptedMouse.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIContextMenu.h"
#include "ui/RovaUIVolumeSlider.h"
#include "ui/RovaVolumeOverlay.h"

namespace {

double overlayClock = 0.0;
double overlayTime() { return overlayClock; }

class RovaOverlayPanel : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		engine->loadApp(); // the default font, without an application
		overlayClock = 0.0;
		anim->setClock(&overlayTime);
	}

	void settle(double seconds) {
		overlayClock += seconds;
		anim->update();
	}
};

TEST_F(RovaOverlayPanel, NotificationTooltipVolumeSlidersAndMenu) {
	ScopedConVar master("rova_volume_master", 0.8f);
	ScopedConVar music("rova_volume_music", 0.0f);
	ScopedConVar effects("rova_volume_effects", 0.55f);

	RovaNotificationOverlay notification(nullptr);
	notification.addNotification("Skin reloaded!", 0xffffffff, false, 5.0f);

	RovaTooltipOverlay tooltip(nullptr);
	tooltip.begin();
	tooltip.addLine("Hovering shows this tooltip");
	tooltip.addLine("on two lines");
	tooltip.end();

	RovaVolumeOverlay volume(nullptr);
	volume.animate();
	bool propagate = true;
	volume.update(&propagate); // the sliders take the settings' values

	RovaUIContextMenu menu(nullptr, 0, 0, 0, 0, "menu");
	menu.begin();
	menu.addButton("Add to collection", 1);
	menu.addButton("Delete beatmap", 2);
	menu.addButton("Copy link", 3)->setTextColor(0xff00ccff);
	menu.end();
	menu.setPos(60, 140);
	menu.setVisible(true);

	ScriptedMouse mouse(engine->getMouse());
	mouse.moveTo(420, 150);
	settle(0.5);
	ASSERT_FLOAT_EQ(tooltip.getAlpha(), 1.0f);
	ASSERT_TRUE(volume.isVisible());

	g->beginScene();
	g->setColor(0xff404850);
	g->fillRect(0, 0, width, height);
	menu.draw(g);
	tooltip.draw(g);
	notification.draw(g);
	volume.draw(g);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 3);
	saveShotCorner(shot, width, height, "rova_overlay_panel.png");

	// The band darkens the background at the left edge of the middle; the text lights its centre.
	EXPECT_LT(COLOR_GET_Ri(shotPixel(shot, 4, height / 2)), 0x20);
	int textPixels = 0;
	for (int x = width / 2 - 80; x < width / 2 + 80; x++)
		for (int y = height / 2 - 20; y < height / 2 + 20; y++) textPixels += COLOR_GET_Ri(shotPixel(shot, x, y)) > 0xc0 ? 1 : 0;
	EXPECT_GT(textPixels, 50);

	// The menu's box inside its white outline.
	EXPECT_EQ(shotPixel(shot, 62, 142), 0xff222222);
	EXPECT_EQ(shotPixel(shot, 60, 160), 0xffffffff);

	// The tooltip box, black, below and right of the cursor.
	EXPECT_EQ(shotPixel(shot, 434, 164), 0xff000000);

	// Each slider's icon draws white pixels inside its block.
	for (RovaUIVolumeSlider *slider : {volume.getMasterSlider(), volume.getEffectsSlider(), volume.getMusicSlider()}) {
		const Vector2 block = slider->getPos() + slider->getBlockPos();
		int white = 0;
		for (int y = 0; y < static_cast<int>(slider->getBlockSize().y); y++)
			for (int x = 0; x < static_cast<int>(slider->getBlockSize().x); x++)
				white += shotPixel(shot, static_cast<int>(block.x) + x, static_cast<int>(block.y) + y) == 0xffffffff ? 1 : 0;
		EXPECT_GT(white, 40) << slider->getType();
	}
}

// Halfway through their flip-in the sliders and the menu are drawn in a tilted 3D scene: still on
// screen, but squeezed, so fewer of their pixels are lit than once they are open.
TEST_F(RovaOverlayPanel, SlidersAndMenuFlipIn) {
	RovaVolumeOverlay volume(nullptr);
	RovaUIContextMenu menu(nullptr, 0, 0, 0, 0, "menu");
	menu.begin(200);
	for (const char *text : {"One", "Two", "Three", "Four"}) menu.addButton(text);
	menu.setPos(60, 140);
	menu.end();
	menu.setVisible(true);
	volume.animate();
	bool propagate = true;
	volume.update(&propagate);

	auto drawAndCount = [&](const char *path) {
		g->beginScene();
		g->setColor(0xff000000);
		g->fillRect(0, 0, width, height);
		menu.draw(g);
		volume.draw(g);
		const std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		saveShotCorner(shot, width, height, path);
		int menuLit = 0, slidersLit = 0;
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++) {
				if (COLOR_GET_Ri(shotPixel(shot, x, y)) < 0x18) continue;
				(x < width / 2 ? menuLit : slidersLit)++;
			}
		return std::make_pair(menuLit, slidersLit);
	};

	settle(0.04);
	ASSERT_GT(menu.getAnimation(), 0.0f);
	ASSERT_LT(menu.getAnimation(), 1.0f);
	const auto flipping = drawAndCount("rova_overlay_flip.png");
	settle(0.5);
	const auto open = drawAndCount("rova_overlay_open.png");
	EXPECT_GT(flipping.first, 0);
	EXPECT_GT(flipping.second, 0);
	EXPECT_LT(flipping.first, open.first);
	EXPECT_LT(flipping.second, open.second);
}

}  // namespace
