// The engine's colour value: 32-bit ARGB, alpha in the top byte.
#pragma once

#include <cstdint>

using Color = uint32_t;

// Packs and unpacks channels by mask and shift, without clamping: 256 is stored as 0 and -1 as
// 255.
constexpr Color COLOR(int a, int r, int g, int b) {
	// Cast before shifting, because 255 << 24 does not fit a signed int.
	return (static_cast<Color>(a & 0xff) << 24) | (static_cast<Color>(r & 0xff) << 16) |
	       (static_cast<Color>(g & 0xff) << 8) | static_cast<Color>(b & 0xff);
}

constexpr int COLOR_GET_Ai(Color c) { return static_cast<int>((c >> 24) & 0xff); }
constexpr int COLOR_GET_Ri(Color c) { return static_cast<int>((c >> 16) & 0xff); }
constexpr int COLOR_GET_Gi(Color c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int COLOR_GET_Bi(Color c) { return static_cast<int>(c & 0xff); }
