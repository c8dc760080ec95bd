// Stacking of the difficulty records: on an ordinary map, where each object has a few others in
// its stack time, and when very many objects share one time: 40,000 circles at one time, spread
// over the playfield (arg 0) or all on one spot (arg 1). Each for the rule before version 6
// (forward) and from it on (backward).
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <vector>

#include "data/RovaDifficultyHitObject.h"
#include "data/RovaDifficultyStacking.h"

namespace {

using Obj = RovaDifficultyHitObject;

// 40,000 circles 150 ms apart (about three in each stack time), in threes on one spot.
void BM_StackingFortyThousandObjectsOfAnOrdinaryMap(benchmark::State &state) {
	const int version = static_cast<int>(state.range(0));
	const std::atomic<bool> dead{false};
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<Obj> objects;
		objects.reserve(40000);
		for (int i = 0; i < 40000; i++) {
			const int spot = i / 3;
			objects.emplace_back(Obj::TYPE::CIRCLE, Vector2(static_cast<float>(40 + (spot * 37) % 400), static_cast<float>(40 + (spot * 53) % 300)),
			                     1000 + i * 150);
		}
		state.ResumeTiming();
		benchmark::DoNotOptimize(stackDifficultyObjects(objects, version, 9.0f, 4.0f, 0.7f, dead));
	}
}
BENCHMARK(BM_StackingFortyThousandObjectsOfAnOrdinaryMap)->ArgName("version")->Arg(14)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_StackingFortyThousandCirclesAtOneTime(benchmark::State &state) {
	const bool oneSpot = state.range(0) != 0;
	const int version = static_cast<int>(state.range(1));
	const std::atomic<bool> dead{false};
	for (auto _ : state) {
		state.PauseTiming();
		std::mt19937 rng(40000);
		std::uniform_real_distribution<float> x(0.0f, 512.0f), y(0.0f, 384.0f);
		std::vector<Obj> objects;
		objects.reserve(40000);
		for (int i = 0; i < 40000; i++) objects.emplace_back(Obj::TYPE::CIRCLE, oneSpot ? Vector2(256, 192) : Vector2(x(rng), y(rng)), 5000);
		state.ResumeTiming();
		benchmark::DoNotOptimize(stackDifficultyObjects(objects, version, 9.0f, 4.0f, 0.7f, dead));
	}
}
BENCHMARK(BM_StackingFortyThousandCirclesAtOneTime)
    ->ArgNames({"one_spot", "version"})
    ->Args({0, 14})
    ->Args({1, 14})
    ->Args({0, 5})
    ->Args({1, 5})
    ->Unit(benchmark::kMillisecond);

}  // namespace
