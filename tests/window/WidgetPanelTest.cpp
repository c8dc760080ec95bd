// A small panel of every basic widget drawn by the legacy renderer into a real window, read back
// and saved as "widget_panel.png" for a look: label, buttons (one hovered), checkboxes, sliders and
// an image element, inside a container.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "Engine.h"
#include "EngineWindowFixture.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIImage.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUISlider.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/ScriptedMouse.h"

namespace {

constexpr int PANEL_WIDTH = 520;
constexpr int PANEL_HEIGHT = 240;

class WidgetPanel : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_GE(width, PANEL_WIDTH);
	}
};

}  // namespace

TEST_F(WidgetPanel, EveryBasicWidgetDrawsIntoTheWindow) {
	ResourceManager *rm = engine->getResourceManager();
	KlFont *font = rm->loadFont("DejaVuSans-Bold.ttf", "FONT_DEFAULT", 15, true, 96);
	ASSERT_TRUE(font != nullptr && font->isReady());

	// A small picture of our own: a blue and orange checkerboard with a white border.
	Image *picture = rm->createImage(48, 48);
	ASSERT_NE(picture, nullptr);
	for (int x = 0; x < 48; x++)
		for (int y = 0; y < 48; y++) {
			const bool border = x == 0 || y == 0 || x == 47 || y == 47;
			const bool blue = (x / 12 + y / 12) % 2 == 0;
			picture->setPixel(x, y, border ? 0xffffffff : (blue ? 0xff3060e0 : 0xffff9020));
		}
	picture->load();
	picture->setName("PANEL_PICTURE");

	CBaseUIContainer panel(10, 10, PANEL_WIDTH - 20, PANEL_HEIGHT - 20, "panel");

	auto *title = new CBaseUILabel(0, 0, PANEL_WIDTH - 20, 28, "title", "Kelbrin widgets");
	title->setTextJustification(1)->setBackgroundColor(0xff303848);
	panel.addBaseUIElement(title);

	auto *plain = new CBaseUIButton(10, 40, 110, 30, "plain", "Button");
	auto *hovered = new CBaseUIButton(130, 40, 110, 30, "hovered", "Hovered");
	hovered->setBackgroundColor(0xff204060);
	auto *left = new CBaseUIButton(250, 40, 110, 30, "left", "Left text");
	left->setTextLeft(true)->setSizeX(111); // the left placement is measured on resize
	panel.addBaseUIElement(plain);
	panel.addBaseUIElement(hovered);
	panel.addBaseUIElement(left);

	auto *on = new CBaseUICheckbox(10, 85, 0, 22, "on", "Checked");
	on->setChecked(true, false);
	on->setDrawFrame(false)->setDrawBackground(false);
	on->setSizeToContent(2, 2);
	auto *off = new CBaseUICheckbox(180, 85, 0, 22, "off", "Unchecked");
	off->setDrawFrame(false)->setDrawBackground(false);
	off->setSizeToContent(2, 2);
	panel.addBaseUIElement(on);
	panel.addBaseUIElement(off);

	auto *slider = new CBaseUISlider(10, 130, 250, 20, "slider");
	slider->setBounds(0, 10)->setInitialValue(6);
	auto *vertical = new CBaseUISlider(300, 120, 20, 100, "vertical");
	vertical->setInitialValue(0.25f);
	panel.addBaseUIElement(slider);
	panel.addBaseUIElement(vertical);

	auto *image = new CBaseUIImage("PANEL_PICTURE", 380, 100, 0, 0, "image");
	image->setRotation(20)->setDrawFrame(true);
	panel.addBaseUIElement(image);

	auto *caption = new CBaseUILabel(10, 170, 260, 24, "caption", "Right-justified label");
	caption->setTextJustification(2)->setDrawFrame(false);
	panel.addBaseUIElement(caption);

	// Hover the second button as the engine would: mouse first, then the GUI pass.
	ScriptedMouse mouse(engine->getMouse());
	mouse.moveTo(hovered->getPos() + Vector2(40, 15)).frame(&panel);
	EXPECT_TRUE(hovered->isMouseInside());

	g->beginScene();
	g->setColor(0xff181818);
	g->fillRect(0, 0, width, height);
	panel.draw(g);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 3);

	// Saved first, so a failing check still leaves the picture to look at.
	saveShotCorner(shot, PANEL_WIDTH, PANEL_HEIGHT, "widget_panel.png");

	// A few pixels that must be there: frames, fills, the checked box, the block and the image.
	const Vector2 b = plain->getPos();
	EXPECT_EQ(shotPixel(shot, static_cast<int>(b.x) + 5, static_cast<int>(b.y)), 0xffffffff);      // button frame
	EXPECT_EQ(shotPixel(shot, static_cast<int>(b.x) + 3, static_cast<int>(b.y) + 3), 0xff000000);  // its background
	const Vector2 h = hovered->getPos();
	EXPECT_EQ(shotPixel(shot, static_cast<int>(h.x) + 5, static_cast<int>(h.y) - 3), 0xffffffff);  // hover outline
	EXPECT_EQ(shotPixel(shot, static_cast<int>(b.x) + 5, static_cast<int>(b.y) - 3), 0xff181818);  // none on the other
	const Vector2 c = on->getPos();
	EXPECT_EQ(shotPixel(shot, static_cast<int>(c.x) + 11, static_cast<int>(c.y) + 13), 0xffffffff);  // the checked fill
	EXPECT_EQ(shotPixel(shot, static_cast<int>(off->getPos().x) + 11, static_cast<int>(off->getPos().y) + 13),
	          0xff181818);  // empty box
	const Vector2 i = image->getPos();
	int blue = 0, orange = 0; // the rotated picture's squares inside the element
	for (int y = static_cast<int>(i.y); y < static_cast<int>(i.y) + 48; y++)
		for (int x = static_cast<int>(i.x); x < static_cast<int>(i.x) + 48; x++) {
			if (shotPixel(shot, x, y) == 0xff3060e0) blue++;
			if (shotPixel(shot, x, y) == 0xffff9020) orange++;
		}
	EXPECT_GT(blue, 300);
	EXPECT_GT(orange, 300);

	// Text was drawn: the title row holds light pixels between its frame lines.
	int lit = 0;
	for (int y = 12; y < 36; y++)
		for (int x = 150; x < 370; x++)
			if ((shotPixel(shot, x, y) & 0xff) > 0xa0) lit++;
	EXPECT_GT(lit, 50);

	FILE *file = std::fopen("widget_panel.png", "rb");
	ASSERT_NE(file, nullptr);
	std::fclose(file);
}
