// The first-person mode as a player uses it, on an X server of the test's own: during a play with
// the mode and raw input on, a relative mouse motion from xdotool turns the camera by the counts
// times the turn per count (400 dpi, 30 cm a turn), and the game's cursor is then where the view
// ray meets the surface.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Camera.h"
#include "LiveGameFixture.h"
#include "Mouse.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "play/RovaFPRovaMode.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"

namespace {

using RovaFPRovaModeEndToEnd = LiveGameTest;

int run(const std::string &command) { return std::system(command.c_str()); }

TEST_F(RovaFPRovaModeEndToEnd, ARelativeMouseMotionTurnsTheCameraAndTheCursorFollowsTheViewRay) {
	ASSERT_NO_FATAL_FAILURE(startGame([] {
		convar->getConVarByName("mouse_raw_input")->setValue(1.0f);
		convar->getConVarByName("mouse_sensitivity")->setValue(1.0f);
		convar->getConVarByName("rova_mod_fprova")->setValue(1.0f);
	}));

	float yawBefore = 0.0f, yawAfter = 0.0f, perCount = 0.0f;
	Vector2 cursor, rayCursor;
	bool turned = false;
	run("xdotool mousemove " + std::to_string(windowX + 640) + " " + std::to_string(windowY + 360));
	ASSERT_NO_FATAL_FAILURE(focusAndSettle());

	TestBeatmap fixture;
	fixture.circles = {{256, 192, 6000}};
	fixture.musicSeconds = 8.0;
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "fprova_end_to_end", fixture);
	difficulty->loadMetadata();
	app->getSongBrowser()->onDifficultySelected(difficulty.get(), true);
	RovaBeatmap *beatmap = app->getSelectedBeatmap();
	ASSERT_TRUE(beatmap != nullptr && beatmap->isPlaying());
	RovaFPRovaMode *mode = app->getFPRovaMode();
	perCount = RovaFPRovaMode::degreesPerCount(1.0f, 30.0f, 400.0f);

	// Settle: the cursor hides, relative mode starts, pending motion drains.
	runFrames(60);
	yawBefore = mode->getCamera()->getYaw();
	run("xdotool mousemove_relative -- 100 0");
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
	while (std::chrono::steady_clock::now() < end) {
		loop->iterate();
		SDL_Delay(5);
		if (std::fabs(mode->getCamera()->getYaw() - yawBefore) > 0.5f * 100.0f * perCount) {
			// The rest of the motion may still arrive over the next frames.
			runFrames(20);
			turned = true;
			break;
		}
	}
	yawAfter = mode->getCamera()->getYaw();
	cursor = engine->getMouse()->getPos();
	rayCursor = mode->castCursorRay(mode->getCamera()->getPos(), mode->getCamera()->getViewDirection());
	beatmap->stop(true);

	ASSERT_TRUE(turned) << "no raw motion reached the camera";
	float turn = yawAfter - yawBefore;
	if (turn > 180.0f) turn -= 360.0f;
	if (turn < -180.0f) turn += 360.0f;
	EXPECT_NEAR(turn, -100.0f * perCount, 2.0f * perCount) << "100 counts to the right turn the camera right (negative yaw)";
	EXPECT_NEAR(cursor.x, rayCursor.x, 2.0f);
	EXPECT_NEAR(cursor.y, rayCursor.y, 2.0f);
	EXPECT_GT(rayCursor.x, 640.0f) << "the view moved right on the surface";
}

}  // namespace
