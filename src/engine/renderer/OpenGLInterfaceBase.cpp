// The OpenGL renderers' shared frame, clipping, stencil, render state and resource factories.
#include "renderer/OpenGLInterfaceBase.h"

#include <GL/glew.h>

#include "Camera.h"
#include "ConVar.h"
#include "Engine.h"
#include "renderer/OpenGLCommon.h"
#include "renderer/OpenGLImage.h"
#include "renderer/OpenGLRenderTarget.h"
#include "renderer/OpenGLShader.h"
#include "renderer/RendererCommon.h"

OpenGLInterfaceBase::OpenGLInterfaceBase() {
	// Without an engine the size keeps its default until onResolutionChange() supplies one.
	if (engine != nullptr) m_vResolution = engine->getScreenSize();

	// The pointers are kept, not the values, so a setting changed later takes effect at its next
	// use. They are used without a null check, so all four settings must be registered before a
	// renderer is constructed.
	m_globalOffsetX = convar->getConVarByName("r_globaloffset_x");
	m_globalOffsetY = convar->getConVarByName("r_globaloffset_y");
	m_disableClipRect = convar->getConVarByName("r_debug_disable_cliprect");
	m_debugDrawImage = convar->getConVarByName("r_debug_drawimage");
}

bool OpenGLInterfaceBase::debugDrawImage() const { return m_debugDrawImage->getBool(); }

// ---- frame --------------------------------------------------------------------------------------

void OpenGLInterfaceBase::beginScene() {
	m_bInScene = true;

	// The top and bottom are given so that y grows downwards from the top-left corner, with one
	// unit to a pixel.
	Matrix4 projection = Camera::buildMatrixOrtho(0, m_vResolution.x, m_vResolution.y, 0, -1, 1);
	// This push is matched by the pop in endScene(), so the scene's projection and offset do not
	// outlive the frame.
	pushTransform();
	setProjectionMatrix(projection);
	translate(m_globalOffsetX->getFloat(), m_globalOffsetY->getFloat(), 0);
	// Hands the matrices over now, so that drawing which does not update them itself already has
	// the scene's projection.
	updateTransform(false);
	OpenGLCommon::clearScene();
}

void OpenGLInterfaceBase::endScene() {
	// The scene's own push is taken off first, so that the leak check sees only what drawing code
	// forgot to pop.
	popTransform();
	checkStackLeaks();
	RendererCommon::checkClipRectStackLeak(m_clipRectStack);
	m_bInScene = false;
}

void OpenGLInterfaceBase::clearDepthBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

// Keeps the current colour and changes its alpha, going through the virtual setColor() so that
// each renderer passes the result on in its own way.
void OpenGLInterfaceBase::setAlpha(float alpha) { setColor(RendererCommon::withAlpha(m_color, alpha)); }

// ---- clipping and stencil -----------------------------------------------------------------------

void OpenGLInterfaceBase::setClipRect(Rect clipRect) {
	// Only the scissor box is skipped when the setting is on; pushClipRect() and popClipRect()
	// still keep the stack, so the pairs stay balanced.
	if (m_disableClipRect->getBool()) return;
	OpenGLCommon::scissorToClipRect(clipRect);
}

// The rectangle that becomes the scissor box is the one the helper returns, which need not be the
// one passed in.
void OpenGLInterfaceBase::pushClipRect(Rect clipRect) { setClipRect(RendererCommon::pushClipRect(m_clipRectStack, clipRect)); }

void OpenGLInterfaceBase::popClipRect() {
	// A pop without a push is ignored.
	if (m_clipRectStack.empty()) return;
	m_clipRectStack.pop_back();
	// GL holds a single scissor box, so the rectangle below has to be applied again: after pushing
	// A and then B, one pop brings back A and the next turns clipping off.
	if (m_clipRectStack.empty())
		setClipping(false);
	else
		setClipRect(m_clipRectStack.back());
}

// The order is pushStencil(), draw the mask, fillStencil(), draw the content, popStencil(). Masks
// do not nest, since each push clears the buffer.
void OpenGLInterfaceBase::pushStencil() { OpenGLCommon::beginStencilMask(); }

void OpenGLInterfaceBase::fillStencil(bool inside) { OpenGLCommon::drawThroughStencilMask(inside); }

// Only the test is switched off. Colour writes come back in fillStencil(), so leaving that call
// out would keep later drawing invisible.
void OpenGLInterfaceBase::popStencil() { glDisable(GL_STENCIL_TEST); }

// ---- render state -------------------------------------------------------------------------------

void OpenGLInterfaceBase::setClipping(bool enabled) {
	if (enabled) {
		// With no rectangle pushed the box would be a stale one, so enabling is ignored until
		// there is one on the stack.
		if (!m_clipRectStack.empty()) glEnable(GL_SCISSOR_TEST);
	} else {
		glDisable(GL_SCISSOR_TEST);
	}
}

void OpenGLInterfaceBase::setAlphaTesting(bool enabled) { OpenGLCommon::enableCapability(GL_ALPHA_TEST, enabled); }

// Only sets the comparison; it has an effect while setAlphaTesting() has the test enabled.
void OpenGLInterfaceBase::setAlphaTestFunc(Graphics::COMPARE_FUNC alphaFunc, float ref) {
	glAlphaFunc(OpenGLCommon::compareFuncToOpenGL(alphaFunc), ref);
}

void OpenGLInterfaceBase::setBlending(bool enabled) { OpenGLCommon::enableCapability(GL_BLEND, enabled); }

void OpenGLInterfaceBase::setBlendMode(Graphics::BLEND_MODE blendMode) { OpenGLCommon::setBlendMode(blendMode); }

void OpenGLInterfaceBase::setDepthBuffer(bool enabled) { OpenGLCommon::enableCapability(GL_DEPTH_TEST, enabled); }

void OpenGLInterfaceBase::setCulling(bool culling) { OpenGLCommon::enableCapability(GL_CULL_FACE, culling); }

void OpenGLInterfaceBase::setAntialiasing(bool aa) {
	m_bAntiAliasing = aa;
	OpenGLCommon::enableCapability(GL_MULTISAMPLE, aa);
}

void OpenGLInterfaceBase::setWireframe(bool enabled) { glPolygonMode(GL_FRONT_AND_BACK, enabled ? GL_LINE : GL_FILL); }

// Sends the queued commands on their way without waiting for them to finish.
void OpenGLInterfaceBase::flush() { glFlush(); }

// ---- resolution and resource factories ----------------------------------------------------------

// Inside a scene the projection on the stack follows the new size at the next draw.
void OpenGLInterfaceBase::onResolutionChange(Vector2 newResolution) {
	m_vResolution = newResolution;
	// The clip rectangles are flipped against this viewport, so one applied before the change
	// keeps its old place until it is set again.
	glViewport(0, 0, static_cast<GLsizei>(newResolution.x), static_cast<GLsizei>(newResolution.y));
	if (m_bInScene) {
		Matrix4 projection = Camera::buildMatrixOrtho(0, m_vResolution.x, m_vResolution.y, 0, -1, 1);
		// The top entry is replaced in place, not pushed, so the single pop in endScene() still
		// balances. Outside a scene nothing is needed, as beginScene() builds its projection from
		// m_vResolution.
		m_projectionTransformStack.back() = projection;
		m_bTransformUpToDate = false;
	}
}

Image *OpenGLInterfaceBase::createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) {
	// The new image has no GL texture yet; OpenGLImage::init() creates it. The caller receives a
	// raw pointer from new.
	return new OpenGLImage(std::move(filePath), mipmapped, keepInSystemMemory);
}

Image *OpenGLInterfaceBase::createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) {
	return new OpenGLImage(width, height, mipmapped, keepInSystemMemory);
}

RenderTarget *OpenGLInterfaceBase::createRenderTarget(int x, int y, int width, int height,
                                                      Graphics::MULTISAMPLE_TYPE multiSampleType) {
	return new OpenGLRenderTarget(x, y, width, height, multiSampleType);
}

Shader *OpenGLInterfaceBase::createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) {
	// The last argument tells the shader how to read the two strings: false for file paths here,
	// true for source text in createShaderFromSource().
	return new OpenGLShader(std::move(vertexShaderFilePath), std::move(fragmentShaderFilePath), false);
}

Shader *OpenGLInterfaceBase::createShaderFromSource(std::string vertexShader, std::string fragmentShader) {
	return new OpenGLShader(std::move(vertexShader), std::move(fragmentShader), true);
}
