// Fuzz target of the music browser's name order: two file names from the input (split at the
// first NUL byte) are compared both ways. Names come from whatever a folder holds, so the
// comparison must stay inside both names and never call each name the smaller one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "musicplayer/SFNaturalOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string_view input(reinterpret_cast<const char *>(data), size);
	const size_t split = input.find('\0');
	const std::string_view a = input.substr(0, split);
	const std::string_view b = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
	if (naturalLess(a, b) && naturalLess(b, a)) std::abort();
	if (naturalLess(a, a)) std::abort();
	return 0;
}
