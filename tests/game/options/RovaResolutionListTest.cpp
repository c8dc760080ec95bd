// The resolution list: which built-in sizes fit a monitor, the monitor's own size added once, and
// the customres.cfg lines that are taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "options/RovaResolutionList.h"

namespace {

std::vector<std::string> sizesOf(const std::vector<Vector2> &sizes) {
	std::vector<std::string> out;
	for (const Vector2 &s : sizes) out.push_back(std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y)));
	return out;
}

}  // namespace

TEST(RovaResolutionList, CustomLinesAreDecimalSizesOfAtLeast320x240WithoutAComment) {
	const struct {
		const char *line;
		bool accepted;
		const char *size;
	} cases[] = {
	    {"1000x700", true, "1000x700"},
	    {"320x240", true, "320x240"},
	    {"  1600x900", true, "1600x900"},
	    {"1000x700 // note", false, ""},
	    {"// 1000x700", false, ""},
	    {"300x200", false, ""},
	    {"319x1000", false, ""},
	    {"1000x239", false, ""},
	    {"1000 x 700", false, ""},
	    {"1000X700", false, ""},
	    {"x700", false, ""},
	    {"1000x", false, ""},
	    {"99999999999x700", false, ""},
	    {"", false, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		Vector2 size;
		ASSERT_EQ(RovaResolutionList::parseCustomLine(c.line, size), c.accepted);
		if (c.accepted) {
			EXPECT_EQ(sizesOf({size}), std::vector<std::string>{c.size});
		}
	}
	EXPECT_EQ(sizesOf(RovaResolutionList::parseCustomFile("1000x700 // note\r\n300x200\r\n1000x700\r\n640x480")),
	          (std::vector<std::string>{"1000x700", "640x480"}));
}

TEST(RovaResolutionList, TheMonitorBoundsTheBuiltInSizesAndItsOwnSizeIsListedOnce) {
	EXPECT_EQ(RovaResolutionList::builtInSizes().size(), 26u);

	// 1920x1080 is built in: the list stops there and holds it once.
	const std::vector<std::string> fullHD = RovaResolutionList::entries(Vector2(1920, 1080), {});
	EXPECT_EQ(std::count(fullHD.begin(), fullHD.end(), "1920x1080"), 1);
	EXPECT_EQ(fullHD.back(), "1920x1080");
	EXPECT_EQ(std::find(fullHD.begin(), fullHD.end(), "1920x1200"), fullHD.end());
	EXPECT_EQ(fullHD.front(), "800x600");

	// 3440x1440 is not: it follows the place of 4096x2160, which is too large for it.
	const std::vector<std::string> wide = RovaResolutionList::entries(Vector2(3440, 1440), {Vector2(5000, 3000)});
	ASSERT_GE(wide.size(), 2u);
	EXPECT_EQ(wide[wide.size() - 2], "3440x1440");
	EXPECT_EQ(std::find(wide.begin(), wide.end(), "4096x2160"), wide.end());
	EXPECT_EQ(std::find(wide.begin(), wide.end(), "2560x1600"), wide.end());
	EXPECT_NE(std::find(wide.begin(), wide.end(), "2560x1440"), wide.end());
	// A custom size comes last, even larger than the monitor.
	EXPECT_EQ(wide.back(), "5000x3000");
}
