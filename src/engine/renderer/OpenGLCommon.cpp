// The OpenGL renderers' shared conversions and render state.
#include "renderer/OpenGLCommon.h"

#include "Engine.h"
#include "renderer/RendererCommon.h"

namespace OpenGLCommon {

GLenum primitiveToOpenGL(Graphics::PRIMITIVE primitive) {
	switch (primitive) {
	case Graphics::PRIMITIVE_LINES: return GL_LINES;
	case Graphics::PRIMITIVE_LINE_STRIP: return GL_LINE_STRIP;
	case Graphics::PRIMITIVE_TRIANGLES: return GL_TRIANGLES;
	case Graphics::PRIMITIVE_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
	case Graphics::PRIMITIVE_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
	case Graphics::PRIMITIVE_QUADS: return GL_QUADS;
	}
	// Reached only by a value outside the cases above, which then draws as triangles.
	return GL_TRIANGLES;
}

// Values other than dynamic and stream count as static. The result is a hint to the driver about
// how often the data changes, so it affects speed and not what is drawn.
GLenum usageToOpenGL(Graphics::USAGE_TYPE usage) {
	switch (usage) {
	case Graphics::USAGE_DYNAMIC: return GL_DYNAMIC_DRAW;
	case Graphics::USAGE_STREAM: return GL_STREAM_DRAW;
	default: return GL_STATIC_DRAW;
	}
}

GLenum compareFuncToOpenGL(Graphics::COMPARE_FUNC compareFunc) {
	switch (compareFunc) {
	case Graphics::COMPARE_FUNC_NEVER: return GL_NEVER;
	case Graphics::COMPARE_FUNC_LESS: return GL_LESS;
	case Graphics::COMPARE_FUNC_EQUAL: return GL_EQUAL;
	case Graphics::COMPARE_FUNC_LESSEQUAL: return GL_LEQUAL;
	case Graphics::COMPARE_FUNC_GREATER: return GL_GREATER;
	case Graphics::COMPARE_FUNC_NOTEQUAL: return GL_NOTEQUAL;
	case Graphics::COMPARE_FUNC_GREATEREQUAL: return GL_GEQUAL;
	case Graphics::COMPARE_FUNC_ALWAYS: return GL_ALWAYS;
	}
	// A value outside the cases lets everything pass, the same as GL's initial alpha comparison.
	return GL_ALWAYS;
}

EngineString glString(GLenum name) {
	// glGetString answers null on an error, for instance without a current context, and a null
	// pointer must not reach the string's constructor.
	const GLubyte *text = glGetString(name);
	return EngineString(text != nullptr ? reinterpret_cast<const char *>(text) : "");
}

bool initGLEW() {
	// Must be set before glewInit(): it makes GLEW load entry points by asking for their
	// addresses, even where the driver's extension string does not list them.
	glewExperimental = GL_TRUE;
	const GLenum err = glewInit();
	glGetError();  // GLEW's probing can leave an error behind on some drivers
	if (err != GLEW_OK) {
		Engine::debugLog("glewInit() Error: %s\n", reinterpret_cast<const char *>(glewGetErrorString(err)));
		RendererCommon::fatalError("OpenGL Error", "Couldn't glewInit()!\nThe engine will exit now.");
		return false;
	}
	return true;
}

void clearScene() {
	// glClear respects the scissor box and the colour mask, so a scissor test or stencil mask
	// still active from earlier drawing would limit what is cleared here.
	glClearColor(0, 0, 0, 0);
	glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

	// Whatever the last frame left behind, once per frame.
	const GLenum error = glGetError();
	// The error is read after the clear, so one raised by the clear itself is reported here too.
	// The frame number is 0 while there is no engine.
	if (error != GL_NO_ERROR)
		Engine::debugLog("OpenGL Error: %i on frame %i\n", static_cast<int>(error),
		                 engine != nullptr ? static_cast<int>(engine->getFrameCount()) : 0);
}

void enableCapability(GLenum capability, bool enabled) {
	if (enabled)
		glEnable(capability);
	else
		glDisable(capability);
}

void setBlendMode(Graphics::BLEND_MODE blendMode) {
	switch (blendMode) {
	case Graphics::BLEND_MODE_ALPHA: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
	case Graphics::BLEND_MODE_ADDITIVE: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
	case Graphics::BLEND_MODE_PREMUL_ALPHA:
		// Colour blends as in the alpha mode, but the alpha channel adds the source at full weight
		// so that coverage builds up in a transparent target. A source alpha of 0.5 over 0 stores
		// 0.5, where the plain alpha mode would store 0.5 * 0.5 = 0.25.
		glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
		break;
	// The source colour is expected to be multiplied by its alpha already, so it is not weighted
	// again.
	case Graphics::BLEND_MODE_PREMUL_COLOR: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
	}
}

void scissorToClipRect(Rect clipRect) {
	GLint viewport[4];
	// The current viewport is the reference for the flip, so it must be set before the clip
	// rectangle is applied.
	glGetIntegerv(GL_VIEWPORT, viewport);
	glEnable(GL_SCISSOR_TEST);

	const int height = static_cast<int>(clipRect.maxY - clipRect.minY);
	const int width = static_cast<int>(clipRect.maxX - clipRect.minX);
	// With a viewport of 0, 0, 800, 600 and a rectangle from (100, 50) to (300, 150), the box
	// starts at x 100 and y 0 + 600 - 100 - 50 + 1 = 451, and is 200 wide and 100 high.
	glScissor(static_cast<int>(clipRect.minX) + viewport[0],
	          viewport[1] + viewport[3] - height - static_cast<int>(clipRect.minY) + 1, width, height);
}

void beginStencilMask() {
	// The whole mask starts again from zero, so a second mask begun inside a first replaces it and
	// does not nest.
	glClearStencil(0);
	glClear(GL_STENCIL_BUFFER_BIT);
	glEnable(GL_STENCIL_TEST);
	glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
	glStencilFunc(GL_ALWAYS, 1, 1);
	// Replacing on all three outcomes marks a pixel even when the depth test rejects it, so the
	// mask follows the drawn shape alone.
	glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
}

void drawThroughStencilMask(bool inside) {
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	// Only the lowest bit is compared. Inside passes where the stored value differs from 0, which
	// is where the mask wrote 1; outside passes where it differs from 1.
	glStencilFunc(GL_NOTEQUAL, inside ? 0 : 1, 1);
	glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

}  // namespace OpenGLCommon
