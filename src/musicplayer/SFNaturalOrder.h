// The order in which the music browser lists names: letters without regard to case, runs of
// digits as numbers (track2 before track10), digits after a '.' as decimal fractions, and a run of
// spaces as one space. Names are UTF-8 bytes, compared by their signed values, so bytes of
// non-ASCII characters sort before every ASCII one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True for every byte that is not '0' to '9': the end of a run of digits.
bool isNotDigit(char c);

// Whether a sorts before b. Names that compare equal both ways (file7, file007) are equal.
bool naturalLess(std::string_view a, std::string_view b);

// Sorts a folder's names in that order; equal names may come out in either order.
void sortNatural(std::vector<std::string> &names);
