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

#include "BenchWindow.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "support/BeatmapFiles.h"
#include "PlayAgainstBareQuads.h"
#include "support/JudgedBeatmap.h"

namespace {

void BM_GameplayDrawLegacyGL(benchmark::State &state) {
	const BenchWindowEngine bench(state, []() -> App * { return new Rova(0); });
	if (!bench.ok()) return;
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
			const PlayAgainstBareQuads m = measurePlayAgainstBareQuads(state, *beatmap, 1000 + 2000 * 75L + 1000, 4);
			state.counters["quads_per_frame"] = m.quadsPerFrame;
		}
		beatmap.reset();
		convar->getConVarByName("rova_mods")->setValue("");
	}
}
BENCHMARK(BM_GameplayDrawLegacyGL)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
