// Matrix4 transformations and inverses, and the singular-matrix rule of all three sizes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "Matrices.h"

namespace {

// Compares element by element with an absolute tolerance, since chained float rotations rarely
// give exact values; the index shows which entry is off.
void expectNear(const Matrix4 &actual, const Matrix4 &expected, float tolerance = 1e-5f) {
	for (int i = 0; i < 16; i++)
		EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

}  // namespace

TEST(Matrix4, DegreesConstantIsOneStepAboveTheNearestFloat) {
	const float nearest = static_cast<float>(3.14159265358979323846 / 180.0);
	// Adding 1 to the bits of a positive float gives the next larger one. Replacing the constant
	// with the correctly rounded value would fail here and slightly change every angle converted
	// with it.
	EXPECT_EQ(std::bit_cast<uint32_t>(Matrix4::DEG2RAD), std::bit_cast<uint32_t>(nearest) + 1);
}

TEST(Matrix4, DefaultIsIdentityAndStorageIsColumnMajor) {
	Matrix4 m;
	// The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
	m.translate(1, 2, 3);
	EXPECT_EQ(m[12], 1.0f);
	EXPECT_EQ(m[13], 2.0f);
	EXPECT_EQ(m[14], 3.0f);
	// at takes the row first: row 0, column 3 is element 12, and transposing moves it to element
	// 3.
	EXPECT_EQ(m.at(0, 3), 1.0f);
	EXPECT_EQ(m.getTranspose()[3], 1.0f);
}

TEST(Matrix4, TranslateActsAfterTheCurrentTransformation) {
	Matrix4 m;
	// In the opposite order the offset would be turned as well, and (1, 2) would end up as (-2,
	// 1).
	m.rotateZ(90).translate(1, 2, 3);
	EXPECT_FLOAT_EQ(m[12], 1.0f);
	EXPECT_FLOAT_EQ(m[13], 2.0f);
	EXPECT_FLOAT_EQ(m[14], 3.0f);
	// The point (1, 0, 0) is turned onto the y axis first, then moved.
	const Vector3 p = m * Vector3(1, 0, 0);
	EXPECT_NEAR(p.x, 1.0f, 1e-6f);
	EXPECT_NEAR(p.y, 3.0f, 1e-6f);
	EXPECT_NEAR(p.z, 3.0f, 1e-6f);
}

TEST(Matrix4, ScaleThenTranslateOrder) {
	Matrix4 m;
	m.scale(2, 3, 4).translate(10, 0, 0);
	// Scaling gives (2, 3, 4) and the move then adds 10 to x. Moving first would have given 22.
	const Vector3 p = m * Vector3(1, 1, 1);
	EXPECT_EQ(p, Vector3(12, 3, 4));
}

TEST(Matrix4, AxisRotationsAgreeWithTheGeneralRotation) {
	const struct {
		Vector3 axis;
		Matrix4 &(Matrix4::*rotateAxis)(float);
	} cases[] = {
		{Vector3(1, 0, 0), &Matrix4::rotateX},
		{Vector3(0, 1, 0), &Matrix4::rotateY},
		{Vector3(0, 0, 1), &Matrix4::rotateZ},
	};
	for (const auto &c : cases) {
		// Starting from a non-identity matrix also checks how each rotation combines with what is
		// already there.
		Matrix4 base;
		base.translate(1, 2, 3).scale(2, 1, 0.5f);
		Matrix4 viaAxis = base;
		(viaAxis.*c.rotateAxis)(37.0f);
		Matrix4 viaGeneral = base;
		viaGeneral.rotate(37.0f, c.axis);
		expectNear(viaAxis, viaGeneral);
	}
	Matrix4 z;
	z.rotateZ(90);
	const Vector3 p = z * Vector3(1, 0, 0);
	EXPECT_NEAR(p.x, 0.0f, 1e-6f);
	EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(Matrix4, ProductAppliesTheRightFactorFirst) {
	Matrix4 t;
	t.translate(5, 0, 0);
	Matrix4 s;
	s.scale(2, 2, 2);
	// Scaling first gives 2, then 5 is added: 7. With the factors swapped, 1 + 5 is doubled to 12.
	EXPECT_EQ((t * s) * Vector3(1, 0, 0), Vector3(7, 0, 0));
	EXPECT_EQ((s * t) * Vector3(1, 0, 0), Vector3(12, 0, 0));
}

TEST(Matrix4, DeterminantAndTranspose) {
	// The values fill one column after another, so the matrix is triangular and its determinant is
	// 2 * 3 * 6 * 1 = 36.
	Matrix4 m(2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1);
	EXPECT_FLOAT_EQ(m.getDeterminant(), 36.0f);
	Matrix4 t = m;
	t.transpose();
	EXPECT_EQ(t[1], m[4]);
	EXPECT_EQ(t[12], m[3]);
	EXPECT_FLOAT_EQ(t.getDeterminant(), 36.0f);
	EXPECT_FLOAT_EQ(Matrix4::getCofactor(1, 2, 3, 0, 1, 4, 5, 6, 0), 1.0f);
}

TEST(Matrix4, InversesUndoTheTransformation) {
	Matrix4 affine;
	// The axis (0, 0.6, 0.8) already has length 1.
	affine.rotate(30, 0, 0.6f, 0.8f).scale(2, 3, 4).translate(1, -2, 5);
	Matrix4 general = affine;
	general[3] = 0.1f;  // a projective last row forces the general path
	// Rotation and translation only: a scale would break the Euclidean inverse, which needs a pure
	// rotation in the upper block.
	Matrix4 euclidean;
	euclidean.rotateY(40).translate(3, 4, 5);

	struct Case {
		const char *what;
		Matrix4 m;
		Matrix4 &(Matrix4::*inv)();
	} cases[] = {
		{"invert (affine)", affine, &Matrix4::invert},
		{"invert (general)", general, &Matrix4::invert},
		{"invertGeneral", affine, &Matrix4::invertGeneral},
		{"invertEuclidean", euclidean, &Matrix4::invertEuclidean},
		{"invertProjective", general, &Matrix4::invertProjective},
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The inverse is computed in place, so a copy is inverted and the original stays available
		// for the product.
		Matrix4 inverse = c.m;
		(inverse.*c.inv)();
		expectNear(inverse * c.m, Matrix4(), 1e-4f);
	}
}

TEST(Matrix4, NearlySingularInversesBecomeTheIdentity) {
	// Affine path: the tiny scale's block is below the threshold, so only the translation inverts.
	Matrix4 tiny;
	// The block's determinant is about 1e-18. The identity takes its place, so the translation is
	// negated without being scaled up.
	tiny.scale(0.000001f).translate(1, 2, 3);
	tiny.invert();
	Matrix4 expected;
	expected.translate(-1, -2, -3);
	expectNear(tiny, expected);

	Matrix4 singular(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1);  // two equal columns
	singular.invert();
	EXPECT_EQ(singular, Matrix4());

	// The upper left block has determinant 1 * 4 - 2 * 2 = 0, which the projective inverse cannot
	// divide by.
	Matrix4 projective(1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1);
	projective.invertProjective();
	EXPECT_EQ(projective, Matrix4());
}

TEST(Matrix2, DeterminantThresholdIsInclusive) {
	// A determinant equal to the threshold 0.00001 still counts as singular; 0.0000101 is
	// inverted.
	Matrix2 atThreshold(0.00001f, 0, 0, 1);
	atThreshold.invert();
	EXPECT_EQ(atThreshold, Matrix2());

	Matrix2 above(0.0000101f, 0, 0, 1);
	above.invert();
	EXPECT_NEAR(above[0], 1.0f / 0.0000101f, 1.0f);
	EXPECT_NEAR(above[3], 1.0f, 1e-6f);

	// The determinant is -2, so the threshold must look at the magnitude. The inverse -2, 1, 1.5,
	// -0.5 is exact in binary, which permits the exact comparison.
	Matrix2 m(1, 2, 3, 4);
	Matrix2 inv = m;
	inv.invert();
	EXPECT_EQ(m * inv, Matrix2());
	m.transpose();
	EXPECT_EQ(m, Matrix2(1, 3, 2, 4));
}

TEST(Matrix3, InvertTransposeAndSingular) {
	Matrix3 m(2, 0, 0, 1, 3, 0, 4, 5, 6);
	EXPECT_FLOAT_EQ(m.getDeterminant(), 36.0f);
	Matrix3 inv = m;
	inv.invert();
	const Matrix3 product = m * inv;
	for (int i = 0; i < 9; i++)
		EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-6f);

	Matrix3 t = m;
	t.transpose();
	EXPECT_EQ(t, Matrix3(2, 1, 4, 0, 3, 5, 0, 0, 6));

	// The second triple is twice the first, so the determinant is exactly 0.
	Matrix3 singular(1, 2, 3, 2, 4, 6, 7, 8, 9);
	singular.invert();
	EXPECT_EQ(singular, Matrix3());
}
