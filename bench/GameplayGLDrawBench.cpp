// The draw of a play on the legacy GL renderer (the software rasteriser under Xvfb): the
// 2,000-circle stream of GameplayFrameBench drawn by the game on a real window, against a bare GL
// loop that draws the same number of textured quads of a hit circle's size (four a visible
// circle: circle, overlay, number, approach circle). "rate_vs_bare" is the bare loop's time over
// the game's: 1.0 means the game's drawing adds nothing to the quads themselves.
//
// Needs a display: run under scripts/with-xvfb.sh.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"

namespace {

void drawBareQuads(int quads, float size) {
	glColor4ub(255, 255, 255, 255);
	const int s = static_cast<int>(size);
	for (int i = 0; i < quads; i++) {
		const int x = 100 + (i * 37) % 1000, y = 100 + (i * 23) % 500;
		glBegin(GL_QUADS);
		glTexCoord2f(0, 0);
		glVertex2i(x, y);
		glTexCoord2f(0, 1);
		glVertex2i(x, y + s);
		glTexCoord2f(1, 1);
		glVertex2i(x + s, y + s);
		glTexCoord2f(1, 0);
		glVertex2i(x + s, y);
		glEnd();
	}
	glFinish();
}

void BM_GameplayDrawLegacyGL(benchmark::State &state) {
	if (std::getenv("DISPLAY") == nullptr) {
		state.SkipWithError("no display: run under scripts/with-xvfb.sh");
		return;
	}
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
		state.SkipWithError("no video");
		return;
	}
	SDL_Window *window = SDLMain::createWindow();
	if (window == nullptr) {
		state.SkipWithError("could not open a GL window");
		return;
	}
	g_bRunning = true;
	Engine::setAppFactory([]() -> App * { return new Rova(0); });
	new Engine(new SDLEnvironment(window, true), "");
	engine->loadApp();
	SDLMain::FrameLoop loop(window, false);
	for (int i = 0; i < 3; i++) loop.iterate();  // the loading screen, then the application
	{
		Rova *app = dynamic_cast<Rova *>(engine->getApp());
		convar->getConVarByName("rova_mods")->setValue("auto");
		if (app != nullptr) app->updateMods();
		TestBeatmap spec;
		spec.AR = 10.0f;
		spec.musicSeconds = 1.0;
		for (int i = 0; i < 2000; i++) spec.circles.push_back({64 + (i * 37) % 384, 64 + (i * 23) % 256, 1000 + i * 75L, i % 8 == 0});
		std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "bench_stream_gl", spec);
		difficulty->loadMetadata();
		auto beatmap = std::make_unique<JudgedBeatmap>(app);
		beatmap->selectDifficulty(difficulty.get());
		if (app == nullptr || !beatmap->play()) {
			state.SkipWithError("the stream did not load");
		} else {
			beatmap->startPlaying();
			Graphics *g = engine->getGraphics();
			const long end = 1000 + 2000 * 75L + 1000;
			long t = 0;
			long frames = 0, visible = 0;
			const auto gameStart = std::chrono::steady_clock::now();
			for (auto _ : state) {
				t += 17;
				if (t > end) {
					t = 0;
					beatmap->resetHitObjects(0);
				}
				beatmap->judgeAt(t);
				g->beginScene();
				beatmap->draw(g);
				glFinish();
				g->endScene();
				frames++;
				visible += beatmap->getNumVisibleObjects();
			}
			const double gameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gameStart).count();

			// The same frames as bare quads.
			const int quadsPerFrame = frames > 0 ? static_cast<int>(4 * visible / frames) : 0;
			const auto bareStart = std::chrono::steady_clock::now();
			for (long i = 0; i < frames; i++) {
				g->beginScene();
				drawBareQuads(quadsPerFrame, beatmap->getHitcircleDiameter());
				g->endScene();
			}
			const double bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
			state.counters["ms_per_frame"] = frames > 0 ? gameSeconds * 1000.0 / static_cast<double>(frames) : 0.0;
			state.counters["bare_ms_per_frame"] = frames > 0 ? bareSeconds * 1000.0 / static_cast<double>(frames) : 0.0;
			state.counters["quads_per_frame"] = quadsPerFrame;
			state.counters["rate_vs_bare"] = gameSeconds > 0.0 ? bareSeconds / gameSeconds : 0.0;
		}
		beatmap.reset();
		convar->getConVarByName("rova_mods")->setValue("");
	}
	delete engine;
	Engine::setAppFactory(nullptr);
	Console::commandQueue.clear();
	g_bRunning = true;
	SDL_DestroyWindow(window);
	SDLMain::resetWindowState();
	SDL_Quit();
}
BENCHMARK(BM_GameplayDrawLegacyGL)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
