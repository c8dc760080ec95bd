// The first-person mode: the surface mesh and its ray cast, the camera's turn, noclip flight and
// zoom, and the 3D draw of the playfield target, the background cube and the axis gizmo.
#include "play/RovaFPRovaMode.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "Camera.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "play/RovaBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/RenderTarget.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"

ConVar rova_mod_fprova("rova_mod_fprova", false, FCVAR_NONVANILLA);
ConVar fprova_mouse_dpi("fprova_mouse_dpi", 400, FCVAR_NONE);
ConVar fprova_mouse_cm_360("fprova_mouse_cm_360", 30.0f, FCVAR_NONE);
ConVar fprova_absolute_mode("fprova_absolute_mode", false, FCVAR_NONE);
ConVar fprova_distance("fprova_distance", 0.5f, FCVAR_NONE);
ConVar fprova_playfield_position_x("fprova_playfield_position_x", 0.0f, FCVAR_NONE);
ConVar fprova_playfield_position_y("fprova_playfield_position_y", 0.0f, FCVAR_NONE);
ConVar fprova_playfield_position_z("fprova_playfield_position_z", 0.0f, FCVAR_NONE);
ConVar fprova_playfield_rotation_x("fprova_playfield_rotation_x", 0.0f, FCVAR_NONE);
ConVar fprova_playfield_rotation_y("fprova_playfield_rotation_y", 0.0f, FCVAR_NONE);
ConVar fprova_playfield_rotation_z("fprova_playfield_rotation_z", 0.0f, FCVAR_NONE);
ConVar fprova_fov("fprova_fov", 103.0f, FCVAR_NONE);
ConVar fprova_zoom_fov("fprova_zoom_fov", 45.0f, FCVAR_NONE);
ConVar fprova_zoom_sensitivity_ratio("fprova_zoom_sensitivity_ratio", 1.0f, FCVAR_NONE, "replicates zoom_sensitivity_ratio behavior on css/csgo/tf2/etc.");
ConVar fprova_zoom_anim_duration("fprova_zoom_anim_duration", 0.065f, FCVAR_NONE, "time in seconds for the zoom/unzoom animation");
ConVar fprova_zoom_toggle("fprova_zoom_toggle", false, FCVAR_NONE, "whether the zoom key acts as a toggle");
ConVar fprova_vertical_fov("fprova_vertical_fov", false, FCVAR_NONE);
ConVar fprova_curved("fprova_curved", true, FCVAR_NONE);
ConVar fprova_skybox("fprova_skybox", true, FCVAR_NONE);
ConVar fprova_cube("fprova_cube", true, FCVAR_NONE);
ConVar fprova_cube_size("fprova_cube_size", 500.0f, FCVAR_NONE);
ConVar fprova_cube_tint_r("fprova_cube_tint_r", 255, FCVAR_NONE, "from 0 to 255");
ConVar fprova_cube_tint_g("fprova_cube_tint_g", 255, FCVAR_NONE, "from 0 to 255");
ConVar fprova_cube_tint_b("fprova_cube_tint_b", 255, FCVAR_NONE, "from 0 to 255");
ConVar fprova_invert_vertical("fprova_invert_vertical", false, FCVAR_NONE);
ConVar fprova_invert_horizontal("fprova_invert_horizontal", false, FCVAR_NONE);
ConVar fprova_noclip("fprova_noclip", true, FCVAR_NONE);
ConVar fprova_noclipspeed("fprova_noclipspeed", 2.0f, FCVAR_NONE);
ConVar fprova_noclipaccelerate("fprova_noclipaccelerate", 20.0f, FCVAR_NONE);
ConVar fprova_noclipfriction("fprova_noclipfriction", 10.0f, FCVAR_NONE);
ConVar fprova_draw_cursor_trail("fprova_draw_cursor_trail", true, FCVAR_NONE);
ConVar fprova_draw_scorebarbg_on_top("fprova_draw_scorebarbg_on_top", false, FCVAR_NONE);
ConVar fprova_transparent_playfield("fprova_transparent_playfield", false, FCVAR_NONE,
                                    "only works if background dim is 100% and background brightness is 0%");
ConVar fprova_mod_strafing("fprova_mod_strafing", false, FCVAR_NONVANILLA);
ConVar fprova_mod_strafing_strength_x("fprova_mod_strafing_strength_x", 0.3f, FCVAR_NONE);
ConVar fprova_mod_strafing_frequency_x("fprova_mod_strafing_frequency_x", 0.1f, FCVAR_NONE);
ConVar fprova_mod_strafing_strength_y("fprova_mod_strafing_strength_y", 0.1f, FCVAR_NONE);
ConVar fprova_mod_strafing_frequency_y("fprova_mod_strafing_frequency_y", 0.2f, FCVAR_NONE);
ConVar fprova_mod_strafing_strength_z("fprova_mod_strafing_strength_z", 0.15f, FCVAR_NONE);
ConVar fprova_mod_strafing_frequency_z("fprova_mod_strafing_frequency_z", 0.15f, FCVAR_NONE);
ConVar fprova_mod_3d_depthwobble("fprova_mod_3d_depthwobble", false, FCVAR_NONVANILLA);

namespace {

// The fixed flight keys (virtual-key codes of the letters).
constexpr int KEY_W = 'W', KEY_A = 'A', KEY_S = 'S', KEY_D = 'D';

}  // namespace

RovaFPRovaMode::RovaFPRovaMode(Rova *app)
    : m_rova(app), m_camera(std::make_unique<Camera>(Vector3(0, 0, 0), Vector3(0, 0, -1), 90.0f, Camera::CAMERA_TYPE_FIRST_PERSON)) {
	m_mouseSensitivity = convar->getConVarByName("mouse_sensitivity", false);

	if (ResourceManager *rm = engine != nullptr ? engine->getResourceManager() : nullptr) {
		m_playfieldMesh = rm->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES);
		m_cubeMesh = rm->createVertexArrayObject(Graphics::PRIMITIVE_TRIANGLES);
	}

	fprova_curved.setCallback(ConVarChangeCallback([this](EngineString, EngineString) { buildPlayfieldMesh(); }));
	fprova_distance.setCallback(ConVarChangeCallback([this](EngineString, EngineString) { buildPlayfieldMesh(); }));
	fprova_noclip.setCallback(ConVarChangeCallback([this](EngineString, EngineString) { onNoclipChange(fprova_noclip.getBool()); }));

	buildPlayfieldMesh();
	buildCube(fprova_cube_size.getFloat());
}

RovaFPRovaMode::~RovaFPRovaMode() {
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fZoom);
	fprova_curved.setCallback(ConVarChangeCallback());
	fprova_distance.setCallback(ConVarChangeCallback());
	fprova_noclip.setCallback(ConVarChangeCallback());
	m_columns.clear();
}

Vector2 RovaFPRovaMode::screenSize() const {
	const Vector2 s = m_rova != nullptr ? m_rova->getScreenSize() : Vector2(640, 480);
	return Vector2(static_cast<float>(static_cast<int>(s.x)), static_cast<float>(static_cast<int>(s.y)));
}

// ---- the surface ------------------------------------------------------------------------------------

void RovaFPRovaMode::buildPlayfieldMesh() {
	if (m_playfieldMesh != nullptr) m_playfieldMesh->clear();
	m_columns.clear();
	const float d = fprova_distance.getFloat();
	m_fMeshRadius = std::sqrt(d * d + 0.25f);

	m_columns.push_back({Vector3(-0.5f, 0.5f, -d), Vector3(-0.5f, -0.5f, -d), 0.0f, Vector3()});
	m_columns.push_back({Vector3(0.5f, 0.5f, -d), Vector3(0.5f, -0.5f, -d), 1.0f, Vector3()});
	m_fArcLength = splitEdge(0, 1, 4, m_fMeshRadius);

	for (size_t i = 0; i + 1 < m_columns.size(); i++) {
		MeshColumn &c = m_columns[i];
		const MeshColumn &r = m_columns[i + 1];
		if (m_playfieldMesh != nullptr) {
			m_playfieldMesh->addVertex(c.top);
			m_playfieldMesh->addTexcoord(c.u, 1.0f);
			m_playfieldMesh->addVertex(r.top);
			m_playfieldMesh->addTexcoord(r.u, 1.0f);
			m_playfieldMesh->addVertex(c.bottom);
			m_playfieldMesh->addTexcoord(c.u, 0.0f);
			m_playfieldMesh->addVertex(c.bottom);
			m_playfieldMesh->addTexcoord(c.u, 0.0f);
			m_playfieldMesh->addVertex(r.top);
			m_playfieldMesh->addTexcoord(r.u, 1.0f);
			m_playfieldMesh->addVertex(r.bottom);
			m_playfieldMesh->addTexcoord(r.u, 0.0f);
		}
		c.normal = (r.top - c.top).cross(c.bottom - c.top).normalize();
	}
}

// Inserts a column halfway between two, on the circle around the camera when curved; returns the
// length of the top edge between them.
float RovaFPRovaMode::splitEdge(size_t left, size_t right, int depth, float radius) {
	const MeshColumn l = m_columns[left], r = m_columns[right];
	Vector3 mid((l.top.x + r.top.x) / 2.0f, 0.0f, (l.top.z + r.top.z) / 2.0f);
	if (fprova_curved.getBool() && mid.lengthSquared() >= 1e-6f) mid = mid.normalized() * radius;
	const MeshColumn m{Vector3(mid.x, l.top.y, mid.z), Vector3(mid.x, l.bottom.y, mid.z), (l.u + r.u) / 2.0f, Vector3()};
	m_columns.insert(m_columns.begin() + static_cast<long>(right), m);
	if (depth > 1) {
		const float a = splitEdge(left, right, depth - 1, radius);
		// The right half starts at the inserted column, which moved by the inserts of the left half.
		const size_t middle = left + (static_cast<size_t>(1) << (depth - 1));
		return a + splitEdge(middle, middle + 1, depth - 1, radius);
	}
	return (m.top - l.top).length() + (r.top - m.top).length();
}

void RovaFPRovaMode::buildCube(float size) {
	if (m_cubeMesh == nullptr) return;
	m_cubeMesh->clear();
	const float s = size;
	// Each face as two triangles over the texture's full square, seen from inside.
	const Vector3 faces[6][4] = {
	    {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s}},  // back
	    {{s, -s, s}, {-s, -s, s}, {-s, s, s}, {s, s, s}},      // front
	    {{-s, -s, s}, {-s, -s, -s}, {-s, s, -s}, {-s, s, s}},  // left
	    {{s, -s, -s}, {s, -s, s}, {s, s, s}, {s, s, -s}},      // right
	    {{-s, s, -s}, {s, s, -s}, {s, s, s}, {-s, s, s}},      // top
	    {{-s, -s, s}, {s, -s, s}, {s, -s, -s}, {-s, -s, -s}},  // bottom
	};
	const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
	for (const auto &f : faces) {
		for (int i : {0, 1, 2, 0, 2, 3}) {
			m_cubeMesh->addVertex(f[i]);
			m_cubeMesh->addTexcoord(uv[i]);
		}
	}
}

void RovaFPRovaMode::updateModelMatrix() {
	const float d = fprova_distance.getFloat();
	RenderTarget *playfield = m_rova != nullptr ? m_rova->getFPRovaBuffer() : nullptr;
	const float aspect = (playfield != nullptr && playfield->getWidth() > 0.0f) ? playfield->getHeight() / playfield->getWidth() : 0.75f;
	m_modelMatrix.identity();
	m_modelMatrix.scale(1.0f, aspect * m_fArcLength, 1.0f);
	m_modelMatrix.translate(0.0f, 0.0f, d);
	m_modelMatrix.rotateX(fprova_playfield_rotation_x.getFloat());
	m_modelMatrix.rotateY(fprova_playfield_rotation_y.getFloat());
	m_modelMatrix.rotateZ(fprova_playfield_rotation_z.getFloat());
	m_modelMatrix.translate(0.0f, 0.0f, -d);
	m_modelMatrix.translate(fprova_playfield_position_x.getFloat(), fprova_playfield_position_y.getFloat(),
	                        fprova_playfield_position_z.getFloat() - 0.0015f);

	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	if (fprova_mod_strafing.getBool() && beatmap != nullptr && m_rova->isInPlayMode()) {
		const float speed = beatmap->getSpeedMultiplier();
		const float t = static_cast<float>(beatmap->getCurMusicPos()) / 1000.0f * 5.0f / (speed != 0.0f ? speed : 1.0f);
		m_modelMatrix.translate(std::sin(t * fprova_mod_strafing_frequency_x.getFloat()) * fprova_mod_strafing_strength_x.getFloat(),
		                        std::sin(t * fprova_mod_strafing_frequency_y.getFloat()) * fprova_mod_strafing_strength_y.getFloat(),
		                        std::sin(t * fprova_mod_strafing_frequency_z.getFloat()) * fprova_mod_strafing_strength_z.getFloat());
	}
}

Vector2 RovaFPRovaMode::castCursorRay(Vector3 origin, Vector3 direction) const {
	const Vector2 screen = screenSize();
	for (size_t i = 0; i + 1 < m_columns.size(); i++) {
		const Vector3 p0 = m_modelMatrix * m_columns[i].top;
		const Vector3 p1 = m_modelMatrix * m_columns[i].bottom;
		const Vector3 p2 = m_modelMatrix * m_columns[i + 1].top;
		const Vector3 e1 = p1 - p0, e2 = p2 - p0;
		const float l1 = e1.lengthSquared(), l2 = e2.lengthSquared();
		// A column squashed to nothing has no plane to hit.
		if (l1 <= 0.0f || l2 <= 0.0f) continue;
		const Vector3 n = e2.cross(e1);
		const float denominator = direction.dot(n);
		if (denominator == 0.0f) continue;
		const Vector3 hit = origin + direction * (-n.dot(origin - p0) / denominator);
		const Vector3 rel = hit - p0;
		const float a = rel.dot(e2), b = rel.dot(e1);
		if (std::fabs(n.dot(rel)) < 1e-6f && a >= 0.0f && a <= l2 && b >= 0.0f && b <= l1 && denominator > 0.0f)
			return Vector2(screen.x / 16.0f * (static_cast<float>(i) + a / l2), screen.y * b / l1);
	}
	return Vector2(0.0f, 0.0f);
}

Vector3 RovaFPRovaMode::meshPointAt(Vector2 cursor) const {
	const Vector2 screen = screenSize();
	const float u = std::clamp(screen.x > 0.0f ? cursor.x / screen.x : 0.0f, 0.0f, 1.0f);
	const float v = std::clamp(screen.y > 0.0f ? cursor.y / screen.y : 0.0f, 0.0f, 1.0f);
	for (size_t i = 0; i + 1 < m_columns.size(); i++) {
		const MeshColumn &l = m_columns[i], &r = m_columns[i + 1];
		if (u < l.u || u > r.u) continue;
		const float du = std::fabs(r.u - l.u);
		const Vector3 across = r.top - l.top, down = l.bottom - l.top;
		const Vector3 p = l.top + across.normalized() * ((du > 0.0f ? (u - l.u) / du : 0.0f) * across.length()) + down.normalized() * (v * down.length());
		return m_modelMatrix * p;
	}
	return Vector3(-0.5f, 0.5f, -0.5f);
}

float RovaFPRovaMode::degreesPerCount(float mouseSensitivity, float cm360, float dpi) {
	if (mouseSensitivity == 0.0f || cm360 == 0.0f || dpi == 0.0f) return 0.0f;
	return 360.0f / (cm360 * dpi / 2.54f) / mouseSensitivity;
}

// ---- per frame --------------------------------------------------------------------------------------

void RovaFPRovaMode::update() {
	if (!rova_mod_fprova.getBool()) return;
	if (fprova_noclip.getBool()) moveNoclip();
	updateModelMatrix();

	Mouse *mouse = engine->getMouse();
	Environment *env = engine->getEnvironment();
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	const bool playing = beatmap != nullptr && m_rova->isInPlayMode();
	m_bRayHit = true;

	if (m_rova != nullptr && (m_rova->getModAuto() || m_rova->getModAutopilot())) {
		const Vector2 cursor = (playing && !beatmap->isPaused()) ? beatmap->getCursorPos() : mouse->getPos();
		m_camera->lookAt(meshPointAt(cursor));
		return;
	}

	if (!fprova_absolute_mode.getBool() && env->canWarpAndConfineCursor()) {
		float perCount = degreesPerCount(m_mouseSensitivity != nullptr ? m_mouseSensitivity->getFloat() : 1.0f, fprova_mouse_cm_360.getFloat(),
		                                 fprova_mouse_dpi.getFloat());
		if (m_bZoomed && fprova_zoom_sensitivity_ratio.getFloat() > 0.0f && fprova_fov.getFloat() != 0.0f)
			perCount *= fprova_zoom_sensitivity_ratio.getFloat() * fprova_zoom_fov.getFloat() / fprova_fov.getFloat();
		const Vector2 raw = mouse->getRawDelta();
		const float yaw = raw.x * perCount, pitch = raw.y * perCount;
		if (yaw != 0.0f) m_camera->rotateY(fprova_invert_horizontal.getBool() ? yaw : -yaw);
		if (pitch != 0.0f) m_camera->rotateX(fprova_invert_vertical.getBool() ? pitch : -pitch);

		Vector2 cursor = castCursorRay(m_camera->getPos(), m_camera->getViewDirection());
		if (env->isCursorVisible() || !env->isCursorInWindow() || !engine->hasFocus()) return;
		if (cursor.x == 0.0f && cursor.y == 0.0f) {
			m_bRayHit = false;
			cursor = screenSize() / 2.0f;
		}
		mouse->onPosChange(cursor - mouse->getOffset());
		env->setMousePos(static_cast<int>(std::round(cursor.x)), static_cast<int>(std::round(cursor.y)));
		return;
	}

	m_camera->lookAt(meshPointAt(mouse->getPos()));
}

void RovaFPRovaMode::moveNoclip() {
	const float dt = static_cast<float>(engine->getFrameTime());
	Keyboard *keyboard = engine->getKeyboard();
	float speed = fprova_noclipspeed.getFloat();
	if (keyboard != nullptr && keyboard->isShiftDown()) speed *= 3.0f;
	if (keyboard != nullptr && keyboard->isControlDown()) speed *= 0.2f;

	Vector3 wish;
	if (m_bKeyW) wish += m_camera->getViewDirection();
	if (m_bKeyS) wish -= m_camera->getViewDirection();
	if (m_bKeyA) wish += m_camera->getViewRight();
	if (m_bKeyD) wish -= m_camera->getViewRight();
	if (m_bKeySpace) wish += Vector3(0.0f, m_bSpaceUp ? 1.0f : -1.0f, 0.0f);
	const bool wishing = wish.lengthSquared() > 0.0f;
	if (wishing) wish.normalize();

	bool friction = false;
	if (m_vVelocity.length() <= 1e-8f)
		m_vVelocity.zero();
	else
		friction = !wishing || speed == 0.0f;
	if (friction) {
		const float length = m_vVelocity.length();
		const float reduced = std::max(0.0f, length - length * fprova_noclipfriction.getFloat() * dt);
		m_vVelocity.setLength(reduced);
		if (reduced == 0.0f) m_vVelocity.zero();
	}
	if (wishing && speed > 0.0f) m_vVelocity += wish * std::min(speed, speed * fprova_noclipaccelerate.getFloat() * dt);
	if (m_vVelocity.length() > speed) m_vVelocity = m_vVelocity.normalized() * speed;
	m_camera->setPos(m_camera->getPos() + m_vVelocity * dt);
}

void RovaFPRovaMode::onNoclipChange(bool on) {
	if (on) {
		m_camera->setPos(m_vNoclipPosition);
	} else {
		m_vNoclipPosition = m_camera->getPos();
		m_camera->setPos(Vector3(0.0f, 0.0f, 0.0f));
	}
}

// ---- keys ---------------------------------------------------------------------------------------------

void RovaFPRovaMode::animateZoom(float target, float duration) { anim->moveQuadOut(&m_fZoom, target, duration, true); }

void RovaFPRovaMode::onKeyDown(KeyboardEvent &e) {
	const int key = e.getKeyCode();
	if (key == RovaKeyBindings::FPROVA_ZOOM.getInt() && !m_bZoomKeyHeld) {
		m_bZoomKeyHeld = true;
		const float duration = fprova_zoom_anim_duration.getFloat();
		if (fprova_zoom_toggle.getBool()) {
			m_bZoomed = !m_bZoomed;
			if (m_bZoomed)
				animateZoom(1.0f, duration * (1.0f - m_fZoom));
			else
				animateZoom(0.0f, duration * m_fZoom);
		} else if (!m_bZoomed) {
			m_bZoomed = true;
			animateZoom(1.0f, duration * (1.0f - m_fZoom));
		}
	}
	switch (key) {
		case KEY_SPACE:
			if (!m_bKeySpace) m_bSpaceUp = !m_bSpaceUp;
			m_bKeySpace = true;
			break;
		case KEY_A: m_bKeyA = true; break;
		case KEY_D: m_bKeyD = true; break;
		case KEY_S: m_bKeyS = true; break;
		case KEY_W: m_bKeyW = true; break;
		default: break;
	}
}

void RovaFPRovaMode::onKeyUp(KeyboardEvent &e) {
	const int key = e.getKeyCode();
	if (key == RovaKeyBindings::FPROVA_ZOOM.getInt()) {
		m_bZoomKeyHeld = false;
		if (m_bZoomed && !fprova_zoom_toggle.getBool()) {
			m_bZoomed = false;
			animateZoom(0.0f, fprova_zoom_anim_duration.getFloat() * m_fZoom);
		}
	}
	switch (key) {
		case KEY_SPACE: m_bKeySpace = false; break;
		case KEY_A: m_bKeyA = false; break;
		case KEY_D: m_bKeyD = false; break;
		case KEY_S: m_bKeyS = false; break;
		case KEY_W: m_bKeyW = false; break;
		default: break;
	}
}

// ---- drawing ------------------------------------------------------------------------------------------

void RovaFPRovaMode::draw(Graphics *g) {
	if (!rova_mod_fprova.getBool() || m_rova == nullptr) return;
	RenderTarget *target = m_rova->getSliderFrameBuffer();
	RenderTarget *playfield = m_rova->getFPRovaBuffer();
	if (target == nullptr || playfield == nullptr) return;

	const Vector2 screen = screenSize();
	const float fov = (fprova_fov.getFloat() * (1.0f - m_fZoom) + m_fZoom * fprova_zoom_fov.getFloat()) * static_cast<float>(M_PI) / 180.0f;
	Matrix4 projection = fprova_vertical_fov.getBool()
	                         ? Camera::buildMatrixPerspectiveFovVertical(fov, screen.y > 0.0f ? screen.x / screen.y : 1.0f, 0.05f, 1000.0f)
	                         : Camera::buildMatrixPerspectiveFovHorizontal(fov, screen.x > 0.0f ? screen.y / screen.x : 1.0f, 0.05f, 1000.0f);
	Matrix4 view = Camera::buildMatrixLookAt(m_camera->getPos(), m_camera->getPos() + m_camera->getViewDirection(), m_camera->getViewUp());

	target->enable();
	const Vector2 resolution = g->getResolution();
	g->onResolutionChange(target->getSize());
	g->clearDepthBuffer();
	g->pushTransform();
	g->setWorldMatrix(view);
	g->setProjectionMatrix(projection);
	g->setBlending(false);
	g->setDepthBuffer(true);

	if (fprova_noclip.getBool()) {
		VertexArrayObject axes(Graphics::PRIMITIVE_LINES);
		const Color colors[3] = {0xffff0000, 0xff00ff00, 0xff0000ff};
		const Vector3 ends[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
		for (int i = 0; i < 3; i++) {
			axes.addVertex(Vector3(0, 0, 0));
			axes.addColor(colors[i]);
			axes.addVertex(ends[i]);
			axes.addColor(colors[i]);
		}
		g->setColor(0xffffffff);
		g->drawVAO(&axes);
	}

	RovaSkin *skin = m_rova->getSkin();
	if (fprova_cube.getBool() && m_cubeMesh != nullptr) {
		Image *cube = skin != nullptr ? skin->backgroundCube : nullptr;
		if (cube != nullptr) cube->bind();
		g->setColor(COLOR(255, std::clamp(fprova_cube_tint_r.getInt(), 0, 255), std::clamp(fprova_cube_tint_g.getInt(), 0, 255),
		                  std::clamp(fprova_cube_tint_b.getInt(), 0, 255)));
		g->drawVAO(m_cubeMesh);
		if (cube != nullptr) cube->unbind();
	}

	g->setDepthBuffer(false);
	const bool transparent = fprova_transparent_playfield.getBool();
	if (transparent) g->setBlending(true);
	Matrix4 model = m_modelMatrix;
	g->multiplyWorldMatrix(model);
	playfield->bind();
	g->setColor(0xffffffff);
	if (m_playfieldMesh != nullptr) g->drawVAO(m_playfieldMesh);
	playfield->unbind();
	if (!transparent) g->setBlending(true);

	g->popTransform();
	g->onResolutionChange(resolution);
	target->disable();
	g->setBlending(false);
	target->setColor(0xffffffff);
	target->draw(g, 0, 0);
	g->setBlending(true);
}
