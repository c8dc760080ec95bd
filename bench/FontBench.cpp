// Fonts: building the glyph atlas of the engine's default font (FreeType rendering and packing,
// on the headless engine) at 96 and 192 DPI, and drawing text through the legacy renderer in a
// window, in characters per second.
//
// The text benchmark needs a display: run under scripts/with-xvfb.sh.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchWindow.h"
#include "Engine.h"
#include "platform/NullEnvironment.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

namespace {

// The bundled copy when run from the build tree, else the system's (the same Debian font).
std::string defaultFontPath() {
	for (const char *candidate : {"fonts/DejaVuSans-Bold.ttf", "../run/fonts/DejaVuSans-Bold.ttf", "build/run/fonts/DejaVuSans-Bold.ttf",
	                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
		if (std::filesystem::exists(candidate)) return std::filesystem::absolute(candidate).string();
	}
	return {};
}

void BM_DefaultFontAtlasBuild(benchmark::State &state) {
	const std::string path = defaultFontPath();
	if (path.empty()) {
		state.SkipWithError("DejaVuSans-Bold.ttf not found");
		return;
	}
	const int dpi = static_cast<int>(state.range(0));
	new Engine(new NullEnvironment(), "");
	ResourceManager *rm = engine->getResourceManager();
	int n = 0;
	for (auto _ : state) {
		KlFont *font = rm->loadFont(path.c_str(), EngineString::format("BENCH_%i", n++), 15, true, dpi);
		if (!font->isReady()) {
			state.SkipWithError("the font did not load");
			break;
		}
		state.PauseTiming();
		rm->destroyResource(font);
		state.ResumeTiming();
	}
	delete engine;
}
BENCHMARK(BM_DefaultFontAtlasBuild)->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond);

// One line of 64 characters drawn 100 times a frame, then glFinish, so the rate includes the
// rasteriser's work on the quads.
void BM_DrawStringGL(benchmark::State &state) {
	const std::string path = defaultFontPath();
	if (path.empty()) {
		state.SkipWithError("no font");
		return;
	}
	const BenchWindowEngine bench(state);
	if (!bench.ok()) return;
	Graphics *g = engine->getGraphics();
	KlFont *font = engine->getResourceManager()->loadFont(path.c_str(), "BENCH_TEXT", 15, true, 96);

	const EngineString text("The quick brown fox jumps over the lazy dog 0123456789 (x1.00) !");
	constexpr int LINES = 100;
	g->beginScene();
	for (auto _ : state) {
		for (int i = 0; i < LINES; i++) {
			g->pushTransform();
			g->translate(10.0f, static_cast<float>(20 + (i * 7) % 680));
			g->drawString(font, text);
			g->popTransform();
		}
		glFinish();
	}
	g->endScene();
	state.SetItemsProcessed(state.iterations() * LINES * text.length());
}
BENCHMARK(BM_DrawStringGL)->Unit(benchmark::kMillisecond);

// Building the quads alone (the null renderer draws nothing), in characters per second.
void BM_DrawStringGeometry(benchmark::State &state) {
	const std::string path = defaultFontPath();
	if (path.empty()) {
		state.SkipWithError("DejaVuSans-Bold.ttf not found");
		return;
	}
	new Engine(new NullEnvironment(), "");
	KlFont *font = engine->getResourceManager()->loadFont(path.c_str(), "BENCH_GEOMETRY", 15, true, 96);
	const EngineString text("The quick brown fox jumps over the lazy dog 0123456789 (x1.00) !");
	for (auto _ : state) font->drawString(engine->getGraphics(), text);
	state.SetItemsProcessed(state.iterations() * text.length());
	delete engine;
}
BENCHMARK(BM_DrawStringGeometry);

}  // namespace
