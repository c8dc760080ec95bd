// The cursor's smooth trail through its shader on a real GL window, and the playfield border, both
// read back from the frame. Saves cursor_trail.png: border, warning arrows, a ripple, the trail
// and the cursor at its head, drawn from the generated default skin.
#include <GL/glew.h>

#include <memory>
#include <vector>

#include "RovaWindowFixture.h"
#include "ConVar.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/OpenGLShader.h"
#include "resources/ResourceManager.h"
#include "support/HUDTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

using Trail = std::vector<RovaHUD::CURSORTRAIL>;

class RovaHUDCursorWindowTest : public RovaAppWindowTest<RecordingHUDBeatmap> {
protected:
	void SetUp() override {
		RovaAppWindowTest::SetUp();
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
	}

	RovaHUD *hud() const { return app->getHUD(); }
	// Moves the engine clock on.
	void advance(double seconds) {
		engine->setFrameTime(seconds);
		engine->onUpdate();
	}
	// One frame over black: draw() inside the scene, then the back buffer.
	template <class Draw>
	std::vector<unsigned char> shoot(Draw draw) {
		g->beginScene();
		g->setColor(0xff000000);
		g->fillRect(0, 0, width, height);
		draw();
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		return shot;
	}
	// The brightest pixel of a short vertical run, so a row between two quads' centres counts.
	int peak(const std::vector<unsigned char> &shot, int x, int y) const {
		int best = 0;
		for (int dy = -3; dy <= 3; dy++) best = std::max(best, brightness(shotPixel(shot, x, y + dy)));
		return best;
	}
};

TEST_F(RovaHUDCursorWindowTest, TheTrailShaderCompilesAndLinksAndTakesItsTime) {
	ASSERT_TRUE(app->getSkin()->isReady());
	auto *shader = dynamic_cast<OpenGLShader *>(hud()->getCursorTrailShader());
	ASSERT_NE(shader, nullptr);
	ASSERT_TRUE(shader->isReady()) << "cursortrail.vsh and cursortrail.fsh compile and link";
	GLint linked = GL_FALSE;
	glGetObjectParameterivARB(shader->getProgram(), GL_OBJECT_LINK_STATUS_ARB, &linked);
	EXPECT_EQ(linked, GL_TRUE);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());

	shader->enable();
	shader->setUniform1f("time", 12.5f);
	shader->disable();
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RovaHUDCursorWindowTest, ATrailDrawnAlongALineLightsItBrightestAtTheNewestEnd) {
	ASSERT_TRUE(hud()->isCursorTrailSmooth());
	Trail trail;
	hud()->addCursorTrailPosition(trail, Vector2(200, 360), false);
	advance(0.4);  // the start has 0.1 s of its 0.5 s left
	const std::vector<unsigned char> shot =
	    shoot([&] { hud()->drawCursorTrailInt(g, hud()->getCursorTrailShader(), trail, Vector2(1080, 360), 1.0f, false); });
	ASSERT_GT(trail.size(), 20u);

	const int xs[] = {260, 480, 700, 920, 1060};
	int previous = 0;
	for (int x : xs) {
		const int b = peak(shot, x, 360);
		EXPECT_GT(b, previous) << "at x " << x;
		previous = b;
	}
	EXPECT_GT(peak(shot, 1060, 360), 150) << "the newest end";
	for (int x : xs) EXPECT_LT(brightness(shotPixel(shot, x, 300)), 8) << "off the line at x " << x;
	EXPECT_LT(brightness(shotPixel(shot, 1200, 360)), 8) << "past the newest point";
	EXPECT_LT(brightness(shotPixel(shot, 100, 360)), 8) << "before the oldest";
}

TEST_F(RovaHUDCursorWindowTest, TheBordersInnerEdgeIsLitAndItsOuterEdgeDark) {
	const std::vector<unsigned char> shot = shoot([&] { hud()->drawPlayfieldBorderInt(g, Vector2(640, 360), Vector2(512, 384), 0.0f, 20.0f); });
	// The playfield's left edge at 384, its top at 168; the frame lies 20 pixels outside them.
	struct Probe {
		int x, y;
	};
	for (const Probe p : {Probe{383, 360}, Probe{640, 167}, Probe{896, 360}, Probe{640, 552}}) {
		SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
		EXPECT_GT(brightness(shotPixel(shot, p.x, p.y)), 50) << "the inner edge, near 0x44";
		EXPECT_LT(brightness(shotPixel(shot, p.x, p.y)), 0x48);
	}
	for (const Probe p : {Probe{364, 360}, Probe{640, 148}, Probe{915, 360}, Probe{640, 571}})
		EXPECT_LT(brightness(shotPixel(shot, p.x, p.y)), 8) << "the outer edge at " << p.x << ", " << p.y;
	EXPECT_EQ(shotPixel(shot, 640, 360), 0xff000000) << "the playfield stays clear";
	EXPECT_EQ(shotPixel(shot, 300, 360), 0xff000000) << "outside the frame";
	// Mitred corners: the diagonal through the top-left corner is lit like the sides.
	EXPECT_GT(brightness(shotPixel(shot, 382, 166)), 40);
}

TEST_F(RovaHUDCursorWindowTest, TheCursorWithItsTrailRippleBorderAndArrowsMakesAPicture) {
	ScopedConVar ripples("rova_draw_cursor_ripples", 1.0f);
	hud()->addCursorRipple(Vector2(420, 470));
	// A sweep across the playfield, the cursor now at its right end.
	const Vector2 points[] = {{360, 480}, {520, 300}, {700, 420}, {880, 260}};
	for (const Vector2 p : points) {
		shoot([&] { hud()->drawCursor(g, p, 1.0f, false, true); });
		advance(0.08);
	}
	const Vector2 cursor(940, 330);
	const std::vector<unsigned char> shot = shoot([&] {
		hud()->drawPlayfieldBorder(g, RovaGameRules::getPlayfieldCenter(), RovaGameRules::getPlayfieldSize(), 60.0f);
		hud()->drawWarningArrows(g);
		hud()->drawCursor(g, cursor, 1.0f, false, true);
	});
	Image::saveToImage(shot.data(), width, height, "cursor_trail.png");

	EXPECT_GT(brightness(shotPixel(shot, 940, 330)), 200) << "the cursor's middle";
	EXPECT_GT(peak(shot, 910, 295), 20) << "the trail behind it";
	int arrowPixels = 0;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < 120; x++) arrowPixels += brightness(shotPixel(shot, x, y)) > 100 ? 1 : 0;
	EXPECT_GT(arrowPixels, 500) << "the left arrows";
}

}  // namespace
