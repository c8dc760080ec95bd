// The image button: taking the image's size, fitting the image into the button with and without
// the aspect ratio, drawing it centred with scale and rotation, and an unknown image name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/CBaseUIImageButton.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "support/WidgetFixture.h"

namespace {

using Log = std::vector<std::string>;

struct Clicks {
	int count = 0;
	void clicked() { count++; }
};

// A managed 200 x 100 image named "BUTTON_IMAGE".
struct ImageButtonTest : WidgetFixture {
	Image *image = nullptr;

	ImageButtonTest() {
		image = headless->getResourceManager()->createImage(200, 100);
		image->setName("BUTTON_IMAGE");
	}
};

}  // namespace

TEST_F(ImageButtonTest, TakesTheImageSizeKeepingItsAnchorPoint) {
	CBaseUIImageButton button("BUTTON_IMAGE", 10, 20, 40, 30, "button");
	EXPECT_EQ(button.getSize(), Vector2(200, 100));
	EXPECT_EQ(button.getPos(), Vector2(10, 20));
	EXPECT_EQ(std::string(button.getText().toUtf8()), "");

	CBaseUIImageButton other("NO_SUCH_IMAGE", 10, 20, 40, 30, "other");
	other.setAnchor(0.5f, 0.5f); // the anchor point, now the centre, stays at (10, 20)
	other.setImageResourceName("BUTTON_IMAGE");
	EXPECT_EQ(other.getSize(), Vector2(200, 100));
	EXPECT_EQ(other.getPos(), Vector2(10 - 100, 20 - 50));
}

// A 200 x 100 image fitted into 50 x 50: one uniform scale shrinks the button to the scaled
// image's whole pixels; two scales fill it.
TEST_F(ImageButtonTest, ScaleToFitFitsTheImageKeepingOrIgnoringTheAspectRatio) {
	struct Case {
		bool keepAspect;
		Vector2 size;
		Vector2 scale;
		Vector2 fitted;
	};
	const Case cases[] = {
	    {true, {50, 50}, {0.25f, 0.25f}, {50, 25}},
	    {false, {50, 50}, {0.25f, 0.5f}, {50, 50}},
	    {true, {33, 100}, {0.165f, 0.165f}, {33, 16}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.keepAspect ? "keeping the aspect ratio" : "ignoring the aspect ratio");
		CBaseUIImageButton button("BUTTON_IMAGE", 0, 0, 200, 100, "button");
		button.setScaleToFit(true)->setKeepAspectRatio(c.keepAspect);
		button.setSize(c.size);
		EXPECT_FLOAT_EQ(button.getScale().x, c.scale.x);
		EXPECT_FLOAT_EQ(button.getScale().y, c.scale.y);
		EXPECT_EQ(button.getSize(), c.fitted);
	}

	// Without the fit a resize changes the size only.
	CBaseUIImageButton plain("BUTTON_IMAGE", 0, 0, 200, 100, "plain");
	plain.setScale(2, 3);
	plain.setSize(50, 50);
	EXPECT_EQ(plain.getScale(), Vector2(2, 3));
	EXPECT_EQ(plain.getSize(), Vector2(50, 50));
}

// Only the image is drawn, in opaque white, centred on the button, scaled and turned about its
// own centre; no background, frame or outline even while hovered.
TEST_F(ImageButtonTest, DrawsOnlyTheImageCentredWithScaleAndRotation) {
	CBaseUIImageButton button("BUTTON_IMAGE", 10, 20, 200, 100, "button");
	mouse.moveTo(50, 50).frame(&button);
	button.draw(&g);
	EXPECT_EQ(g.calls, (Log{"color ffffffff", "image 200x100 at 110 70 xform 1 0 0 1"}));

	g.clear();
	button.setScaleToFit(true);
	button.setSize(100, 100); // scale 0.5, size 100 x 50
	button.setRotationDeg(90);
	button.draw(&g);
	EXPECT_EQ(g.calls, (Log{"color ffffffff", "image 200x100 at 60 45 xform 0 0.5 -0.5 0"}));
	EXPECT_EQ(g.getWorldStackSize(), 1u);
}

// An unknown name: nothing drawn, the size given is kept, and clicks work as for any button.
TEST_F(ImageButtonTest, AnUnknownImageDrawsNothingAndKeepsTheSize) {
	Clicks clicks;
	CBaseUIImageButton button("NO_SUCH_IMAGE", 10, 20, 40, 30, "button");
	button.setClickCallback(ButtonClickVoidCallback(&clicks, &Clicks::clicked));
	EXPECT_EQ(button.getSize(), Vector2(40, 30));
	button.setScaleToFit(true);
	button.setSize(60, 60);
	EXPECT_EQ(button.getSize(), Vector2(60, 60));
	EXPECT_EQ(button.getScale(), Vector2(1, 1));

	button.draw(&g);
	EXPECT_TRUE(g.calls.empty());
	mouse.click(&button, 30, 40);
	EXPECT_EQ(clicks.count, 1);

	button.setImageResourceName("STILL_MISSING");
	EXPECT_EQ(button.getSize(), Vector2(60, 60));
}

TEST_F(ImageButtonTest, AHiddenButtonDrawsNothing) {
	CBaseUIImageButton button("BUTTON_IMAGE", 10, 20, 200, 100, "button");
	button.setVisible(false);
	button.draw(&g);
	EXPECT_TRUE(g.calls.empty());
}

// An image that never got pixels (a file that did not load) has no size to fit: the button keeps
// the size it is given instead of dividing by zero.
TEST_F(ImageButtonTest, AnImageWithoutPixelsIsNotFitted) {
	Image *empty = headless->getResourceManager()->createImage(0, 0);
	ASSERT_NE(empty, nullptr);
	empty->setName("EMPTY_IMAGE");
	CBaseUIImageButton button("EMPTY_IMAGE", 0, 0, 0, 0, "button");
	button.setScaleToFit(true);
	button.setSize(50, 50);
	EXPECT_EQ(button.getSize(), Vector2(50, 50));
	EXPECT_EQ(button.getScale(), Vector2(1, 1));
}
