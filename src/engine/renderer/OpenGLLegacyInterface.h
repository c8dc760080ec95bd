// The legacy OpenGL renderer: fixed-function matrices, immediate-mode primitives, the scissor box
// for clip rectangles and the stencil buffer for masks.
//
// OpenGL 1.1 is called directly; later entry points (texture units, separate blend functions,
// the blend equation) come through GLEW, which `init` initialises. Everything runs on the main
// thread with the platform's context current. The platform part (context, swap interval, buffer
// swap) derives from it; `setVSync` is left to that part.
#pragma once

#include <vector>

#include "Graphics.h"

class ConVar;

class OpenGLLegacyInterface : public Graphics {
public:
	OpenGLLegacyInterface();
	~OpenGLLegacyInterface() override = default;

	// ---- frame --------------------------------------------------------------------------------
	void beginScene() override;
	void endScene() override;

	void clearDepthBuffer() override;
	// Skips the device call when the colour is the one last sent.
	void setColor(Color color) override;
	void setAlpha(float alpha) override;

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

	// ---- clipping and stencil -------------------------------------------------------------------
	void setClipRect(Rect clipRect) override;
	void pushClipRect(Rect clipRect) override;
	void popClipRect() override;
	void pushStencil() override;
	void fillStencil(bool inside) override;
	void popStencil() override;

	// ---- render state ---------------------------------------------------------------------------
	void setClipping(bool enabled) override;
	void setAlphaTesting(bool enabled) override;
	void setAlphaTestFunc(Graphics::COMPARE_FUNC alphaFunc, float ref) override;
	void setBlending(bool enabled) override;
	void setBlendMode(Graphics::BLEND_MODE blendMode) override;
	void setDepthBuffer(bool enabled) override;
	void setCulling(bool culling) override;
	void setAntialiasing(bool aa) override;
	void setWireframe(bool enabled) override;
	void flush() override;

	// ---- device information ---------------------------------------------------------------------
	std::vector<unsigned char> getScreenshot() override;
	Vector2 getResolution() const override { return m_vResolution; }
	EngineString getVendor() override;
	EngineString getModel() override;
	EngineString getVersion() override;
	int getVRAMTotal() override;
	int getVRAMRemaining() override;

	void onResolutionChange(Vector2 newResolution) override;

	// ---- resource factories ---------------------------------------------------------------------
	Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) override;
	Image *createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) override;
	RenderTarget *createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) override;
	Shader *createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) override;
	Shader *createShaderFromSource(std::string vertexShader, std::string fragmentShader) override;
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) override;

	// GLEW, the version check and the default render state.
	void init() override;

	bool isInScene() const { return m_bInScene; }
	bool isAntialiasing() const { return m_bAntiAliasing; }
	Color getColor() const { return m_color; }
	size_t getClipRectStackSize() const { return m_clipRectStack.size(); }

protected:
	void onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) override;

	bool m_bInScene = false;
	Vector2 m_vResolution;
	bool m_bAntiAliasing = true;
	Color m_color = 0xffffffff;
	std::vector<Rect> m_clipRectStack;

private:
	// The device colour can no longer be trusted to equal m_color (a colour array was drawn).
	bool m_bColorKnown = true;

	// Settings of the renderer interface, looked up once.
	ConVar *m_globalOffsetX;
	ConVar *m_globalOffsetY;
	ConVar *m_disableClipRect;
	ConVar *m_flushDrawString;
	ConVar *m_debugDrawImage;
};
