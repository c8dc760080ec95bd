// Cost of one judgement in the live score: `RovaScore::addHitResult` after 10,000 and 40,000
// judgements, which recomputes the hit-error statistics over every delta so far, against the bare
// call after the same judgements made without deltas (nothing on the hit-error bar). Counter
// "us_per_call"; a call must stay well inside a frame (under 0.1 ms at 40,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaScore.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "BenchEngine.h"

namespace {

// range(0): the judgements before the measured ones; range(1): 1 with deltas, 0 without.
void BM_LiveScoreAddHitResult(benchmark::State &state) {
	BenchEngine engine([]() -> App * { return new Rova(0); });
	Rova *app = dynamic_cast<Rova *>(engine.instance->getApp());
	if (app == nullptr || app->getScore() == nullptr) {
		state.SkipWithError("no application");
		return;
	}
	TestBeatmap spec;
	spec.musicSeconds = 1.0;
	for (int i = 0; i < 100; i++) spec.circles.push_back({64 + (i * 37) % 384, 64 + (i * 23) % 256, 1000 + i * 300L, i % 8 == 0});
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(app, "bench_live_score", spec);
	difficulty->loadMetadata();
	auto beatmap = std::make_unique<JudgedBeatmap>(app);
	beatmap->selectDifficulty(difficulty.get());
	if (!beatmap->play()) {
		state.SkipWithError("the beatmap did not load");
		return;
	}

	RovaScore *score = app->getScore();
	const bool withDeltas = state.range(1) != 0;
	const auto judge = [&](long i) {
		const long delta = (i * 37) % 81 - 40;
		score->addHitResult(beatmap.get(), nullptr, i % 10 == 0 ? RovaScore::HIT_100 : RovaScore::HIT_300, delta, !withDeltas, false, false, false);
	};
	const long before = state.range(0);
	for (long i = 0; i < before; i++) judge(i);

	long calls = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) judge(before + calls++);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	state.counters["us_per_call"] = calls > 0 ? seconds * 1e6 / static_cast<double>(calls) : 0.0;
	state.counters["deltas"] = static_cast<double>(score->getHitDeltas().size());
	beatmap.reset();
}
BENCHMARK(BM_LiveScoreAddHitResult)->Args({10000, 1})->Args({10000, 0})->Args({40000, 1})->Args({40000, 0})->Iterations(400);

}  // namespace
