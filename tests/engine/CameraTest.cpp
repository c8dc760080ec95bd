// The projection builders the renderers use, and the first-person camera's angles.
#include <gtest/gtest.h>

#include <cmath>

#include "Camera.h"

namespace {

// Clip-space position of a point, divided by w.
Vector3 projectNdc(const Matrix4 &m, Vector3 p) {
	// The matrix is stored column by column: x uses elements 0, 4 and 8, and 12 is its
	// translation.
	const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
	const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
	const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
	const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
	// An orthographic matrix gives w = 1 and the division changes nothing; with a perspective one
	// w is the distance in front of the camera.
	return Vector3(x / w, y / w, z / w);
}

// The tolerance is absolute and applies to each component separately.
void expectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
	EXPECT_NEAR(actual.x, expected.x, tolerance);
	EXPECT_NEAR(actual.y, expected.y, tolerance);
	EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(CameraBuilders, OrthoMapsTheScreenCornersWithYDown) {
	// Bottom is 600 and top is 0, which turns y over: the screen origin lands at the top left of
	// clip space.
	const Matrix4 ortho = Camera::buildMatrixOrtho(0, 800, 600, 0, -1, 1);
	expectNear(projectNdc(ortho, Vector3(0, 0, 0)), Vector3(-1, 1, 0));
	expectNear(projectNdc(ortho, Vector3(800, 600, 0)), Vector3(1, -1, 0));
	// With near at -1 and far at 1 the depth is just negated, so z = 1 becomes -1.
	expectNear(projectNdc(ortho, Vector3(400, 300, 1)), Vector3(0, 0, -1));  // depth -1..1

	// Here z is not negated: 0 gives depth 0 and 10 gives depth 1.
	const Matrix4 dx = Camera::buildMatrixOrthoDX(0, 800, 600, 0, 0, 10);
	expectNear(projectNdc(dx, Vector3(0, 0, 0)), Vector3(-1, 1, 0));
	expectNear(projectNdc(dx, Vector3(800, 600, 10)), Vector3(1, -1, 1));  // depth 0..1
}

TEST(CameraBuilders, PerspectiveDepthRangeAndAxes) {
	// 60 degrees in radians, so half the angle has a tangent of about 0.577.
	const float fov = 1.0471976f;
	const Matrix4 p = Camera::buildMatrixPerspectiveFov(fov, 16.0f / 9.0f, 0.05f, 1000.0f);
	// The plain builder takes the vertical angle, so both names must give the same matrix.
	EXPECT_EQ(p, Camera::buildMatrixPerspectiveFovVertical(fov, 16.0f / 9.0f, 0.05f, 1000.0f));
	// Points in front of this camera have negative z; the near plane maps to -1 and the far plane
	// to 1.
	EXPECT_NEAR(projectNdc(p, Vector3(0, 0, -0.05f)).z, -1.0f, 1e-4f);
	EXPECT_NEAR(projectNdc(p, Vector3(0, 0, -1000.0f)).z, 1.0f, 1e-4f);
	// This element copies -z into w, which makes distant things smaller after the division.
	EXPECT_EQ(p[11], -1.0f);  // row 3, column 2
	EXPECT_EQ(p[15], 0.0f);

	// A point on the top edge of the vertical field of view lands at y = 1.
	const float e = std::tan(fov / 2.0f);
	// At distance 10 the top edge is e * 10, about 5.77 units above the axis.
	EXPECT_NEAR(projectNdc(p, Vector3(0, e * 10.0f, -10.0f)).y, 1.0f, 1e-5f);

	// The horizontal builder spans its angle over x instead.
	const Matrix4 h = Camera::buildMatrixPerspectiveFovHorizontal(fov, 9.0f / 16.0f, 0.05f, 1000.0f);
	EXPECT_NEAR(projectNdc(h, Vector3(e * 10.0f, 0, -10.0f)).x, 1.0f, 1e-5f);
	// The ratio is height over width here, so the y scale is the x scale divided by it: 1.732 /
	// 0.5625, about 3.079.
	EXPECT_FLOAT_EQ(h.at(1, 1), 1.0f / e / (9.0f / 16.0f));

	// Left-handed: visible points have positive z, and depth runs from 0 at the near plane to 1 at
	// the far one.
	const Matrix4 dxlh = Camera::buildMatrixPerspectiveFovVerticalDXLH(fov, 1.0f, 1.0f, 100.0f);
	EXPECT_NEAR(projectNdc(dxlh, Vector3(0, 0, 1.0f)).z, 0.0f, 1e-5f);
	EXPECT_NEAR(projectNdc(dxlh, Vector3(0, 0, 100.0f)).z, 1.0f, 1e-5f);
	const Matrix4 hdxlh = Camera::buildMatrixPerspectiveFovHorizontalDXLH(fov, 0.5f, 1.0f, 100.0f);
	EXPECT_FLOAT_EQ(hdxlh.at(0, 0), 1.0f / e);
	// The ratio 0.5 doubles the y scale: (1 / e) / 0.5 = 2 / e.
	EXPECT_FLOAT_EQ(hdxlh.at(1, 1), 2.0f / e);
}

TEST(CameraBuilders, LookAtPutsTheTargetDownTheNegativeZAxis) {
	const Vector3 eye(1, 2, 3);
	const Matrix4 view = Camera::buildMatrixLookAt(eye, Vector3(1, 2, -7), Vector3(0, 1, 0));
	expectNear(view * eye, Vector3(0, 0, 0));
	// From z = 3 to z = -7 is 10 units, all of it straight ahead.
	expectNear(view * Vector3(1, 2, -7), Vector3(0, 0, -10));
	expectNear(view * Vector3(2, 2, 3), Vector3(1, 0, 0));

	const Matrix4 lh = Camera::buildMatrixLookAtLH(eye, Vector3(1, 2, -7), Vector3(0, 1, 0));
	// The left-handed view puts the same target on the positive z axis.
	expectNear(lh * Vector3(1, 2, -7), Vector3(0, 0, 10));
}

TEST(CameraBuilders, LookAtWithEyeOnTheTargetStaysFinite) {
	// The view direction is the zero vector here. Dividing it by its length would fill the matrix
	// with NaN; the zero row checked below shows that it stays zero instead.
	const Matrix4 view = Camera::buildMatrixLookAt(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0));
	for (int i = 0; i < 16; i++)
		EXPECT_TRUE(std::isfinite(view[i])) << i;
	EXPECT_EQ(view.at(2, 0), 0.0f);
	EXPECT_EQ(view.at(2, 1), 0.0f);
	EXPECT_EQ(view.at(2, 2), 0.0f);
}

TEST(Camera, ConstructionLooksAlongTheGivenDirection) {
	const Camera camera(Vector3(0, 0, 0), Vector3(0, 0, -1), 90.0f);
	// Yaw counts from +z, so looking along -z is half a turn.
	EXPECT_FLOAT_EQ(camera.getYaw(), 180.0f);
	EXPECT_FLOAT_EQ(camera.getPitch(), 0.0f);
	expectNear(camera.getViewDirection(), Vector3(0, 0, -1));
	expectNear(camera.getViewUp(), Vector3(0, 1, 0));
	// The constructor takes degrees while getFov() returns radians: 90 degrees is pi / 2.
	EXPECT_NEAR(camera.getFov(), 1.5707964f, 1e-6f);
}

TEST(Camera, PitchClampsAndYawWraps) {
	Camera camera(Vector3(0, 0, 0), Vector3(0, 0, -1), 90.0f);
	camera.rotateX(100);
	EXPECT_FLOAT_EQ(camera.getPitch(), 89.8f);
	camera.rotateX(-200);
	// 89.8 - 200 = -110.2 is held at -89.8. Staying short of 90 keeps the view direction from
	// lining up with the vertical axis.
	EXPECT_FLOAT_EQ(camera.getPitch(), -89.8f);

	camera.setYaw(0);
	camera.rotateY(370);
	EXPECT_FLOAT_EQ(camera.getYaw(), 10.0f);
	camera.setYaw(350);
	camera.rotateY(-400);
	// 350 - 400 = -50, and one full turn added gives 310.
	EXPECT_FLOAT_EQ(camera.getYaw(), 310.0f);
}

TEST(Camera, LookAtTurnsTheViewTowardTheTarget) {
	const Vector3 targets[] = {Vector3(1, 0, 0), Vector3(-3, 4, 5), Vector3(0.5f, -2, -1), Vector3(0, 0, 7)};
	for (const Vector3 &target : targets) {
		Camera camera(Vector3(0, 0, 0), Vector3(0, 0, -1), 90.0f);
		camera.lookAt(target);
		expectNear(camera.getViewDirection(), target.normalized());
		EXPECT_NEAR(camera.getViewRight().dot(camera.getViewDirection()), 0.0f, 1e-5f);
	}

	Camera camera(Vector3(0, 0, 0), Vector3(0, 0, -1), 90.0f);
	// 0.0005 away is too close to give a direction, so the camera keeps the angles it had.
	camera.lookAt(Vector3(0.0005f, 0, 0));
	EXPECT_FLOAT_EQ(camera.getYaw(), 180.0f);
	expectNear(camera.getViewDirection(), Vector3(0, 0, -1));
}

TEST(Camera, OrbitCameraSitsBehindItsTarget) {
	Camera orbit(Vector3(0, 0, 0), Vector3(0, 0, 1), 90.0f, Camera::CAMERA_TYPE_ORBIT);
	expectNear(orbit.getViewDirection(), Vector3(0, 0, 1));
	expectNear(orbit.getPos(), Vector3(0, 0, -5));
	orbit.setPos(Vector3(1, 2, 3));
	// For an orbit camera setPos() moves the target; the camera sits 5 units behind it, at 3 - 5 =
	// -2.
	expectNear(orbit.getPos(), Vector3(1, 2, -2));

	orbit.setOrbitDistance(-3);
	// A negative distance is held at 0, so the camera cannot pass to the front of its target.
	EXPECT_EQ(orbit.getOrbitDistance(), 0.0f);

	Camera firstPerson(Vector3(0, 0, 0), Vector3(0, 0, 1), 90.0f);
	firstPerson.setPos(Vector3(4, 5, 6));
	EXPECT_EQ(firstPerson.getPos(), Vector3(4, 5, 6));
	expectNear(firstPerson.getNextPosition(Vector3(0, 0, 2)), Vector3(4, 5, 8));
	// The dividing plane passes through the camera at z = 6: 7 lies in front of it, 5 behind.
	EXPECT_TRUE(firstPerson.isPointVisiblePlane(Vector3(4, 5, 7)));
	EXPECT_FALSE(firstPerson.isPointVisiblePlane(Vector3(4, 5, 5)));
}
