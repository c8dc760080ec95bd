// The play HUD on a real window over a dark beatmap: score at the top right, accuracy below it,
// combo at the bottom left, the score bar at the top left and the skip button at the lower right,
// drawn from the generated default skin. Saves play_hud.png. While the player seeks, the
// scrubbing timeline with a real strain graph; saves scrubbing_timeline.png.
#include <memory>

#include "RovaWindowFixture.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/ScopedConVar.h"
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
	long getTime() const override { return time; }
	float getPercentFinishedPlayable() const override { return percent; }

	long time = 0;
	float percent = 0.0f;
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

TEST_F(RovaHUDWindowTest, WhileSeekingTheTimelineShowsTheBreakThePositionTheTimesAndTheStrains) {
	// Forty circles over 20 s, denser in the second half, with a break between.
	TestBeatmap spec;
	spec.musicSeconds = 0.0;
	for (int i = 0; i < 40; i++) {
		const long t = i < 16 ? 1000 + i * 400 : 11000 + (i - 16) * 375;
		spec.circles.push_back({i % 2 == 0 ? 100 : 400, i % 3 == 0 ? 100 : 300, t, false});
	}
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "timeline_strains", spec);
	difficulty->loadMetadata();
	RovaDatabaseBeatmapStarCalculator *calc = app->getSongBrowser()->getDynamicStarCalculator();
	ASSERT_TRUE(calc->setBeatmapDifficulty(difficulty.get(), 9.0f, 4.0f, 8.0f, 1.0f, false, false));
	calc->revive();
	calc->reload();
	ASSERT_FALSE(calc->getAimStrains().empty());

	ScopedConVar graph("rova_draw_scrubbing_timeline_strain_graph", 1.0f);
	beatmap->startTime = 1000;
	beatmap->lengthPlayable = 19000;
	beatmap->length = 24000;
	beatmap->breaks = {{8000, 10500}};
	beatmap->time = 13000;
	beatmap->percent = 0.65f;
	RovaTestAccess::setSeeking(app, true);
	RovaTestAccess::setQuickSaveTime(app, 0.3f);
	engine->getMouse()->onPosChange(Vector2(900, 650));

	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "scrubbing_timeline.png");
	RovaTestAccess::setQuickSaveTime(app, 0.0f);
	calc->kill();

	const int line = static_cast<int>(720 * 0.8f);
	auto countOf = [&](int x0, int y0, int x1, int y1, bool (*kind)(int r, int g, int b)) {
		int n = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				n += kind(COLOR_GET_Ri(c), COLOR_GET_Gi(c), COLOR_GET_Bi(c)) ? 1 : 0;
			}
		return n;
	};
	auto green = [](int r, int g, int b) { return g > 200 && r < 80 && b < 80; };
	auto grey = [](int r, int g, int b) { return r > 150 && std::abs(r - g) < 10 && std::abs(g - b) < 10; };
	// The position triangle stands on the line at 65 %, its time above it.
	EXPECT_GT(countOf(832 - 12, line - 30, 832 + 12, line, green), 40) << "the position triangle";
	EXPECT_GT(countOf(780, line - 70, 890, line - 30, green), 30) << "the current time";
	// The break hangs below the line from 8 s to 10.5 s of the 20 s to the last object.
	EXPECT_GT(countOf(520, line + 2, 660, line + 14, grey), 800) << "the break";
	EXPECT_EQ(countOf(150, line + 2, 400, line + 14, grey), 0) << "no break before it";
	// Strain bars above the line, aim green and speed red, tinted by their alpha.
	auto reddish = [](int r, int g, int b) { return r > g + 40 && r > b + 40; };
	auto greenish = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };
	EXPECT_GT(countOf(64, line - 250, 1280, line, reddish), 500) << "speed strains";
	EXPECT_GT(countOf(64, line - 250, 1280, line, greenish), 500) << "aim strains";
}

}  // namespace
