// A play as a player makes it, on an X server of the test's own: the game on a real window and
// SDL's disk audio output plays four circles; xdotool points at each one and presses the second
// game key (X) when its time comes, and every circle lands within the 50 window. A screenshot of
// the approach is saved as play_approach.png.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "play/RovaBeatmap.h"
#include "play/RovaHitObject.h"
#include "renderer/Image.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"
#include "support/PrivateXServer.h"
#include "support/RovaTestSupport.h"

namespace {

int run(const std::string &command) { return std::system(command.c_str()); }

// SDL's pointer query follows an absolute xdotool move only with the next relative motion, so a
// nudge there and back follows it.
void pointAt(int x, int y) {
	run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousemove_relative 1 0 mousemove_relative -- -1 0");
}

TEST(RovaPlayEndToEnd, FourCirclesPressedOnTimeThroughTheXServerAllLandInThe50Window) {
	PrivateXServer xserver("1600x900x24");
	ASSERT_TRUE(xserver.isRunning()) << xserver.error();
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", (AudioFixtures::scratchDir() + "/play_end_to_end.raw").c_str(), 1);
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	SDL_Window *window = SDLMain::createWindow();
	ASSERT_NE(window, nullptr);
	SDL_ShowWindow(window);
	SDLMain::resetWindowState();
	MessageBoxSink::clear();

	std::vector<long> deltas;
	std::vector<RovaScore::HIT> results;
	float w50 = 0.0f;
	{
		auto settings = std::make_unique<ConVarSnapshot>();
		Engine::setAppFactory([]() -> App * { return new Rova(0); });
		new Engine(new SDLEnvironment(window, true), "");
		engine->loadApp();
		SDLMain::FrameLoop loop(window, true);
		int windowX = 0, windowY = 0;
		SDL_GetWindowPosition(window, &windowX, &windowY);
		// The pointer over the window, so that the window also gets the keys.
		pointAt(windowX + 640, windowY + 360);
		SDL_SetWindowInputFocus(window);
		for (int i = 0; i < 20; i++) {
			loop.iterate();
			SDL_Delay(5);
		}
		Rova *app = dynamic_cast<Rova *>(engine->getApp());
		ASSERT_NE(app, nullptr);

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
			loop.iterate();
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
				const std::vector<unsigned char> shot = g->getScreenshot();
				g->endScene();
				Image::saveToImage(shot.data(), static_cast<unsigned int>(g->getResolution().x), static_cast<unsigned int>(g->getResolution().y),
				                   "play_approach.png");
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
		engine->getEnvironment()->setWindowResizable(true);
		delete engine;
		Console::commandQueue.clear();
		Engine::setAppFactory(nullptr);
	}
	SDL_DestroyWindow(window);
	SDLMain::resetWindowState();
	SDL_Quit();
	setenv("SDL_AUDIODRIVER", "dummy", 1);

	ASSERT_EQ(deltas.size(), 4u);
	for (size_t i = 0; i < deltas.size(); i++) {
		EXPECT_NE(results[i], RovaScore::HIT_MISS) << "circle " << i << " delta " << deltas[i];
		EXPECT_NE(results[i], RovaScore::HIT_NULL) << "circle " << i;
		EXPECT_LE(std::abs(static_cast<double>(deltas[i])), w50) << "circle " << i;
	}
}

}  // namespace
