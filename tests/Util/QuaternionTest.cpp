// Quaternion rotations as the camera uses them.
#include <gtest/gtest.h>

#include <cmath>

#include "Quaternion.h"

namespace {

void expectNear(Vector3 actual, Vector3 expected) {
	EXPECT_NEAR(actual.x, expected.x, 1e-5f);
	EXPECT_NEAR(actual.y, expected.y, 1e-5f);
	EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

}  // namespace

TEST(Quaternion, FromAxisNormalisesUnlessTheAxisIsTiny) {
	// A quaternion holds half the angle, so 90 degrees needs the sine of 45, which equals its
	// cosine and serves for w too.
	const float s45 = std::sin(0.25f * 3.14159265f);
	Quaternion q;
	// The axis has length 2; without normalising, z would be twice as large.
	q.fromAxis(Vector3(0, 0, 2), 90);
	EXPECT_NEAR(q.x, 0.0f, 1e-7f);
	EXPECT_NEAR(q.z, s45, 1e-6f);
	EXPECT_NEAR(q.w, s45, 1e-6f);

	// An axis this short is used as it is, avoiding a division by almost zero. The result is then
	// no unit quaternion, though w is unaffected.
	q.fromAxis(Vector3(0, 0, 0.0001f), 90);
	EXPECT_NEAR(q.z, 0.0001f * s45, 1e-9f);
	EXPECT_NEAR(q.w, s45, 1e-6f);
}

TEST(Quaternion, RotatesVectorsAndComposes) {
	Quaternion z90;
	z90.fromAxis(Vector3(0, 0, 1), 90);
	expectNear(z90 * Vector3(1, 0, 0), Vector3(0, 1, 0));

	Quaternion y90;
	y90.fromAxis(Vector3(0, 1, 0), 90);
	// (z90 * y90) applies y90 first: x -> -z, which z90 leaves alone.
	expectNear((z90 * y90) * Vector3(1, 0, 0), Vector3(0, 0, -1));
	// Here z90 acts first and turns x onto y, which the turn about y leaves in place.
	expectNear((y90 * z90) * Vector3(1, 0, 0), Vector3(0, 1, 0));
}

TEST(Quaternion, FromEulerIsZThenYThenXProduct) {
	Quaternion qz, qy, qx;
	qz.fromAxis(Vector3(0, 0, 1), 30);
	qy.fromAxis(Vector3(0, 1, 0), 50);
	qx.fromAxis(Vector3(1, 0, 0), -20);
	const Quaternion expected = qz * qy * qx;

	Quaternion e;
	// The angles are passed in the order z, y, x, the same as the factors above, so x is applied
	// to a vector first.
	e.fromEuler(30, 50, -20);
	EXPECT_NEAR(e.x, expected.x, 1e-6f);
	EXPECT_NEAR(e.y, expected.y, 1e-6f);
	EXPECT_NEAR(e.z, expected.z, 1e-6f);
	EXPECT_NEAR(e.w, expected.w, 1e-6f);
}

TEST(Quaternion, NormaliseLeavesUnitAndZeroAlone) {
	// The length is 5, so the parts become 3/5 and 4/5.
	Quaternion q(0, 0, 3, 4);
	q.normalise();
	EXPECT_FLOAT_EQ(q.z, 0.6f);
	EXPECT_FLOAT_EQ(q.w, 0.8f);

	// The squared length is about 1.000008, close enough to 1 to skip the division; the exact
	// comparison proves the value was not touched.
	Quaternion almostUnit(0, 0, 0, 1.000004f);
	almostUnit.normalise();
	EXPECT_EQ(almostUnit.w, 1.000004f);

	// A squared length of 0.000001 is treated as zero and kept, since scaling it up would only
	// magnify noise.
	Quaternion zero(0, 0, 0, 0.001f);
	zero.normalise();
	EXPECT_EQ(zero.w, 0.001f);
}

TEST(Quaternion, MatrixIsTheConjugateRotation) {
	Quaternion z90;
	z90.fromAxis(Vector3(0, 0, 1), 90);
	// The matrix turns the other way from the quaternion: x goes to -y, where z90 * x gives +y.
	// Element 1 is 0 - 2 * 0.7071 * 0.7071 = -1. Code that swaps one form for the other must
	// conjugate first.
	const Matrix4 m = z90.getMatrix();
	// Column-major values as specified: m[1] = 2xy - 2wz.
	EXPECT_NEAR(m[1], -1.0f, 1e-6f);
	EXPECT_NEAR(m[4], 1.0f, 1e-6f);
	EXPECT_EQ(m[15], 1.0f);
	expectNear(m * Vector3(1, 0, 0), z90.getConjugate() * Vector3(1, 0, 0));
	expectNear(z90.getMatrix3() * Vector3(0, 1, 0), z90.getConjugate() * Vector3(0, 1, 0));
}
