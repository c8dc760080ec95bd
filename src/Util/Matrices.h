// 2 x 2, 3 x 3 and 4 x 4 float matrices.
//
// Storage is column-major (element (row, column) of a Matrix4 is m[4 * column + row]), so the
// first 16 floats of a Matrix4 go to OpenGL as they are. Matrices map column vectors: A * B
// applied to a point applies B first, and translate/scale/rotate multiply from the left, i.e. they
// act after what the matrix already does. Angles are in degrees. Inverting a (nearly) singular
// matrix gives the identity instead of an error.
#pragma once

#include "Vectors.h"

class Matrix2 {
public:
	Matrix2() { identity(); }
	// Column-major: (0,0), (1,0), (0,1), (1,1).
	Matrix2(float m0, float m1, float m2, float m3) { set(m0, m1, m2, m3); }

	void set(float m0, float m1, float m2, float m3) { m[0] = m0; m[1] = m1; m[2] = m2; m[3] = m3; }
	Matrix2 &identity() { set(1.0f, 0.0f, 0.0f, 1.0f); return *this; }
	const float *get() const { return m; }
	float operator[](int i) const { return m[i]; }
	float &operator[](int i) { return m[i]; }

	Matrix2 &transpose();
	float getDeterminant() const;
	// A determinant of magnitude at most 0.00001 turns the matrix into the identity instead.
	Matrix2 &invert();

	Matrix2 operator+(const Matrix2 &r) const;
	Matrix2 operator-(const Matrix2 &r) const;
	Matrix2 operator-() const;
	Matrix2 operator*(const Matrix2 &r) const;
	bool operator==(const Matrix2 &r) const;

private:
	float m[4];
};

class Matrix3 {
public:
	Matrix3() { identity(); }
	// Column-major order.
	Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8) {
		set(m0, m1, m2, m3, m4, m5, m6, m7, m8);
	}

	void set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
	Matrix3 &identity();
	const float *get() const { return m; }
	float operator[](int i) const { return m[i]; }
	float &operator[](int i) { return m[i]; }

	Matrix3 &transpose();
	float getDeterminant() const;
	Matrix3 &invert();

	Matrix3 operator*(const Matrix3 &r) const;
	Vector3 operator*(Vector3 v) const;
	bool operator==(const Matrix3 &r) const;

private:
	float m[9];
};

class Matrix4 {
public:
	// Degrees to radians as the matrix code has always used it: the float one step above the
	// float nearest to pi/180.
	static constexpr float DEG2RAD = 0.017453294f;

	Matrix4() { identity(); }
	explicit Matrix4(const float src[16]) { set(src); }
	// Column-major order.
	Matrix4(float m00, float m01, float m02, float m03, float m04, float m05, float m06, float m07,
	        float m08, float m09, float m10, float m11, float m12, float m13, float m14, float m15);

	void set(const float src[16]);
	void set(float m00, float m01, float m02, float m03, float m04, float m05, float m06, float m07,
	         float m08, float m09, float m10, float m11, float m12, float m13, float m14, float m15);
	Matrix4 &identity();

	const float *get() const { return m; }
	// A transposed (row-major) copy, valid until the matrix is asked again.
	const float *getTranspose();
	float operator[](int i) const { return m[i]; }
	float &operator[](int i) { return m[i]; }
	float at(int row, int column) const { return m[4 * column + row]; }

	Matrix4 operator+(const Matrix4 &r) const;
	Matrix4 operator-(const Matrix4 &r) const;
	Matrix4 operator*(const Matrix4 &r) const;
	Matrix4 &operator*=(const Matrix4 &r) { *this = *this * r; return *this; }
	// The point (v, 1) transformed, without a perspective divide.
	Vector3 operator*(Vector3 v) const;
	bool operator==(const Matrix4 &r) const;
	bool operator!=(const Matrix4 &r) const { return !(*this == r); }

	Matrix4 &translate(float x, float y, float z);
	Matrix4 &translate(Vector3 v) { return translate(v.x, v.y, v.z); }
	Matrix4 &scale(float x, float y, float z);
	Matrix4 &scale(float s) { return scale(s, s, s); }
	// The axis is used as given: callers pass a unit vector.
	Matrix4 &rotate(float degrees, float x, float y, float z);
	Matrix4 &rotate(float degrees, Vector3 axis) { return rotate(degrees, axis.x, axis.y, axis.z); }
	Matrix4 &rotateX(float degrees);
	Matrix4 &rotateY(float degrees);
	Matrix4 &rotateZ(float degrees);

	Matrix4 &transpose();
	float getDeterminant() const;
	// Determinant of the 3 x 3 matrix given row by row.
	static float getCofactor(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
	                         float m8);

	// The affine inverse when the last row is exactly (0, 0, 0, 1), else the general one.
	Matrix4 &invert();
	Matrix4 &invertAffine();
	Matrix4 &invertGeneral();
	// For rotation plus translation only.
	Matrix4 &invertEuclidean();
	// By 2 x 2 blocks.
	Matrix4 &invertProjective();

private:
	// A rotation about the axis that is neither a nor b, rows a and b of the top three mixed.
	void rotateRows(int a, int b, float degrees);

	float m[16];
	float tm[16];  // scratch for getTranspose()
};
