// A spinner halfway through, drawn by the play on a real window with the generated default skin:
// the classic style (the default skin has a spinner background) and the newer one (a skin of
// version 2 or later without it), the shrinking approach circle, "spinner-spin" before the first
// turn, "spinner-clear" once the requirement is met, and the RPM text at the bottom. Saves
// spinner_classic.png, spinner_newer.png and spinner_clear.png.
#include <cmath>
#include <memory>

#include "Engine.h"
#include "Mouse.h"
#include "RovaWindowFixture.h"
#include "play/RovaSpinner.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"

namespace {

class RovaSpinnerWindowTest : public RovaAppWindowTest<JudgedBeatmap> {
protected:
	void SetUp() override {
		RovaAppWindowTest::SetUp();
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
		TestBeatmap spec;
		spec.musicSeconds = 1.0;
		spec.extraObjectLines = {"256,192,1000,12,0,5000"};
		difficulty = writeTestBeatmap(app, "spinner_window", spec);
		beatmap->selectDifficulty(difficulty.get());
		ASSERT_TRUE(beatmap->play());
		beatmap->startPlaying();
		spinner = dynamic_cast<RovaSpinner *>(beatmap->object(0));
		ASSERT_NE(spinner, nullptr);
	}
	void TearDown() override {
		beatmap->stop(true);
		RovaAppWindowTest::TearDown();
	}

	// The cursor circles the centre at omega rad per ms with the key held, at 60 updates a second.
	void turnUntil(long to, float omega) {
		const Vector2 centre = beatmap->rovaCoords2Pixels(Vector2(256, 192));
		beatmap->holdKey(true);
		for (; clock < to; clock += 1000.0 / 60.0) {
			angle += omega * 1000.0f / 60.0f;
			engine->getMouse()->onPosChange(centre + Vector2(std::cos(angle), std::sin(angle)) * 120.0f);
			engine->setFrameTime(1.0 / 60.0);
			beatmap->judgeAt(static_cast<long>(clock));
		}
	}
	int brightIn(const std::vector<unsigned char> &shot, int x0, int y0, int x1, int y1) const {
		int count = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				count += COLOR_GET_Ri(c) + COLOR_GET_Gi(c) + COLOR_GET_Bi(c) > 3 * 120 ? 1 : 0;
			}
		return count;
	}

	std::unique_ptr<RovaDatabaseBeatmap> difficulty;
	RovaSpinner *spinner = nullptr;
	double clock = 900.0;
	float angle = 0.0f;
};

TEST_F(RovaSpinnerWindowTest, TheClassicAndTheNewerStyleDrawTheSpinnerItsApproachCircleAndTheRpm) {
	ASSERT_TRUE(app->getSkin()->isReady());
	const Vector2 c = beatmap->rovaCoords2Pixels(Vector2(256, 192));
	const float H = beatmap->getPlayfieldSize().y;

	// Before the first turn: "spinner-spin" below the centre.
	turnUntil(1200, 0.0f);
	const std::vector<unsigned char> before = drawGame();
	EXPECT_GT(brightIn(before, static_cast<int>(c.x) - 60, static_cast<int>(c.y + H * 0.3f) - 10, static_cast<int>(c.x) + 60,
	                   static_cast<int>(c.y + H * 0.3f) + 10),
	          20)
	    << "the spin prompt";

	// Halfway, turning at 0.02 rad per ms (191 RPM), below the requirement.
	turnUntil(3000, 0.02f);
	ASSERT_LT(spinner->getPercent(), 1.0f);
	ASSERT_GT(spinner->getRPM(), 150.0f);
	const std::vector<unsigned char> classic = drawGame("spinner_classic.png");
	EXPECT_GT(brightIn(classic, static_cast<int>(c.x) - 100, static_cast<int>(c.y) - 100, static_cast<int>(c.x) + 100,
	                   static_cast<int>(c.y) + 100),
	          500)
	    << "the spinner circle";
	EXPECT_GT(brightIn(classic, width / 2 - 80, height - 40, width / 2 + 80, height), 30) << "the RPM text";

	// The newer style: no spinner background in a skin of version 2.
	RovaSkin *skin = app->getSkin();
	Image *background = skin->spinnerBackground;
	const float version = skin->version;
	skin->spinnerBackground = RovaSkin::missingTexture;
	skin->version = 2.5f;
	const std::vector<unsigned char> newer = drawGame("spinner_newer.png");
	EXPECT_GT(brightIn(newer, static_cast<int>(c.x) - 100, static_cast<int>(c.y) - 100, static_cast<int>(c.x) + 100,
	                   static_cast<int>(c.y) + 100),
	          100)
	    << "the spinner's layers";

	// Past the requirement: "spinner-clear" above the centre.
	turnUntil(4800, 0.05f);
	ASSERT_GE(spinner->getPercent(), 1.0f);
	const std::vector<unsigned char> clear = drawGame("spinner_clear.png");
	EXPECT_GT(brightIn(clear, static_cast<int>(c.x) - 80, static_cast<int>(c.y - H * 0.25f) - 12, static_cast<int>(c.x) + 80,
	                   static_cast<int>(c.y - H * 0.25f) + 12),
	          50)
	    << "the clear sign";
	skin->spinnerBackground = background;
	skin->version = version;
}

}  // namespace
