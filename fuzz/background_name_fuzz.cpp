// Fuzz target: any bytes as a beatmap file whose [Events] section names its background, read as
// the background-name lookup reads it on a loader thread.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/RovaDatabaseBeatmapBackgroundImagePathLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	(void)RovaDatabaseBeatmapBackgroundImagePathLoader::readBackgroundImageFileName(text);
	return 0;
}
