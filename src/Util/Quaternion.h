// Rotation quaternion (x, y, z vector part, w scalar part last); angles in degrees.
//
// The camera composes its orientation from these. getMatrix() returns, in Matrix4's column-major
// storage, the transpose of the usual rotation matrix of q (i.e. the rotation by its conjugate);
// the camera's frustum code is written against exactly those values.
#pragma once

#include "Matrices.h"
#include "Vectors.h"

class Quaternion {
public:
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
	float w = 1.0f;

	Quaternion() = default;
	Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

	void set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }
	void identity() { set(0.0f, 0.0f, 0.0f, 1.0f); }

	// Divides by the length unless it is already 1 or almost 0 (within 0.00001 of the square).
	void normalise();

	// Rotation by the angle about the axis; the axis is normalised unless it is (nearly) zero.
	void fromAxis(Vector3 axis, float degrees);
	// The product of the rotations by a about z, by b about y and by c about x (in that order of
	// the product), normalised.
	void fromEuler(float a, float b, float c);

	Quaternion getConjugate() const { return Quaternion(-x, -y, -z, w); }

	// Hamilton product, this quaternion on the left.
	Quaternion operator*(const Quaternion &r) const;
	// The vector rotated: q (v, 0) q*.
	Vector3 operator*(Vector3 v) const;

	Matrix4 getMatrix() const;
	Matrix3 getMatrix3() const;
};
