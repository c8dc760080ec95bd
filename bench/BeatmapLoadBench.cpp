// Cost of the full beatmap load: parsing, slider timing and the difficulty records (with their
// curves and stacking) of a map with 5000 sliders of every curve type.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/RovaDatabaseBeatmap.h"

namespace {

// count sliders of the four curve types in turn, 300 ms apart.
std::string slidersMap(int count) {
	{
		std::string t = "rova file format v14\n[General]\nStackLeniency: 0.7\n[Difficulty]\nSliderMultiplier:1.6\nSliderTickRate:2\n"
		                "[TimingPoints]\n0,400,4,2,0,100,1,0\n60000,-75,4,2,0,100,0,0\n[HitObjects]\n";
		char line[256];
		for (int i = 0; i < count; i++) {
			const int x = 40 + (i * 37) % 400, y = 40 + (i * 53) % 300;
			auto pt = [](int px, int py) { return "|" + std::to_string(px) + ":" + std::to_string(py); };
			std::string path;
			switch (i % 4) {
				case 0: path = "B" + pt(x + 60, y + 40) + pt(x + 120, y - 20) + pt(x + 160, y + 30); break;
				case 1: path = "L" + pt(x + 60, y + 40); break;
				case 2: path = "P" + pt(x + 60, y + 40) + pt(x + 120, y - 20); break;
				default: path = "C" + pt(x + 60, y + 40) + pt(x + 120, y - 20) + pt(x + 160, y + 30); break;
			}
			std::snprintf(line, sizeof(line), "%d,%d,%d,%d,0,%s,%d,%d\n", x, y, 1000 + i * 300, i % 8 == 0 ? 6 : 2, path.c_str(), 1 + i % 3, 140 + i % 5 * 20);
			t += line;
		}
		return t;
	}
}

const std::string &fiveThousandSliders() {
	static const std::string text = slidersMap(5000);
	return text;
}

void BM_ParseAndTime5000Sliders(benchmark::State &state) {
	for (auto _ : state) {
		RovaDatabaseBeatmap::ParsedObjects c = RovaDatabaseBeatmap::parseBeatmapObjects(fiveThousandSliders(), true);
		benchmark::DoNotOptimize(RovaDatabaseBeatmap::computeSliderTimesAndTicks(c.version, c.sliders, c.timingpoints, c.sliderMultiplier,
		                                                                         c.sliderTickRate));
	}
}
BENCHMARK(BM_ParseAndTime5000Sliders)->Unit(benchmark::kMillisecond);

// 4999 sliders get their curves at once, 5000 and more leave them to the star calculation.
void BM_DifficultyObjects(benchmark::State &state) {
	const int count = static_cast<int>(state.range(0));
	const std::string path = "bench_sliders_" + std::to_string(count) + ".rova";
	const std::string text = slidersMap(count);
	if (FILE *f = std::fopen(path.c_str(), "wb")) {
		std::fwrite(text.data(), 1, text.size(), f);
		std::fclose(f);
	}
	for (auto _ : state) benchmark::DoNotOptimize(RovaDatabaseBeatmap::loadDifficultyHitObjects(path, 9.0f, 4.0f, 1.0f).diffobjects.size());
	std::remove(path.c_str());
}
BENCHMARK(BM_DifficultyObjects)->Arg(4999)->Arg(5000)->Unit(benchmark::kMillisecond);

// 40,000 objects: 36,000 circles with 4,000 sliders among them (few enough that the difficulty load
// builds their curves). The play's parse and slider timing, and the difficulty load of the same file.
const std::string &fortyThousandObjectsPath() {
	static const std::string path = [] {
		std::string t = "rova file format v14\n[General]\nStackLeniency: 0.7\n[Difficulty]\nCircleSize:4\nSliderMultiplier:1.6\n"
		                "SliderTickRate:1\n[TimingPoints]\n0,300,4,2,0,100,1,0\n[HitObjects]\n";
		char line[160];
		for (int i = 0; i < 40000; i++) {
			const int x = 40 + (i * 37) % 400, y = 40 + (i * 53) % 300, time = 1000 + i * 150;
			if (i % 10 == 9)
				std::snprintf(line, sizeof(line), "%d,%d,%d,2,0,B|%d:%d|%d:%d,1,70\n", x, y, time, x + 40, y + 30, x + 70, y - 10);
			else
				std::snprintf(line, sizeof(line), "%d,%d,%d,%d,0,0:0:0:0:\n", x, y, time, i % 8 == 0 ? 5 : 1);
			t += line;
		}
		const std::string p = (std::filesystem::temp_directory_path() / "rova_bench_objects_40000.rova").string();
		if (FILE *f = std::fopen(p.c_str(), "wb")) {
			std::fwrite(t.data(), 1, t.size(), f);
			std::fclose(f);
		}
		return p;
	}();
	return path;
}

// The time of each load before it was made faster, measured on this kind of machine: the play's
// parse and slider timing 27 ms, the difficulty load 36 ms. "vs_before" is the time now against it.
constexpr double PLAY_PARSE_BEFORE_SECONDS = 0.027;
constexpr double DIFFICULTY_LOAD_BEFORE_SECONDS = 0.036;

// The mean time of one iteration against the time before.
void setVsBefore(benchmark::State &state, double seconds, double beforeSeconds) {
	state.counters["vs_before"] = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) / beforeSeconds : 0.0;
}

void BM_PlayParse40000Objects(benchmark::State &state) {
	const std::string &path = fortyThousandObjectsPath();
	double seconds = 0.0;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		RovaDatabaseBeatmap::ParsedObjects c = RovaDatabaseBeatmap::parseBeatmapObjects(path, false);
		benchmark::DoNotOptimize(RovaDatabaseBeatmap::computeSliderTimesAndTicks(c.version, c.sliders, c.timingpoints, c.sliderMultiplier,
		                                                                         c.sliderTickRate));
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	setVsBefore(state, seconds, PLAY_PARSE_BEFORE_SECONDS);
}
BENCHMARK(BM_PlayParse40000Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DifficultyLoad40000Objects(benchmark::State &state) {
	const std::string &path = fortyThousandObjectsPath();
	double seconds = 0.0;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(RovaDatabaseBeatmap::loadDifficultyHitObjects(path, 9.0f, 4.0f, 1.0f).diffobjects.size());
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	setVsBefore(state, seconds, DIFFICULTY_LOAD_BEFORE_SECONDS);
}
BENCHMARK(BM_DifficultyLoad40000Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

// Slider timing of 20,000 sliders over 100,000 timing points (a 3.2 MB file): every slider looks
// up the points that govern it.
void BM_SliderTimingOverManyTimingPoints(benchmark::State &state) {
	std::vector<RovaDatabaseBeatmap::TimingPoint> points(100000);
	for (size_t i = 0; i < points.size(); i++) {
		points[i].offset = static_cast<int32_t>(i * 10);
		points[i].timingChange = i % 4 == 0;
		points[i].msPerBeat = points[i].timingChange ? 400.0f : -80.0f;
	}
	std::vector<RovaDatabaseBeatmap::SliderData> sliders(20000);
	for (size_t i = 0; i < sliders.size(); i++) {
		sliders[i].time = static_cast<long>(i * 50);
		sliders[i].pixelLength = 140.0f;
		sliders[i].repeat = 2;
	}
	for (auto _ : state)
		benchmark::DoNotOptimize(RovaDatabaseBeatmap::computeSliderTimesAndTicks(14, sliders, points, 1.6f, 2.0f));
	state.counters["sliders/s"] = benchmark::Counter(static_cast<double>(sliders.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SliderTimingOverManyTimingPoints)->Unit(benchmark::kMillisecond);

}  // namespace
