// Quaternion rotations for the camera.
#include "Quaternion.h"

#include <cmath>
#include <numbers>

namespace {

// Builds rotation quaternions from an axis or three angles, chains them, and applies them to
// vectors or turns them into matrices. The vector product and both matrix builders assume unit
// length and do not check it, so values set by hand need normalise() first. This tolerance is
// compared with the squared length, not the length.
constexpr float EPSILON = 0.00001f;

}  // namespace

void Quaternion::normalise() {
	const float n = x * x + y * y + z * z + w * w;
	if (std::fabs(n) > EPSILON && std::fabs(n - 1.0f) > EPSILON) {
		const float len = std::sqrt(n);
		x /= len;
		y /= len;
		z /= len;
		w /= len;
	}
}

void Quaternion::fromAxis(Vector3 axis, float degrees) {
	// The quaternion holds half the angle: 90 degrees about (0, 0, 2) gives roughly (0, 0, 0.707,
	// 0.707).
	const float half = static_cast<float>(degrees * std::numbers::pi / 180.0) * 0.5f;
	axis.normalize();
	const float s = std::sin(half);
	x = axis.x * s;
	y = axis.y * s;
	z = axis.z * s;
	w = std::cos(half);
}

// Works in double and narrows at the end; normalise() then removes larger rounding drift. With a =
// 90 and the others 0, only z and w are non-zero, both about 0.707.
void Quaternion::fromEuler(float a, float b, float c) {
	const double ha = a * std::numbers::pi / 180.0 * 0.5;
	const double hb = b * std::numbers::pi / 180.0 * 0.5;
	const double hc = c * std::numbers::pi / 180.0 * 0.5;
	const double sa = std::sin(ha), ca = std::cos(ha);
	const double sb = std::sin(hb), cb = std::cos(hb);
	const double sc = std::sin(hc), cc = std::cos(hc);

	x = static_cast<float>(sc * cb * ca - cc * sb * sa);
	y = static_cast<float>(cc * sb * ca + sc * cb * sa);
	z = static_cast<float>(sa * cc * cb - ca * sc * sb);
	w = static_cast<float>(ca * cc * cb + sa * sc * sb);
	normalise();
}

// Not commutative: when the product rotates a vector, r acts first and this quaternion second.
Quaternion Quaternion::operator*(const Quaternion &r) const {
	return Quaternion(w * r.x + r.w * x + y * r.z - r.y * z, w * r.y + r.w * y + r.x * z - x * r.z,
	                  w * r.z + r.w * z + x * r.y - r.x * y, w * r.w - x * r.x - y * r.y - z * r.z);
}

// For a quaternion that is not of unit length, the result is also scaled by its squared length.
Vector3 Quaternion::operator*(Vector3 v) const {
	const Quaternion p(v.x, v.y, v.z, 0.0f);
	const Quaternion result = *this * p * getConjugate();
	return Vector3(result.x, result.y, result.z);
}

Matrix4 Quaternion::getMatrix() const {
	const float x2 = x * x, y2 = y * y, z2 = z * z;
	const float xy = x * y, xz = x * z, yz = y * z;
	const float wx = w * x, wy = w * y, wz = w * z;
	return Matrix4(1.0f - 2.0f * (y2 + z2), 2.0f * xy - 2.0f * wz, 2.0f * xz + 2.0f * wy, 0.0f,
	               2.0f * xy + 2.0f * wz, 1.0f - 2.0f * (x2 + z2), 2.0f * yz - 2.0f * wx, 0.0f,
	               2.0f * xz - 2.0f * wy, 2.0f * yz + 2.0f * wx, 1.0f - 2.0f * (x2 + y2), 0.0f,
	               0.0f, 0.0f, 0.0f, 1.0f);
}

// The same nine expressions as the upper-left block of getMatrix(); change both together.
Matrix3 Quaternion::getMatrix3() const {
	const float x2 = x * x, y2 = y * y, z2 = z * z;
	const float xy = x * y, xz = x * z, yz = y * z;
	const float wx = w * x, wy = w * y, wz = w * z;
	return Matrix3(1.0f - 2.0f * (y2 + z2), 2.0f * xy - 2.0f * wz, 2.0f * xz + 2.0f * wy,
	               2.0f * xy + 2.0f * wz, 1.0f - 2.0f * (x2 + z2), 2.0f * yz - 2.0f * wx,
	               2.0f * xz - 2.0f * wy, 2.0f * yz + 2.0f * wx, 1.0f - 2.0f * (x2 + y2));
}
