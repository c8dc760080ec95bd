// The software renderer: draws into a 32-bit pixel array in memory, one blend formula for every
// pixel, and leaves showing the frame to the window-system part (SDLSWGraphicsInterface).
//
// It rasterises pixels, lines, filled rectangles and images; everything else (text, quads,
// gradients, vertex arrays, clipping, stencil, render state) is accepted and ignored; what it
// ignores without a trace it takes from the null renderer. Drawing is limited only by the back
// buffer's bounds. Useful where no GL context can be had, and as the reference for what a
// primitive covers pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer/NullGraphicsInterface.h"

class SWGraphicsInterface : public NullGraphicsInterface {
public:
	// A back buffer of more pixels than this is refused (it stays empty and nothing is drawn).
	static constexpr uint64_t MAX_PIXELS = 0x1FFFFFFF;

	SWGraphicsInterface();
	~SWGraphicsInterface() override = default;

	// ---- frame --------------------------------------------------------------------------------
	void beginScene() override;
	void endScene() override;

	// ---- colour ---------------------------------------------------------------------------------
	void setColor(Color color) override { m_color = color; }
	void setAlpha(float alpha) override;

	// ---- primitives -----------------------------------------------------------------------------
	// Back-buffer coordinates: the transform is not applied.
	void drawPixel(int x, int y) override;
	void drawLine(int x1, int y1, int x2, int y2) override;
	void drawLine(Vector2 pos1, Vector2 pos2) override;
	void drawRect(int x, int y, int width, int height) override;
	void drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) override;
	void fillRect(int x, int y, int width, int height) override;
	void fillRoundedRect(int, int, int, int, int) override { updateTransform(); }
	void fillGradient(int, int, int, int, Color, Color, Color, Color) override { updateTransform(); }
	void drawQuad(int, int, int, int) override { updateTransform(); }
	void drawQuad(Vector2, Vector2, Vector2, Vector2, Color, Color, Color, Color) override { updateTransform(); }

	// ---- textured things ------------------------------------------------------------------------
	void drawImage(Image *image) override;
	void drawString(KlFont *font, EngineString text) override;
	void drawVAO(VertexArrayObject *) override { updateTransform(); }

	// ---- clip rectangles (kept, never applied) --------------------------------------------------
	void pushClipRect(Rect clipRect) override;
	void popClipRect() override;

	// ---- device information ---------------------------------------------------------------------
	// The back buffer's red, green and blue bytes, rows top first.
	std::vector<unsigned char> getScreenshot() override;
	EngineString getVendor() override { return "Kelbrin"; }
	EngineString getModel() override { return "SW Rasterizer"; }
	EngineString getVersion() override { return "0.0"; }

	// A new back buffer of the new size, not cleared until the next beginScene.
	void onResolutionChange(Vector2 newResolution) override;

	// ---- resource factories ---------------------------------------------------------------------
	// Images always keep their pixels: drawing reads them.
	Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) override;
	Image *createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) override;
	RenderTarget *createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) override;
	Shader *createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) override;
	Shader *createShaderFromSource(std::string vertexShader, std::string fragmentShader) override;
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) override;

	// ---- the back buffer ------------------------------------------------------------------------
	// Pixels laid out like Color (ARGB), row by row, top row first; empty when the size was refused.
	const std::vector<uint32_t> &getBackBuffer() const { return m_backBuffer; }
	int getBackBufferWidth() const { return m_iBufferWidth; }
	int getBackBufferHeight() const { return m_iBufferHeight; }
	// The pixel at (x, y), 0 outside the buffer.
	Color getBackBufferPixel(int x, int y) const;
	size_t getClipRectStackSize() const { return m_clipRectStack.size(); }
	Color getColor() const { return m_color; }

	// The blend of every drawn pixel: each channel (1 - a) x old + a x new with a the source
	// alpha, the new alpha being a itself; clamped, then truncated back to bytes.
	static Color blend(Color destination, Color source);

protected:
	void onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) override;

private:
	// A point through the world matrix (z ignored), truncated toward zero.
	void transformPoint(float x, float y, int &outX, int &outY) const;
	void allocateBackBuffer();

	std::vector<uint32_t> m_backBuffer;
	int m_iBufferWidth = 0;
	int m_iBufferHeight = 0;
	Color m_color = 0xffffffff;
	std::vector<Rect> m_clipRectStack;
	Matrix4 m_worldMatrix;
	Matrix4 m_projectionMatrix;
};

// Pixels decoded into system memory and read back by drawImage; there is nothing to upload.
class SWImage : public Image {
public:
	SWImage(std::string filePath, bool mipmapped);
	SWImage(int width, int height, bool mipmapped);
	~SWImage() override = default;

	void bind(unsigned int) override {}
	void unbind() override {}

protected:
	void init() override { m_bReady = m_bAsyncReady.load(); }
	void initAsync() override;
	void destroy() override;
};

// The null renderer's render target that never becomes ready, so drawing one draws nothing.
class SWRenderTarget : public NullRenderTarget {
public:
	using NullRenderTarget::NullRenderTarget;

protected:
	void init() override {}
	void initAsync() override {}
};

// The null renderer's shader that never becomes ready; every uniform is dropped.
class SWShader : public NullShader {
protected:
	void init() override {}
	void initAsync() override {}
};
