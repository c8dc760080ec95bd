// The music browser's name order: the comparison's table of cases, the listing order of a folder,
// and the ordering laws the sort relies on, over many random names.
#include "musicplayer/SFNaturalOrder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Pair {
	std::string a, b;
	bool less, lessSwapped;
};

class NaturalLessTable : public ::testing::TestWithParam<Pair> {};

TEST_P(NaturalLessTable, ComparesBothWays) {
	const Pair &p = GetParam();
	EXPECT_EQ(naturalLess(p.a, p.b), p.less) << "'" << p.a << "' < '" << p.b << "'";
	EXPECT_EQ(naturalLess(p.b, p.a), p.lessSwapped) << "'" << p.b << "' < '" << p.a << "'";
}

INSTANTIATE_TEST_SUITE_P(Pairs, NaturalLessTable,
                         ::testing::Values(Pair{"track2", "track10", true, false},        // numbers by value
                                           Pair{"track 2", "Track 10", true, false},      // and letters without case
                                           Pair{"x9y", "x10y", true, false},
                                           Pair{"file7", "file007", false, false},        // leading zeros
                                           Pair{"song 01", "song 1", false, false},
                                           Pair{"abc", "ABC", false, false},
                                           Pair{"a b", "a  b", false, false},             // a run of spaces is one
                                           Pair{"a", "a ", true, false},                  // a prefix first
                                           Pair{"a ", "a  ", true, false},
                                           Pair{"a  ", "a   ", false, false},             // both end in runs
                                           Pair{"track1.05", "track1.5", true, false},    // fractions after '.'
                                           Pair{"x.10", "x.9", true, false},
                                           Pair{"a1.5", "a1.50", false, false},
                                           Pair{"a1.45", "a1.5", true, false},
                                           Pair{"1.10", "1.2.3", true, false},
                                           Pair{"\xe9", "a", true, false},                // bytes above 0x7f are negative
                                           Pair{"a0", "a_", true, false},
                                           Pair{"Z", "[", false, true},                   // Z folds to z, after [
                                           Pair{"0", "a", true, false},
                                           Pair{"", "a", true, false},
                                           Pair{"", "", false, false},
                                           Pair{"99999999999999999999", "100000000000000000000", true, false}));

TEST(NaturalOrder, IsNotDigitIsTrueOutsideZeroToNine) {
	for (int c = -128; c < 128; c++) EXPECT_EQ(isNotDigit(static_cast<char>(c)), c < '0' || c > '9') << c;
}

TEST(NaturalOrder, AFolderSortsWithNumbersByValueAndCaseIgnored) {
	std::vector<std::string> names = {"track10.ogg", "notes.txt", "Track2.ogg", "...", "Track 1.ogg"};
	sortNatural(names);
	EXPECT_EQ(names, (std::vector<std::string>{"...", "notes.txt", "Track 1.ogg", "Track2.ogg", "track10.ogg"}));
}

// The sort needs a strict weak ordering: irreflexive, transitive, and with "neither sorts first"
// transitive too. Names from a small alphabet hit digits, dots, spaces, case and high bytes often.
TEST(NaturalOrder, IsAStrictWeakOrderingOnRandomNames) {
	const std::string alphabet = "aAb01 9._\xe9";
	std::mt19937 random(12345);
	std::vector<std::string> names = {""};
	for (int n = 0; n < 140; n++) {
		std::string name;
		const int length = 1 + static_cast<int>(random() % 6);
		for (int k = 0; k < length; k++) name += alphabet[random() % alphabet.size()];
		names.push_back(name);
	}

	const size_t count = names.size();
	std::vector<std::vector<char>> less(count, std::vector<char>(count));
	for (size_t i = 0; i < count; i++)
		for (size_t j = 0; j < count; j++) less[i][j] = naturalLess(names[i], names[j]);

	int failures = 0;
	for (size_t i = 0; i < count && failures < 5; i++) {
		if (less[i][i]) {
			ADD_FAILURE() << "'" << names[i] << "' sorts before itself";
			failures++;
		}
		for (size_t j = 0; j < count && failures < 5; j++) {
			if (less[i][j] && less[j][i]) {
				ADD_FAILURE() << "'" << names[i] << "' and '" << names[j] << "' each sort first";
				failures++;
			}
			for (size_t k = 0; k < count && failures < 5; k++) {
				if (less[i][j] && less[j][k] && !less[i][k]) {
					ADD_FAILURE() << "'" << names[i] << "' < '" << names[j] << "' < '" << names[k] << "' but not the first before the last";
					failures++;
				}
				const bool equalIJ = !less[i][j] && !less[j][i];
				const bool equalJK = !less[j][k] && !less[k][j];
				if (equalIJ && equalJK && (less[i][k] || less[k][i])) {
					ADD_FAILURE() << "'" << names[i] << "' ~ '" << names[j] << "' ~ '" << names[k] << "' but the ends differ";
					failures++;
				}
			}
		}
	}
}

}  // namespace
