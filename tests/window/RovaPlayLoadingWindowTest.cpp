// A play that waits for its live star cache on a real window: no circles yet and, once the live pp
// timeout has passed, the two dim progress lines centred at the bottom. Saves play_loading.png.
#include <memory>

#include "Engine.h"
#include "Mouse.h"
#include "RovaWindowFixture.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "renderer/Image.h"
#include "support/BeatmapFiles.h"
#include "support/ScopedConVar.h"

namespace {

class RovaPlayLoadingWindowTest : public RovaAppWindowTest<RovaBeatmap> {
protected:
	// Pixels lifted above the black background in the rectangle.
	int litIn(const std::vector<unsigned char> &shot, int x0, int y0, int x1, int y1) const {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				count += COLOR_GET_Ri(c) + COLOR_GET_Gi(c) + COLOR_GET_Bi(c) > 3 * 30 ? 1 : 0;
			}
		return count;
	}
};

TEST_F(RovaPlayLoadingWindowTest, WhileTheStarCacheComputesThePlayShowsItsProgressLines) {
	ConVar *liveStars = convar->getConVarByName("rova_draw_statistics_livestars");
	liveStars->setValue(1.0f);
	ScopedConVar timeout("rova_pp_live_timeout", 0.0f);
	// A long stream keeps the star cache busy for the frame.
	TestBeatmap spec;
	spec.musicSeconds = 1.0;
	for (int i = 0; i < 12000; i++) spec.circles.push_back({64 + (i * 37) % 384, 64 + (i * 23) % 256, 1000 + i * 60L, i % 8 == 0});
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "play_loading", spec);
	difficulty->loadMetadata();
	beatmap = std::make_unique<RovaBeatmap>(app);
	app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
	beatmap->selectDifficulty(difficulty.get());
	ASSERT_TRUE(beatmap->play());
	ASSERT_TRUE(beatmap->isStarCacheLoading());

	// The cursor stands wherever the X pointer was left: keep it at the right edge, out of the way.
	engine->getMouse()->onPosChange(Vector2(static_cast<float>(width - 40), static_cast<float>(height / 2)));
	const std::vector<unsigned char> shot = drawGame("play_loading.png");
	EXPECT_TRUE(beatmap->isStarCacheLoading()) << "the picture shows the wait";
	// The two lines, centred near the bottom; no circle shows above them. The HUD's columns at the
	// sides (statistics and scoreboard at the left, the key overlay and the cursor at the right)
	// are left out.
	EXPECT_GT(litIn(shot, width / 2 - 250, height - 70, width / 2 + 250, height), 200);
	EXPECT_EQ(litIn(shot, 400, 100, width - 140, height / 2 - 40), 0);
	EXPECT_EQ(litIn(shot, 400, height / 2 + 40, width - 140, height - 80), 0);
	beatmap->stop(true);
	liveStars->setValue(0.0f);
}

}  // namespace
