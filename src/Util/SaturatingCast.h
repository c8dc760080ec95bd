// Float-to-integer conversion that is defined for every input. A plain cast of a value outside
// the target's range (a console line such as "windowed 1280x1e10", a time of 1e20 in a file) is
// undefined behaviour; this one rounds toward zero, saturates at the type's range and turns NaN
// into 0.
#pragma once

#include <limits>
#include <type_traits>

template <typename Int>
constexpr Int saturatingCast(double value) {
	static_assert(std::is_integral_v<Int>, "saturatingCast converts to an integer type");
	if (value != value) return 0;  // NaN
	// The type's bounds as doubles, both exact: the minimum is 0 or a negative power of two, and
	// one past the maximum is a power of two.
	constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
	constexpr double pastHigh = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
	if (value >= pastHigh) return std::numeric_limits<Int>::max();
	if (value <= low) return std::numeric_limits<Int>::min();
	return static_cast<Int>(value);
}
