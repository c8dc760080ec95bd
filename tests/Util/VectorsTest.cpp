// The near-zero rule of vector normalisation.
#include <gtest/gtest.h>

#include "Vectors.h"

// Checks that normalize() scales a vector to length 1 but leaves a very short one as it is, and
// that cross and dot products give their usual results.
TEST(Vectors, NormaliseSkipsNearZeroVectors) {
	Vector2 tiny(0.0009f, 0.0f);
	tiny.normalize();
	EXPECT_EQ(tiny, Vector2(0.0009f, 0.0f));
	EXPECT_EQ(Vector2(3, 4).normalize(), Vector2(0.6f, 0.8f));

	// The length is sqrt(2) * 0.0005, about 0.0007.
	Vector3 tiny3(0.0005f, 0.0005f, 0.0f);
	tiny3.normalize();
	EXPECT_EQ(tiny3, Vector3(0.0005f, 0.0005f, 0.0f));
	Vector3 v(0, 3, 4);
	EXPECT_NEAR(v.normalize().length(), 1.0f, 1e-6f);
}

TEST(Vectors, CrossFollowsTheRightHandRule) {
	EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
	EXPECT_EQ(Vector3(0, 1, 0).cross(Vector3(0, 0, 1)), Vector3(1, 0, 0));
	EXPECT_FLOAT_EQ(Vector2(1, 2).dot(Vector2(3, 4)), 11.0f);
}
