// Image elements (size from the image, centring, scale and rotation) and checkboxes (state,
// silent and firing setters, click order, box geometry and sizing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUIImage.h"
#include "renderer/Image.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/WidgetFixture.h"

namespace {

using Log = std::vector<std::string>;

struct UIImageTest : WidgetFixture {
	Image *image = nullptr;

	UIImageTest() {
		image = headless->getResourceManager()->createImage(64, 32);
		image->setName("TEST_IMAGE");
	}
};

struct ChangeRecorder {
	Log *log;
	void changed(CBaseUICheckbox *box) { log->push_back(box->isChecked() ? "changed checked" : "changed unchecked"); }
	void clicked(CBaseUIButton *) { log->push_back("clicked"); }
};

struct UICheckboxTest : WidgetFixture {
	KlFont *font = loadFont();
	CBaseUICheckbox box{10, 20, 100, 20, "box", "Sound"};
	ChangeRecorder recorder{&log};

	UICheckboxTest() {
		box.setFont(font);
		box.setChangeCallback(CheckboxChangeCallback(&recorder, &ChangeRecorder::changed));
	}
};

}  // namespace

// ---- image ------------------------------------------------------------------------------------

TEST_F(UIImageTest, AMissingImageKeepsTheGivenSizeAndDrawsOnlyBackgroundAndFrame) {
	CBaseUIImage element("NO_SUCH_IMAGE", 10, 20, 40, 30, "image");
	EXPECT_EQ(element.getImage(), nullptr);
	EXPECT_EQ(element.getSize(), Vector2(40, 30));
	element.setDrawBackground(true)->setDrawFrame(true);
	element.draw(&g);
	EXPECT_EQ(g.calls, (Log{"color ff000000", "fill 11 21 39 29", "color ffffffff", "rect 10 20 40 30"}));
}

// The image keeps its own size after a resize (the scale is not recomputed), centred in the new
// rectangle; scale and rotation apply about its centre before it is moved into place.
TEST_F(UIImageTest, AnExistingImageGivesItsSizeAndIsDrawnCentredWithScaleAndRotation) {
	CBaseUIImage element("TEST_IMAGE", 10, 20, 500, 500, "image");
	EXPECT_EQ(element.getImage(), image);
	EXPECT_EQ(element.getSize(), Vector2(64, 32));
	element.draw(&g);
	EXPECT_EQ(g.calls, (Log{"color ffffffff", "image 64x32 at 42 36 xform 1 0 0 1"}));

	g.clear();
	element.setSize(200, 100);
	element.setColor(0x80ffffff);
	element.draw(&g);
	EXPECT_EQ(g.calls, (Log{"color 80ffffff", "image 64x32 at 110 70 xform 1 0 0 1"}));

	g.clear();
	element.setScale(2, 0.5f)->setRotation(90);
	element.draw(&g);
	// Rotated a quarter turn after scaling: x goes to y doubled, y to -x halved.
	EXPECT_EQ(g.calls, (Log{"color 80ffffff", "image 64x32 at 110 70 xform 0 2 -0.5 0"}));
	EXPECT_EQ(g.getWorldStackSize(), 1u);
}

TEST_F(UIImageTest, WithoutTakingTheImageSizeTheImageIsUnscaledAndOnePixelOffCentre) {
	CBaseUIImage element("", 10, 20, 100, 100, "image");
	element.setTakeImageSize(false)->setImage(image);
	EXPECT_EQ(element.getSize(), Vector2(100, 100));
	EXPECT_EQ(element.getScale(), Vector2(100.0f / 64.0f, 100.0f / 32.0f));
	element.draw(&g);
	EXPECT_EQ(g.calls, (Log{"color ffffffff", "image 64x32 at 61 71 xform 1 0 0 1"}));

	element.setImage(nullptr);
	EXPECT_EQ(element.getScale(), Vector2(1, 1));

	// Taking the size again: the element becomes the image's size without moving, scale 1.
	element.setTakeImageSize(true)->setImage(image);
	EXPECT_EQ(element.getSize(), Vector2(64, 32));
	EXPECT_EQ(element.getPos(), Vector2(10, 20));
	EXPECT_EQ(element.getScale(), Vector2(1, 1));
}

// ---- checkbox ---------------------------------------------------------------------------------

TEST_F(UICheckboxTest, SetCheckedFiresOnlyWhenAskedAndOnlyOnAChange) {
	struct Step {
		bool checked, fire;
		bool expectChecked;
		size_t expectFired;
	};
	const Step steps[] = {
	    {false, true, false, 0}, // the current value: nothing
	    {true, false, true, 0},  // silently
	    {true, true, true, 0},   // already checked
	    {false, true, false, 1}, // flips and fires once
	    {true, true, true, 2},
	};
	for (const Step &s : steps) {
		box.setChecked(s.checked, s.fire);
		EXPECT_EQ(box.isChecked(), s.expectChecked);
		EXPECT_EQ(log.size(), s.expectFired);
	}
	EXPECT_EQ(log, (Log{"changed unchecked", "changed checked"}));
}

TEST_F(UICheckboxTest, AClickRunsTheButtonCallbackThenFlipsAndReports) {
	box.setClickCallback(ButtonClickCallback(&recorder, &ChangeRecorder::clicked));
	mouse.click(&box, 50, 30);
	mouse.click(&box, 50, 30);
	mouse.click(&box, 500, 30); // not on it
	EXPECT_EQ(log, (Log{"clicked", "changed checked", "clicked", "changed unchecked"}));
	EXPECT_FALSE(box.isChecked());
}

// At 96 DPI a box 20 high has a 10 x 10 square a quarter in, a 7 x 7 fill when checked, and its
// text one height right of the left edge over a dark shadow.
TEST_F(UICheckboxTest, TheBoxAndItsTextAreSizedByTheHeight) {
	box.setChecked(true, false);
	mouse.moveTo(500, 500).frame(&box);
	box.draw(&g);
	const int ty = static_cast<int>(20 + 10 + font->getHeight() / 2);
	EXPECT_EQ(g.calls, (Log{"color ff000000", "fill 11 21 99 19", "color ffffffff", "rect 10 20 100 20",
	                        "color ffffffff", "rect 15 25 10 10", "fill 17 27 7 7", "color ffffffff", "color ff212121",
	                        "text Sound at 31 " + std::to_string(ty + 1), "color ffffffff",
	                        "text Sound at 30 " + std::to_string(ty)}));
	EXPECT_EQ(g.getWorldStackSize(), 1u);
}

// Unlike a button's, the checkbox's hover outline does not care about the mouse button.
TEST_F(UICheckboxTest, TheHoverOutlineIgnoresTheMouseButton) {
	mouse.moveTo(500, 500).frame(&box);
	mouse.press().frame(&box);
	mouse.moveTo(50, 30).frame(&box);
	box.draw(&g);
	EXPECT_EQ(g.named("line").size(), 4u);
	mouse.release().frame(&box);
}

TEST_F(UICheckboxTest, SizingToContentLeavesRoomForTheBox) {
	box.setSizeToContent(0, 0);
	const float w = font->getStringWidth("Sound");
	const float h = font->getHeight();
	EXPECT_EQ(box.getSize(), Vector2(w + 1.25f * h, h));

	box.setSize(10, 40);
	box.setWidthToContent(2);
	EXPECT_EQ(box.getSize(), Vector2(w + 4 + 1.25f * 40, 40));
}
