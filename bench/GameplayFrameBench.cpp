// Cost of a play's frame: the judging pass and the draw of a 2,000-circle stream at AR 10 under
// auto-play, on the null renderer, against the bare engine frame. The clock steps 1/60 s a frame
// through the whole map. Counters: "ms_per_frame", "x_engine_frame" (the ratio to the engine frame
// without an application) and "objects_touched" (objects updated per frame, on average), with the
// visible set on (rova_pvs 1) and off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "platform/NullEnvironment.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "BenchEngine.h"

namespace {

double bareEngineFrameSeconds() {
	BenchEngine bare(nullptr);
	double best = 1e9;
	for (int round = 0; round < 5; round++) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < 2000; i++) bare.frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 2000.0);
	}
	return best;
}

void BM_GameplayFrameStream2000(benchmark::State &state) {
	const double baseline = bareEngineFrameSeconds();
	BenchEngine engine([]() -> App * { return new Rova(0); });
	Rova *app = dynamic_cast<Rova *>(engine.instance->getApp());
	if (app == nullptr) {
		state.SkipWithError("no application");
		return;
	}
	ConVar *pvs = convar->getConVarByName("rova_pvs", false);
	pvs->setValue(static_cast<float>(state.range(0)));
	convar->getConVarByName("rova_mods")->setValue("auto");
	app->updateMods();

	// A stream: a circle every 75 ms on a slow zigzag, in combos of eight.
	TestBeatmap spec;
	spec.AR = 10.0f;
	spec.musicSeconds = 1.0;
	for (int i = 0; i < 2000; i++)
		spec.circles.push_back({64 + (i * 37) % 384, 64 + (i * 23) % 256, 1000 + i * 75L, i % 8 == 0});
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "bench_stream", spec);
	difficulty->loadMetadata();
	auto beatmap = std::make_unique<JudgedBeatmap>(app);
	beatmap->selectDifficulty(difficulty.get());
	if (!beatmap->play()) {
		state.SkipWithError("the stream did not load");
		return;
	}
	beatmap->startPlaying();
	Graphics *g = engine.instance->getGraphics();

	const long end = 1000 + 2000 * 75L + 1000;
	long t = 0;
	long frames = 0;
	long touched = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		t += 17;
		if (t > end) {
			t = 0;
			beatmap->resetHitObjects(0);
		}
		beatmap->judgeAt(t);
		g->beginScene();
		beatmap->draw(g);
		g->endScene();
		frames++;
		touched += beatmap->getNumObjectsUpdated();
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const double perFrame = frames > 0 ? seconds / static_cast<double>(frames) : 0.0;
	state.counters["ms_per_frame"] = perFrame * 1000.0;
	state.counters["x_engine_frame"] = baseline > 0.0 ? perFrame / baseline : 0.0;
	state.counters["objects_touched"] = frames > 0 ? static_cast<double>(touched) / static_cast<double>(frames) : 0.0;
	beatmap.reset();
	pvs->setValue(1.0f);
	convar->getConVarByName("rova_mods")->setValue("");
}
BENCHMARK(BM_GameplayFrameStream2000)->Arg(1)->Arg(0)->Iterations(9000);

}  // namespace
