// Star rating throughput over a generated library of 1,000 maps of typical density (one to five
// minutes, about four objects a second, a third of them sliders with their curves, a spinner now
// and then), reported as difficulty objects per second per core. With several threads each one
// rates its own share of the library, as the loader threads do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "data/RovaDifficultyCalculator.h"
#include "data/RovaDifficultyHitObject.h"

namespace {

using Obj = RovaDifficultyHitObject;
using Scoring = Obj::SLIDER_SCORING_TIME;

std::vector<Obj> typicalMap(std::mt19937 &rng) {
	std::uniform_int_distribution<int> lengthSec(60, 300), jitter(-120, 120), kind(0, 99), gap(1, 3);
	const int endTime = lengthSec(rng) * 1000;
	std::vector<Obj> out;
	float x = 256, y = 192;
	for (double t = 1000; t < endTime;) {
		const int k = kind(rng);
		x = std::clamp(x + static_cast<float>(jitter(rng)), 0.0f, 512.0f);
		y = std::clamp(y + static_cast<float>(jitter(rng)), 0.0f, 384.0f);
		if (k < 1) {
			out.emplace_back(Obj::TYPE::SPINNER, Vector2(256, 192), static_cast<int>(t), static_cast<int>(t + 2000));
			t += 2500;
		} else if (k < 35) {
			const int repeats = 1 + k % 2;
			const double span = 300;
			std::vector<Scoring> sc;
			for (int j = 0; j < repeats; j++) {
				sc.push_back({Scoring::TYPE::TICK, static_cast<int>(t + j * span + span / 2)});
				if (j + 1 < repeats) sc.push_back({Scoring::TYPE::REPEAT, static_cast<int>(t + (j + 1) * span)});
			}
			sc.push_back({Scoring::TYPE::END, static_cast<int>(t + span * repeats - 36)});
			const std::vector<Vector2> pts = k % 3 == 0 ? std::vector<Vector2>{{x, y}, {x + 60, y - 50}, {x + 120, y}}
			                                            : std::vector<Vector2>{{x, y}, {x + 40, y + 60}, {x + 100, y + 20}, {x + 140, y + 60}};
			out.emplace_back(Obj::TYPE::SLIDER, Vector2(x, y), static_cast<int>(t), static_cast<int>(t + span * repeats),
			                 static_cast<float>(span), k % 3 == 0 ? 'P' : 'B', pts, 140.0f, sc, repeats, true);
			t += span * repeats + 150 * gap(rng);
		} else {
			out.emplace_back(Obj::TYPE::CIRCLE, Vector2(x, y), static_cast<int>(t));
			t += 150 * gap(rng);
		}
	}
	return out;
}

struct Library {
	std::vector<std::vector<Obj>> maps;
	long long objects = 0;
};

Library &library() {
	static Library lib = [] {
		Library l;
		std::mt19937 rng(2024);
		l.maps.reserve(1000);
		for (int i = 0; i < 1000; i++) {
			l.maps.push_back(typicalMap(rng));
			l.objects += static_cast<long long>(l.maps.back().size());
		}
		return l;
	}();
	return lib;
}

void BM_StarsOverLibrary(benchmark::State &state) {
	Library &lib = library();
	const size_t threads = static_cast<size_t>(state.threads());
	const size_t me = static_cast<size_t>(state.thread_index());

	long long objects = 0, maps = 0;
	double sink = 0;
	for (auto _ : state) {
		for (size_t i = me; i < lib.maps.size(); i += threads) {
			double aim, factor, speed, notes;
			sink += RovaDifficultyCalculator::calculateStars(lib.maps[i], 4.0f, 8.0f, 1.0f, false, false, &aim, &factor, &speed, &notes);
			objects += static_cast<long long>(lib.maps[i].size());
			maps++;
		}
	}
	benchmark::DoNotOptimize(sink);
	// Per thread (one thread per core), averaged over the threads.
	state.counters["objects/s/core"] =
	    benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
	state.counters["stars/s"] = benchmark::Counter(static_cast<double>(maps), benchmark::Counter::kIsRate);
	if (me == 0) state.counters["library objects"] = static_cast<double>(lib.objects);
}
BENCHMARK(BM_StarsOverLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(4);

// The four-thread scaling in one figure: every iteration rates the library once on one thread and
// once on four (a quarter each), back to back, so that a change in the machine's load between the
// two runs above does not show as scaling. "scaling" is the four-thread rate per core over the
// one-thread rate (1 is perfect).
void BM_StarsFourThreadScaling(benchmark::State &state) {
	Library &lib = library();
	auto rateShare = [&](size_t me, size_t threads) {
		double sink = 0;
		for (size_t i = me; i < lib.maps.size(); i += threads) {
			double aim, factor, speed, notes;
			sink += RovaDifficultyCalculator::calculateStars(lib.maps[i], 4.0f, 8.0f, 1.0f, false, false, &aim, &factor, &speed, &notes);
		}
		benchmark::DoNotOptimize(sink);
	};
	rateShare(0, 1);  // the travel paths are taken once, before the timing

	using Clock = std::chrono::steady_clock;
	double oneThread = 0, fourThreads = 0;
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		rateShare(0, 1);
		const Clock::time_point middle = Clock::now();
		std::vector<std::thread> workers;
		for (size_t t = 0; t < 4; t++) workers.emplace_back(rateShare, t, 4);
		for (std::thread &w : workers) w.join();
		const Clock::time_point end = Clock::now();
		oneThread += std::chrono::duration<double>(middle - start).count();
		fourThreads += std::chrono::duration<double>(end - middle).count();
	}
	state.counters["scaling"] = oneThread / (4.0 * fourThreads);
	state.counters["objects/s/core 1 thread"] = static_cast<double>(lib.objects) * static_cast<double>(state.iterations()) / oneThread;
}
BENCHMARK(BM_StarsFourThreadScaling)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A map of 5,200 sliders (of the two curve shapes above, with a repeat on every other one) as a
// load of 5,000 sliders or more leaves them: the curves are built one at a time inside the first
// rating, which keeps the few points of each path it reads. Arg 0 is that first rating of fresh
// records (built outside the timing), arg 1 a later rating of the same records.
std::vector<Obj> lazySliderMap() {
	std::vector<Obj> objs;
	objs.reserve(5200);
	for (int i = 0; i < 5200; i++) {
		const float x = static_cast<float>(40 + (i * 37) % 300), y = static_cast<float>(40 + (i * 53) % 250);
		const int repeats = 1 + i % 2;
		const double t = 1000.0 + i * 450.0, span = 200;
		std::vector<Scoring> sc;
		for (int j = 0; j < repeats; j++) {
			sc.push_back({Scoring::TYPE::TICK, static_cast<int>(t + j * span + span / 2)});
			if (j + 1 < repeats) sc.push_back({Scoring::TYPE::REPEAT, static_cast<int>(t + (j + 1) * span)});
		}
		sc.push_back({Scoring::TYPE::END, static_cast<int>(t + span * repeats - 36)});
		const std::vector<Vector2> pts = i % 3 == 0 ? std::vector<Vector2>{{x, y}, {x + 60, y - 30}, {x + 120, y}}
		                                            : std::vector<Vector2>{{x, y}, {x + 40, y + 60}, {x + 100, y + 20}, {x + 140, y + 60}};
		objs.emplace_back(Obj::TYPE::SLIDER, Vector2(x, y), static_cast<int>(t), static_cast<int>(t + span * repeats), static_cast<float>(span),
		                  i % 3 == 0 ? 'P' : 'B', pts, 140.0f, sc, repeats, false);
	}
	return objs;
}

void BM_StarsOver5200LazySliders(benchmark::State &state) {
	const bool firstRating = state.range(0) == 0;
	std::vector<Obj> objs = lazySliderMap();
	const size_t count = objs.size();
	double sink = 0;
	for (auto _ : state) {
		if (firstRating) {
			state.PauseTiming();
			objs = lazySliderMap();
			state.ResumeTiming();
		}
		double aim, factor, speed, notes;
		sink += RovaDifficultyCalculator::calculateStars(objs, 4.0f, 8.0f, 1.0f, false, false, &aim, &factor, &speed, &notes);
	}
	benchmark::DoNotOptimize(sink);
	state.counters["objects/s/core"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StarsOver5200LazySliders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two circles at the ends of the 32-bit time range: 5.4 million 400 ms sections per skill, all
// but a few of them with a peak of exactly 0. With the strain graph's lists (arg 1) and without.
void BM_StarsOverTheWholeTimeRange(benchmark::State &state) {
	std::vector<Obj> objs;
	objs.emplace_back(Obj::TYPE::CIRCLE, Vector2(100, 100), 0);
	objs.emplace_back(Obj::TYPE::CIRCLE, Vector2(300, 200), 2147483647);
	std::vector<double> aimStrains, speedStrains;
	const bool lists = state.range(0) != 0;
	double sink = 0;
	for (auto _ : state) {
		double aim, factor, speed, notes;
		sink += RovaDifficultyCalculator::calculateStars(objs, 4.0f, 8.0f, 1.0f, false, false, &aim, &factor, &speed, &notes, -1,
		                                                 lists ? &aimStrains : nullptr, lists ? &speedStrains : nullptr);
	}
	benchmark::DoNotOptimize(sink);
	state.counters["graph sections"] = static_cast<double>(aimStrains.size());
}
BENCHMARK(BM_StarsOverTheWholeTimeRange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
