// The background pp recalculation over a generated library of 1,000 maps (one own score each,
// 600 circles of typical spacing and density): scores recalculated per second on one thread,
// against a bare loop of the three calculations it runs per score (objects loaded, stars, pp) over
// the same maps. "maps_per_s" is the figure to compare; the recalculator's copies, private
// metadata reads and write-back should cost within 10 % of the bare loop ("overhead_percent").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "screens/RovaUserStatsScreenBackgroundPPRecalculator.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/FolderEnvironment.h"
#include "support/RovaTestSupport.h"

namespace {

constexpr int NUM_MAPS = 1000;

struct Library {
	Library() {
		TestBeatmap spec;
		spec.musicSeconds = 0.0;
		spec.AR = 9.0f;
		spec.OD = 8.0f;
		for (int i = 0; i < 600; i++) spec.circles.push_back({64 + (i * 97) % 384, 48 + (i * 61) % 288, 1000 + i * 180L, i % 4 == 0});
		RovaDatabase *db = game.app->getSongBrowser()->getDatabase();
		for (int m = 0; m < NUM_MAPS; m++) {
			std::unique_ptr<RovaDatabaseBeatmap> written = writeTestBeatmap(game.app, "ppbench/" + std::to_string(m), spec);
			RovaDatabaseBeatmap *set = db->addBeatmap(written->folder);
			if (set == nullptr) continue;
			RovaDatabase::Score s;
			s.playerName = "Ana";
			s.unixTimestamp = static_cast<uint64_t>(m + 1);
			s.num300s = 590;
			s.num100s = 10;
			s.comboMax = 600;
			s.AR = 9.0f;
			s.CS = 4.0f;
			s.OD = 8.0f;
			s.HP = 5.0f;
			s.speedMultiplier = 1.0f;
			db->addScoreRaw(set->getDifficulties().front()->md5hash, s);
			files.push_back(set->getDifficulties().front()->filePath);
		}
	}
	RovaHeadless game{new WithFolders<RovaTestEnvironment>()};
	std::vector<std::string> files;
};

// One pass of the recalculator over the library, its main-thread halves included.
int64_t recalculatorPass(Library &lib) {
	RovaUserStatsScreenBackgroundPPRecalculator r(lib.game.app, "Ana", false);
	r.loadAsync();
	r.load();
	return r.getNumScoresRecalculated();
}

// The three calculations alone, over the same maps.
int64_t bareLoopPass(const Library &lib) {
	const std::atomic<bool> dead{false};
	int64_t maps = 0;
	for (const std::string &file : lib.files) {
		RovaDatabaseBeatmap::DifficultyObjectsResult objects = RovaDatabaseBeatmap::loadDifficultyHitObjects(file, 9.0f, 4.0f, 1.0f, false, dead);
		double aim = 0, aimSliderFactor = 0, speed = 0, speedNotes = 0;
		RovaDifficultyCalculator::calculateStars(objects.diffobjects, 4.0f, 8.0f, 1.0f, false, false, &aim, &aimSliderFactor, &speed, &speedNotes,
		                                        -1, nullptr, nullptr, dead);
		const int n = static_cast<int>(objects.diffobjects.size());
		benchmark::DoNotOptimize(RovaDifficultyCalculator::calculatePP(0, 1.0, 9.0, 8.0, aim, aimSliderFactor, speed, speedNotes, n, n, 0, 0,
		                                                               objects.maxPossibleCombo, 600, 0, 590, 10, 0));
		maps++;
	}
	return maps;
}

double secondsOf(const std::function<void()> &pass) {
	const auto start = std::chrono::steady_clock::now();
	pass();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two in turns over one library, the best pass of each counted, so that the load others put
// on the machine falls on both alike. "overhead_percent" is the recalculator's time over the bare
// loop's.
void BM_PPRecalculatorAgainstBareLoop(benchmark::State &state) {
	Library lib;
	double recalculator = 1e9, bare = 1e9;
	int64_t scores = 0, maps = 0;
	for (auto _ : state) {
		recalculator = std::min(recalculator, secondsOf([&] { scores = recalculatorPass(lib); }));
		bare = std::min(bare, secondsOf([&] { maps = bareLoopPass(lib); }));
	}
	state.counters["maps_per_s"] = static_cast<double>(scores) / recalculator;
	state.counters["bare_maps_per_s"] = static_cast<double>(maps) / bare;
	state.counters["overhead_percent"] = (recalculator / bare - 1.0) * 100.0;
}
BENCHMARK(BM_PPRecalculatorAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
