// The beatmap library: the folder scan over 1,000 generated song folders (folders per second and
// the longest frame slice), and the MD5 lookup over 100,000 difficulties beside a bare hash map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Md5.h"
#include "Timer.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "resources/ResourceManager.h"
#include "../tests/support/FolderEnvironment.h"

namespace {

// Both the number of folders written and the multiplier for the rate counter, so the two cannot
// drift apart.
constexpr int NUM_FOLDERS = 1000;
// The scan's folders go in ROOT/Songs and the lookup's in ROOT/lookup/Songs, so each benchmark
// picks its library by pointing rova_folder at the parent of its own Songs.
const std::filesystem::path ROOT = std::filesystem::temp_directory_path() / "rova_bench_library";

// One difficulty of a few timing points per folder, as small real beatmaps look to the scan.
void makeSongFolders() {
	// Holds for one process only: a new run writes all the files again, while a repeated call
	// within the run returns at once.
	static bool made = false;
	if (made) return;
	for (int i = 0; i < NUM_FOLDERS; i++) {
		const std::filesystem::path folder = ROOT / "Songs" / ("set " + std::to_string(i));
		std::filesystem::create_directories(folder);
		std::ofstream(folder / "map.rova") << "rova file format v14\n\n[General]\nAudioFilename: audio.mp3\nMode: 0\n\n[Metadata]\nTitle:Song "
		                                   << i << "\nArtist:Bench\nVersion:Normal\n\n[Difficulty]\nOverallDifficulty:5\n\n"
		                                   << "[TimingPoints]\n0,500,4,2,0,100,1,0\n16000,-50,4,2,0,100,0,0\n32000,400,4,2,0,100,1,0\n";
	}
	made = true;
}

void BM_FolderScan(benchmark::State &state) {
	makeSongFolders();
	new Engine(new FolderEnvironment(), "");
	rova_folder.setValue(EngineString((ROOT.string() + "/").c_str()));
	ConVar *threads = convar->getConVarByName("rm_numthreads", false);
	const float oldThreads = threads->getFloat();
	threads->setValue(0.0f);  // the loader job's half runs at once; the scan is what is measured

	// Kept across all iterations, so it ends as the single longest update of the whole run. The
	// call to load is timed by the benchmark but belongs to no slice.
	double longestSlice = 0.0;
	for (auto _ : state) {
		// Built anew inside the loop so that each iteration scans from nothing; its destruction is
		// therefore part of the measured time too.
		RovaDatabase database(nullptr);
		database.load();
		while (database.isLoading()) {
			const double start = Timer::monotonicSeconds();
			database.update();
			longestSlice = std::max(longestSlice, Timer::monotonicSeconds() - start);
		}
		benchmark::DoNotOptimize(database.getDatabaseBeatmaps().size());
	}
	// kIsRate divides the total by the measured time: 3 iterations give 3,000 folders, which over
	// 1.5 seconds would show as 2,000 per second.
	state.counters["folders_per_second"] = benchmark::Counter(static_cast<double>(NUM_FOLDERS) * static_cast<double>(state.iterations()),
	                                                          benchmark::Counter::kIsRate);
	state.counters["longest_frame_slice_ms"] = longestSlice * 1000.0;

	threads->setValue(oldThreads);
	delete engine;
}
BENCHMARK(BM_FolderScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- MD5 lookups --------------------------------------------------------------------------------

// 1,000 folders of 100 difficulties each, scanned once: the library both lookups answer from.
struct LookupLibrary {
	// The map's raw pointers come from this database, so it has to stay alive beside them. Holding
	// it by pointer keeps its address unchanged when the struct is moved.
	std::unique_ptr<RovaDatabase> database;
	std::vector<Md5HexDigest> keys;
	std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> bareMap;
};

// Built on the first call and shared by both lookup benchmarks, which call it before their timed
// loops.
const LookupLibrary &lookupLibrary() {
	static LookupLibrary library = [] {
		const std::filesystem::path root = ROOT / "lookup";
		for (int s = 0; s < 1000; s++) {
			const std::filesystem::path folder = root / "Songs" / ("set " + std::to_string(s));
			// 99.rova is written last, so its presence marks a complete folder, and one cut short
			// is written again. Folders stay between runs, so a change to the generated text shows
			// only once they are deleted.
			if (std::filesystem::exists(folder / "99.rova")) continue;
			std::filesystem::create_directories(folder);
			for (int d = 0; d < 100; d++)
				std::ofstream(folder / (std::to_string(d) + ".rova")) << "rova file format v14\n[Metadata]\nTitle:" << s << "\nVersion:" << d
				                                                      << "\n[TimingPoints]\n0,500\n";
		}

		new Engine(new FolderEnvironment(), "");
		rova_folder.setValue(EngineString((root.string() + "/").c_str()));
		LookupLibrary out;
		out.database = std::make_unique<RovaDatabase>(nullptr);
		out.database->load();
		while (out.database->isLoading()) {
			// The loader thread count is left alone here, unlike in the folder scan, so the
			// resource manager is updated along with the database until loading ends.
			engine->getResourceManager()->update();
			out.database->update();
		}
		for (RovaDatabaseBeatmap *set : out.database->getDatabaseBeatmaps())
			for (RovaDatabaseBeatmap *difficulty : set->getDifficulties()) {
				out.keys.push_back(difficulty->md5hash);
				// On a repeated hash emplace keeps the first difficulty, while keys receives the
				// hash again.
				out.bareMap.emplace(difficulty->md5hash, difficulty);
			}
		delete engine;  // a finished library needs no engine
		// Looked up in a scattered order, as user actions would.
		std::shuffle(out.keys.begin(), out.keys.end(), std::mt19937(27));
		return out;
	}();
	return library;
}

void BM_Md5LookupLibrary(benchmark::State &state) {
	const LookupLibrary &library = lookupLibrary();
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(library.database->getBeatmapDifficulty(library.keys[i]));
		// Wraps to the first key after the last, which avoids a division in the timed loop. It
		// relies on keys not being empty, as the index is used before this check.
		if (++i == library.keys.size()) i = 0;
	}
	// Reads 100,000 (1,000 folders of 100) when every generated difficulty was loaded.
	state.counters["difficulties"] = static_cast<double>(library.keys.size());
}
BENCHMARK(BM_Md5LookupLibrary);

// Walks the same keys in the same order as the library lookup, so the gap between the two times is
// what getBeatmapDifficulty costs beyond a plain find.
void BM_Md5LookupBareMap(benchmark::State &state) {
	const LookupLibrary &library = lookupLibrary();
	size_t i = 0;
	for (auto _ : state) {
		const auto found = library.bareMap.find(library.keys[i]);
		benchmark::DoNotOptimize(found != library.bareMap.end() ? found->second : nullptr);
		if (++i == library.keys.size()) i = 0;
	}
}
BENCHMARK(BM_Md5LookupBareMap);

}  // namespace
