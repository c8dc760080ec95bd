// The replay codec on a 10-minute replay (36,000 frames at 60 a second): compressing and
// decompressing it beside `xz --format=lzma -6` doing the same on the same text (the figures give
// the ratio, which should stay at most 1.1), and the decoder's peak memory as a counter.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "play/RovaReplayFile.h"

namespace {

constexpr int NUM_FRAMES = 36000;

// A cursor circling over the playfield with the keys pressed now and then, as a play records it.
const std::vector<RovaReplayFile::Frame> &tenMinutes() {
	static const std::vector<RovaReplayFile::Frame> frames = [] {
		std::vector<RovaReplayFile::Frame> out;
		int64_t time = 0;
		for (int i = 0; i < NUM_FRAMES; i++) {
			const int64_t delta = 16 + (i % 3 == 0 ? 1 : 0);
			time += delta;
			const float a = static_cast<float>(i) * 0.05f;
			const uint8_t keys = (i / 20) % 4 == 0 ? (i % 2 == 0 ? 5 : 10) : 0;
			out.push_back({time, delta, 256.0f + 180.0f * std::cos(a) + static_cast<float>(i % 7), 192.0f + 140.0f * std::sin(a * 1.3f), keys});
		}
		return out;
	}();
	return frames;
}

std::filesystem::path scratch(const char *name) { return std::filesystem::temp_directory_path() / name; }

// Runs a shell command; false when it fails.
bool run(const std::string &command) { return std::system(command.c_str()) == 0; }

void BM_ReplayCompress(benchmark::State &state) {
	const std::vector<RovaReplayFile::Frame> &frames = tenMinutes();
	size_t size = 0;
	for (auto _ : state) {
		uint8_t *data = nullptr;
		int n = 0;
		RovaReplayFile::compressFrames(frames, &data, &n);
		benchmark::DoNotOptimize(data);
		size = static_cast<size_t>(n);
		std::free(data);
	}
	state.counters["compressed_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ReplayCompress)->Unit(benchmark::kMillisecond);

void BM_ReplayDecompress(benchmark::State &state) {
	const std::vector<uint8_t> bytes = RovaReplayFile::compressFrames(tenMinutes());
	for (auto _ : state) benchmark::DoNotOptimize(RovaReplayFile::decompressFrames(bytes.data(), static_cast<int>(bytes.size())));

	// The decoder's memory once it has read the header: what one replay costs to decode.
	lzma_stream stream = LZMA_STREAM_INIT;
	uint64_t peak = 0;
	if (lzma_alone_decoder(&stream, RovaReplayFile::DECODER_MEMORY_LIMIT) == LZMA_OK) {
		std::vector<uint8_t> out(1 << 16);
		stream.next_in = bytes.data();
		stream.avail_in = bytes.size();
		lzma_ret ret = LZMA_OK;
		while (ret == LZMA_OK) {
			stream.next_out = out.data();
			stream.avail_out = out.size();
			ret = lzma_code(&stream, LZMA_FINISH);
			peak = std::max(peak, lzma_memusage(&stream));
		}
	}
	lzma_end(&stream);
	state.counters["decoder_peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_ReplayDecompress)->Unit(benchmark::kMillisecond);

// The reference: the xz tool on the same replay text, through the file system (its start-up is
// part of the figure, which favours us slightly).
void BM_XzLzma6Compress(benchmark::State &state) {
	const std::filesystem::path text = scratch("rova_bench_replay.txt");
	std::ofstream(text, std::ios::binary) << RovaReplayFile::framesToText(tenMinutes());
	const std::string command = "xz --format=lzma -6 -c " + text.string() + " > " + scratch("rova_bench_replay.lzma").string();
	for (auto _ : state)
		if (!run(command)) state.SkipWithError("xz is not installed");
}
BENCHMARK(BM_XzLzma6Compress)->Unit(benchmark::kMillisecond);

void BM_XzLzma6Decompress(benchmark::State &state) {
	const std::filesystem::path text = scratch("rova_bench_replay.txt");
	const std::filesystem::path packed = scratch("rova_bench_replay.lzma");
	std::ofstream(text, std::ios::binary) << RovaReplayFile::framesToText(tenMinutes());
	if (!run("xz --format=lzma -6 -c " + text.string() + " > " + packed.string())) {
		state.SkipWithError("xz is not installed");
		return;
	}
	const std::string command = "xz --format=lzma -d -c " + packed.string() + " > /dev/null";
	for (auto _ : state) run(command);
}
BENCHMARK(BM_XzLzma6Decompress)->Unit(benchmark::kMillisecond);

}  // namespace
