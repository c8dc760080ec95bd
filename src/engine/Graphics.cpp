// The renderer's shared transform model: matrix stacks, 3D scenes and the leak checks.
#include "Graphics.h"

#include <cmath>

#include "Camera.h"
#include "ConVar.h"
#include "Engine.h"

namespace {

// Keeps the matrices that position drawing and hands the resulting projection and world pair to
// the back end through onTransformUpdate. Transform calls change the top stack entries and mark
// them out of date; updateTransform sends them later, so several changes in a row cost one update.
// A 3D scene brings its own projection and puts its camera in front of the world matrix until
// pop3DScene. Pushes and pops must balance, because checkStackLeaks treats a leftover entry as
// fatal. Console variables supply the scene's near and far planes, switch scenes off, or forward
// wireframe and vsync to the renderer.
ConVar r_3dscene_zn("r_3dscene_zn", 5.0f, FCVAR_CHEAT);
ConVar r_3dscene_zf("r_3dscene_zf", 5000.0f, FCVAR_CHEAT);
ConVar r_globaloffset_x("r_globaloffset_x", 0.0f, FCVAR_CHEAT);
ConVar r_globaloffset_y("r_globaloffset_y", 0.0f, FCVAR_CHEAT);
ConVar r_debug_disable_cliprect("r_debug_disable_cliprect", false, FCVAR_CHEAT);
ConVar r_debug_disable_3dscene("r_debug_disable_3dscene", false, FCVAR_CHEAT);
ConVar r_debug_flush_drawstring("r_debug_flush_drawstring", false, FCVAR_NONE);
ConVar r_debug_drawimage("r_debug_drawimage", false, FCVAR_CHEAT);
// Without an engine or renderer the change is simply not forwarded. Any number above 0 means on,
// so 0.5 enables wireframe and -1 disables it.
ConVar mat_wireframe("mat_wireframe", false, FCVAR_CHEAT, [](EngineString /*oldValue*/, EngineString newValue) {
	if (engine != nullptr && engine->getGraphics() != nullptr) engine->getGraphics()->setWireframe(newValue.toFloat() > 0.0f);
});
ConVar vsync("vsync", false, FCVAR_NONE, [](EngineString /*oldValue*/, EngineString newValue) {
	// An empty value prints the usage and leaves the renderer's vsync as it is.
	if (newValue.length() < 1) {
		Engine::debugLog("Usage: 'vsync 1' to turn vsync on, 'vsync 0' to turn vsync off\n");
		return;
	}
	if (engine != nullptr && engine->getGraphics() != nullptr) engine->getGraphics()->setVSync(newValue.toFloat() > 0.0f);
});

// A fatal renderer error: tell the user, then ask the engine to quit. The frame goes on.
void fatalStackError(const char *title, const char *message) {
	Engine::showMessageErrorFatal(title, message);
	if (engine != nullptr) engine->shutdown();
}

}  // namespace

Graphics::Graphics() : m_bTransformUpToDate(false), m_bIs3DScene(false) {
	// Each stack starts with one base entry, so back() is valid everywhere below without an empty
	// check.
	m_worldTransformStack.emplace_back();
	m_projectionTransformStack.emplace_back();
	m_3dSceneStack.push_back(false);
}

// ---- transforms ---------------------------------------------------------------------------------

void Graphics::pushTransform() {
	// The copied tops equal the old ones, so the effective transform is unchanged and the
	// up-to-date flag can stay as it is.
	m_worldTransformStack.push_back(m_worldTransformStack.back());
	m_projectionTransformStack.push_back(m_projectionTransformStack.back());
}

void Graphics::popTransform() {
	// Both sizes are checked before either stack is popped, so an underflow cannot leave the two
	// at different depths.
	if (m_worldTransformStack.size() < 2) {
		fatalStackError("World Transform Stack Underflow", "Too many pop*()s!");
		return;
	}
	if (m_projectionTransformStack.size() < 2) {
		fatalStackError("Projection Transform Stack Underflow", "Too many pop*()s!");
		return;
	}
	m_worldTransformStack.pop_back();
	m_projectionTransformStack.pop_back();
	// The uncovered entries may differ from what the back end last received.
	m_bTransformUpToDate = false;
}

void Graphics::translate(float x, float y, float z) {
	m_worldTransformStack.back().translate(x, y, z);
	m_bTransformUpToDate = false;
}

// The axis goes in as given, without normalising.
void Graphics::rotate(float deg, float x, float y, float z) {
	m_worldTransformStack.back().rotate(deg, x, y, z);
	m_bTransformUpToDate = false;
}

void Graphics::scale(float x, float y, float z) {
	m_worldTransformStack.back().scale(x, y, z);
	m_bTransformUpToDate = false;
}

void Graphics::translateLocal(float x, float y, float z) {
	Matrix4 translation;
	translation.translate(x, y, z);
	// Multiplying on the right makes the translation act on points before the existing transform,
	// the opposite side from translate().
	m_worldTransformStack.back() = m_worldTransformStack.back() * translation;
	m_bTransformUpToDate = false;
}

void Graphics::rotateLocal(float deg, float x, float y, float z) {
	Matrix4 rotation;
	rotation.rotate(deg, x, y, z);
	m_worldTransformStack.back() = m_worldTransformStack.back() * rotation;
	m_bTransformUpToDate = false;
}

void Graphics::multiplyWorldMatrix(Matrix4 &worldMatrix) {
	// Same side as the local calls: the given matrix acts on points first, then the old top.
	m_worldTransformStack.back() = m_worldTransformStack.back() * worldMatrix;
	m_bTransformUpToDate = false;
}

void Graphics::setWorldMatrix(Matrix4 &worldMatrix) {
	m_worldTransformStack.back() = worldMatrix;
	m_bTransformUpToDate = false;
}

void Graphics::setProjectionMatrix(Matrix4 &projectionMatrix) {
	m_projectionTransformStack.back() = projectionMatrix;
	m_bTransformUpToDate = false;
}

// Inside a 3D scene the scene's projection replaces the projection stack, and its camera applies
// after the 2D world transform.
void Graphics::sendCombinedTransform() {
	// Works on copies, so the scene's camera never ends up in the stack entries and the back end's
	// non-const references cannot alter them.
	Matrix4 worldMatrix = m_worldTransformStack.back();
	Matrix4 projectionMatrix = m_projectionTransformStack.back();
	if (m_bIs3DScene) {
		worldMatrix = m_3dSceneWorldMatrix * worldMatrix;
		projectionMatrix = m_3dSceneProjectionMatrix;
	}
	onTransformUpdate(projectionMatrix, worldMatrix);
	m_bTransformUpToDate = true;
}

void Graphics::updateTransform(bool force) {
	// Force is for changes the flag does not track, such as new scene matrices.
	if (m_bTransformUpToDate && !force) return;
	sendCombinedTransform();
}

// ---- 3D scenes ----------------------------------------------------------------------------------

void Graphics::push3DScene(Rect region) {
	// Nothing is pushed here, and a matching pop3DScene at the base entry does nothing either.
	if (r_debug_disable_3dscene.getBool()) return;

	// A nested scene only records its depth; the outer scene stays in charge.
	if (m_3dSceneStack.back()) {
		// While this false entry is on top, translate3DScene and rotate3DScene return without
		// effect.
		m_3dSceneStack.push_back(false);
		return;
	}

	m_bIs3DScene = true;
	// The offset starts at zero for each new scene, so offset3DScene has to be called after the
	// push and before the rotation it should affect.
	m_v3dSceneOffset = Vector3(0, 0, 0);
	m_3dSceneStack.push_back(true);
	m_3dSceneRegion = region;

	pushTransform();

	const float screenWidth = static_cast<float>(engine != nullptr ? engine->getScreenWidth() : 0);
	const float screenHeight = static_cast<float>(engine != nullptr ? engine->getScreenHeight() : 0);
	const float width = region.maxX - region.minX;
	const float height = region.maxY - region.minY;

	// At this distance a 60 degree vertical field of view spans exactly the screen height.
	const float hypotenuse = screenHeight / 0.86602545f * 0.86602545f;
	// For a height of 600 this is sqrt(600² - 300²), about 519.6; half the field of view, 30
	// degrees, then covers 519.6 * tan(30°) = 300, half the screen.
	const float cameraDistance = std::sqrt(hypotenuse * hypotenuse - (screenHeight / 2.0f) * (screenHeight / 2.0f));

	// Centre the perspective on the region, in normalised device coordinates.
	Matrix4 regionShift;
	// On an 800x600 screen, a region of 400x300 at the origin gives x = 0.5 - 1 + 0 = -0.5 and y =
	// 1 - 0.5 - 0 = 0.5, which is its centre at pixel (200, 150) with y pointing up.
	regionShift.translate(width / screenWidth - 1.0f + 2.0f * region.minX / screenWidth,
	                      1.0f - height / screenHeight - 2.0f * region.minY / screenHeight, 0.0f);
	// The aspect ratio is the screen's, not the region's, so a pixel keeps the same scale on both
	// axes.
	const Matrix4 perspective = Camera::buildMatrixPerspectiveFov(1.0471976f, screenWidth / screenHeight,
	                                                              r_3dscene_zn.getFloat(), r_3dscene_zf.getFloat());
	m_3dSceneProjectionMatrix = regionShift * perspective;

	// Move the region's centre to the origin and look at it.
	Matrix4 regionCenter;
	regionCenter.translate(-width / 2.0f - region.minX, -height / 2.0f - region.minY, 0.0f);
	// The up vector is -y because 2D drawing has y pointing down; otherwise the scene would appear
	// upside down.
	const Matrix4 view = Camera::buildMatrixLookAt(Vector3(0, 0, -cameraDistance), Vector3(0, 0, 0), Vector3(0, -1, 0));
	m_3dSceneWorldMatrix = view * regionCenter;

	// pushTransform leaves the flag alone, so an unforced call could skip sending the new scene
	// matrices.
	updateTransform(true);
}

void Graphics::pop3DScene() {
	if (m_3dSceneStack.back()) {
		m_3dSceneStack.pop_back();
		// Besides restoring the matrices, this clears the up-to-date flag, so the next
		// updateTransform sends the plain 2D transform again.
		popTransform();
		m_bIs3DScene = false;
	} else if (m_3dSceneStack.size() > 1) {
		m_3dSceneStack.pop_back();
	}
}

void Graphics::translate3DScene(float x, float y, float z) {
	if (!m_3dSceneStack.back()) return;
	// Applied after the camera matrix, so the scene moves along the view's axes rather than the
	// region's pixel axes.
	m_3dSceneWorldMatrix.translate(x, y, z);
	sendCombinedTransform();
}

// Degrees; the scene turns about the region's centre moved by the offset, the angles negated.
void Graphics::rotate3DScene(float rotx, float roty, float rotz) {
	if (!m_3dSceneStack.back()) return;

	// For a region from (100, 0) to (300, 200) and no offset, the pivot is (200, 100, 0).
	const Vector3 pivot(m_3dSceneRegion.minX + (m_3dSceneRegion.maxX - m_3dSceneRegion.minX) * 0.5f + m_v3dSceneOffset.x,
	                    m_3dSceneRegion.minY + (m_3dSceneRegion.maxY - m_3dSceneRegion.minY) * 0.5f + m_v3dSceneOffset.y,
	                    m_v3dSceneOffset.z);

	Matrix4 rotation;
	// Each call applies after the previous one: pivot to the origin, turn about x, y and z in that
	// order, then move back.
	rotation.translate(-pivot);
	if (rotx != 0.0f) rotation.rotateX(-rotx);
	if (roty != 0.0f) rotation.rotateY(-roty);
	if (rotz != 0.0f) rotation.rotateZ(-rotz);
	rotation.translate(pivot);

	// On the right, so the turn happens in region pixels, before the camera; repeated calls
	// accumulate.
	m_3dSceneWorldMatrix = m_3dSceneWorldMatrix * rotation;
	updateTransform(true);
}

// ---- leak checks --------------------------------------------------------------------------------

void Graphics::checkStackLeaks() {
	// A depth of 1 is the base entry from the constructor. Each stack is tested on its own, so one
	// frame can report several leaks.
	if (m_worldTransformStack.size() > 1)
		fatalStackError("World Transform Stack Leak", "Make sure all push*() have a pop*()!");
	if (m_projectionTransformStack.size() > 1)
		fatalStackError("Projection Transform Stack Leak", "Make sure all push*() have a pop*()!");
	if (m_3dSceneStack.size() > 1)
		fatalStackError("3DScene Stack Leak", "Make sure all push*() have a pop*()!");
}
