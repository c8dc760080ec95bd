// Unpacking a downloaded beatmap set: a 50 MB archive of 200 files in 10 folders, extracted from
// memory with every check (names, links, entry and size limits, new files only), beside libzip
// writing the same entries with none of them. The ratio of the two times is the checks' cost;
// the first figure is also what the frame that finishes the download spends.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "online/RovaDownloads.h"

namespace fs = std::filesystem;

namespace {

constexpr int NUM_FILES = 200;
constexpr size_t FILE_SIZE = 250 * 1000;

const fs::path &workFolder() {
	static const fs::path folder = fs::temp_directory_path() / "rova_bench_beatmapset";
	return folder;
}

// Sound files do not compress; half random bytes and half text stand in for a set's mix.
const std::vector<uint8_t> &archive() {
	static const std::vector<uint8_t> bytes = [] {
		fs::create_directories(workFolder());
		const std::string path = (workFolder() / "set.zip").string();
		zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
		std::mt19937 random(42);
		static std::vector<std::string> contents(NUM_FILES);
		for (int i = 0; i < NUM_FILES; i++) {
			std::string &content = contents[static_cast<size_t>(i)];
			content.resize(FILE_SIZE);
			for (size_t b = 0; b < FILE_SIZE; b++)
				content[b] = b < FILE_SIZE / 2 ? static_cast<char>(random()) : "hit objects 256,192,1000\n"[b % 25];
			const std::string name = "folder" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bin";
			zip_source_t *source = zip_source_buffer(zip, content.data(), content.size(), 0);
			zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
		}
		zip_close(zip);
		std::ifstream in(path, std::ios::binary);
		std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		fs::remove(path);
		return data;
	}();
	return bytes;
}

// libzip alone: every entry written where its name says.
void plainExtract(const std::vector<uint8_t> &data, const fs::path &folder) {
	zip_source_t *source = zip_source_buffer_create(data.data(), data.size(), 0, nullptr);
	zip_t *zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
	std::vector<char> buffer(256 * 1024);
	const zip_int64_t count = zip_get_num_entries(zip, 0);
	for (zip_int64_t i = 0; i < count; i++) {
		const fs::path path = folder / zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
		fs::create_directories(path.parent_path());
		zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
		FILE *out = std::fopen(path.c_str(), "wb");
		for (zip_int64_t got; (got = zip_fread(file, buffer.data(), buffer.size())) > 0;)
			std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out);
		std::fclose(out);
		zip_fclose(file);
	}
	zip_discard(zip);
}

void BM_BeatmapSetExtractChecked(benchmark::State &state) {
	const std::vector<uint8_t> &data = archive();
	const fs::path folder = workFolder() / "checked";
	for (auto _ : state) {
		state.PauseTiming();
		fs::remove_all(folder);
		state.ResumeTiming();
		if (!extract_beatmapset_zip(data.data(), data.size(), folder.string())) state.SkipWithError("extraction failed");
	}
	fs::remove_all(folder);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * NUM_FILES * static_cast<int64_t>(FILE_SIZE));
}
BENCHMARK(BM_BeatmapSetExtractChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BeatmapSetExtractPlainLibzip(benchmark::State &state) {
	const std::vector<uint8_t> &data = archive();
	const fs::path folder = workFolder() / "plain";
	for (auto _ : state) {
		state.PauseTiming();
		fs::remove_all(folder);
		state.ResumeTiming();
		plainExtract(data, folder);
	}
	fs::remove_all(folder);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * NUM_FILES * static_cast<int64_t>(FILE_SIZE));
}
BENCHMARK(BM_BeatmapSetExtractPlainLibzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
