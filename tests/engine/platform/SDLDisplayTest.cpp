// Reading the desktop's DPI from the X resources.
#include <gtest/gtest.h>

#include "platform/SDLDisplay.h"

namespace {

// Checks how the desktop's DPI is read from X resource text and then limited. Parsing gives 0 when
// there is no usable value, and clamping lifts that 0 to 96.
TEST(SDLDisplay, ParsesXftDpiFromTheResourceString) {
	struct Case {
		const char *resources;
		int dpi;
	};
	// The key must match in full, so "Xft.dpiScale" isn't taken for it. Fractions are rounded,
	// 143.6 to 144, and text or a negative number gives 0.
	const Case cases[] = {
	    {"Xft.dpi:\t144\n", 144},
	    {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
	    {"Xft.dpi: 96", 96},
	    {"Xft.dpi:\t143.6\n", 144},
	    {"Xft.dpiScale:\t2\n", 0},
	    {"Xcursor.size:\t24\n", 0},
	    {"Xft.dpi:\tlarge\n", 0},
	    {"Xft.dpi:\t-10\n", 0},
	    {"", 0},
	    {nullptr, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.resources ? c.resources : "(null)");
		EXPECT_EQ(SDLDisplay::parseXftDPI(c.resources), c.dpi);
	}
}

TEST(SDLDisplay, ClampsTo96Through384) {
	EXPECT_EQ(SDLDisplay::clampDPI(0), 96);
	EXPECT_EQ(SDLDisplay::clampDPI(72), 96);
	EXPECT_EQ(SDLDisplay::clampDPI(144), 144);
	EXPECT_EQ(SDLDisplay::clampDPI(500), 384);
}

}  // namespace
