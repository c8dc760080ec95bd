// Float-to-integer conversion: toward zero, saturating at the type's range, NaN as 0.
#include "SaturatingCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

// Runs one table of doubles through saturatingCast for three integer types, so a row shows where a
// value still fits one type and already saturates another. Negative values end at 0 for the
// unsigned type.
TEST(SaturatingCast, TruncatesTowardZeroAndSaturatesAtEachTypesRange) {
	constexpr double inf = std::numeric_limits<double>::infinity();
	// 2147483648.0 is 2^31: one past the int32_t maximum, but held exactly by int64_t and
	// uint32_t.
	struct Case {
		double value;
		// The rows spell the minimum as -2147483647 - 1 because 2147483648 does not fit an int, so
		// negating it would give a wider type.
		int32_t asInt32;
		int64_t asInt64;
		uint32_t asUint32;
	} cases[] = {
	    {0.0, 0, 0, 0},
	    {2.9, 2, 2, 2},
	    {-2.9, -2, -2, 0},
	    {2147483647.0, 2147483647, 2147483647LL, 2147483647u},
	    {2147483647.9, 2147483647, 2147483647LL, 2147483647u},
	    {2147483648.0, 2147483647, 2147483648LL, 2147483648u},
	    {-2147483648.0, -2147483647 - 1, -2147483648LL, 0},
	    {-2147483649.0, -2147483647 - 1, -2147483649LL, 0},
	    {4294967295.5, 2147483647, 4294967295LL, 4294967295u},
	    {4294967296.0, 2147483647, 4294967296LL, 4294967295u},
	    {9223372036854775808.0, 2147483647, std::numeric_limits<int64_t>::max(), 4294967295u},
	    {-9223372036854775808.0, -2147483647 - 1, std::numeric_limits<int64_t>::min(), 0},
	    {1e20, 2147483647, std::numeric_limits<int64_t>::max(), 4294967295u},
	    {-1e20, -2147483647 - 1, std::numeric_limits<int64_t>::min(), 0},
	    {inf, 2147483647, std::numeric_limits<int64_t>::max(), 4294967295u},
	    {-inf, -2147483647 - 1, std::numeric_limits<int64_t>::min(), 0},
	    {std::nan(""), 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(saturatingCast<int32_t>(c.value), c.asInt32);
		EXPECT_EQ(saturatingCast<int64_t>(c.value), c.asInt64);
		EXPECT_EQ(saturatingCast<uint32_t>(c.value), c.asUint32);
	}
	// A float argument converts exactly: the largest float below 2^31 is not yet the maximum.
	EXPECT_EQ(saturatingCast<int>(2147483520.0f), 2147483520);
	// 2^31 has an exact float but is one past the int range, so it saturates.
	EXPECT_EQ(saturatingCast<int>(2147483648.0f), std::numeric_limits<int>::max());
}
