// Fuzz target: any bytes as a downloaded beatmap-set archive. Extraction may refuse it, but every
// file it writes must lie inside the set folder, and nothing may be a link.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "online/RovaDownloads.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const fs::path root = fs::temp_directory_path() / ("beatmapset_zip_fuzz." + std::to_string(getpid()));
	const fs::path set = root / "maps" / "1.part";
	fs::remove_all(root);
	fs::create_directories(root / "maps");

	extract_beatmapset_zip(data, size, set.string());

	// Nothing is ever created as a link, so the names as listed are where the files are.
	for (const auto &entry : fs::recursive_directory_iterator(root)) {
		if (entry.is_symlink()) __builtin_trap();
		if (entry.path() == root / "maps") continue;
		if (std::mismatch(set.begin(), set.end(), entry.path().begin(), entry.path().end()).first != set.end()) __builtin_trap();
	}
	fs::remove_all(root);
	return 0;
}
