// The resolution list's sizes and the customres.cfg reader.
#include "options/RovaResolutionList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace RovaResolutionList {

namespace {

// A decimal integer at p (leading blanks and a sign allowed, as the console writes them); p moves
// past it. False when no digits follow or the number does not fit an int.
bool readInt(const char *&p, int &out) {
	char *end = nullptr;
	// strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
	// reject a good number.
	errno = 0;
	const long v = std::strtol(p, &end, 10);
	if (end == p || errno == ERANGE || v < -2147483647L || v > 2147483647L) return false;
	out = static_cast<int>(v);
	p = end;
	return true;
}

std::string format(Vector2 size) {
	// Rounds to the nearest whole pixel instead of cutting the fraction: 1919.6 becomes "1920".
	return std::to_string(static_cast<int>(std::lround(size.x))) + "x" + std::to_string(static_cast<int>(std::lround(size.y)));
}

}  // namespace

const std::vector<Vector2> &builtInSizes() {
	static const std::vector<Vector2> sizes = {
	    {800, 600},   {1024, 768},  {1152, 864},  {1280, 960},  {1280, 1024}, {1600, 1200}, {1920, 1440},
	    {2560, 1920}, {1024, 600},  {1280, 720},  {1280, 768},  {1280, 800},  {1360, 768},  {1366, 768},
	    {1440, 900},  {1600, 900},  {1600, 1024}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440},
	    {2560, 1600}, {3840, 2160}, {5120, 2880}, {7680, 4320}, {4096, 2160},
	};
	return sizes;
}

bool parseCustomLine(const std::string &line, Vector2 &size) {
	if (line.find("//") != std::string::npos) return false;
	const char *p = line.c_str();
	int width = 0, height = 0;
	// The "x" must follow the width's digits directly, so "1280 x720" fails, while "1280x 720"
	// passes because readInt skips blanks. Text after the height is ignored.
	if (!readInt(p, width) || *p != 'x') return false;
	p++;
	if (!readInt(p, height)) return false;
	if (width < 320 || height < 240) return false;
	// The caller's size is written on success alone.
	size = Vector2(static_cast<float>(width), static_cast<float>(height));
	return true;
}

std::vector<Vector2> parseCustomFile(const std::string &text) {
	std::vector<Vector2> sizes;
	std::istringstream lines(text);
	std::string line;
	while (std::getline(lines, line)) {
		// getline keeps the "\r" of a Windows line end.
		if (!line.empty() && line.back() == '\r') line.pop_back();
		Vector2 size;
		if (parseCustomLine(line, size)) sizes.push_back(size);
	}
	return sizes;
}

std::vector<std::string> entries(Vector2 nativeSize, const std::vector<Vector2> &customSizes) {
	std::vector<Vector2> sizes = builtInSizes();
	bool listed = false;
	for (const Vector2 &s : sizes) listed = listed || (s.x == nativeSize.x && s.y == nativeSize.y);
	// Appended before the filter below, which it passes by equality, so a native size missing from
	// the table is listed last among the built-in ones.
	if (!listed) sizes.push_back(nativeSize);

	std::vector<std::string> out;
	// Both sides must fit: a 1366x768 monitor keeps 1280x768 but drops 1280x800.
	for (const Vector2 &s : sizes)
		if (s.x <= nativeSize.x && s.y <= nativeSize.y) out.push_back(format(s));
	// Custom sizes skip the fit test and are not checked for duplicates.
	for (const Vector2 &s : customSizes) out.push_back(format(s));
	return out;
}

}  // namespace RovaResolutionList
