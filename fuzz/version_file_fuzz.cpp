// Fuzz target: any bytes as the first line of the main menu's version.txt.
#include <cstddef>
#include <cstdint>
#include <string>

#include "screens/RovaMainMenuVersionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string line(reinterpret_cast<const char *>(data), size);
	float version = 0.0f;
	if (RovaMainMenuVersionFile::parseLine(line, version) && !std::isfinite(version)) __builtin_trap();
	return 0;
}
