// Cost of rebuilding the song browser's score list with 1,000 local scores of the selected
// difficulty (every row's texts, date, age and tooltip prepared, the list laid out), on the null
// renderer with the generated default skin. The design's budget is 20 ms a rebuild.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Rova.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "support/RovaTestSupport.h"
#include "support/ScoreRecords.h"
#include "support/SyntheticLibrary.h"

namespace {

constexpr int SCORES = 1000;

std::string folderWithDefaultSkin() {
	for (const char *candidate : {".", "build/testwork", "../testwork", "testwork"})
		if (std::filesystem::exists(std::string(candidate) + "/materials/default/skin.ini")) return candidate;
	return ".";
}

void BM_ScoreListRebuild(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	{
		auto game = std::make_unique<RovaHeadless>();
		RovaSongBrowser *browser = game->app->getSongBrowser();
		browser->setVisible(true);
		for (int i = 0; i < 20000 && browser->isLoadingBeatmaps(); i++) game->frame();
		SyntheticLibrary library;
		RovaDatabaseBeatmap *difficulty = library.add(SyntheticSet{})->getDifficulties()[0];
		browser->setSelectedDifficulty(difficulty);
		for (int i = 0; i < SCORES; i++) {
			RovaDatabase::Score score = makeScore(1700000000 + static_cast<uint64_t>(i) * 3600, 100000 + static_cast<uint64_t>(i) * 7919 % 900000,
			                                      i % 2 == 0 ? "Alice" : "Bob", 300 - i % 50);
			score.num100s = i % 50;
			score.comboMax = 200 + i % 100;
			score.maxPossibleCombo = 300;
			score.modsLegacy = (i % 3 == 0) ? 0x18u : 0x40u;
			score.speedMultiplier = (score.modsLegacy & 0x40) != 0 ? 1.5f : 1.0f;
			score.pp = 100.0f + static_cast<float>(i % 200);
			score.experimentalModsConVars = i % 5 == 0 ? "rova_mod_wobble;" : "";
			browser->getDatabase()->addScoreRaw(difficulty->md5hash, score);
		}
		browser->rebuildScoreButtons();  // the pool is made once
		for (auto _ : state) browser->rebuildScoreButtons();
		state.counters["rows"] = static_cast<double>(browser->getScoreButtonPool().size());
		browser->setSelectedDifficulty(nullptr);
	}
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_ScoreListRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
