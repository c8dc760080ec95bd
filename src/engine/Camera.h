// A 3D viewpoint, and the projection and view matrix builders every renderer uses.
//
// The camera keeps a position and yaw/pitch/roll in degrees, turns them into a Quaternion and
// derives its view, right and up directions from it; an orbit camera circles a target point
// instead of standing at its position. The static builders fill a matrix row by row and
// transpose it into Matrix4's column-major storage.
#pragma once

#include "Matrices.h"
#include "Quaternion.h"
#include "Vectors.h"

class Camera {
public:
	enum CAMERA_TYPE { CAMERA_TYPE_FIRST_PERSON = 0, CAMERA_TYPE_ORBIT = 1 };

	// ---- builders ----------------------------------------------------------------------------

	// Depth maps to -1..1 (OpenGL). The renderers' 2D projection over the screen.
	static Matrix4 buildMatrixOrtho(float left, float right, float bottom, float top, float zn, float zf);
	// Depth maps to 0..1.
	static Matrix4 buildMatrixOrthoDX(float left, float right, float bottom, float top, float zn, float zf);

	// Right-handed view matrix looking from eye to target; the up vector is used as given.
	static Matrix4 buildMatrixLookAt(Vector3 eye, Vector3 target, Vector3 up);
	static Matrix4 buildMatrixLookAtLH(Vector3 eye, Vector3 target, Vector3 up);

	// fov in radians. Depth -1..1 unless DXLH (0..1, left-handed).
	static Matrix4 buildMatrixPerspectiveFov(float fovRad, float aspect, float zn, float zf);
	static Matrix4 buildMatrixPerspectiveFovVertical(float fovRad, float aspectRatioWidthToHeight, float zn, float zf);
	static Matrix4 buildMatrixPerspectiveFovVerticalDXLH(float fovRad, float aspectRatioWidthToHeight, float zn, float zf);
	// The field of view spans the horizontal axis; callers pass aspect = height / width.
	static Matrix4 buildMatrixPerspectiveFovHorizontal(float fovRad, float aspectRatioHeightToWidth, float zn, float zf);
	static Matrix4 buildMatrixPerspectiveFovHorizontalDXLH(float fovRad, float aspectRatioHeightToWidth, float zn, float zf);

	static float distanceToPlane(float a, float b, float c, float d, float x, float y, float z) {
		return a * x + b * y + c * z + d;
	}
	static float distanceAlongNormal(float nx, float ny, float nz, float px, float py, float pz, Vector3 point) {
		return nx * (point.x - px) + ny * (point.y - py) + nz * (point.z - pz);
	}

	// ---- camera ------------------------------------------------------------------------------

	Camera(Vector3 pos = Vector3(0, 0, 0), Vector3 viewDirection = Vector3(0, 0, 1), float fovDegrees = 90.0f,
	       int type = CAMERA_TYPE_FIRST_PERSON);

	// Pitch is clamped to -89.8..89.8 degrees; yaw wraps into 0..360.
	void rotateX(float pitchDeg);
	void rotateY(float yawDeg);

	// Turns toward the target (yaw and pitch; roll stays). Targets closer than 0.001 are ignored.
	void lookAt(Vector3 target);
	void lookAtFrom(Vector3 eye, Vector3 target);

	void setType(int type);
	void setPos(Vector3 pos);
	void setOrbitDistance(float distance);
	void setOrbitRotation(bool enabled) { orbitRotation = enabled; }
	void setFov(float fovDegrees);

	void setRotation(float yawDeg, float pitchDeg, float rollDeg);
	void setYaw(float yawDeg);
	void setPitch(float pitchDeg);
	void setRoll(float rollDeg);

	// A step given in camera space, moved into the world.
	Vector3 getNextPosition(Vector3 velocity) const;

	bool isPointVisibleFrustum(Vector3 point) const;
	bool isPointVisiblePlane(Vector3 point) const;

	Vector3 projectVertex(Vector3 world, float screenWidth, float screenHeight, float zn = 0.1f, float zf = 1.0f) const;
	Vector3 unProjectVertex(float screenX, float screenY, float screenWidth, float screenHeight, float zn = 0.1f,
	                        float zf = 1.0f) const;

	int getType() const { return type; }
	Vector3 getPos() const { return pos; }
	Vector3 getOrbitTarget() const { return orbitTarget; }
	float getOrbitDistance() const { return orbitDistance; }
	Vector3 getViewDirection() const { return viewDir; }
	Vector3 getViewRight() const { return viewRight; }
	Vector3 getViewUp() const { return viewUp; }
	Quaternion getRotation() const { return rotation; }
	float getFov() const { return fov; }  // radians
	float getYaw() const { return yaw; }
	float getPitch() const { return pitch; }
	float getRoll() const { return roll; }

private:
	struct Plane {
		float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
	};

	void updateVectors();
	void updateViewFrustum();
	void takeAnglesFromLookAt(Vector3 target);

	int type;
	Vector3 pos;
	Vector3 orbitTarget;
	float fov;
	float orbitDistance;
	bool orbitRotation;

	Vector3 worldRight;
	Vector3 worldUp;
	Vector3 worldForward;

	Quaternion rotation;
	Quaternion worldRotation;

	float pitch;
	float yaw;
	float roll;

	Vector3 viewDir;
	Vector3 viewRight;
	Vector3 viewUp;

	Plane frustum[4];  // left, right, top, bottom
};
