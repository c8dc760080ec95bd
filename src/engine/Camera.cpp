// Camera orientation, frustum planes and the matrix builders.
#include "Camera.h"

#include <cmath>
#include <numbers>

#include "Engine.h"

namespace {


// Builds projection and view matrices, and keeps a camera whose orientation comes from yaw, pitch
// and roll in degrees. The rotating calls change those angles and then run updateVectors(), which
// rebuilds the quaternion, derives the view axes from it, places an orbiting camera around its
// target and ends by refreshing the frustum planes. The look-at calls go the other way first,
// reading yaw and pitch out of a look-at matrix. The projecting and visibility queries use this
// stored state and change nothing.
float radToDeg(double rad) { return static_cast<float>(rad * 180.0 / std::numbers::pi); }

// The frustum's aspect: screen width over height, each truncated to whole pixels (1 while there is
// no engine, or the screen has no height yet).
float screenAspect() {
	if (engine == nullptr) return 1.0f;
	const int width = engine->getScreenWidth();
	const int height = engine->getScreenHeight();
	return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

// Builds a Matrix4 from sixteen values given row by row.
Matrix4 fromRows(const float rows[16]) {
	Matrix4 m(rows);
	m.transpose();
	return m;
}

}  // namespace

// ---- builders ---------------------------------------------------------------------------------------

Matrix4 Camera::buildMatrixOrtho(float left, float right, float bottom, float top, float zn, float zf) {
	// Maps left..right and bottom..top to -1..1: with left 0 and right 800, x = 800 gives 2 - 1 =
	// 1 and x = 0 gives -1. Each pair of bounds must differ, or the divisions are by zero.
	const float r[16] = {
		2.0f / (right - left), 0, 0, -(right + left) / (right - left),
		0, 2.0f / (top - bottom), 0, -(top + bottom) / (top - bottom),
		0, 0, -2.0f / (zf - zn), -(zf + zn) / (zf - zn),
		0, 0, 0, 1,
	};
	return fromRows(r);
}

Matrix4 Camera::buildMatrixOrthoDX(float left, float right, float bottom, float top, float zn, float zf) {
	// Unlike the OpenGL form, depth counts along positive z: z = zn gives 0 and z = zf gives 1.
	const float r[16] = {
		2.0f / (right - left), 0, 0, (left + right) / (left - right),
		0, 2.0f / (top - bottom), 0, (bottom + top) / (bottom - top),
		0, 0, 1.0f / (zf - zn), zn / (zn - zf),
		0, 0, 0, 1,
	};
	return fromRows(r);
}

namespace {

// Shared by both look-at builders, which differ only in the sign of the forward vector they pass.
// The up axis is recomputed from forward and side, so the three rows stay perpendicular even when
// the given up is tilted against forward. The last column moves the eye to the origin. An up
// vector parallel to forward gives a zero side vector and no usable matrix.
Matrix4 lookAtWithForward(Vector3 eye, Vector3 forward, Vector3 up) {
	forward.normalize();
	Vector3 side = up.cross(forward);
	side.normalize();
	const Vector3 upv = forward.cross(side);
	const float r[16] = {
		side.x, side.y, side.z, -side.dot(eye),
		upv.x, upv.y, upv.z, -upv.dot(eye),
		forward.x, forward.y, forward.z, -forward.dot(eye),
		0, 0, 0, 1,
	};
	return fromRows(r);
}

}  // namespace

// Passing eye - target puts the target on the negative z axis of view space.
Matrix4 Camera::buildMatrixLookAt(Vector3 eye, Vector3 target, Vector3 up) {
	return lookAtWithForward(eye, eye - target, up);
}

Matrix4 Camera::buildMatrixLookAtLH(Vector3 eye, Vector3 target, Vector3 up) {
	return lookAtWithForward(eye, target - eye, up);
}

// The last row makes w equal to -z, so points in front have negative z. After the divide, z = -zn
// lands on -1 and z = -zf on 1. With a 90 degree field of view e is 1, and an aspect of 2 then
// scales x by 0.5.
Matrix4 Camera::buildMatrixPerspectiveFov(float fovRad, float aspect, float zn, float zf) {
	const float e = std::tan(fovRad / 2.0f);
	const float r[16] = {
		1.0f / e / aspect, 0, 0, 0,
		0, 1.0f / e, 0, 0,
		0, 0, (zf + zn) / (zn - zf), 2.0f * zn * zf / (zn - zf),
		0, 0, -1, 0,
	};
	return fromRows(r);
}

Matrix4 Camera::buildMatrixPerspectiveFovVertical(float fovRad, float aspectRatioWidthToHeight, float zn, float zf) {
	return buildMatrixPerspectiveFov(fovRad, aspectRatioWidthToHeight, zn, zf);
}

// Here w is +z, so the view looks along positive z; z = zn gives depth 0 and z = zf gives 1.
Matrix4 Camera::buildMatrixPerspectiveFovVerticalDXLH(float fovRad, float aspectRatioWidthToHeight, float zn, float zf) {
	const float e = std::tan(fovRad / 2.0f);
	const float r[16] = {
		1.0f / e / aspectRatioWidthToHeight, 0, 0, 0,
		0, 1.0f / e, 0, 0,
		0, 0, zf / (zf - zn), -zf * zn / (zf - zn),
		0, 0, 1, 0,
	};
	return fromRows(r);
}

// The angle fixes the x scale and y is derived from it: at 90 degrees and 1080 / 1920 = 0.5625, x
// scales by 1 and y by about 1.78.
Matrix4 Camera::buildMatrixPerspectiveFovHorizontal(float fovRad, float aspectRatioHeightToWidth, float zn, float zf) {
	const float e = std::tan(fovRad / 2.0f);
	const float r[16] = {
		1.0f / e, 0, 0, 0,
		0, 1.0f / e / aspectRatioHeightToWidth, 0, 0,
		0, 0, (zf + zn) / (zn - zf), 2.0f * zn * zf / (zn - zf),
		0, 0, -1, 0,
	};
	return fromRows(r);
}

Matrix4 Camera::buildMatrixPerspectiveFovHorizontalDXLH(float fovRad, float aspectRatioHeightToWidth, float zn,
                                                        float zf) {
	const float e = std::tan(fovRad / 2.0f);
	const float r[16] = {
		1.0f / e, 0, 0, 0,
		0, 1.0f / e / aspectRatioHeightToWidth, 0, 0,
		0, 0, zf / (zf - zn), -zf * zn / (zf - zn),
		0, 0, 1, 0,
	};
	return fromRows(r);
}

// ---- camera -----------------------------------------------------------------------------------------

Camera::Camera(Vector3 pos, Vector3 viewDirection, float fovDegrees, int type)
    : type(type),
      pos(pos),
      orbitTarget(0, 0, 0),
      fov(static_cast<float>(fovDegrees * std::numbers::pi / 180.0)),
      orbitDistance(5.0f),
      orbitRotation(true),
      worldRight(1, 0, 0),
      worldUp(0, 1, 0),
      worldForward(0, 0, 1),
      pitch(0.0f),
      yaw(0.0f),
      roll(0.0f),
      viewDir(viewDirection),
      viewRight(1, 0, 0),
      viewUp(0, 1, 0) {
	// Too short a direction has no angles to read, so the camera keeps its initial axes, zero
	// angles and all-zero planes.
	if (viewDirection.length() < 0.001f)
		return;
	takeAnglesFromLookAt(pos + viewDirection);
	updateVectors();
}

// Yaw and pitch of a camera at the current position looking at the target, read back from the
// look-at matrix: the side vector's z and x give the yaw, the forward vector's y the pitch.
void Camera::takeAnglesFromLookAt(Vector3 target) {
	const Matrix4 m = buildMatrixLookAt(pos, target, worldUp);
	// Looking along +x gives a side vector of (0, 0, 1), so atan2(-1, 0) is -90 and the yaw 90.
	// The added half turn makes yaw 0 mean worldForward, which is what updateVectors() expects.
	yaw = radToDeg(std::atan2(-m.at(0, 2), m.at(0, 0))) + 180.0f;
	pitch = radToDeg(std::asin(-m.at(2, 1)));
}

// Must run after any change of the angles. Roll only counts for the first-person type; an orbit
// camera uses yaw about worldUp combined with a tilt about worldRight, or no rotation at all while
// orbitRotation is off.
void Camera::updateVectors() {
	if (type == CAMERA_TYPE_FIRST_PERSON) {
		rotation.fromEuler(roll, yaw, -pitch);
	} else if (type == CAMERA_TYPE_ORBIT) {
		rotation.identity();
		if (orbitRotation) {
			rotation.fromAxis(worldUp, yaw);
			Quaternion tilt;
			tilt.fromAxis(worldRight, -pitch);
			rotation = rotation * tilt;
			rotation.normalise();
		}
	}

	const Quaternion p = worldRotation * rotation;
	viewDir = p * worldForward;
	viewRight = p * worldRight;
	viewUp = p * worldUp;

	// Needs the new viewDir, so it comes after the axes are derived.
	if (type == CAMERA_TYPE_ORBIT)
		pos = orbitTarget - viewDir * orbitDistance;

	updateViewFrustum();
}

void Camera::updateViewFrustum() {
	const Matrix4 r = rotation.getMatrix();

	// The aspect is sampled here, so a changed screen size reaches the planes only at the next
	// update.
	const float aspect = screenAspect();
	const float f = 1.0f / std::tan(fov / 2.0f);
	const float rows[16] = {
		f / aspect, 0, 0, 0,
		0, f, 0, 0,
		0, 0, -1, 0,
		0, 0, -1, 0,
	};
	// Only rows 0, 1 and 3 of the product are read below, as there are four side planes and no
	// near or far one.
	const Matrix4 c = r * fromRows(rows);

	auto row = [&c](int i, int col) { return c.at(i, col); };
	for (int k = 0; k < 4; k++) {
		// left = r3 + r0, right = r3 - r0, top = r3 - r1, bottom = r3 + r1
		const int other = (k < 2) ? 0 : 1;
		const float sign = (k == 0 || k == 3) ? 1.0f : -1.0f;
		float v[4];
		for (int col = 0; col < 4; col++)
			v[col] = row(3, col) + sign * row(other, col);
		const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
		// A zero normal cannot be scaled to unit length; the all-zero plane gives distance 0,
		// which isPointVisibleFrustum() counts as outside.
		if (len == 0.0f) {
			frustum[k] = Plane();
		} else {
			frustum[k] = Plane{v[0] / len, v[1] / len, v[2] / len, v[3] / len};
		}
	}
}

// The limit keeps the view off the vertical, where it would be parallel to worldUp. setPitch() and
// setRotation() store their angles without it.
void Camera::rotateX(float pitchDeg) {
	pitch += pitchDeg;
	if (pitch > 89.8f)
		pitch = 89.8f;
	else if (pitch < -89.8f)
		pitch = -89.8f;
	updateVectors();
}

// At most one turn is added or removed, so steps should stay within 360 degrees: 350 + 20 becomes
// 10.
void Camera::rotateY(float yawDeg) {
	yaw += yawDeg;
	if (yaw > 360.0f)
		yaw -= 360.0f;
	else if (yaw < 0.0f)
		yaw += 360.0f;
	updateVectors();
}

void Camera::lookAt(Vector3 target) {
	if ((target - pos).length() < 0.001f)
		return;
	takeAnglesFromLookAt(target);
	updateVectors();
}

// The distance is checked before pos changes, so a refused call leaves the camera untouched. For
// an orbit camera the eye only serves to find the angles; updateVectors() then places pos around
// orbitTarget.
void Camera::lookAtFrom(Vector3 eye, Vector3 target) {
	if ((target - eye).length() < 0.001f)
		return;
	pos = eye;
	lookAt(target);
}

void Camera::setType(int newType) {
	if (newType == type)
		return;
	type = newType;
	if (type == CAMERA_TYPE_ORBIT)
		pos = orbitTarget - viewDir * orbitDistance;
	else
		pos = orbitTarget;
}

// orbitTarget is stored for both types, so setType() can switch between them. With viewDir (0, 0,
// 1) and distance 5, an orbit around the origin puts pos at (0, 0, -5).
void Camera::setPos(Vector3 newPos) {
	orbitTarget = newPos;
	if (type == CAMERA_TYPE_ORBIT)
		pos = newPos - viewDir * orbitDistance;
	else
		pos = newPos;
}

// Only stores the distance; pos follows when setPos() or a rotation next recomputes it.
void Camera::setOrbitDistance(float distance) { orbitDistance = distance < 0.0f ? 0.0f : distance; }

void Camera::setFov(float fovDegrees) {
	fov = static_cast<float>(fovDegrees * std::numbers::pi / 180.0);
	updateViewFrustum();
}

void Camera::setRotation(float yawDeg, float pitchDeg, float rollDeg) {
	yaw = yawDeg;
	pitch = pitchDeg;
	roll = rollDeg;
	updateVectors();
}

void Camera::setYaw(float yawDeg) {
	yaw = yawDeg;
	updateVectors();
}

void Camera::setPitch(float pitchDeg) {
	pitch = pitchDeg;
	updateVectors();
}

void Camera::setRoll(float rollDeg) {
	roll = rollDeg;
	updateVectors();
}

// Returns the point without moving the camera. A velocity of (0, 0, 1) is one unit along the view
// direction.
Vector3 Camera::getNextPosition(Vector3 velocity) const { return pos + (worldRotation * rotation) * velocity; }

bool Camera::isPointVisibleFrustum(Vector3 p) const {
	for (const Plane &plane : frustum) {
		// Points less than 0.01 inside a plane already count as outside.
		if (distanceToPlane(plane.a, plane.b, plane.c, plane.d, p.x, p.y, p.z) < 0.01f)
			return false;
	}
	return true;
}

bool Camera::isPointVisiblePlane(Vector3 p) const { return (p - pos).dot(viewDir) >= 0.0f; }

Vector3 Camera::projectVertex(Vector3 world, float screenWidth, float screenHeight, float zn, float zf) const {
	Matrix4 translation;
	translation.translate(-pos);
	const Matrix4 mvp = buildMatrixPerspectiveFov(fov, screenWidth / screenHeight, zn, zf) * rotation.getMatrix() *
	                    translation;

	// The matrix is column-major, so indices 12 to 15 hold the translation column.
	const float cx = mvp[0] * world.x + mvp[4] * world.y + mvp[8] * world.z + mvp[12];
	const float cy = mvp[1] * world.x + mvp[5] * world.y + mvp[9] * world.z + mvp[13];
	const float cz = mvp[2] * world.x + mvp[6] * world.y + mvp[10] * world.z + mvp[14];
	const float cw = mvp[3] * world.x + mvp[7] * world.y + mvp[11] * world.z + mvp[15];
	if (cw == 0.0f)
		return Vector3(screenWidth / 2.0f, screenHeight / 2.0f, zn);

	const Vector3 ndc(cx / cw, cy / cw, cz / cw);
	// Maps -1..1 to the screen size without flipping y: x = 0.5 on a width of 800 gives 600.
	return Vector3(screenWidth * (ndc.x + 1.0f) / 2.0f, screenHeight * (ndc.y + 1.0f) / 2.0f,
	               zn + (zf - zn) * ndc.z);
}

Vector3 Camera::unProjectVertex(float screenX, float screenY, float screenWidth, float screenHeight, float zn,
                                float zf) const {
	// Reverses the screen mapping of projectVertex(): 600 of 800 becomes 0.5. The z term is the
	// value that mapping turns into depth 0, about -0.111 for the default planes.
	const Vector3 ndc(2.0f * screenX / screenWidth - 1.0f, 2.0f * screenY / screenHeight - 1.0f, -zn / (zf - zn));

	Matrix4 inverse = buildMatrixPerspectiveFov(fov, screenWidth / screenHeight, zn, zf);
	inverse.invert();
	Matrix4 inverseRotation = rotation.getMatrix();
	inverseRotation.invert();

	return pos - (inverseRotation * inverse) * ndc;
}
