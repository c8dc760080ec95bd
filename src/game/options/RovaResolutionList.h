// The sizes the settings screen's "Select Resolution" list offers: the built-in sizes that fit
// the monitor (its own size added once), then the sizes of `./cfg/customres.cfg`.
#pragma once

#include <string>
#include <vector>

#include "Vectors.h"

namespace RovaResolutionList {

// The built-in sizes, in list order.
const std::vector<Vector2> &builtInSizes();

// One line of customres.cfg, "<width>x<height>" in decimal: false for a line holding "//"
// anywhere, one whose numbers do not parse, or a size below 320 x 240.
bool parseCustomLine(const std::string &line, Vector2 &size);

// The accepted sizes of a whole customres.cfg text, in file order.
std::vector<Vector2> parseCustomFile(const std::string &text);

// The list's entries: the built-in sizes no larger than the native size (the native size appended
// once when it is none of them), then every custom size, each as "%ix%i".
std::vector<std::string> entries(Vector2 nativeSize, const std::vector<Vector2> &customSizes);

}  // namespace RovaResolutionList
