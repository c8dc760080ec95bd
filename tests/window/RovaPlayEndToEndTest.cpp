// A play as a player makes it, on an X server of the test's own: the game on a real window and
// SDL's disk audio output plays four circles; xdotool points at each one and presses the second
// game key (X) when its time comes, and every circle lands within the 50 window. A screenshot of
// the approach is saved as play_approach.png.
#include <GL/glew.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Graphics.h"
#include "LiveGameFixture.h"
#include "audio/Sound.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaHitObject.h"
#include "renderer/Image.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"

namespace {

// The music goes to SDL's disk output, whose clock the judging follows as a player's ears would.
class RovaPlayEndToEnd : public LiveGameTest {
protected:
	void TearDown() override {
		LiveGameTest::TearDown();
		setenv("SDL_AUDIODRIVER", "dummy", 1);
	}
};

int run(const std::string &command) { return std::system(command.c_str()); }

// SDL's pointer query follows an absolute xdotool move only with the next relative motion, so a
// nudge there and back follows it.
void pointAt(int x, int y) {
	run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousemove_relative 1 0 mousemove_relative -- -1 0");
}

TEST_F(RovaPlayEndToEnd, FourCirclesPressedOnTimeThroughTheXServerAllLandInThe50Window) {
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", (AudioFixtures::scratchDir() + "/play_end_to_end.raw").c_str(), 1);
	ASSERT_NO_FATAL_FAILURE(startGame());

	std::vector<long> deltas;
	std::vector<RovaScore::HIT> results;
	float w50 = 0.0f;
	// The pointer over the window, so that the window also gets the keys.
	pointAt(windowX + 640, windowY + 360);
	ASSERT_NO_FATAL_FAILURE(focusAndSettle());

	TestBeatmap spec;
	spec.AR = 8.0f;
	spec.circles = {{120, 120, 2500}, {390, 120, 3300}, {390, 300, 4100}, {120, 300, 4900}};
	spec.musicSeconds = 7.0;
	spec.backgroundFileName = "bg.png";
	convar->getConVarByName("rova_background_dim")->setValue(0.5f);
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "play_end_to_end", spec);
	difficulty->loadMetadata();
	app->getSongBrowser()->onDifficultySelected(difficulty.get(), true);
	RovaBeatmap *beatmap = app->getSelectedBeatmap();
	ASSERT_TRUE(beatmap != nullptr && beatmap->isPlaying());

	const std::string key = "x";
	size_t next = 0;
	bool screenshotTaken = false;
	// Written after the play: encoding the picture takes long enough, under the sanitizers, to make
	// the next press late.
	std::vector<unsigned char> shot;
	Vector2 shotSize;
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
	// The judgements as they come: the automatic end unloads the objects.
	results.assign(4, RovaScore::HIT_NULL);
	deltas.assign(4, 0);
	const auto collect = [&] {
		const std::vector<RovaHitObject *> &objects = beatmap->getHitObjects();
		for (size_t i = 0; i < objects.size() && i < 4; i++) {
			if (objects[i]->getHitResultAnim(0).startTime <= -9999.0f) continue;
			results[i] = objects[i]->getHitResultAnim(0).result;
			deltas[i] = objects[i]->getHitResultAnim(0).delta;
		}
	};
	w50 = RovaGameRules::getHitWindow50(*beatmap);
	while (std::chrono::steady_clock::now() < end && beatmap->isPlaying()) {
		loop->iterate();
		collect();
		Sound *music = beatmap->getMusic();
		if (music == nullptr || beatmap->isWaiting() || next >= beatmap->getHitObjects().size()) continue;
		RovaHitObject *object = beatmap->getHitObjects()[next];
		const long now = static_cast<long>(music->getPositionMS());

		// Half-way through the second circle's approach, the picture a player sees.
		if (next == 1 && !screenshotTaken && now >= object->getTime() - 350) {
			Graphics *g = engine->getGraphics();
			g->beginScene();
			app->draw(g);
			glFinish();
			shot = g->getScreenshot();
			shotSize = g->getResolution();
			g->endScene();
			screenshotTaken = true;
		}

		// Point at the circle early, press shortly before its time (xdotool takes a while).
		if (now >= object->getTime() - 300 && now < object->getTime() - 200) {
			const Vector2 pos = beatmap->rovaCoords2Pixels(object->getRawPosAt(object->getTime()));
			pointAt(windowX + static_cast<int>(pos.x), windowY + static_cast<int>(pos.y));
		}
		if (now >= object->getTime() - 15) {
			run("xdotool key " + key);
			next++;
		}
	}
	EXPECT_FALSE(beatmap->isPlaying()) << "the play ends by itself after the last circle";
	EXPECT_TRUE(screenshotTaken);
	if (beatmap->isPlaying()) beatmap->stop(true);
	if (screenshotTaken)
		Image::saveToImage(shot.data(), static_cast<unsigned int>(shotSize.x), static_cast<unsigned int>(shotSize.y), "play_approach.png");

	ASSERT_EQ(deltas.size(), 4u);
	for (size_t i = 0; i < deltas.size(); i++) {
		EXPECT_NE(results[i], RovaScore::HIT_MISS) << "circle " << i << " delta " << deltas[i];
		EXPECT_NE(results[i], RovaScore::HIT_NULL) << "circle " << i;
		EXPECT_LE(std::abs(static_cast<double>(deltas[i])), w50) << "circle " << i;
	}
}

}  // namespace
