// The first-person mode's draw on a real window (legacy renderer): a known pattern in the playfield
// target lands with its middle at the screen centre, and its top edge curves on the arc but stays
// straight on the flat quad. Saves fprova_curved.png and fprova_flat.png.
#include <memory>
#include <vector>

#include "RovaWindowFixture.h"
#include "Rova.h"
#include "play/RovaFPRovaMode.h"
#include "renderer/RenderTarget.h"
#include "support/ScopedConVar.h"

namespace {

class RovaFPRovaModeWindowTest : public RovaAppWindowTest<RecordingBeatmap> {
protected:
	// The playfield target: white, with a red square in its middle; then the mode's frame.
	std::vector<unsigned char> drawMode() {
		RenderTarget *playfield = app->getFPRovaBuffer();
		const int w = static_cast<int>(playfield->getWidth()), h = static_cast<int>(playfield->getHeight());
		g->beginScene();
		playfield->enable();
		g->setColor(0xffffffff);
		g->fillRect(0, 0, w, h);
		g->setColor(0xffff0000);
		g->fillRect(w / 2 - 40, h / 2 - 40, 80, 80);
		playfield->disable();
		g->setColor(0xff000000);
		g->fillRect(0, 0, width, height);
		engine->setFrameTime(1.0 / 60.0);
		app->getFPRovaMode()->update();
		app->getFPRovaMode()->draw(g);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		return shot;
	}
	// The first row from the top whose pixel in column x is white.
	int topEdge(const std::vector<unsigned char> &shot, int x) const {
		for (int y = 0; y < height; y++) {
			const Color c = shotPixel(shot, x, y);
			if (COLOR_GET_Ri(c) > 200 && COLOR_GET_Gi(c) > 200 && COLOR_GET_Bi(c) > 200) return y;
		}
		return -1;
	}
};

}  // namespace

TEST_F(RovaFPRovaModeWindowTest, ThePlayfieldsMiddleIsAtTheScreenCentreAndItsTopEdgeCurvesOnlyOnTheArc) {
	ScopedConVar on("rova_mod_fprova", 1);
	ScopedConVar cube("fprova_cube", 0);
	ScopedConVar noclip("fprova_noclip", 0);
	ASSERT_EQ(static_cast<int>(app->getFPRovaBuffer()->getWidth()), width);

	const std::vector<unsigned char> curved = drawMode();
	Image::saveToImage(curved.data(), width, height, "fprova_curved.png");
	const Color centre = shotPixel(curved, width / 2, height / 2);
	EXPECT_GT(COLOR_GET_Ri(centre), 200);
	EXPECT_LT(COLOR_GET_Gi(centre), 60) << "the red middle of the playfield";
	const int middleTop = topEdge(curved, width / 2), sideTop = topEdge(curved, width / 8);
	ASSERT_GT(middleTop, 0);
	ASSERT_GT(sideTop, 0);
	EXPECT_GT(middleTop - sideTop, 5) << "the far middle of the arc sits lower than its near sides";

	ScopedConVar flat("fprova_curved", 0);
	const std::vector<unsigned char> straight = drawMode();
	Image::saveToImage(straight.data(), width, height, "fprova_flat.png");
	const int flatMiddle = topEdge(straight, width / 2), flatSide = topEdge(straight, width / 3);
	ASSERT_GT(flatMiddle, 0);
	EXPECT_LE(std::abs(flatMiddle - flatSide), 1) << "a flat quad's top edge is straight";
	EXPECT_GT(COLOR_GET_Ri(shotPixel(straight, width / 2, height / 2)), 200);
}
