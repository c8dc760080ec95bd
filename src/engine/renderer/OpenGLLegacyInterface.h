// The legacy OpenGL renderer: fixed-function matrices and immediate-mode primitives; the scissor
// box for clip rectangles, the stencil buffer for masks and the render state are shared with the
// OpenGL 3 renderer (OpenGLInterfaceBase).
//
// OpenGL 1.1 is called directly; later entry points (texture units, separate blend functions,
// the blend equation) come through GLEW, which `init` initialises. Everything runs on the main
// thread with the platform's context current. The platform part (context, swap interval, buffer
// swap) derives from it; `setVSync` is left to that part.
#pragma once

#include <vector>

#include "renderer/OpenGLInterfaceBase.h"

class ConVar;

class OpenGLLegacyInterface : public OpenGLInterfaceBase {
public:
	OpenGLLegacyInterface();
	~OpenGLLegacyInterface() override = default;

	// ---- colour ---------------------------------------------------------------------------------
	// Skips the device call when the colour is the one last sent.
	void setColor(Color color) override;

	// ---- primitives -----------------------------------------------------------------------------
	void drawPixels(int x, int y, int width, int height, Graphics::DRAWPIXELS_TYPE type, const void *pixels) override;
	void drawPixel(int x, int y) override;
	void drawLine(int x1, int y1, int x2, int y2) override;
	void drawLine(Vector2 pos1, Vector2 pos2) override;
	void drawRect(int x, int y, int width, int height) override;
	void drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) override;
	void fillRect(int x, int y, int width, int height) override;
	void fillRoundedRect(int x, int y, int width, int height, int radius) override;
	void fillGradient(int x, int y, int width, int height, Color topLeftColor, Color topRightColor,
	                  Color bottomLeftColor, Color bottomRightColor) override;
	void drawQuad(int x, int y, int width, int height) override;
	void drawQuad(Vector2 topLeft, Vector2 topRight, Vector2 bottomRight, Vector2 bottomLeft, Color topLeftColor,
	              Color topRightColor, Color bottomRightColor, Color bottomLeftColor) override;

	void drawImage(Image *image) override;
	void drawString(KlFont *font, EngineString text) override;
	void drawVAO(VertexArrayObject *vao) override;

	// ---- device information ---------------------------------------------------------------------
	std::vector<unsigned char> getScreenshot() override;
	EngineString getVendor() override;
	EngineString getModel() override;
	EngineString getVersion() override;
	int getVRAMTotal() override;
	int getVRAMRemaining() override;

	// ---- resource factories ---------------------------------------------------------------------
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) override;

	// GLEW, the version check and the default render state.
	void init() override;

protected:
	void onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) override;

private:
	// The device colour can no longer be trusted to equal m_color (a colour array was drawn).
	bool m_bColorKnown = true;

	// A setting of the renderer interface, looked up once.
	ConVar *m_flushDrawString;
};
