// Fuzz target: a skin.ini from a downloaded or hand-made skin, read into a skin's values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "play/skin/RovaSkinIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	RovaSkinIniValues values;
	RovaSkinIni::parse(std::string_view(reinterpret_cast<const char *>(data), size), values);
	// Whatever the file says, a prefix never leaves the skin folder.
	for (const std::string *prefix : {&values.comboPrefix, &values.scorePrefix, &values.hitCirclePrefix}) {
		if (!RovaSkinIni::isPrefixInsideSkin(*prefix)) __builtin_trap();
	}
	return 0;
}
