// The play HUD on a real window over a dark beatmap: score at the top right, accuracy below it,
// combo at the bottom left, the score bar at the top left and the skip button at the lower right,
// drawn from the generated default skin. Saves play_hud.png.
#include <memory>

#include "RovaWindowFixture.h"
#include "Rova.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "support/HUDTestSupport.h"

namespace {

// The beatmap draws the score bar's background with its own background, as a play does.
class BackgroundBeatmap : public RecordingHUDBeatmap {
public:
	using RecordingHUDBeatmap::RecordingHUDBeatmap;
	void draw(Graphics *g) override {
		RecordingHUDBeatmap::draw(g);
		m_rova->getHUD()->drawSkinnedScorebarBg(g, 1.0f, 0.0f);
	}
};

class RovaHUDWindowTest : public RovaAppWindowTest<BackgroundBeatmap> {
protected:
	void SetUp() override {
		RovaAppWindowTest::SetUp();
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
		beatmap->fill = 0xff182030;
	}

	int brightIn(const std::vector<unsigned char> &shot, int x0, int y0, int x1, int y1) const {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				count += COLOR_GET_Ri(c) + COLOR_GET_Gi(c) + COLOR_GET_Bi(c) > 3 * 150 ? 1 : 0;
			}
		return count;
	}
};

TEST_F(RovaHUDWindowTest, TheHUDLightsScoreAccuracyComboAndScoreBarWhereTheyBelong) {
	ASSERT_EQ(width, 1280);
	ASSERT_EQ(height, 720);
	ASSERT_TRUE(app->getSkin()->isReady());
	RovaScoreTestAccess::set(app->getScore(), 1234567, 321, 0.9876f);
	beatmap->health = 0.7;
	beatmap->skippable = true;
	// Let the shown health settle on the beatmap's.
	engine->setFrameTime(1.0 / 60.0);
	for (int i = 0; i < 120; i++) app->getHUD()->update(nullptr);

	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "play_hud.png");

	// Score: top right; accuracy: below it; combo: bottom left; bar: top left; skip: lower right.
	EXPECT_GT(brightIn(shot, 1000, 0, 1280, 40), 200) << "the score";
	EXPECT_GT(brightIn(shot, 1100, 50, 1280, 80), 100) << "the accuracy";
	EXPECT_GT(brightIn(shot, 0, 640, 200, 720), 300) << "the combo";
	EXPECT_GT(brightIn(shot, 0, 0, 600, 30), 300) << "the score bar";
	EXPECT_GT(brightIn(shot, 1100, 600, 1280, 720), 300) << "the skip button";
	EXPECT_EQ(brightIn(shot, 400, 250, 880, 470), 0) << "the playfield stays clear";
	// The bar's fill ends at 70 %: its far right end is dark.
	EXPECT_EQ(brightIn(shot, 560, 8, 620, 16), 0) << "past the health";
}

}  // namespace
