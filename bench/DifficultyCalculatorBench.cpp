// Star rating throughput over a generated library of 1,000 maps of typical density (one to five
// minutes, about four objects a second, a third of them sliders with their curves, a spinner now
// and then), reported as difficulty objects per second per core. With several threads each one
// rates its own share of the library, as the loader threads do. The library takes about 137 MB
// (records, curves, scoring times and travel paths), more than the last-level cache holds, so a
// pass over it reads the records from memory on one thread and on four alike.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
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
// is not timed. A round runs a number of passes over the library on a run of consecutive threads
// of them: each takes the next map from one shared counter until none is left. Taking turns this
// way, a thread whose core is slowed by other work on the machine leaves more maps to the others,
// and a round ends when the library is done rather than when the unluckiest thread's fixed share
// is. Two threads may so rate the same map at once in a round of several passes; after the
// warm-up round has taken the travel paths, a rating only reads its records.
//
// Pinned, each thread stays on a CPU of its own (the first four the process may run on), so that
// the one-thread rounds, which rotate over the four threads, run on the same CPUs as the four.
class RatingThreads {
public:
	using Work = std::function<double(size_t map)>;

	RatingThreads(size_t maps, Work work, bool pinned) : m_maps(maps), m_work(std::move(work)) {
		std::vector<int> cpus;
		if (pinned) {
			cpu_set_t allowed;
			if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
				for (int c = 0; c < CPU_SETSIZE && cpus.size() < COUNT; c++)
					if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
			if (cpus.size() < COUNT) cpus.clear();  // fewer CPUs than threads: not pinned
		}
		m_pinned = !cpus.empty();
		for (size_t t = 0; t < COUNT; t++) m_threads.emplace_back([this, t, cpu = cpus.empty() ? -1 : cpus[t]] { run(t, cpu); });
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

	bool pinned() const { return m_pinned; }

	// Seconds from the start of the round until the last of its threads finished: `passes` times
	// over the library on the threads first .. first + threads - 1.
	double rateLibrary(size_t first, size_t threads, size_t passes) {
		std::unique_lock<std::mutex> lock(m_mutex);
		m_next.value.store(0);
		m_end = m_maps * passes;
		m_first = first;
		m_active = threads;
		m_running = threads;
		m_start = Clock::now();
		m_round++;
		m_wake.notify_all();
		m_done.wait(lock, [&] { return m_running == 0; });
		return std::chrono::duration<double>(m_finish - m_start).count();
	}

private:
	using Clock = std::chrono::steady_clock;

	void run(size_t me, int cpu) {
		if (cpu >= 0) {
			cpu_set_t set;
			CPU_ZERO(&set);
			CPU_SET(cpu, &set);
			sched_setaffinity(0, sizeof set, &set);
		}
		uint64_t seen = 0;
		double sink = 0;
		for (;;) {
			size_t end;
			{
				std::unique_lock<std::mutex> lock(m_mutex);
				m_wake.wait(lock, [&] { return m_quit || (m_round != seen && me >= m_first && me < m_first + m_active); });
				if (m_quit) break;
				seen = m_round;
				end = m_end;
			}
			for (size_t i; (i = m_next.value.fetch_add(1, std::memory_order_relaxed)) < end;) sink += m_work(i % m_maps);
			const Clock::time_point finish = Clock::now();
			std::lock_guard<std::mutex> lock(m_mutex);
			if (finish > m_finish || m_running == m_active) m_finish = finish;
			if (--m_running == 0) m_done.notify_one();
		}
		benchmark::DoNotOptimize(sink);
	}

	const size_t m_maps;
	const Work m_work;
	bool m_pinned = false;
	std::vector<std::thread> m_threads;
	std::mutex m_mutex;
	std::condition_variable m_wake, m_done;
	uint64_t m_round = 0;
	size_t m_end = 0, m_first = 0, m_active = 0, m_running = 0;
	bool m_quit = false;
	Clock::time_point m_start, m_finish;
	// The counter every thread of a round writes, on a cache line of its own.
	struct alignas(64) Counter {
		std::atomic<size_t> value{0};
	};
	Counter m_next;
};

// The four-thread scaling in one figure: every iteration runs one round on one thread and one on
// four, back to back (which one first alternates), so that the machine's load changing between
// two separate runs does not show as scaling. Each thread of either round rates the library twice
// on average (the four threads take eight passes between them), so both rounds do the same work
// per thread, each for 300 ms or so, long enough to average out the scheduling of a virtual
// machine's cores. The one-thread round takes the four threads in turn, so that its rate is that
// of the same threads (and, pinned, the same CPUs) the four-thread round runs on.
// "scaling" is the four-thread rate per thread over the one-thread rate (1 is perfect), the
// median of the iterations' ratios: an iteration that other work on a shared machine slowed on
// one side only is an outlier, not the figure. "scaling (best)" pairs the fastest one-thread round
// with the fastest four-thread round instead, and "objects/s/core 1 thread (best)" is the rate of
// that fastest one-thread round; it reads low on a machine whose cores run at times slower for
// work outside this process: the best of many one-thread rounds is one lucky core, the best
// four-thread round the average of four. Arg 1 pins the threads, arg 0 leaves them to the
// scheduler. Rounds of one pass over the library on either side (40 ms or so on four threads)
// read 0.79-0.92 on a virtual machine where rounds of 150 ms and more read 0.97-1.0: whatever a
// round's start costs (threads that slept, cores that idled) weighs more in a short round.
void runScaling(benchmark::State &state, RatingThreads &threads, long long objectsPerPass) {
	constexpr size_t PASSES_PER_THREAD = 2;
	threads.rateLibrary(0, RatingThreads::COUNT, 1);  // every thread warmed before the timing

	double bestOne = std::numeric_limits<double>::infinity(), bestFour = bestOne;
	std::vector<double> ratios;
	bool oneFirst = true;
	size_t oneThread = 0;
	for (auto _ : state) {
		double one, four;
		auto rateOne = [&] { return threads.rateLibrary(oneThread, 1, PASSES_PER_THREAD); };
		auto rateFour = [&] { return threads.rateLibrary(0, RatingThreads::COUNT, RatingThreads::COUNT * PASSES_PER_THREAD); };
		if (oneFirst) {
			one = rateOne();
			four = rateFour();
		} else {
			four = rateFour();
			one = rateOne();
		}
		oneFirst = !oneFirst;
		oneThread = (oneThread + 1) % RatingThreads::COUNT;
		bestOne = std::min(bestOne, one);
		bestFour = std::min(bestFour, four);
		ratios.push_back(one / four);  // the same work per thread on both sides
	}
	std::sort(ratios.begin(), ratios.end());
	const size_t n = ratios.size();
	state.counters["scaling"] = n % 2 != 0 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2.0;
	state.counters["scaling (best)"] = bestOne / bestFour;
	state.counters["objects/s/core 1 thread (best)"] = static_cast<double>(objectsPerPass * PASSES_PER_THREAD) / bestOne;
	state.counters["pinned"] = threads.pinned() ? 1.0 : 0.0;
}

void BM_StarsFourThreadScaling(benchmark::State &state) {
	Library &lib = library();
	RatingThreads threads(
	    lib.maps.size(),
	    [&lib](size_t i) {
		    double aim, factor, speed, notes;
		    return RovaDifficultyCalculator::calculateStars(lib.maps[i], 4.0f, 8.0f, 1.0f, false, false, &aim, &factor, &speed, &notes);
	    },
	    state.range(0) != 0);
	runScaling(state, threads, lib.objects);
}
BENCHMARK(BM_StarsFourThreadScaling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10.0);

// What the machine itself gives for work of a rating's shape, through the same rounds: a fixed
// floating-point kernel that reads the same records of the same library (time and position of
// each object) and writes and reads back, over four passes, a list the thread keeps of one
// rating's size (a working record of 184 bytes per object). Its rate is of the same order as a
// rating's, so it draws on the caches and memory at about the same pace.
double controlKernel(const std::vector<Obj> &map) {
	constexpr size_t WORDS = 23;  // 184 bytes
	thread_local std::vector<std::array<double, WORDS>> work;
	work.resize(map.size());
	for (size_t i = 1; i < map.size(); i++) {
		const double dt = std::max(25.0, static_cast<double>(static_cast<int64_t>(map[i].time) - map[i - 1].time));
		std::array<double, WORDS> &w = work[i];
		w[0] = static_cast<double>((map[i].pos - map[i - 1].pos).length()) / dt;
		for (size_t k = 1; k < WORDS; k++) w[k] = w[k - 1] * 0.97 + std::sqrt(w[k - 1] + static_cast<double>(k)) / dt;
	}
	double sum = 0;
	for (size_t pass = 0; pass < 3; pass++) {
		double strain = 0, peak = 0;
		for (size_t i = 1; i < map.size(); i++) {
			strain = strain * 0.15 + std::sqrt(work[i][WORDS - 1 - pass] + strain);
			peak = std::max(peak, strain / (1.0 + static_cast<double>(map[i].time & 1023)));
		}
		sum += peak;
	}
	return sum;
}

void BM_FourThreadScalingControl(benchmark::State &state) {
	Library &lib = library();
	RatingThreads threads(lib.maps.size(), [&lib](size_t i) { return controlKernel(lib.maps[i]); }, state.range(0) != 0);
	runScaling(state, threads, lib.objects);
}
BENCHMARK(BM_FourThreadScalingControl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10.0);

// A map of 5,200 sliders (of the two curve shapes above, with a repeat on every other one) as a
// load of 5,000 sliders or more leaves them: the curves are built one at a time inside the first
// rating, which keeps the few points of each path it reads. Arg 0 is that first rating of fresh
// records (built outside the timing), arg 1 a later rating of the same records (the first one made
// before the timing starts).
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
	if (!firstRating)
		sink += RovaDifficultyCalculator::calculateStars(objs, 4.0f, 8.0f, 1.0f, false, false, nullptr, nullptr, nullptr, nullptr);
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
