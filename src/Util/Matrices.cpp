// Matrix arithmetic for the renderers, the camera and the game's 3D mode.
#include "Matrices.h"

#include <cmath>

namespace {

// The bound on a determinant is absolute, not relative to the size of the elements: a 3 x 3
// uniform scale of 0.02 has determinant 0.000008 and already counts as singular.
constexpr float EPSILON = 0.00001f;

}  // namespace

// ---- Matrix2 ------------------------------------------------------------------------------------

Matrix2 &Matrix2::transpose() {
	const float t = m[1];
	m[1] = m[2];
	m[2] = t;
	return *this;
}

float Matrix2::getDeterminant() const { return m[0] * m[3] - m[1] * m[2]; }

Matrix2 &Matrix2::invert() {
	const float det = getDeterminant();
	if (std::fabs(det) <= EPSILON)
		return identity();
	const float inv = 1.0f / det;
	// Kept because m[0] is overwritten first, while m[3] still needs the old value.
	const float m0 = m[0];
	m[0] = m[3] * inv;
	m[1] = -m[1] * inv;
	m[2] = -m[2] * inv;
	m[3] = m0 * inv;
	return *this;
}

Matrix2 Matrix2::operator+(const Matrix2 &r) const {
	return Matrix2(m[0] + r.m[0], m[1] + r.m[1], m[2] + r.m[2], m[3] + r.m[3]);
}

Matrix2 Matrix2::operator-(const Matrix2 &r) const {
	return Matrix2(m[0] - r.m[0], m[1] - r.m[1], m[2] - r.m[2], m[3] - r.m[3]);
}

Matrix2 Matrix2::operator-() const { return Matrix2(-m[0], -m[1], -m[2], -m[3]); }

Matrix2 Matrix2::operator*(const Matrix2 &r) const {
	// Each column of the product is this matrix applied to the same column of r.
	return Matrix2(m[0] * r.m[0] + m[2] * r.m[1], m[1] * r.m[0] + m[3] * r.m[1], m[0] * r.m[2] + m[2] * r.m[3],
	               m[1] * r.m[2] + m[3] * r.m[3]);
}

// Exact comparison without tolerance, so results that differ only by rounding are unequal and a
// matrix holding a NaN does not equal itself.
bool Matrix2::operator==(const Matrix2 &r) const {
	for (int i = 0; i < 4; i++)
		if (m[i] != r.m[i])
			return false;
	return true;
}

// ---- Matrix3 ------------------------------------------------------------------------------------

void Matrix3::set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8) {
	m[0] = m0; m[1] = m1; m[2] = m2;
	m[3] = m3; m[4] = m4; m[5] = m5;
	m[6] = m6; m[7] = m7; m[8] = m8;
}

Matrix3 &Matrix3::identity() {
	set(1, 0, 0, 0, 1, 0, 0, 0, 1);
	return *this;
}

Matrix3 &Matrix3::transpose() {
	float t = m[1]; m[1] = m[3]; m[3] = t;
	t = m[2]; m[2] = m[6]; m[6] = t;
	t = m[5]; m[5] = m[7]; m[7] = t;
	return *this;
}

float Matrix3::getDeterminant() const {
	// Expands the elements in storage order. That order is the transpose of the mathematical
	// layout, which has the same determinant.
	return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
	       m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Matrix3 &Matrix3::invert() {
	// Adjugate: the transposed cofactors. The formula is the same for either storage order.
	float adj[9];
	// The results go to a separate array because each entry needs original elements; m may only be
	// overwritten once all nine are known.
	adj[0] = m[4] * m[8] - m[5] * m[7];
	adj[1] = m[2] * m[7] - m[1] * m[8];
	adj[2] = m[1] * m[5] - m[2] * m[4];
	adj[3] = m[5] * m[6] - m[3] * m[8];
	adj[4] = m[0] * m[8] - m[2] * m[6];
	adj[5] = m[2] * m[3] - m[0] * m[5];
	adj[6] = m[3] * m[7] - m[4] * m[6];
	adj[7] = m[1] * m[6] - m[0] * m[7];
	adj[8] = m[0] * m[4] - m[1] * m[3];

	// adj[0], adj[3] and adj[6] are the cofactors of m[0], m[1] and m[2], so the determinant comes
	// from them without a second expansion.
	const float det = m[0] * adj[0] + m[1] * adj[3] + m[2] * adj[6];
	if (std::fabs(det) <= EPSILON)
		return identity();
	const float inv = 1.0f / det;
	for (int i = 0; i < 9; i++)
		m[i] = adj[i] * inv;
	return *this;
}

Matrix3 Matrix3::operator*(const Matrix3 &r) const {
	// Writing to a separate result keeps both operands intact, so multiplying a matrix by itself
	// works.
	Matrix3 out;
	for (int c = 0; c < 3; c++)
		for (int row = 0; row < 3; row++)
			out.m[3 * c + row] = m[row] * r.m[3 * c] + m[3 + row] * r.m[3 * c + 1] + m[6 + row] * r.m[3 * c + 2];
	return out;
}

Vector3 Matrix3::operator*(Vector3 v) const {
	return Vector3(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
	               m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

bool Matrix3::operator==(const Matrix3 &r) const {
	for (int i = 0; i < 9; i++)
		if (m[i] != r.m[i])
			return false;
	return true;
}

// ---- Matrix4: construction and arithmetic --------------------------------------------------------

Matrix4::Matrix4(float m00, float m01, float m02, float m03, float m04, float m05, float m06, float m07,
                 float m08, float m09, float m10, float m11, float m12, float m13, float m14, float m15) {
	set(m00, m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11, m12, m13, m14, m15);
}

void Matrix4::set(const float src[16]) {
	for (int i = 0; i < 16; i++) {
		m[i] = src[i];
		// Clears the transposed copy too, so a pointer obtained earlier from getTranspose() reads
		// zeros from here until that method is called again.
		tm[i] = 0.0f;
	}
}

void Matrix4::set(float m00, float m01, float m02, float m03, float m04, float m05, float m06, float m07,
                  float m08, float m09, float m10, float m11, float m12, float m13, float m14, float m15) {
	const float src[16] = {m00, m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11, m12, m13, m14, m15};
	set(src);
}

Matrix4 &Matrix4::identity() {
	for (int i = 0; i < 16; i++) {
		// The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
		m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
		tm[i] = 0.0f;
	}
	return *this;
}

// Refills tm on every call, since the transformations change only m and leave the copy stale. The
// x translation in m[12], for example, lands in tm[3].
const float *Matrix4::getTranspose() {
	for (int r = 0; r < 4; r++)
		for (int c = 0; c < 4; c++)
			tm[4 * r + c] = m[4 * c + r];
	return tm;
}

Matrix4 Matrix4::operator+(const Matrix4 &r) const {
	Matrix4 out;
	// The bottom row is added as well: the sum of two affine matrices has 2 in m[15], so invert()
	// no longer takes the affine path for it.
	for (int i = 0; i < 16; i++)
		out.m[i] = m[i] + r.m[i];
	return out;
}

Matrix4 Matrix4::operator-(const Matrix4 &r) const {
	Matrix4 out;
	for (int i = 0; i < 16; i++)
		out.m[i] = m[i] - r.m[i];
	return out;
}

Matrix4 Matrix4::operator*(const Matrix4 &r) const {
	Matrix4 out;
	for (int c = 0; c < 4; c++) {
		for (int row = 0; row < 4; row++) {
			out.m[4 * c + row] = m[row] * r.m[4 * c] + m[4 + row] * r.m[4 * c + 1] + m[8 + row] * r.m[4 * c + 2] +
			                     m[12 + row] * r.m[4 * c + 3];
		}
	}
	return out;
}

// The fourth element of the point is taken as 1, which adds the translation column whole. The
// bottom row is not read, so a projection's w has to be worked out elsewhere.
Vector3 Matrix4::operator*(Vector3 v) const {
	return Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
	               m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

// Compares m alone; the scratch copy in tm has no influence.
bool Matrix4::operator==(const Matrix4 &r) const {
	for (int i = 0; i < 16; i++)
		if (m[i] != r.m[i])
			return false;
	return true;
}

// ---- Matrix4: transformations --------------------------------------------------------------------

Matrix4 &Matrix4::translate(float x, float y, float z) {
	// T * M: every column gains the translation times its homogeneous element.
	for (int c = 0; c < 4; c++) {
		// In an affine matrix w is 0, 0, 0, 1, so just the last column moves. Order matters:
		// scale(2) then translate(3, 0, 0) takes x = 1 to 5, the reverse order takes it to 8.
		const float w = m[4 * c + 3];
		m[4 * c + 0] += x * w;
		m[4 * c + 1] += y * w;
		m[4 * c + 2] += z * w;
	}
	return *this;
}

// Multiplies the top three rows in all four columns, so a translation already in the matrix is
// scaled along with the rest.
Matrix4 &Matrix4::scale(float x, float y, float z) {
	for (int c = 0; c < 4; c++) {
		m[4 * c + 0] *= x;
		m[4 * c + 1] *= y;
		m[4 * c + 2] *= z;
	}
	return *this;
}

Matrix4 &Matrix4::rotate(float degrees, float x, float y, float z) {
	// Axis-angle rotation: 90 degrees about (0, 0, 1) turns +x to +y. The k terms assume an axis
	// of length 1; with another length the block also stretches or shears.
	const float c = std::cos(degrees * DEG2RAD);
	const float s = std::sin(degrees * DEG2RAD);
	const float k = 1.0f - c;

	// Rows of the rotation block.
	const float r[3][3] = {
		{c + k * x * x, k * x * y - s * z, k * x * z + s * y},
		{k * x * y + s * z, c + k * y * y, k * y * z - s * x},
		{k * x * z - s * y, k * y * z + s * x, c + k * z * z},
	};

	for (int col = 0; col < 4; col++) {
		// The old column is copied first because each new row mixes all three values. The bottom
		// row stays as it is.
		const float a0 = m[4 * col + 0];
		const float a1 = m[4 * col + 1];
		const float a2 = m[4 * col + 2];
		for (int row = 0; row < 3; row++)
			m[4 * col + row] = r[row][0] * a0 + r[row][1] * a1 + r[row][2] * a2;
	}
	return *this;
}

Matrix4 &Matrix4::rotateX(float degrees) {
	rotateRows(1, 2, degrees);
	return *this;
}

Matrix4 &Matrix4::rotateY(float degrees) {
	// The order 2, 0 is deliberate: it gives the same direction as rotate() about (0, 1, 0),
	// turning z towards x. Passing 0, 2 would reverse the angle.
	rotateRows(2, 0, degrees);
	return *this;
}

Matrix4 &Matrix4::rotateZ(float degrees) {
	rotateRows(0, 1, degrees);
	return *this;
}

// Row a turns towards row b: a' = c a - s b, b' = s a + c b, in every column.
void Matrix4::rotateRows(int a, int b, float degrees) {
	const float c = std::cos(degrees * DEG2RAD);
	const float s = std::sin(degrees * DEG2RAD);
	for (int col = 0; col < 4; col++) {
		// Both old values are needed for both new rows, so they are read before either is written.
		const float ra = m[4 * col + a];
		const float rb = m[4 * col + b];
		m[4 * col + a] = c * ra - s * rb;
		m[4 * col + b] = s * ra + c * rb;
	}
}

Matrix4 &Matrix4::transpose() {
	for (int r = 0; r < 4; r++) {
		// Starting right of the diagonal swaps each pair once; starting at 0 would swap every pair
		// back.
		for (int c = r + 1; c < 4; c++) {
			const float t = m[4 * c + r];
			m[4 * c + r] = m[4 * r + c];
			m[4 * r + c] = t;
		}
	}
	return *this;
}

// ---- Matrix4: determinant and inverses -----------------------------------------------------------

float Matrix4::getCofactor(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                           float m8) {
	return m0 * (m4 * m8 - m5 * m7) - m1 * (m3 * m8 - m5 * m6) + m2 * (m3 * m7 - m4 * m6);
}

namespace {

// Minor of element (row, column) of a column-major 4 x 4 matrix: the determinant of what is left
// without that row and column.
float minor4(const float *m, int row, int column) {
	// Filled row by row, the order getCofactor() expects; skipping one row and one column leaves
	// exactly nine values.
	float v[9];
	int n = 0;
	for (int r = 0; r < 4; r++) {
		if (r == row)
			continue;
		for (int c = 0; c < 4; c++) {
			if (c == column)
				continue;
			v[n++] = m[4 * c + r];
		}
	}
	return Matrix4::getCofactor(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

float signedCofactor4(const float *m, int row, int column) {
	const float minor = minor4(m, row, column);
	// Signs alternate like a chessboard, starting with plus at (0, 0).
	return ((row + column) % 2 == 0) ? minor : -minor;
}

}  // namespace

float Matrix4::getDeterminant() const {
	// Expansion along the first column.
	float det = 0.0f;
	for (int r = 0; r < 4; r++)
		det += m[r] * signedCofactor4(m, r, 0);
	return det;
}

Matrix4 &Matrix4::invert() {
	// The test is exact, so a bottom row that is off by rounding goes to the general inverse,
	// which also handles perspective.
	if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f)
		return invertAffine();
	return invertGeneral();
}

Matrix4 &Matrix4::invertAffine() {
	// Upper 3 x 3 block, inverted by cofactors (Matrix3 shares the column-major layout).
	Matrix3 r(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
	// If this block counts as singular it becomes the identity, and the translation below is then
	// merely negated.
	r.invert();

	const float tx = m[12], ty = m[13], tz = m[14];
	m[0] = r[0]; m[1] = r[1]; m[2] = r[2];
	m[4] = r[3]; m[5] = r[4]; m[6] = r[5];
	m[8] = r[6]; m[9] = r[7]; m[10] = r[8];
	// Undoing p' = R p + t gives p = R^-1 p' - R^-1 t, with r already holding R^-1. For a scale of
	// 2 and a translation of 6, the inverse has scale 0.5 and translation -3.
	m[12] = -(r[0] * tx + r[3] * ty + r[6] * tz);
	m[13] = -(r[1] * tx + r[4] * ty + r[7] * tz);
	m[14] = -(r[2] * tx + r[5] * ty + r[8] * tz);
	// Sets the affine bottom row regardless of what was there, so a direct call on a perspective
	// matrix discards that row.
	m[3] = m[7] = m[11] = 0.0f;
	m[15] = 1.0f;
	return *this;
}

Matrix4 &Matrix4::invertGeneral() {
	float cof[16];  // cof[4 * c + r] = signed cofactor of (r, c)
	for (int c = 0; c < 4; c++)
		for (int r = 0; r < 4; r++)
			cof[4 * c + r] = signedCofactor4(m, r, c);

	// Expands down the first column with cofactors already computed; m is still untouched here.
	const float det = m[0] * cof[0] + m[1] * cof[1] + m[2] * cof[2] + m[3] * cof[3];
	if (std::fabs(det) <= EPSILON)
		return identity();

	// Inverse (r, c) = cofactor (c, r) / det.
	const float inv = 1.0f / det;
	for (int c = 0; c < 4; c++)
		for (int r = 0; r < 4; r++)
			m[4 * c + r] = cof[4 * r + c] * inv;
	return *this;
}

Matrix4 &Matrix4::invertEuclidean() {
	// Transposing the 3 x 3 block inverts it only when it is a pure rotation: a scale of 2 would
	// stay 2 instead of becoming 0.5. No determinant is checked.
	float t = m[1]; m[1] = m[4]; m[4] = t;
	t = m[2]; m[2] = m[8]; m[8] = t;
	t = m[6]; m[6] = m[9]; m[9] = t;

	const float tx = m[12], ty = m[13], tz = m[14];
	// Uses the block as transposed above, so the swaps must come first; the old translation was
	// saved because these lines overwrite it.
	m[12] = -(m[0] * tx + m[4] * ty + m[8] * tz);
	m[13] = -(m[1] * tx + m[5] * ty + m[9] * tz);
	m[14] = -(m[2] * tx + m[6] * ty + m[10] * tz);
	return *this;
}

Matrix4 &Matrix4::invertProjective() {
	// [A B; C D] with 2 x 2 blocks; S = D - C A^-1 B is the Schur complement of A.
	Matrix2 a(m[0], m[1], m[4], m[5]);
	// Matrix2 takes its values column by column, so each block lists two rows of one column, then
	// the same two rows of the next.
	const Matrix2 b(m[8], m[9], m[12], m[13]);
	const Matrix2 c(m[2], m[3], m[6], m[7]);
	const Matrix2 d(m[10], m[11], m[14], m[15]);

	a.invert();  // a nearly singular A is taken as the identity
	const Matrix2 aInvB = a * b;
	const Matrix2 cAInv = c * a;
	Matrix2 s = d - cAInv * b;
	if (std::fabs(s.getDeterminant()) <= EPSILON)
		return identity();
	// The determinant has just passed the same bound, so this cannot fall back to the identity.
	s.invert();

	const Matrix2 newC = -(s * cAInv);
	const Matrix2 newB = -(aInvB * s);
	// Needs newC first. Since newC is -(S^-1 C A^-1), subtracting yields the block A^-1 + A^-1 B
	// S^-1 C A^-1.
	const Matrix2 newA = a - aInvB * newC;

	// m is written only now, from finished blocks, in the same positions they were read from.
	m[0] = newA[0]; m[1] = newA[1]; m[4] = newA[2]; m[5] = newA[3];
	m[8] = newB[0]; m[9] = newB[1]; m[12] = newB[2]; m[13] = newB[3];
	m[2] = newC[0]; m[3] = newC[1]; m[6] = newC[2]; m[7] = newC[3];
	m[10] = s[0]; m[11] = s[1]; m[14] = s[2]; m[15] = s[3];
	return *this;
}
