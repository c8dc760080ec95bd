// A PNG the game writes (a screenshot), read as 8-bit RGB.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lodepng.h"

// The game logs "Saving image to ..." before it encodes, so the file may still be on its way: it is
// read until it decodes, for at most three seconds.
inline bool decodeWrittenPicture(const std::string &path, std::vector<unsigned char> &rgb, unsigned &width, unsigned &height) {
	for (int attempt = 0; attempt < 60; attempt++) {
		// The decoder appends to the vector.
		rgb.clear();
		if (lodepng::decode(rgb, width, height, path, LCT_RGB, 8) == 0) return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return false;
}
