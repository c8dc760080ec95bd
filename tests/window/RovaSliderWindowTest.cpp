// Slider bodies and whole sliders on a real window with the generated default skin: the legacy
// body renderer read back pixel by pixel (body colour on the curve, the skin's border colour at the
// edge, nothing past the radius), and Auto playing a slider fixture drawn every frame through the
// mesh path and the legacy path. Saves slider_body_legacy.png, slider_snaking.png and
// slider_auto_play.png.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RovaWindowFixture.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaScore.h"
#include "play/RovaSlider.h"
#include "play/RovaSliderRenderer.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "support/ScopedConVar.h"

namespace {

// The first two tests call RovaSliderRenderer::draw directly and read pixels back; the last one
// plays a whole beatmap and draws it through the game.
class RovaSliderWindowTest : public RovaAppWindowTest<JudgedBeatmap> {
protected:
	void SetUp() override {
		RovaAppWindowTest::SetUp();
		// Skin loading advances only as the resource manager is updated. The cap of 5000 rounds
		// ends the wait even if the skin never becomes ready, so a test that depends on the skin
		// has to check isReady() itself.
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
	}

	// The legacy body of a horizontal line at y = 200 from x = 300 to 700, over black.
	std::vector<unsigned char> drawLine(float diameter, float from, float to, Color color) {
		std::vector<Vector2> points;
		// The 2.5 step is exact in float, so x reaches 700 itself: 161 points.
		for (float x = 300.0f; x <= 700.0f; x += 2.5f) points.emplace_back(x, 200.0f);
		g->beginScene();
		// The black fill lets the tests compare untouched pixels exactly with 0xff000000.
		g->setColor(0xff000000);
		g->fillRect(0, 0, width, height);
		RovaSliderRenderer::draw(g, app, points, {}, diameter, from, to, color, 1.0f, 1.0f, 0);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		return shot;
	}

	// Sum of the three channel differences, 0 to 765; alpha is ignored.
	static int distance(Color a, Color b) {
		return std::abs(COLOR_GET_Ri(a) - COLOR_GET_Ri(b)) + std::abs(COLOR_GET_Gi(a) - COLOR_GET_Gi(b)) +
		       std::abs(COLOR_GET_Bi(a) - COLOR_GET_Bi(b));
	}

	// Counts pixels whose channels sum to more than 60; the test body colour gives 40 + 120 + 220
	// = 380. x1 and y1 are exclusive, and the rectangle is not clipped, so it must lie within the
	// window.
	int litIn(const std::vector<unsigned char> &shot, int x0, int y0, int x1, int y1) const {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				count += COLOR_GET_Ri(c) + COLOR_GET_Gi(c) + COLOR_GET_Bi(c) > 60 ? 1 : 0;
			}
		return count;
	}
};

}  // namespace

TEST_F(RovaSliderWindowTest, TheLegacyBodyIsBodyColouredOnTheCurveBorderedAtTheEdgeAndEmptyPastTheRadius) {
	ASSERT_TRUE(app->getSkin()->isReady());
	const Color body = COLOR(255, 40, 120, 220);
	const Color border = app->getSkin()->sliderBorderColor;
	const std::vector<unsigned char> shot = drawLine(100.0f, 0.0f, 1.0f, body);
	Image::saveToImage(shot.data(), width, height, "slider_body_legacy.png");

	// Radius 50: the border band is the outer 12.8 % (y 244..250 below the line).
	for (int x : {350, 500, 650}) {
		SCOPED_TRACE(x);
		EXPECT_LT(distance(shotPixel(shot, x, 200), body), 12) << "body colour on the centre line";
		// 12.8 % of 50 is 6.4, so the band starts 43.6 from the line; 47 falls well inside it.
		EXPECT_LT(distance(shotPixel(shot, x, 247), border), 40) << "border colour at the edge";
		EXPECT_LT(distance(shotPixel(shot, x, 153), border), 40);
		EXPECT_EQ(shotPixel(shot, x, 253), 0xff000000u) << "nothing past the radius";
		EXPECT_EQ(shotPixel(shot, x, 147), 0xff000000u);
	}
	// The ends are round: the corners of the band's box stay empty.
	EXPECT_EQ(shotPixel(shot, 300 - 45, 200 - 45), 0xff000000u);
	// This point is 45 from the line's end, inside the border band, while the corner above is
	// about 63.6 away (45 both ways) and so past the radius.
	EXPECT_LT(distance(shotPixel(shot, 300 - 45, 200), border), 60) << "the cap at the head";
}

TEST_F(RovaSliderWindowTest, TheLegacyBodyDrawsOnlyItsRangeAndNothingAtAlphaMultiplierZero) {
	const Color body = COLOR(255, 40, 120, 220);
	// Not even a round cap may remain at x = 460.
	EXPECT_EQ(litIn(drawLine(100.0f, 0.4f, 0.4f, body), 0, 0, width, height), 0) << "from = to draws nothing";

	const std::vector<unsigned char> half = drawLine(100.0f, 0.0f, 0.5f, body);
	// The box holds 180 x 20 = 3600 pixels; more than 3060 must be lit.
	EXPECT_GT(litIn(half, 300, 190, 480, 210), 170 * 18);
	// Half the line ends at x = 500 and its cap reaches 550, so the check starts at 560.
	EXPECT_EQ(litIn(half, 560, 150, 700, 250), 0) << "the second half is not drawn";

	// Set after the other draws, which need the body visible.
	ScopedConVar alpha("rova_slider_alpha_multiplier", 0);
	EXPECT_EQ(litIn(drawLine(100.0f, 0.0f, 1.0f, body), 0, 0, width, height), 0);
}

TEST_F(RovaSliderWindowTest, AutoPlaysASliderFixtureTo300sDrawnThroughBothBodyPaths) {
	for (const char *legacy : {"0", "1"}) {
		SCOPED_TRACE(legacy);
		ScopedConVar forceLegacy("rova_force_legacy_slider_renderer", legacy);
		// Five sliders with curve letters L, P, B, C and L again; the last starts at 10000,
		// shortly before the loop below ends.
		TestBeatmap fixture;
		fixture.extraObjectLines = {"100,192,1000,6,0,L|500:192|500:300,3,420",      "300,80,6000,6,0,P|380:40|460:100,2,160",
		                         "80,320,7600,6,0,B|160:250|260:360|340:300,1,280", "420,330,8800,6,0,C|460:260|400:200|470:150,1,200",
		                         "256,192,10000,6,0,L|256:40,0,140"};
		fixture.musicSeconds = 12.0;
		std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "slider_window", fixture);
		// The beatmap gets a raw pointer, so difficulty has to outlive the play; stop(true) comes
		// before it leaves scope.
		beatmap->selectDifficulty(difficulty.get());
		ASSERT_TRUE(beatmap->play());
		beatmap->startPlaying();
		beatmap->updateSliderVertexBuffers();
		convar->getConVarByName("rova_mods")->setValue("auto");
		app->updateMods();

		bool savedSnake = false, savedPlay = false;
		// 626 steps of 16 ms, the last exactly at 10300.
		for (long t = 300; t <= 10300; t += 16) {
			beatmap->judgeAt(t);
			// Drawn at every step, even when no picture is kept, so both body paths run through
			// the whole play.
			const std::vector<unsigned char> shot = drawGame();
			// First true at t = 508, before the first slider's start at 1000, while its body is
			// still growing.
			if (std::string(legacy) == "0" && !savedSnake && t >= 500) {
				savedSnake = true;
				Image::saveToImage(shot.data(), width, height, "slider_snaking.png");
				EXPECT_GT(litIn(shot, 0, 0, width, height), 2000) << "the first slider snakes out";
			}
			if (std::string(legacy) == "0" && !savedPlay && t >= 2200) {
				savedPlay = true;
				Image::saveToImage(shot.data(), width, height, "slider_auto_play.png");
			}
		}

		for (RovaHitObject *o : beatmap->getHitObjects()) {
			auto *s = dynamic_cast<RovaSlider *>(o);
			// Every fixture line must have become a slider.
			ASSERT_NE(s, nullptr);
			SCOPED_TRACE(s->getTime());
			EXPECT_EQ(s->getEndResult(), RovaScore::HIT_300);
			for (const RovaSlider::SliderClick &c : s->getClicks()) EXPECT_TRUE(c.successful);
		}
		EXPECT_EQ(app->getScore()->getNumSliderBreaks(), 0);
		// Full combo: no part of a slider that counts towards it was missed.
		EXPECT_EQ(app->getScore()->getCombo(), beatmap->getMaxPossibleCombo());
		beatmap->stop(true);
		// rova_mods is set without a ScopedConVar, so each pass clears it here and applies the
		// change with updateMods().
		convar->getConVarByName("rova_mods")->setValue("");
		app->updateMods();
	}
}
