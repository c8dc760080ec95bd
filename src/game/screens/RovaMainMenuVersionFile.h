// The main menu's version.txt: one line holding the version of the game that last wrote it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

namespace RovaMainMenuVersionFile {

constexpr const char *PATH = "version.txt";

// The version number at the start of the first line; false when the line does not start with a
// finite number (the file then counts as unreadable).
inline bool parseLine(const std::string &line, float &version) {
	// Read as a C string, the line ends at its first NUL.
	const std::string text(line.c_str());
	char *end = nullptr;
	const float value = std::strtof(text.c_str(), &end);
	if (end == text.c_str() || !std::isfinite(value)) return false;
	version = value;
	return true;
}

}  // namespace RovaMainMenuVersionFile
