// The box shadow through the legacy renderer and our blur shaders in a real window: the blurred
// picture read back from the back buffer has a soft edge, is symmetric about the shadow's centre
// and is brightest there. Saves the frame as build/testwork/box_shadow.png.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Engine.h"
#include "EngineWindowFixture.h"
#include "gui/CBaseUIBoxShadow.h"
#include "renderer/Image.h"
#include "renderer/Shader.h"

namespace {

class BoxShadowInWindow : public EngineWindowTest {
protected:
	// The red channel of a back-buffer pixel (top-left origin).
	int red(int x, int y) {
		unsigned char rgb[3] = {};
		glReadPixels(x, height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
		return rgb[0];
	}
};

}  // namespace

// A white 100 x 50 shadow of radius 8 at (100, 80): drawn over (92, 72) to (208, 138), centred on
// (150, 105).
TEST_F(BoxShadowInWindow, TheBlurredShadowHasASoftSymmetricEdgeAndIsBrightestInTheCentre) {
	CBaseUIBoxShadow shadow(0xffffffff, 8, 100, 80, 100, 50, "shadow");
	ASSERT_NE(shadow.getBlur()->getShader(), nullptr);
	ASSERT_TRUE(shadow.getBlur()->getShader()->isReady()) << "./shaders/blur.vsh and blur.fsh compile and link";

	g->beginScene();
	shadow.draw(g);
	glFinish();
	const std::vector<unsigned char> screenshot = g->getScreenshot();
	Image::saveToImage(screenshot.data(), static_cast<unsigned int>(g->getResolution().x), static_cast<unsigned int>(height),
	                   "box_shadow.png");

	const int left = 92, right = 207, top = 72, bottom = 137; // the drawn area, inclusive
	const int cy = 105, cx = 150;

	// Brightest in the centre: nothing in the area is brighter.
	const int centre = red(cx, cy);
	EXPECT_GT(centre, 200);
	int brightest = 0;
	for (int y = top; y <= bottom; y += 3)
		for (int x = left; x <= right; x += 3) brightest = std::max(brightest, red(x, y));
	EXPECT_LE(brightest, centre);

	// A soft edge: from the area's edge in to the centre the brightness only rises, through many
	// levels between dark and bright, on the row and on the column through the centre.
	std::set<int> levels;
	for (int x = left + 1; x <= cx; x++) {
		EXPECT_GE(red(x, cy) + 1, red(x - 1, cy)) << x;
		const int v = red(x, cy);
		if (v > 10 && v < 245) levels.insert(v);
	}
	EXPECT_GE(levels.size(), 8u) << "a blurred ramp, not a hard edge";
	for (int y = top + 1; y <= cy; y++) EXPECT_GE(red(cx, y) + 1, red(cx, y - 1)) << y;
	EXPECT_LT(red(left, cy), centre / 2);
	EXPECT_LT(red(cx, top), centre / 2);

	// Symmetric about the centre, left against right and top against bottom.
	for (int i = 0; i <= (right - left) / 2; i++) EXPECT_NEAR(red(left + i, cy), red(right - i, cy), 3) << "column " << i;
	for (int i = 0; i <= (bottom - top) / 2; i++) EXPECT_NEAR(red(cx, top + i), red(cx, bottom - i), 3) << "row " << i;

	// Nothing is drawn outside the area.
	EXPECT_EQ(red(left - 3, cy), 0);
	EXPECT_EQ(red(cx, bottom + 3), 0);
}

// An invisible shadow renders into its targets but leaves the screen untouched; shown again it
// draws without rendering anew.
TEST_F(BoxShadowInWindow, AnInvisibleShadowRendersButDrawsNothing) {
	CBaseUIBoxShadow shadow(0xffffffff, 8, 100, 80, 100, 50, "shadow");
	shadow.setVisible(false);
	g->beginScene();
	shadow.draw(g);
	glFinish();
	EXPECT_FALSE(shadow.needsRedraw());
	EXPECT_EQ(red(150, 105), 0);

	shadow.setVisible(true);
	shadow.draw(g);
	glFinish();
	EXPECT_GT(red(150, 105), 200);
}
