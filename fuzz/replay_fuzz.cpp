// Fuzz target: replay bytes from outside, as a downloaded or own compressed replay and as a
// replay file of the main client, and the same bytes read as replay text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "play/RovaReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const int n = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
	RovaReplayFile::decompressFrames(data, n);
	RovaReplayFile::readLegacyReplay(data, n);
	RovaReplayFile::textToFrames(std::string(reinterpret_cast<const char *>(data), size));
	return 0;
}
