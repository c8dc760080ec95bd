// The play HUD on a real window over a dark beatmap: score at the top right, accuracy below it,
// combo at the bottom left, the score bar at the top left and the skip button at the lower right,
// drawn from the generated default skin. Saves play_hud.png; the sample HUD of the settings
// screen with every statistic and all four hit-error bars as sample_hud.png; and a play with the
// scoreboard and the target-practice heat map as play_hud_scoreboard.png. While the player
// seeks, the scrubbing timeline with a real strain graph as scrubbing_timeline.png.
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
#include "data/RovaDatabase.h"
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

	const std::vector<unsigned char> shot = drawGame("play_hud.png");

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

const char *const EVERY_STATISTIC[] = {
    "rova_draw_statistics_pp",         "rova_draw_statistics_perfectpp", "rova_draw_statistics_misses",
    "rova_draw_statistics_sliderbreaks", "rova_draw_statistics_maxpossiblecombo", "rova_draw_statistics_livestars",
    "rova_draw_statistics_totalstars", "rova_draw_statistics_bpm",       "rova_draw_statistics_ar",
    "rova_draw_statistics_cs",         "rova_draw_statistics_od",        "rova_draw_statistics_hp",
    "rova_draw_statistics_hitwindow300", "rova_draw_statistics_nps",     "rova_draw_statistics_nd",
    "rova_draw_statistics_ur",         "rova_draw_statistics_hitdelta",
};

TEST_F(RovaHUDWindowTest, TheSampleHUDShowsStatisticsKeysPieAndTheBarsAtEveryEdge) {
	for (const char *name : EVERY_STATISTIC) convar->getConVarByName(name)->setValue(1.0f);
	for (const char *edge : {"rova_draw_hiterrorbar_top", "rova_draw_hiterrorbar_left", "rova_draw_hiterrorbar_right"})
		convar->getConVarByName(edge)->setValue(1.0f);
	RovaHUD *hud = app->getHUD();
	const long deltas[] = {-140, -90, -60, -35, -20, -12, -8, -3, 0, 2, 5, 9, 14, 18, 25, 33, 48, 70, 95, 130};
	for (long d : deltas) hud->addHitError(d);
	hud->addHitError(-180, true, false);
	hud->addHitError(60, false, true);
	hud->animateInputoverlay(1, true);
	engine->setFrameTime(1.0 / 60.0);
	hud->update(nullptr);

	// The pie stands where the accuracy stood in the frame before, as it does behind the menu.
	std::vector<unsigned char> shot;
	for (int frame = 0; frame < 2; frame++) {
		g->beginScene();
		g->setColor(0xff000000);
		g->fillRect(0, 0, width, height);
		hud->drawDummy(g);
		shot = g->getScreenshot();
		g->endScene();
	}
	Image::saveToImage(shot.data(), width, height, "sample_hud.png");

	EXPECT_GT(brightIn(shot, 0, 60, 200, 700), 1500) << "the statistics column";
	EXPECT_GT(brightIn(shot, 1230, 300, 1280, 420), 50) << "the input overlay";
	EXPECT_GT(brightIn(shot, 1100, 40, 1180, 100), 30) << "the progress pie left of the accuracy";
	const auto lit = [&](int x0, int y0, int x1, int y1) {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) count += (shotPixel(shot, x, y) & 0xffffff) != 0 ? 1 : 0;
		return count;
	};
	EXPECT_GT(lit(540, 690, 740, 720), 500) << "the bottom bar";
	EXPECT_GT(lit(540, 0, 740, 30), 500) << "the top bar";
	EXPECT_GT(lit(0, 260, 30, 460), 500) << "the left bar";
	EXPECT_GT(lit(1250, 260, 1280, 460), 500) << "the right bar";
}

TEST_F(RovaHUDWindowTest, APlayShowsTheScoreboardAndTheTargetHeatMap) {
	RovaDatabaseBeatmap difficulty(app, "demo.txt", "demo/");
	difficulty.md5hash = Md5HexDigest("00112233445566778899aabbccddeeff");
	beatmap->setDifficulty(&difficulty);
	std::vector<RovaDatabase::Score> &stored = app->getSongBrowser()->getDatabase()->getScores()[difficulty.md5hash];
	const char *names[] = {"Ilse", "Mateo", "Noor", "Kofi", "Yara", "Tomas", "Ines", "Bram", "Saoirse", "Lin"};
	for (int k = 0; k < 10; k++) {
		RovaDatabase::Score s;
		s.playerName = names[k];
		s.score = static_cast<uint64_t>(2000000 - 150000 * k);
		s.comboMax = 700 - 50 * k;
		s.num300s = 500;
		stored.push_back(s);
	}
	convar->getConVarByName("rova_mods")->setValue("practicetarget");
	convar->getConVarByName("name")->setValue("Player");
	RovaScoreTestAccess::set(app->getScore(), 1000000, 321, 0.9876f);
	RovaHUD *hud = app->getHUD();
	hud->resetScoreboard();
	const float angles[] = {0, 40, 85, 130, 170, 210, 260, 300, 340};
	for (int i = 0; i < 9; i++) hud->addTarget(static_cast<float>(i) / 8.0f, angles[i]);
	engine->setFrameTime(1.0 / 60.0);
	hud->update(nullptr);

	drawGame();  // the pie follows the accuracy's place of the frame before
	const std::vector<unsigned char> shot = drawGame("play_hud_scoreboard.png");
	stored.clear();
	beatmap->setDifficulty(nullptr);

	// Six rows at the left edge around the middle: the leader, then ranks 4 to 8.
	EXPECT_GT(brightIn(shot, 0, 234, 181, 234 + 6 * 50), 500) << "the rows' texts";
	EXPECT_EQ(brightIn(shot, 0, 234 + 6 * 50 + 5, 181, 720 - 100), 0) << "nothing below the sixth row";
	int heatMap = 0;
	for (int y = 0; y < 95; y++)
		for (int x = 0; x < 95; x++) heatMap += (shotPixel(shot, x, y) & 0xffffff) != 0 ? 1 : 0;
	EXPECT_GT(heatMap, 2000) << "the heat map's circle in the top-left corner";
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

	const std::vector<unsigned char> shot = drawGame("scrubbing_timeline.png");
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
