// Natural file-name order of the music browser.
#include "SFNaturalOrder.h"

#include <algorithm>

namespace {

bool isDigit(char c) { return !isNotDigit(c); }

// The byte's signed value with 'A'..'Z' folded onto 'a'..'z' (and nothing else folded).
int folded(char c) {
	int v = static_cast<signed char>(c);
	if (v >= 'A' && v <= 'Z') v += 'a' - 'A';
	return v;
}

// The byte at i, or 0 past the end.
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

size_t endOfDigits(std::string_view s, size_t i) {
	while (i < s.size() && isDigit(s[i])) i++;
	return i;
}

bool holdsNonZero(std::string_view digits) {
	return std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; });
}

// Digits after a '.': compared from the left, a longer run counting only through digits other
// than '0' (so .5 equals .50 and .45 sorts before .5). Negative, zero or positive as for strcmp.
int compareFraction(std::string_view a, std::string_view b) {
	const size_t common = std::min(a.size(), b.size());
	for (size_t k = 0; k < common; k++)
		if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
	if (a.size() <= b.size()) return holdsNonZero(b.substr(common)) ? -1 : 0;
	return holdsNonZero(a.substr(common)) ? 1 : 0;
}

// Whole numbers of any length: leading zeros dropped, then fewer digits first, then digit by digit.
int compareWhole(std::string_view a, std::string_view b) {
	const auto stripZeros = [](std::string_view s) {
		size_t k = 0;
		while (k < s.size() && s[k] == '0') k++;
		return s.substr(k);
	};
	a = stripZeros(a);
	b = stripZeros(b);
	if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
	const int c = a.compare(b);
	return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool isNotDigit(char c) { return c < '0' || c > '9'; }

bool naturalLess(std::string_view a, std::string_view b) {
	if (a.empty()) return !b.empty();
	if (b.empty()) return false;

	size_t i = 0, j = 0;
	bool bSpace = false;
	for (;;) {
		// A run of spaces in b counts as one: the rest of it is skipped once its first space has
		// matched.
		if (bSpace && j < b.size() && b[j] == ' ') {
			while (j < b.size() && b[j] == ' ') j++;
		}
		bSpace = at(b, j) == ' ';

		if (isDigit(at(a, i)) && isDigit(at(b, j))) {
			const size_t iEnd = endOfDigits(a, i);
			const size_t jEnd = endOfDigits(b, j);
			const std::string_view runA = a.substr(i, iEnd - i);
			const std::string_view runB = b.substr(j, jEnd - j);
			const int c = (i > 0 && a[i - 1] == '.') ? compareFraction(runA, runB) : compareWhole(runA, runB);
			if (c != 0) return c < 0;
			i = iEnd;
			j = jEnd;
			if (i >= a.size()) return j < b.size();
			if (j >= b.size()) return false;
			continue;
		}

		// Both names ended inside trailing runs of spaces after equal beginnings.
		if (i >= a.size() && j >= b.size()) return false;

		const int ca = folded(at(a, i));
		const int cb = folded(at(b, j));
		if (ca != cb) return ca < cb;

		if (i + 1 >= a.size()) return j + 1 < b.size();
		if (j + 1 >= b.size()) return false;
		if (a[i] == ' ' && a[i + 1] == ' ') {
			while (i < a.size() && a[i] == ' ') i++;
		} else {
			i++;
		}
		j++;
	}
}

void sortNatural(std::vector<std::string> &names) {
	std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) { return naturalLess(a, b); });
}
