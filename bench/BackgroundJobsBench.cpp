// The background jobs' costs: the live star data of one play at 500, 2,000 and 5,000 objects (it
// rates every prefix, so it grows with the square of the length), how long a restart waits for a
// killed computation to let go (a play gives up after 2 s), and the background-image cache's requests of one song-browser frame: 50
// carousel buttons asking against a full cache of 32 entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Timer.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaBackgroundStarCacheLoader.h"
#include "data/RovaDatabaseBeatmap.h"
#include "platform/NullEnvironment.h"

namespace {

const std::filesystem::path ROOT = std::filesystem::temp_directory_path() / "rova_bench_background_jobs";

// A map of typical density: about four objects a second, a third of them sliders with a bezier or
// a straight path, a spinner now and then.
std::string typicalMapFile(int objects) {
	std::filesystem::create_directories(ROOT);
	const std::filesystem::path path = ROOT / ("typical_" + std::to_string(objects) + ".rova");
	if (std::filesystem::exists(path)) return path.string();

	std::ofstream out(path);
	out << "rova file format v14\n[General]\nStackLeniency: 0.7\n[Difficulty]\nHPDrainRate:5\nCircleSize:4\nOverallDifficulty:8\n"
	    << "ApproachRate:9\nSliderMultiplier:1.6\nSliderTickRate:1\n[TimingPoints]\n0,300,4,2,0,100,1,0\n[HitObjects]\n";
	std::mt19937 rng(32);
	std::uniform_int_distribution<int> jitter(-120, 120), kind(0, 99), gap(1, 3);
	int x = 256, y = 192;
	long t = 1000;
	for (int i = 0; i < objects; i++) {
		const int k = kind(rng);
		x = std::clamp(x + jitter(rng), 0, 512);
		y = std::clamp(y + jitter(rng), 0, 384);
		// Sliders point back into the playfield.
		const int dx = x > 256 ? -1 : 1, dy = y > 192 ? -1 : 1;
		if (k < 1) {
			out << "256,192," << t << ",12,0," << t + 2000 << "\n";
			t += 2500;
		} else if (k < 35) {
			if (k % 3 == 0)
				out << x << "," << y << "," << t << ",2,0,L|" << x + dx * 100 << ":" << y << ",1,100\n";
			else
				out << x << "," << y << "," << t << ",2,0,B|" << x + dx * 40 << ":" << y + dy * 60 << "|" << x + dx * 120 << ":" << y << ","
				    << 1 + k % 2 << ",140\n";
			t += 600 + 150 * gap(rng);
		} else {
			out << x << "," << y << "," << t << ",1,0\n";
			t += 150 * gap(rng);
		}
	}
	return path.string();
}

RovaBackgroundStarCacheLoader::PlaySettings typicalPlay(int objects) {
	RovaBackgroundStarCacheLoader::PlaySettings settings;
	settings.filePath = typicalMapFile(objects);
	settings.AR = 9.0f;
	settings.CS = 4.0f;
	settings.OD = 8.0f;
	return settings;
}

// The loader's whole computation, on the calling thread as a loader thread runs it.
class TimedStarCacheLoader : public RovaBackgroundStarCacheLoader {
public:
	void run() { initAsync(); }
};

void BM_LiveStarCache(benchmark::State &state) {
	const int objects = static_cast<int>(state.range(0));
	const RovaBackgroundStarCacheLoader::PlaySettings settings = typicalPlay(objects);

	for (auto _ : state) {
		TimedStarCacheLoader loader;
		loader.setPlaySettings(settings);
		loader.revive();
		loader.run();
		benchmark::DoNotOptimize(loader.getProgress());
	}
	state.counters["objects"] = objects;
}
BENCHMARK(BM_LiveStarCache)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a restart waits for: the time from the kill (half way through the prefixes) until the
// loader thread has let go, against the play's 2 s limit.
void BM_LiveStarCacheKillLatency(benchmark::State &state) {
	const int objects = static_cast<int>(state.range(0));
	const RovaBackgroundStarCacheLoader::PlaySettings settings = typicalPlay(objects);

	double longest = 0.0;
	for (auto _ : state) {
		state.PauseTiming();
		TimedStarCacheLoader loader;
		loader.setPlaySettings(settings);
		loader.revive();
		std::thread worker([&] { loader.run(); });
		while (loader.getProgress() < objects / 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
		state.ResumeTiming();

		const double start = Timer::monotonicSeconds();
		loader.kill();
		while (!loader.isAsyncReady()) std::this_thread::yield();
		longest = std::max(longest, Timer::monotonicSeconds() - start);

		state.PauseTiming();
		worker.join();
		state.ResumeTiming();
	}
	state.counters["longest_wait_ms"] = longest * 1000.0;
}
BENCHMARK(BM_LiveStarCacheKillLatency)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 carousel buttons of beatmap sets with realistic paths; the cache already holds the first 32,
// whose loads wait for the loading delay (engine time does not move here), so the other 18 scan
// every entry and are refused, as in a frame of a full cache.
void BM_BackgroundImageCacheRequests(benchmark::State &state) {
	new Engine(new NullEnvironment(), "");
	std::vector<std::unique_ptr<RovaDatabaseBeatmap>> difficulties;
	for (int i = 0; i < 50; i++) {
		const std::string folder = "/home/player/.local/share/velto/Songs/" + std::to_string(100000 + i * 7919) + " Some Artist - Some Title/";
		difficulties.push_back(
		    std::make_unique<RovaDatabaseBeatmap>(nullptr, folder + "Some Artist - Some Title (Mapper) [Insane].rova", folder));
		difficulties.back()->backgroundImageFileName = "background.jpg";
	}

	{
		RovaBackgroundImageCache cache;
		for (auto &d : difficulties) cache.getLoadBackgroundImage(d.get());
		cache.update(true);
		for (auto _ : state) {
			for (auto &d : difficulties) benchmark::DoNotOptimize(cache.getLoadBackgroundImage(d.get()));
			cache.update(true);
		}
		state.counters["entries"] = static_cast<double>(cache.getNumEntries());
		state.counters["requests_per_second"] =
		    benchmark::Counter(50.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
	}
	delete engine;
}
BENCHMARK(BM_BackgroundImageCacheRequests)->Unit(benchmark::kMicrosecond);

}  // namespace
