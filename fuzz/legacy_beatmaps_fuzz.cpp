// Fuzz target: the main client's "rova!.db" of any bytes, loaded the way the library loads it,
// with its upper version limit ignored so every layout reaches the entry reader.
//
// The bytes go to a private temporary folder that stands for the main client's folder; no engine
// runs, so the load happens at once on this thread and no folder is scanned.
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
		const std::filesystem::path path = std::filesystem::temp_directory_path() / ("rova_legacy_beatmaps_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(path);
		std::filesystem::current_path(path);
		rova_folder.setValue(EngineString((path.string() + "/").c_str()));
		rova_database_ignore_version.setValue(1.0f);
		return path.string() + "/";
	}();
	return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = mainFolder() + RovaDatabase::LEGACY_DATABASE_FILE;
	if (FILE *file = std::fopen(path.c_str(), "wb")) {
		std::fwrite(data, 1, size, file);
		std::fclose(file);
	}
	RovaDatabase database(nullptr);
	database.load();
	return 0;
}
