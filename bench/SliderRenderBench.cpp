// Slider bodies: generating one slider's mesh (100, 1,000 and 9,999 curve points, on the null
// renderer: time, and the mesh's bytes on the device), and a frame of a slider-dense play drawn by
// the game on a real window through the mesh path and through the legacy path, each against a bare
// GL loop that draws the same number of textured quads of a hit circle's size (five a visible
// slider: body, head, end, ball, follow circle). "rate_vs_bare" is the bare loop's time over the
// game's.
//
// The frame benchmarks need a display: run under scripts/with-xvfb.sh.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "BenchWindow.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "play/RovaSliderRenderer.h"
#include "renderer/VertexArrayObject.h"
#include "support/BeatmapFiles.h"
#include "PlayAgainstBareQuads.h"
#include "support/JudgedBeatmap.h"

namespace {

void BM_GenerateSliderVAO(benchmark::State &state) {
	BenchEngine bench([]() -> App * { return new Rova(0); });
	Rova *app = dynamic_cast<Rova *>(engine->getApp());
	const int n = static_cast<int>(state.range(0));
	std::vector<Vector2> points;
	for (int i = 0; i < n; i++) points.emplace_back(100.0f + static_cast<float>(i % 400), 100.0f + static_cast<float>(i / 400) * 3.0f);
	size_t vertices = 0;
	for (auto _ : state) {
		std::unique_ptr<VertexArrayObject> vao(RovaSliderRenderer::generateSliderVAO(app, points, 54.4f));
		vertices = static_cast<size_t>(vao->getNumVertices());
		benchmark::DoNotOptimize(vao.get());
	}
	state.counters["vertices"] = static_cast<double>(vertices);
	state.counters["bytes"] = static_cast<double>(vertices * RovaSliderRenderer::BYTES_PER_VERTEX);
}
BENCHMARK(BM_GenerateSliderVAO)->Arg(100)->Arg(1000)->Arg(9999)->Unit(benchmark::kMillisecond);

// Argument 0: the mesh path; 1: the legacy path; 2: no bodies at all (what the rest of the frame costs).
void BM_SliderDenseFrameGL(benchmark::State &state) {
	const BenchWindowEngine bench(state, []() -> App * { return new Rova(0); });
	if (!bench.ok()) return;
	{
		Rova *app = dynamic_cast<Rova *>(engine->getApp());
		convar->getConVarByName("rova_mods")->setValue("auto");
		convar->getConVarByName("rova_force_legacy_slider_renderer")->setValue(state.range(0) == 1 ? 1.0f : 0.0f);
		convar->getConVarByName("rova_slider_draw_body")->setValue(state.range(0) == 2 ? 0.0f : 1.0f);
		if (app != nullptr) app->updateMods();
		TestBeatmap fixture;
		fixture.AR = 8.0f;
		fixture.musicSeconds = 1.0;
		for (int i = 0; i < 300; i++) {
			const int x = 64 + (i * 37) % 300, y = 64 + (i * 23) % 200;
			fixture.extraObjectLines.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(1000 + i * 200L) + ",2,0,B|" +
			                                std::to_string(x + 60) + ":" + std::to_string(y - 40) + "|" + std::to_string(x + 140) + ":" +
			                                std::to_string(y + 60) + ",2,210");
		}
		std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "bench_sliders_gl", fixture);
		difficulty->loadMetadata();
		auto beatmap = std::make_unique<JudgedBeatmap>(app);
		beatmap->selectDifficulty(difficulty.get());
		if (app == nullptr || !beatmap->play()) {
			state.SkipWithError("the sliders did not load");
		} else {
			beatmap->startPlaying();
			beatmap->updateSliderVertexBuffers();
			const PlayAgainstBareQuads m = measurePlayAgainstBareQuads(state, *beatmap, 1000 + 300 * 200L + 1000, 5);
			state.counters["visible_sliders"] = m.frames > 0 ? static_cast<double>(m.visible) / static_cast<double>(m.frames) : 0.0;
		}
		beatmap.reset();
		convar->getConVarByName("rova_mods")->setValue("");
		convar->getConVarByName("rova_force_legacy_slider_renderer")->setValue(0.0f);
		convar->getConVarByName("rova_slider_draw_body")->setValue(1.0f);
	}
}
BENCHMARK(BM_SliderDenseFrameGL)->Arg(0)->Arg(1)->Arg(2)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
