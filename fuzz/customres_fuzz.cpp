// Fuzz target: any bytes as the settings screen's ./cfg/customres.cfg.
#include <cstddef>
#include <cstdint>
#include <string>

#include "options/RovaResolutionList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string text(reinterpret_cast<const char *>(data), size);
	for (const Vector2 &s : RovaResolutionList::parseCustomFile(text))
		if (s.x < 320.0f || s.y < 240.0f) __builtin_trap();
	return 0;
}
