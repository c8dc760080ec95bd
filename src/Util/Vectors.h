// Two- and three-component float vectors: positions, sizes, deltas and 3D points.
//
// Plain values passed by value everywhere. Normalising leaves a vector whose squared length is
// below 1e-6 as it is instead of dividing by (almost) zero; the camera, the look-at builders and
// the game's 2D geometry depend on that rule.
#pragma once

#include <cmath>

// Provides float vectors with two and three components as small value types. The plain operators
// return new vectors, while the compound ones, set(), normalize() and setLength() change the
// object and return it, so calls can be chained. Lengths, distances and normalising all build on
// lengthSquared(), and the two types follow the same rules, so a change to one usually belongs in
// the other as well.
struct Vector2 {
	float x = 0.0f;
	float y = 0.0f;

	constexpr Vector2() = default;
	constexpr Vector2(float x, float y) : x(x), y(y) {}

	constexpr Vector2 operator+(Vector2 v) const { return {x + v.x, y + v.y}; }
	constexpr Vector2 operator-(Vector2 v) const { return {x - v.x, y - v.y}; }
	constexpr Vector2 operator-() const { return {-x, -y}; }
	constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
	// No check for zero: a zero s yields infinities or NaN under IEEE arithmetic.
	constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
	// Component-wise, for scaling sizes by per-axis factors.
	constexpr Vector2 operator*(Vector2 v) const { return {x * v.x, y * v.y}; }
	// Each axis is divided separately, so a zero in either component of v affects just that axis.
	constexpr Vector2 operator/(Vector2 v) const { return {x / v.x, y / v.y}; }

	constexpr Vector2 &operator+=(Vector2 v) { x += v.x; y += v.y; return *this; }
	constexpr Vector2 &operator-=(Vector2 v) { x -= v.x; y -= v.y; return *this; }
	constexpr Vector2 &operator*=(float s) { x *= s; y *= s; return *this; }
	constexpr Vector2 &operator/=(float s) { x /= s; y /= s; return *this; }
	constexpr Vector2 &operator*=(Vector2 v) { x *= v.x; y *= v.y; return *this; }

	// Exact comparison without tolerance: results of different calculations may differ in the last
	// bit, and a NaN component makes a vector unequal to itself.
	constexpr bool operator==(const Vector2 &) const = default;

	constexpr void zero() { x = y = 0.0f; }
	constexpr Vector2 &set(float nx, float ny) { x = nx; y = ny; return *this; }

	constexpr float dot(Vector2 v) const { return x * v.x + y * v.y; }
	// Avoids the square root, which is enough for comparing lengths against a squared limit.
	constexpr float lengthSquared() const { return x * x + y * y; }
	float length() const { return std::sqrt(lengthSquared()); }
	float distance(Vector2 v) const { return (*this - v).length(); }

	Vector2 &normalize() {
		const float sq = lengthSquared();
		// The limit on the square corresponds to a length of 0.001. (3, 4) has square 25 and
		// becomes (0.6, 0.8); (0, 0) stays as it is.
		if (sq >= 0.000001f) {
			const float len = std::sqrt(sq);
			x /= len;
			y /= len;
		}
		return *this;
	}
	// Works on a copy; returning by value copies the result out before the local v is gone.
	Vector2 normalized() const { Vector2 v = *this; return v.normalize(); }

	// Relies on normalize() for unit length first, so (3, 4) with len 10 becomes (6, 8). A zero
	// vector has no direction and stays zero.
	Vector2 &setLength(float len) { normalize(); x *= len; y *= len; return *this; }
};

// Lets the factor stand on the left as well.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;

	constexpr Vector3() = default;
	constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
	// Lifts a 2D point to the given z.
	constexpr Vector3(Vector2 v, float z) : x(v.x), y(v.y), z(z) {}

	constexpr Vector3 operator+(Vector3 v) const { return {x + v.x, y + v.y, z + v.z}; }
	constexpr Vector3 operator-(Vector3 v) const { return {x - v.x, y - v.y, z - v.z}; }
	constexpr Vector3 operator-() const { return {-x, -y, -z}; }
	constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
	constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }

	constexpr Vector3 &operator+=(Vector3 v) { x += v.x; y += v.y; z += v.z; return *this; }
	constexpr Vector3 &operator-=(Vector3 v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
	constexpr Vector3 &operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
	constexpr Vector3 &operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

	constexpr bool operator==(const Vector3 &) const = default;

	constexpr void zero() { x = y = z = 0.0f; }
	constexpr Vector3 &set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; return *this; }

	constexpr float dot(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
	// Perpendicular to both inputs, and the order sets the sign: (1, 0, 0) cross (0, 1, 0) is (0,
	// 0, 1), the reverse is (0, 0, -1). Parallel vectors give zero.
	constexpr Vector3 cross(Vector3 v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
	constexpr float lengthSquared() const { return x * x + y * y + z * z; }
	float length() const { return std::sqrt(lengthSquared()); }
	float distance(Vector3 v) const { return (*this - v).length(); }

	Vector3 &normalize() {
		const float sq = lengthSquared();
		// Quaternion::fromAxis depends on this guard when it is handed a zero axis.
		if (sq >= 0.000001f) {
			const float len = std::sqrt(sq);
			x /= len;
			y /= len;
			z /= len;
		}
		return *this;
	}
	Vector3 normalized() const { Vector3 v = *this; return v.normalize(); }

	// The same steps as in Vector2: normalise, then scale, with zero staying zero.
	Vector3 &setLength(float len) { normalize(); *this *= len; return *this; }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
