// The slider preview's curve: one point per pixel of its length, sagging by half a circle in the
// middle, and no curve at all when the row is too narrow for two points.
#include <gtest/gtest.h>

#include "options/RovaOptionsMenuSliderPreview.h"

TEST(SliderPreviewCurve, ARowTooNarrowForTwoPointsHasNoCurve) {
	const struct {
		float w, d;
	} cases[] = {{0, 100}, {60, 100}, {100, 100}, {101.5f, 100}, {0, 0}, {1, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.w);
		EXPECT_TRUE(RovaOptionsMenuSliderPreviewElement::curvePoints(c.w, c.d).empty());
	}
	EXPECT_EQ(RovaOptionsMenuSliderPreviewElement::curvePoints(102, 100).size(), 2u);
}

TEST(SliderPreviewCurve, RunsBetweenTheCircleCentresAndSagsByHalfACircleInTheMiddle) {
	const float d = 100.0f;
	const std::vector<Vector2> points = RovaOptionsMenuSliderPreviewElement::curvePoints(600.0f, d);
	ASSERT_EQ(points.size(), 500u);
	const float top = d - d / 3.0f;
	EXPECT_FLOAT_EQ(points.front().x, d / 2.0f);
	EXPECT_FLOAT_EQ(points.front().y, top);
	EXPECT_FLOAT_EQ(points.back().x, d / 2.0f + 499.0f);
	EXPECT_NEAR(points.back().y, top, 1.0f);
	EXPECT_FLOAT_EQ(points[250].y, top + d / 2.0f);
	// Symmetric about the middle, never above the ends nor below the middle.
	for (size_t k = 1; k < 250; k++) {
		EXPECT_FLOAT_EQ(points[k].y, points[500 - k].y) << k;
		EXPECT_GE(points[k].y, top);
		EXPECT_LE(points[k].y, top + d / 2.0f);
	}
}
