// Fuzz target: a "scores.db" of any bytes, read as the library's loader job reads it, then the
// records it kept sorted by every order and counted into the player statistics, as the song
// browser would use them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "ConVar.h"
#include "data/RovaDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ConVar *const sortingType = [] {
		const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("rova_scores_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(folder);
		std::filesystem::current_path(folder);
		return convar->getConVarByName("rova_songbrowser_scores_sortingtype", false);
	}();

	if (FILE *file = std::fopen(RovaDatabase::SCORES_FILE, "wb")) {
		std::fwrite(data, 1, size, file);
		std::fclose(file);
	}

	RovaDatabase database(nullptr);
	RovaDatabase::ScoresRead read;
	database.loadScores(read);
	database.getScores() = std::move(read.scores);

	for (const RovaDatabase::SCORE_SORTING_METHOD &method : database.getScoreSortingMethods()) {
		if (sortingType != nullptr) sortingType->setValue(method.name);
		for (const auto &[md5hash, list] : database.getScores()) database.sortScores(md5hash);
	}
	for (const EngineString &name : database.getPlayerNamesWithPPScores()) database.calculatePlayerStats(name);
	return 0;
}
