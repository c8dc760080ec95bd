// The game's themed widgets drawn by the legacy renderer into a real window from small skin images
// generated here (the three button parts, the loading spinner, the empty circle, the back arrow, a
// pause-menu and a selection-bar element), read back and saved as "rova_widget_panel.png" for a
// look: buttons at rest, hovered, flashing, loading and in the default skin's parts, a checkbox,
// skinned and vertical sliders, the back button, a pause-menu button and a pulsed selection button.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "AnimationHandler.h"
#include "Engine.h"
#include "EngineWindowFixture.h"
#include "gui/CBaseUIContainer.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/RecordingUITheme.h"
#include "support/ScriptedMouse.h"
#include "ui/RovaUIBackButton.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUICheckbox.h"
#include "ui/RovaUIPauseMenuButton.h"
#include "ui/RovaUISelectionButton.h"
#include "ui/RovaUISlider.h"

namespace {

constexpr int PANEL_WIDTH = 640;
constexpr int PANEL_HEIGHT = 360;

double panelClock = 0.0;
double panelTime() { return panelClock; }

class RovaWidgetPanel : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_GE(width, PANEL_WIDTH);
		ASSERT_GE(height, PANEL_HEIGHT);
		panelClock = 0.0;
		anim->setClock(&panelTime);
	}

	// A generated image: every pixel from the function of its position.
	Image *generate(int w, int h, const std::function<Color(int, int)> &pixelAt) {
		Image *image = engine->getResourceManager()->createImage(w, h);
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) image->setPixel(x, y, pixelAt(x, y));
		image->load();
		return image;
	}

	void settle(double seconds) {
		panelClock += seconds;
		anim->update();
	}
};

// A light top-to-bottom gradient with a dark rim, the shape of a skin button: `round` cuts the
// left (-1) or right (+1) end to a half circle, 0 keeps it square.
Color buttonPixel(int x, int y, int w, int h, int round) {
	const float r = h / 2.0f;
	float dx = 0.0f;
	if (round < 0 && x < r) dx = r - (x + 0.5f);
	if (round > 0 && x >= w - r) dx = (x + 0.5f) - (w - r);
	// Only the pixels of a rounded end (dx > 0) are measured against the half circle.
	const bool inCap = dx > 0.0f;
	const float d = std::hypot(dx, (y + 0.5f) - r);
	if (inCap && d > r) return 0x00000000;
	const bool rim = y < 2 || y >= h - 2 || (inCap && d > r - 2.0f);
	const int shade = rim ? 110 : 255 - (y * 90) / h;
	return COLOR(255, shade, shade, shade);
}

Color ringPixel(int x, int y, int size, float inner, float outer, Color color) {
	const float c = size / 2.0f;
	const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
	return d >= inner && d <= outer ? color : 0x00000000;
}

}  // namespace

TEST_F(RovaWidgetPanel, TheThemedWidgetsDrawFromSmallGeneratedSkinImages) {
	KlFont *font = engine->getResourceManager()->loadFont("DejaVuSans-Bold.ttf", "FONT_DEFAULT", 15, true, 96);
	ASSERT_TRUE(font != nullptr && font->isReady());

	RecordingUITheme theme;
	theme.buttonLeft = generate(20, 40, [](int x, int y) { return buttonPixel(x, y, 20, 40, -1); });
	theme.buttonMiddle = generate(4, 40, [](int x, int y) { return buttonPixel(x, y, 4, 40, 0); });
	theme.buttonRight = generate(20, 40, [](int x, int y) { return buttonPixel(x, y, 20, 40, +1); });
	// The default skin's parts: square ends, a yellow tint of their own.
	theme.defaultButtonLeft = generate(8, 40, [](int, int y) { return y < 3 || y > 36 ? 0xff806000 : 0xffffe080; });
	theme.defaultButtonMiddle = theme.defaultButtonLeft;
	theme.defaultButtonRight = theme.defaultButtonLeft;
	// A ring fading round its circumference.
	theme.loadingSpinner = generate(64, 64, [](int x, int y) {
		const float angle = std::atan2(y - 32.0f, x - 32.0f);
		const int a = static_cast<int>((angle + M_PI) / (2 * M_PI) * 255.0);
		return ringPixel(x, y, 64, 22, 30, COLOR(a, 255, 255, 255));
	});
	theme.circleEmpty = generate(40, 40, [](int x, int y) { return ringPixel(x, y, 40, 14, 19, 0xffffffff); });
	// The back element: a pink plate with a white arrow pointing left.
	RecordingUITheme::Element menuBack{generate(120, 60,
	                                            [](int x, int y) {
		                                            const int tip = 20, tail = 70;
		                                            const bool head = x >= tip && x < tip + 24 && std::abs(y - 30) <= x - tip;
		                                            const bool shaft = x >= tip + 20 && x < tail && std::abs(y - 30) <= 5;
		                                            return head || shaft ? 0xffffffff : 0xffd04878;
	                                            }),
	                                   {120, 60}, {120, 60}, {120, 60}};
	theme.menuBack = &menuBack;
	Image *pausePlate = generate(180, 50, [](int x, int y) {
		const bool stripe = (x + y) / 10 % 2 == 0;
		return x < 2 || y < 2 || x > 177 || y > 47 ? 0xffffffff : (stripe ? 0xff30a050 : 0xff208040);
	});
	RecordingUITheme::Element mode{generate(60, 60, [](int x, int y) { return x < 3 || y < 3 || x > 56 || y > 56 ? 0xffe0e0e0 : 0xff404858; }),
	                               {60, 60}, {60, 60}, {60, 60}};
	RecordingUITheme::Element modeOver{generate(60, 60, [](int x, int y) { return std::abs(x - y) < 6 || std::abs(59 - x - y) < 6 ? 0xff60d0ff : 0x00000000; }),
	                                   {60, 60}, {60, 60}, {60, 60}};

	CBaseUIContainer panel(0, 0, PANEL_WIDTH, PANEL_HEIGHT, "panel");

	auto *plain = new RovaUIButton(nullptr, 20, 20, 180, 40, "plain", "Play");
	plain->setColor(0xff3070e0);
	auto *hovered = new RovaUIButton(nullptr, 220, 20, 180, 40, "hovered", "Hovered");
	hovered->setColor(0xff3070e0);
	auto *flashing = new RovaUIButton(nullptr, 420, 20, 180, 40, "flashing", "Clicked");
	flashing->setColor(0xff202020);
	auto *loading = new RovaUIButton(nullptr, 20, 80, 180, 40, "loading", "Log in");
	loading->setLoading(true);
	auto *defaultSkin = new RovaUIButton(nullptr, 220, 80, 180, 40, "default", "Default parts");
	defaultSkin->setUseDefaultSkin();
	auto *checkbox = new RovaUICheckbox(nullptr, 420, 85, 0, 30, "checkbox", "Checked");
	checkbox->setChecked(true, false);
	checkbox->setSizeToContent(2, 2);
	for (CBaseUIElement *e : std::initializer_list<CBaseUIElement *>{plain, hovered, flashing, loading, defaultSkin, checkbox})
		panel.addBaseUIElement(e);

	auto *slider = new RovaUISlider(nullptr, 20, 140, 300, 24, "slider");
	slider->setFrameColor(0xffc0c0c0)->setBounds(0, 10);
	slider->setValue(7, false);
	auto *vertical = new RovaUISlider(nullptr, 350, 140, 24, 100, "vertical");
	vertical->setValue(0.5f, false);
	panel.addBaseUIElement(slider);
	panel.addBaseUIElement(vertical);

	auto *pause = new RovaUIPauseMenuButton(nullptr, [pausePlate] { return pausePlate; }, 400, 180, 180, 50, "continue");
	pause->setBaseScale(1, 1);
	pause->setAlpha(0.8f);
	panel.addBaseUIElement(pause);

	auto *selection = new RovaUISelectionButton([&mode] { return RecordingUITheme::element(&mode); },
	                                            [&modeOver] { return RecordingUITheme::element(&modeOver); }, 200, 280, 60,
	                                            60, "mode");
	selection->setSize(60, 60);
	panel.addBaseUIElement(selection);

	RovaUIBackButton back(nullptr, 0, 0, 0, 0, "back");
	back.updateLayout();
	back.setPosY(PANEL_HEIGHT - back.getSize().y);

	// Hover one as the engine would (mouse, then the GUI pass), flash one and pulse the selection
	// button.
	ScriptedMouse mouse(engine->getMouse());
	mouse.moveTo(hovered->getPos() + Vector2(90, 20)).frame({&panel, &back});
	ASSERT_TRUE(hovered->isMouseInside());
	settle(0.2);
	flashing->animateClickColor();
	selection->keyboardPulse();
	settle(0.01);

	g->beginScene();
	g->setColor(0xff181818);
	g->fillRect(0, 0, width, height);
	panel.draw(g);
	back.draw(g);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 3);

	// Saved first, so a failing check still leaves the picture to look at.
	saveShotCorner(shot, PANEL_WIDTH, PANEL_HEIGHT, "rova_widget_panel.png");

	// The middle part tinted with the colour at 0.85, fully under the mouse: four rows down the
	// image's own shade is 246.
	const int row = 24;
	EXPECT_NEAR(COLOR_GET_Bi(shotPixel(shot, 110, row)), 0xe0 * 0.85 * 246 / 255, 2);
	EXPECT_NEAR(COLOR_GET_Bi(shotPixel(shot, 310, row)), 0xe0 * 246 / 255, 2);
	// The flash lifts the dark button close to white.
	EXPECT_GT(COLOR_GET_Ri(shotPixel(shot, 440, row)), 0xe0);
	// Rounded caps: the corner of the left cap stays background.
	EXPECT_EQ(shotPixel(shot, 21, 21), 0xff181818);
	// The loading button is dark grey with the spinner's ring on it.
	const Color grey = shotPixel(shot, 60, 84);
	EXPECT_TRUE(COLOR_GET_Ri(grey) == COLOR_GET_Gi(grey) && COLOR_GET_Gi(grey) == COLOR_GET_Bi(grey));
	EXPECT_GT(COLOR_GET_Ri(grey), 0x20);
	EXPECT_LT(COLOR_GET_Ri(grey), 0x40);
	int ring = 0;
	for (int y = 80; y < 120; y++)
		for (int x = 90; x < 130; x++)
			if (COLOR_GET_Ri(shotPixel(shot, x, y)) > 0x80) ring++;
	EXPECT_GT(ring, 40) << "spinner pixels on the loading button";
	// The default skin's parts are yellow.
	const Color yellow = shotPixel(shot, 310, 100);
	EXPECT_GT(COLOR_GET_Ri(yellow), 0xc0);
	EXPECT_LT(COLOR_GET_Bi(yellow), 0x80);
	// The slider's block: its ring is lit, its centre is not.
	const Vector2 block = slider->getPos() + slider->getBlockPos() + Vector2(10, 11);
	EXPECT_EQ(shotPixel(shot, static_cast<int>(block.x), static_cast<int>(block.y)), 0xff181818);
	EXPECT_GT(COLOR_GET_Ri(shotPixel(shot, static_cast<int>(block.x) + 8, static_cast<int>(block.y))), 0x80);
	// The back button sits in the bottom-left corner: pink plate, white arrow.
	const Color plate = shotPixel(shot, 5, PANEL_HEIGHT - 55);
	EXPECT_GT(COLOR_GET_Ri(plate), 0xc0);
	EXPECT_LT(COLOR_GET_Gi(plate), 0x80);
	EXPECT_EQ(shotPixel(shot, 50, PANEL_HEIGHT - 30) & 0xffe0e0e0, 0xffe0e0e0);
	// The pulsed selection button shows its over image.
	const Color cross = shotPixel(shot, 230, 310);
	EXPECT_GT(COLOR_GET_Bi(cross), 0xc0);
}
