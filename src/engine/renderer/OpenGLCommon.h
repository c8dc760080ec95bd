// What the two OpenGL renderers and their vertex arrays do alike: the engine's enums as GL
// values, the pieces of render state both renderers set the same way, the start of a frame and
// the fatal error. Everything runs on the main thread with the context current; entry points
// past OpenGL 1.1 come through GLEW.
#pragma once

#include <GL/glew.h>

#include "Graphics.h"

namespace OpenGLCommon {

GLenum primitiveToOpenGL(Graphics::PRIMITIVE primitive);
GLenum usageToOpenGL(Graphics::USAGE_TYPE usage);
GLenum compareFuncToOpenGL(Graphics::COMPARE_FUNC compareFunc);

// glGetString as text; empty where the driver answers nothing.
EngineString glString(GLenum name);

// GLEW on the current context. A failure is logged, shown and asks the engine to quit; the
// caller decides whether to go on.
bool initGLEW();

// Clears colour, stencil and depth to zero and logs whatever error the last frame left behind.
void clearScene();

void enableCapability(GLenum capability, bool enabled);
void setBlendMode(Graphics::BLEND_MODE blendMode);

// Screen pixels, top-down, into the scissor box's bottom-up rows; the box lies one row above the
// exact flip. Turns the scissor test on.
void scissorToClipRect(Rect clipRect);

// Following draws write 1 into the cleared stencil buffer and nothing into the colour buffer.
void beginStencilMask();
// Inside: draw only where the mask was drawn; outside: only where it was not.
void drawThroughStencilMask(bool inside);

}  // namespace OpenGLCommon
