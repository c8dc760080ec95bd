// Star rating throughput over a generated library of 1,000 maps of typical density (one to five
// minutes, about four objects a second, a third of them sliders with their curves, a spinner now
// and then), reported as difficulty objects per second per core. With several threads each one
// rates its own share of the library, as the loader threads do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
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

// Rating threads that live for the whole run, as the loader threads do, so that starting them
// is not timed. A round rates the whole library on the first `threads` of them: each takes the
// next map from one shared counter until none is left. Taking turns this way, a thread whose core
// is slowed by other work on the machine leaves more maps to the others, and a round ends when
// the library is done rather than when the unluckiest thread's fixed share is.
class RatingThreads {
public:
	explicit RatingThreads(Library &lib) : m_lib(lib) {
		for (size_t t = 0; t < COUNT; t++) m_threads.emplace_back([this, t] { run(t); });
	}
	~RatingThreads() {
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_quit = true;
		}
		m_wake.notify_all();
		for (std::thread &t : m_threads) t.join();
	}
	RatingThreads(const RatingThreads &) = delete;
	RatingThreads &operator=(const RatingThreads &) = delete;

	static constexpr size_t COUNT = 4;

	// Seconds from the start of the round until the last of its threads finished.
	double rateLibrary(size_t threads) {
		std::unique_lock<std::mutex> lock(m_mutex);
		m_next.store(0);
		m_active = threads;
		m_running = threads;
		m_start = Clock::now();
		m_round++;
		m_wake.notify_all();
		m_done.wait(lock, [&] { return m_running == 0; });
		return std::chrono::duration<double>(m_end - m_start).count();
	}

private:
	using Clock = std::chrono::steady_clock;

	void run(size_t me) {
		uint64_t seen = 0;
		double sink = 0;
		for (;;) {
			{
				std::unique_lock<std::mutex> lock(m_mutex);
				m_wake.wait(lock, [&] { return m_quit || (m_round != seen && me < m_active); });
				if (m_quit) break;
				seen = m_round;
			}
			for (size_t i; (i = m_next.fetch_add(1, std::memory_order_relaxed)) < m_lib.maps.size();) {
				double aim, factor, speed, notes;
				sink += RovaDifficultyCalculator::calculateStars(m_lib.maps[i], 4.0f, 8.0f, 1.0f, false, false, &aim, &factor, &speed, &notes);
			}
			const Clock::time_point end = Clock::now();
			std::lock_guard<std::mutex> lock(m_mutex);
			if (end > m_end || m_running == m_active) m_end = end;
			if (--m_running == 0) m_done.notify_one();
		}
		benchmark::DoNotOptimize(sink);
	}

	Library &m_lib;
	std::vector<std::thread> m_threads;
	std::mutex m_mutex;
	std::condition_variable m_wake, m_done;
	uint64_t m_round = 0;
	size_t m_active = 0, m_running = 0;
	bool m_quit = false;
	Clock::time_point m_start, m_end;
	std::atomic<size_t> m_next{0};
};

// The four-thread scaling in one figure: every iteration rates the library once on one thread and
// once on four, back to back (which one first alternates), so that the machine's load changing
// between two separate runs does not show as scaling. "scaling" is the four-thread rate per core
// over the one-thread rate (1 is perfect), the median of the iterations' ratios: an iteration
// that other work on a shared machine slowed on one side only is an outlier, not the figure.
// "scaling (best)" pairs the fastest one-thread round with the fastest four-thread round instead,
// and "objects/s/core 1 thread (best)" is the rate of that fastest one-thread round.
// It reads low on a machine whose cores run at times slower for work outside this process: the
// best of many one-thread rounds is one lucky core, the best four-thread round the average of four.
void BM_StarsFourThreadScaling(benchmark::State &state) {
	Library &lib = library();
	RatingThreads threads(lib);
	threads.rateLibrary(RatingThreads::COUNT);  // the travel paths are taken and every thread warmed, before the timing

	double bestOne = std::numeric_limits<double>::infinity(), bestFour = bestOne;
	std::vector<double> ratios;
	bool oneFirst = true;
	for (auto _ : state) {
		double one, four;
		if (oneFirst) {
			one = threads.rateLibrary(1);
			four = threads.rateLibrary(RatingThreads::COUNT);
		} else {
			four = threads.rateLibrary(RatingThreads::COUNT);
			one = threads.rateLibrary(1);
		}
		oneFirst = !oneFirst;
		bestOne = std::min(bestOne, one);
		bestFour = std::min(bestFour, four);
		ratios.push_back(one / (RatingThreads::COUNT * four));
	}
	std::sort(ratios.begin(), ratios.end());
	const size_t n = ratios.size();
	state.counters["scaling"] = n % 2 != 0 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2.0;
	state.counters["scaling (best)"] = bestOne / (RatingThreads::COUNT * bestFour);
	state.counters["objects/s/core 1 thread (best)"] = static_cast<double>(lib.objects) / bestOne;
}
BENCHMARK(BM_StarsFourThreadScaling)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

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
