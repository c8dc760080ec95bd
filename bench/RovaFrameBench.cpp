// Cost of the application's frame: the engine's update and paint with the game's application and
// every one of its screens shown, on the null renderer, against the same engine frame without an
// application. The Rova benchmark reports the ratio of the two as "x_engine_frame".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Rova.h"
#include "gui/Console.h"
#include "platform/NullEnvironment.h"
#include "screens/RovaScreen.h"
#include "BenchEngine.h"


namespace {

App *createRova() { return new Rova(0); }

// The best of a few rounds, so one descheduled round does not decide the figure.
double secondsPerFrame(BenchEngine &engine, int frames) {
	double best = 1e9;
	for (int round = 0; round < 5; round++) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < frames; i++) engine.frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames);
	}
	return best;
}

void BM_EngineFrameWithoutApplication(benchmark::State &state) {
	BenchEngine engine(nullptr);
	for (auto _ : state) engine.frame();
}
BENCHMARK(BM_EngineFrameWithoutApplication);

void BM_RovaFrameWithEveryScreen(benchmark::State &state) {
	double baseline = 0.0;
	{
		BenchEngine bare(nullptr);
		baseline = secondsPerFrame(bare, 5000);
	}
	BenchEngine engine(createRova);
	Rova *app = dynamic_cast<Rova *>(engine.instance->getApp());
	if (app == nullptr) {
		state.SkipWithError("no application");
		return;
	}
	for (RovaScreen *screen : app->getScreens()) screen->setVisible(true);

	const double withApp = secondsPerFrame(engine, 5000);
	for (auto _ : state) engine.frame();
	state.counters["x_engine_frame"] = baseline > 0.0 ? withApp / baseline : 0.0;
}
BENCHMARK(BM_RovaFrameWithEveryScreen);

}  // namespace
