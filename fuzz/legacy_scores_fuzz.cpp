// Fuzz target: the main client's "scores.db" of any bytes, imported the way the library's score
// load imports it.
//
// The working folder is a private temporary folder without an own score file; the main client's
// folder is a folder inside it. No engine runs, so the load happens at once on this thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "ConVar.h"
#include "data/RovaDatabase.h"

namespace {

const std::string &mainFolder() {
	static const std::string folder = [] {
		const std::filesystem::path work = std::filesystem::temp_directory_path() / ("rova_legacy_scores_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(work / "main");
		std::filesystem::current_path(work);
		const std::string path = (work / "main").string() + "/";
		rova_folder.setValue(EngineString(path.c_str()));
		return path;
	}();
	return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = mainFolder() + RovaDatabase::LEGACY_SCORES_FILE;
	if (FILE *file = std::fopen(path.c_str(), "wb")) {
		std::fwrite(data, 1, size, file);
		std::fclose(file);
	}
	RovaDatabase database(nullptr);
	database.load();
	return 0;
}
