// The first-person mode: the 2D play, drawn into the playfield render target, shown as a texture on
// a cylinder arc (or a flat quad) in front of a perspective camera at the origin. The mouse turns
// the camera; the game's 2D cursor is where the view ray meets the surface, so aiming in 3D drives
// the ordinary judging. It also flies the camera (noclip), zooms, and draws a background cube.
//
// The application owns it and forwards its update, its draw (once the playfield target is
// complete) and its key events, which it never consumes.
#pragma once

#include <memory>
#include <vector>

#include "Matrices.h"
#include "Vectors.h"

class Camera;
class ConVar;
class Graphics;
class KeyboardEvent;
class Rova;
class VertexArrayObject;

class RovaFPRovaMode {
public:
	// One column of the surface: its top and bottom edge points, its texture u and the normal of
	// the quad to its right.
	struct MeshColumn {
		Vector3 top, bottom;
		float u;
		Vector3 normal;
	};

	explicit RovaFPRovaMode(Rova *app);
	~RovaFPRovaMode();
	RovaFPRovaMode(const RovaFPRovaMode &) = delete;
	RovaFPRovaMode &operator=(const RovaFPRovaMode &) = delete;

	void update();
	void draw(Graphics *g);
	void onKeyDown(KeyboardEvent &e);
	void onKeyUp(KeyboardEvent &e);

	// This frame's view ray hit the playfield; on a miss the cursor stands at the screen centre.
	bool isViewRayOnPlayfield() const { return m_bRayHit; }

	// The 2D cursor (internal resolution) where the ray meets the surface, (0, 0) when it misses.
	Vector2 castCursorRay(Vector3 origin, Vector3 direction) const;
	// The world point of the surface under a 2D cursor.
	Vector3 meshPointAt(Vector2 cursor) const;
	// The camera's turn in degrees for a raw mouse motion: 0 when a setting in the denominator is 0.
	static float degreesPerCount(float mouseSensitivity, float cm360, float dpi);

	Camera *getCamera() const { return m_camera.get(); }
	const std::vector<MeshColumn> &getMeshColumns() const { return m_columns; }
	VertexArrayObject *getPlayfieldMesh() const { return m_playfieldMesh; }
	VertexArrayObject *getCubeMesh() const { return m_cubeMesh; }
	float getMeshRadius() const { return m_fMeshRadius; }
	float getArcLength() const { return m_fArcLength; }
	const Matrix4 &getModelMatrix() const { return m_modelMatrix; }
	Vector3 getVelocity() const { return m_vVelocity; }
	bool isZoomed() const { return m_bZoomed; }
	float getZoom() const { return m_fZoom; }

	// Settings' change callbacks.
	void buildPlayfieldMesh();
	void onNoclipChange(bool on);

private:
	float splitEdge(size_t left, size_t right, int depth, float radius);
	void buildCube(float size);
	void moveNoclip();
	void updateModelMatrix();
	void animateZoom(float target, float duration);
	Vector2 screenSize() const;

	Rova *m_rova;
	ConVar *m_mouseSensitivity = nullptr;
	VertexArrayObject *m_playfieldMesh = nullptr;  // the resource manager's
	VertexArrayObject *m_cubeMesh = nullptr;
	std::vector<MeshColumn> m_columns;
	float m_fArcLength = 0.0f;
	Matrix4 m_modelMatrix;
	std::unique_ptr<Camera> m_camera;
	Vector3 m_vNoclipPosition;
	bool m_bKeyA = false, m_bKeyW = false, m_bKeyD = false, m_bKeyS = false, m_bKeySpace = false, m_bSpaceUp = false;
	Vector3 m_vVelocity;
	bool m_bZoomKeyHeld = false;
	bool m_bZoomed = false;
	float m_fZoom = 0.0f;
	float m_fMeshRadius = 0.0f;
	bool m_bRayHit = true;
};
