// The main client's beatmap database: loading a generated "rova!.db" of 100,000 difficulties into
// sets, beside only reading its bytes. The load reports its multiple of the read, and the peak
// memory it adds to the process above what was resident before it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ConVar.h"
#include "data/Packet.h"
#include "data/RovaDatabase.h"
#include "../tests/support/LibraryFiles.h"

namespace {

constexpr int NUM_ENTRIES = 100000;
const std::filesystem::path ROOT = std::filesystem::temp_directory_path() / "rova_bench_legacy_library";

// Difficulties as the main client stores them: five to a set, a few star ratings and timing
// points each, names of everyday lengths.
const std::string &databasePath() {
	static const std::string path = [] {
		std::filesystem::create_directories(ROOT);
		std::vector<LegacyBeatmapEntry> entries;
		entries.reserve(NUM_ENTRIES);
		for (int i = 0; i < NUM_ENTRIES; i++) {
			LegacyBeatmapEntry e;
			const int set = i / 5 + 1;
			e.artist = "Bench Artist " + std::to_string(set % 997);
			e.title = "A Song Title Of Usual Length " + std::to_string(set);
			e.creator = "Mapper" + std::to_string(set % 331);
			e.difficultyName = "Difficulty " + std::to_string(i % 5);
			char md5[33];
			std::snprintf(md5, sizeof md5, "%032x", i);
			e.md5hash = md5;
			e.fileName = e.artist + " - " + e.title + " (" + e.creator + ") [" + e.difficultyName + "].rova";
			for (uint32_t mods : {0u, 0x40u, 0x10u, 0x2u, 0x50u, 0x42u, 0x100u, 0x110u}) e.stars.push_back({mods, 4.0 + mods * 0.001});
			e.timingPoints.clear();
			for (int t = 0; t < 8; t++) e.timingPoints.push_back({t % 2 == 0 ? 400.0 + t : -100.0, t * 15000.25, t % 2 == 0});
			e.beatmapSetID = set;
			e.tags = "bench generated tags of some length";
			e.folderName = std::to_string(set) + " " + e.artist + " - " + e.title;
			entries.push_back(std::move(e));
		}
		const std::string file = (ROOT / RovaDatabase::LEGACY_DATABASE_FILE).string();
		writeBytesToFile(file, legacyBeatmapDatabaseBytes(20240411, entries));
		return file;
	}();
	return path;
}

// Resident set now and its peak, in KiB, from the kernel's account of this process.
long statusKiB(const char *field) {
	std::ifstream status("/proc/self/status");
	std::string line;
	const std::string prefix = std::string(field) + ":";
	while (std::getline(status, line))
		if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
	return 0;
}

// Lets the peak start again from what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double secondsSince(std::chrono::steady_clock::time_point start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Only the file's bytes into memory, as the load's first step does.
double readBytesSeconds(const std::string &path) {
	const auto start = std::chrono::steady_clock::now();
	Packet bytes = load_db(path);
	benchmark::DoNotOptimize(bytes.memory);
	std::free(bytes.memory);
	return secondsSince(start);
}

void BM_LegacyDatabaseReadBytes(benchmark::State &state) {
	const std::string &path = databasePath();
	for (auto _ : state) readBytesSeconds(path);
	state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LegacyDatabaseReadBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LegacyDatabaseLoad(benchmark::State &state) {
	const std::string &path = databasePath();
	rova_folder.setValue(EngineString((ROOT.string() + "/").c_str()));
	double loadTotal = 0.0;
	double readTotal = 0.0;
	long peakKiB = 0;
	size_t sets = 0;
	for (auto _ : state) {
		state.PauseTiming();
		readTotal += readBytesSeconds(path);
		resetPeak();
		const long before = statusKiB("VmRSS");
		state.ResumeTiming();

		const auto start = std::chrono::steady_clock::now();
		auto database = std::make_unique<RovaDatabase>(nullptr);
		database->load();  // no engine: the loader job runs at once on this thread
		loadTotal += secondsSince(start);

		state.PauseTiming();
		sets = database->getDatabaseBeatmaps().size();
		peakKiB = std::max(peakKiB, statusKiB("VmHWM") - before);
		database.reset();
		state.ResumeTiming();
	}
	state.counters["sets"] = static_cast<double>(sets);
	state.counters["peak_added_MiB"] = static_cast<double>(peakKiB) / 1024.0;
	state.counters["load_ms"] = loadTotal * 1000.0 / static_cast<double>(state.iterations());
	state.counters["read_ms"] = readTotal * 1000.0 / static_cast<double>(state.iterations());
	state.counters["x_of_read"] = loadTotal / readTotal;
}
BENCHMARK(BM_LegacyDatabaseLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
