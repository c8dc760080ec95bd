// The song browser's library walk that rates difficulties the database has no stars for, on the
// headless game with its real loader threads:
// - "calculations_per_second": unrated difficulties of a generated library on disk (sets of two
//   difficulties of 200 circles each) rated per second of frames;
// - one pass of the walk over a fully rated library of 100,000 difficulties: "frames_per_pass"
//   (by design one frame per set, as many as "sets") and the time of one step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/RovaTestSupport.h"
#include "support/SyntheticLibrary.h"
#include "SongBrowserBenchAccess.h"


namespace {

// The application with its song browser shown over an empty library.
struct StarsBench {
	StarsBench() {
		game = std::make_unique<RovaHeadless>();
		browser = game->app->getSongBrowser();
		browser->setVisible(true);
		for (int i = 0; i < 20000 && browser->isLoadingBeatmaps(); i++) game->frame();
	}
	~StarsBench() {
		browser->buildCarousel({});
		game.reset();
	}
	std::unique_ptr<RovaHeadless> game;
	RovaSongBrowser *browser = nullptr;
};

void BM_BackgroundStarCalculations(benchmark::State &state) {
	StarsBench bench;
	const int numSets = 12;
	std::vector<std::unique_ptr<RovaDatabaseBeatmap>> sets;
	std::vector<RovaDatabaseBeatmap *> difficulties;
	for (int s = 0; s < numSets; s++) {
		std::vector<RovaDatabaseBeatmap *> own;
		for (int d = 0; d < 2; d++) {
			TestBeatmap spec;
			spec.musicSeconds = 0.0;
			spec.AR = 8.0f + static_cast<float>(d);
			for (int i = 0; i < 200; i++)
				spec.circles.push_back({64 + (i * 97 + s * 13) % 384, 48 + (i * 61 + d * 29) % 288, 1000 + i * (300 - d * 100), i % 8 == 0});
			std::unique_ptr<RovaDatabaseBeatmap> difficulty =
			    writeTestBeatmap(bench.game->app, "stars_bench_" + std::to_string(s) + "_" + std::to_string(d), spec);
			difficulty->loadMetadata();
			own.push_back(difficulty.release());
		}
		difficulties.insert(difficulties.end(), own.begin(), own.end());
		sets.push_back(std::make_unique<RovaDatabaseBeatmap>(nullptr, own));
	}
	std::vector<RovaDatabaseBeatmap *> setPointers;
	for (const auto &set : sets) setPointers.push_back(set.get());
	bench.browser->buildCarousel(setPointers);

	double seconds = 0.0;
	size_t rated = 0;
	for (auto _ : state) {
		for (RovaDatabaseBeatmap *d : difficulties) d->starsNoMod = 0.0f;
		const auto start = std::chrono::steady_clock::now();
		bool done = false;
		while (!done) {
			bench.game->frame();
			done = true;
			for (const RovaDatabaseBeatmap *d : difficulties) done = done && d->starsNoMod > 0.0f;
			if (!done) std::this_thread::yield();
		}
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		rated += difficulties.size();
	}
	state.counters["calculations_per_second"] = seconds > 0.0 ? static_cast<double>(rated) / seconds : 0.0;
	bench.browser->buildCarousel({});
}
BENCHMARK(BM_BackgroundStarCalculations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RatedLibraryPass(benchmark::State &state) {
	StarsBench bench;
	SyntheticLibrary library = SyntheticLibrary::generate(100000);
	for (RovaDatabaseBeatmap *set : library.sets)
		for (RovaDatabaseBeatmap *d : set->getDifficulties())
			if (d->starsNoMod <= 0.0f) d->starsNoMod = 1.0f;
	bench.browser->buildCarousel(library.sets);

	double frames = 0.0;
	for (auto _ : state) {
		// From the first set round to it again.
		int steps = 0;
		do {
			bench.browser->updateBackgroundStarCalculation();
			steps++;
		} while (RovaSongBrowserTestAccess::backgroundStarIndex(bench.browser) != 0);
		frames = steps;
	}
	state.counters["frames_per_pass"] = frames;
	state.counters["sets"] = static_cast<double>(library.sets.size());
	state.counters["step_seconds"] = benchmark::Counter(frames * static_cast<double>(state.iterations()),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	bench.browser->buildCarousel({});
}
BENCHMARK(BM_RatedLibraryPass)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
