// Rect: construction, overlap and the touching-edge rule.
#include <gtest/gtest.h>

#include "Rect.h"

// Builds rectangles from a corner or from a centre, then checks how two of them overlap and
// combine. Each table row goes through both intersects() and intersect(), because edge contact
// counts as no intersection yet still gives a placed overlap of zero area.
TEST(Rect, CenteredAndCornerConstruction) {
	// With the last argument true, the first two are the centre: 10 - 20 / 2 = 0 puts the corner
	// at (0, 0).
	const Rect centered(10, 10, 20, 20, true);
	EXPECT_EQ(centered, (Rect(0, 0, 20, 20)));
	EXPECT_FLOAT_EQ(centered.getMaxX(), 20.0f);
	EXPECT_FLOAT_EQ(centered.getMaxY(), 20.0f);

	const Rect corner(5, 6, 7, 8);
	EXPECT_FLOAT_EQ(corner.getX(), 5.0f);
	EXPECT_FLOAT_EQ(corner.getY(), 6.0f);
	EXPECT_FLOAT_EQ(corner.getWidth(), 7.0f);
	EXPECT_FLOAT_EQ(corner.getHeight(), 8.0f);
	EXPECT_EQ(corner.getSize(), Vector2(7, 8));
}

TEST(Rect, IntersectionTable) {
	struct Case {
		const char *what;
		Rect a, b;
		bool intersects;
		Rect overlap;
	};
	const Case cases[] = {
		{"overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
		{"contained", Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), true, Rect(2, 3, 4, 5)},
		{"sharing the right edge", Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), false, Rect(10, 0, 0, 10)},
		{"sharing the bottom edge", Rect(0, 0, 10, 10), Rect(0, 10, 10, 10), false, Rect(0, 10, 10, 0)},
		{"touching at a corner", Rect(0, 0, 10, 10), Rect(10, 10, 5, 5), false, Rect(10, 10, 0, 0)},
		{"disjoint", Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), false, Rect()},
		{"disjoint on one axis", Rect(0, 0, 10, 10), Rect(2, 30, 5, 5), false, Rect()},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.a.intersects(c.b), c.intersects);
		// Asked both ways round, since the answer must not depend on the receiver.
		EXPECT_EQ(c.b.intersects(c.a), c.intersects);
		EXPECT_EQ(c.a.intersect(c.b), c.overlap);
	}
}

TEST(Rect, UnionHoldsBoth) {
	// y runs from min(0, -2) = -2 to max(1, -1) = 1, hence a height of 3.
	EXPECT_EQ(Rect(0, 0, 1, 1).Union(Rect(5, -2, 1, 1)), Rect(0, -2, 6, 3));
}
