// Fuzz target: a "stars.cache" of any bytes, read as the library's loader thread reads it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "ConVar.h"
#include "data/RovaDatabase.h"

// The first call makes a temporary folder the working directory; every call then overwrites the
// cache file with its input and loads it into a fresh map, so no stars carry over between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool ready = [] {
		// The process id gives fuzzers running side by side separate folders.
		const std::filesystem::path folder =
		    std::filesystem::temp_directory_path() / ("rova_stars_cache_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(folder);
		std::filesystem::current_path(folder);
		rova_database_stars_cache_enabled.setValue(1.0f);
		return true;
	}();
	(void)ready;

	if (FILE *file = std::fopen(RovaDatabase::STARS_CACHE_FILE, "wb")) {
		std::fwrite(data, 1, size, file);
		std::fclose(file);
	}
	std::unordered_map<Md5HexDigest, float> stars;
	RovaDatabase::loadStars(stars);
	return 0;
}
