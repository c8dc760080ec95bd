// Fuzz target: a "collections.db" of any bytes, read the way the library reads its own file.
//
// The bytes go to a file in a private temporary folder (the reader takes a path, and writes its
// one-time backup beside it); the library has no beatmaps, so nothing resolves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "data/RovaDatabase.h"

namespace {

const std::filesystem::path &workFolder() {
	static const std::filesystem::path folder = [] {
		std::filesystem::path path = std::filesystem::temp_directory_path() / ("rova_collections_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(path);
		std::filesystem::current_path(path);
		return path;
	}();
	return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	workFolder();
	if (FILE *file = std::fopen(RovaDatabase::COLLECTIONS_FILE, "wb")) {
		std::fwrite(data, 1, size, file);
		std::fclose(file);
	}
	const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> none;
	RovaDatabase database(nullptr);
	database.loadCollections(RovaDatabase::COLLECTIONS_FILE, false, none, none);
	database.loadCollections(RovaDatabase::COLLECTIONS_FILE, true, none, none);
	return 0;
}
