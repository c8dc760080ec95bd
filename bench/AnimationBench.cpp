// Per-frame cost of the animation handler with 512 running animations.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnimationHandler.h"

namespace {

double g_now = 0.0;
double benchClock() { return g_now; }

void BM_AnimationUpdate512(benchmark::State &state) {
	AnimationHandler handler(&benchClock);
	std::vector<float> values(512, 0.0f);
	// Long durations: every animation keeps running while the benchmark advances time slowly.
	for (size_t i = 0; i < values.size(); i++) {
		switch (i % 3) {
			case 0: handler.moveQuadOut(&values[i], 1.0f, 1.0e6f); break;
			case 1: handler.moveLinear(&values[i], 1.0f, 1.0e6f); break;
			default: handler.moveSmoothEnd(&values[i], 100.0f, 1.0e6f, 20); break;
		}
	}
	for (auto _ : state) {
		g_now += 1.0 / 1000.0;
		handler.update();
		benchmark::DoNotOptimize(values.data());
	}
	if (handler.getNumActiveAnimations() != 512)
		state.SkipWithError("animations ended during the run");
}
BENCHMARK(BM_AnimationUpdate512);

}  // namespace
