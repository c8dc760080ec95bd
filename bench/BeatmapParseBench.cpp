// Metadata parsing of large generated beatmaps against only reading the same bytes and against an
// MD5 over them.
//
// The parse reads the file once (for the MD5 and the lines), so "parse_over_read" is the cost of
// the line matching and the tempo summary relative to the file read itself. "parse_over_md5" sets
// the whole parse against the MD5 it must compute anyway (MD5 is the floor: it reads every byte),
// on a timing-heavy file (range 0) and a file made mostly of hit objects (range 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "File.h"
#include "Md5.h"
#include "data/RovaBeatmapText.h"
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

// 2,000 timing points and 150,000 hit objects of every kind.
const std::string &hitObjectBeatmapPath() {
	static const std::string path = [] {
		const std::string p = (std::filesystem::temp_directory_path() / "rova_bench_objects.rova").string();
		std::ofstream out(p, std::ios::binary);
		out << "rova file format v14\r\n\r\n[General]\r\nAudioFilename: audio.mp3\r\nPreviewTime: 1000\r\nMode: 0\r\n\r\n"
		       "[Metadata]\r\nTitle:Objects\r\nArtist:Generator\r\nCreator:bench\r\nVersion:Objects\r\n\r\n[Difficulty]\r\n"
		       "HPDrainRate:5\r\nCircleSize:4\r\nOverallDifficulty:8\r\nApproachRate:9\r\nSliderMultiplier:1.4\r\n"
		       "SliderTickRate:1\r\n\r\n[TimingPoints]\r\n";
		for (int i = 0; i < 2000; i++) out << i * 5000 << "," << (i % 2 ? "-100" : "400") << ",4,2,1,60," << (i % 2 ? 0 : 1) << ",0\r\n";
		out << "\r\n[HitObjects]\r\n";
		for (int i = 0; i < 150000; i++) {
			const int x = (i * 7) % 512, y = (i * 13) % 384, t = i * 60;
			if (i % 3 == 0)
				out << x << "," << y << "," << t << ",2,0,B|" << (x + 40) % 512 << ":" << (y + 30) % 384 << "|" << (x + 80) % 512 << ":" << y
				    << ",1,90,2|0,0:0|0:0,0:0:0:0:\r\n";
			else if (i % 97 == 0)
				out << "256,192," << t << ",12,0," << t + 50 << ",0:0:0:0:\r\n";
			else
				out << x << "," << y << "," << t << ",1,0,0:0:0:0:\r\n";
		}
		return p;
	}();
	return path;
}

void md5Bytes(const std::string &path) {
	File file(path, File::TYPE::READ);
	const unsigned char *bytes = file.readFile();
	Md5 digest;
	digest.update(bytes, static_cast<unsigned>(file.getFileSize()));
	benchmark::DoNotOptimize(digest.finalize().getDigest());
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

void BM_MetadataParseOverMd5(benchmark::State &state) {
	const std::string &path = state.range(0) == 0 ? generatedBeatmapPath() : hitObjectBeatmapPath();
	double md5 = 0.0, parse = 0.0;
	for (auto _ : state) {
		md5 += secondsOf([&] { md5Bytes(path); });
		parse += secondsOf([&] { parseMetadata(path); });
	}
	state.counters["parse_over_md5"] = md5 > 0.0 ? parse / md5 : 0.0;
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_MetadataParseOverMd5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The timing lines of the timing-heavy file alone, already in memory: through the line scanner
// (range 0) and where the reader may take its shortcut for the usual shape (range 1).
void BM_TimingLines(benchmark::State &state) {
	File file(generatedBeatmapPath(), File::TYPE::READ);
	const std::string_view text(reinterpret_cast<const char *>(file.readFile()), file.getFileSize());
	std::vector<std::string_view> lines;
	const size_t first = text.find("[TimingPoints]\r\n") + 16, last = text.find("\r\n\r\n[HitObjects]");
	RovaBeatmapText::forEachLine(text.substr(first, last - first), true, [&](std::string_view line) {
		lines.push_back(line);
		return true;
	});
	const char *const readableEnd = state.range(0) == 0 ? nullptr : text.data() + text.size();
	for (auto _ : state) {
		uint64_t index = 0;
		for (std::string_view line : lines) {
			RovaDatabaseBeatmap::TimingPoint point;
			benchmark::DoNotOptimize(RovaBeatmapText::parseTimingPointLine(line, index++, point, readableEnd));
			benchmark::DoNotOptimize(point);
		}
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_TimingLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
