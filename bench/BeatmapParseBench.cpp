// Metadata parsing of a large generated beatmap against only reading the same bytes.
//
// The parse reads the file once (for the MD5 and the lines), so "parse_over_read" is the cost of
// the line matching and the tempo summary relative to the file read itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "File.h"
#include "data/RovaDatabaseBeatmap.h"

namespace {

// A beatmap with every metadata key, 60000 timing points (alternating tempos and inherited
// points) and 20000 hit objects after them.
const std::string &generatedBeatmapPath() {
	static const std::string path = [] {
		const std::string p = (std::filesystem::temp_directory_path() / "rova_bench_large.rova").string();
		std::ofstream out(p, std::ios::binary);
		out << "rova file format v14\r\n\r\n[General]\r\nAudioFilename: audio.mp3\r\nPreviewTime: 1000\r\nStackLeniency: 0.7\r\n"
		       "Mode: 0\r\n\r\n[Metadata]\r\nTitle:Benchmark\r\nArtist:Generator\r\nCreator:bench\r\nVersion:Large\r\n"
		       "Source:\r\nTags:many timing points\r\nBeatmapID:1\r\nBeatmapSetID:1\r\n\r\n[Difficulty]\r\nHPDrainRate:5\r\n"
		       "CircleSize:4\r\nOverallDifficulty:8\r\nApproachRate:9\r\nSliderMultiplier:1.4\r\nSliderTickRate:1\r\n\r\n"
		       "[Events]\r\n0,0,\"bg.jpg\",0,0\r\n\r\n[TimingPoints]\r\n";
		for (int i = 0; i < 60000; i++) {
			const int time = i * 250;
			if (i % 3 == 2) {
				out << time << ",-" << (50 + i % 100) << ",4,2,1,60,0,0\r\n";
			} else {
				out << time << "," << (i % 2 ? "333.333333333333" : "500") << ",4,2,1,60,1," << (i % 7 == 0 ? 1 : 0) << "\r\n";
			}
		}
		out << "\r\n[HitObjects]\r\n";
		for (int i = 0; i < 20000; i++) out << (i * 7) % 512 << "," << (i * 13) % 384 << "," << i * 100 << ",1,0,0:0:0:0:\r\n";
		return p;
	}();
	return path;
}

double secondsOf(const std::function<void()> &work) {
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void readBytes(const std::string &path) {
	File file(path, File::TYPE::READ);
	benchmark::DoNotOptimize(file.readFile());
}

void parseMetadata(const std::string &path) {
	RovaDatabaseBeatmap map(nullptr, path, "");
	benchmark::DoNotOptimize(map.loadMetadata());
}

void BM_ReadBeatmapBytes(benchmark::State &state) {
	const std::string &path = generatedBeatmapPath();
	for (auto _ : state) readBytes(path);
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadBeatmapBytes)->Unit(benchmark::kMillisecond);

void BM_LoadMetadata(benchmark::State &state) {
	const std::string &path = generatedBeatmapPath();
	for (auto _ : state) parseMetadata(path);
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadMetadata)->Unit(benchmark::kMillisecond);

// Both in the same iteration, so the ratio is not skewed by cache state between benchmarks.
void BM_MetadataParseOverRead(benchmark::State &state) {
	const std::string &path = generatedBeatmapPath();
	double read = 0.0, parse = 0.0;
	for (auto _ : state) {
		read += secondsOf([&] { readBytes(path); });
		parse += secondsOf([&] { parseMetadata(path); });
	}
	state.counters["parse_over_read"] = read > 0.0 ? parse / read : 0.0;
}
BENCHMARK(BM_MetadataParseOverRead)->Unit(benchmark::kMillisecond);

}  // namespace
