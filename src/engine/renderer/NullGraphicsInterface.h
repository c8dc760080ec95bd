// The renderer of the null environment: accepts every call, draws nothing, and hands out
// resources that become ready without loading anything. The base class's transform and 3D-scene
// stacks keep working; what they hand over is ignored.
#pragma once

#include "Graphics.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "renderer/Image.h"

// Stands in for a real renderer by giving every drawing, state and clipping call an empty body, so
// callers run unchanged without a display. The resolution is the only state it adds:
// onResolutionChange() stores it and getResolution() returns it. Its factories return the null
// resource classes declared below, whose init steps just set the ready flags, so code that waits
// for a resource to load can go on. Vertex arrays are the exception and use the shared class.
class NullGraphicsInterface : public Graphics {
public:
	NullGraphicsInterface() = default;
	~NullGraphicsInterface() override = default;

	void beginScene() override {}
	void endScene() override {}

	void clearDepthBuffer() override {}
	void setColor(Color) override {}
	void setAlpha(float) override {}

	void drawPixels(int, int, int, int, Graphics::DRAWPIXELS_TYPE, const void *) override {}
	void drawPixel(int, int) override {}
	void drawLine(int, int, int, int) override {}
	void drawLine(Vector2, Vector2) override {}
	void drawRect(int, int, int, int) override {}
	void drawRect(int, int, int, int, Color, Color, Color, Color) override {}
	void fillRect(int, int, int, int) override {}
	void fillRoundedRect(int, int, int, int, int) override {}
	void fillGradient(int, int, int, int, Color, Color, Color, Color) override {}
	void drawQuad(int, int, int, int) override {}
	void drawQuad(Vector2, Vector2, Vector2, Vector2, Color, Color, Color, Color) override {}

	void drawImage(Image *) override {}
	void drawString(KlFont *, EngineString) override {}
	void drawVAO(VertexArrayObject *) override {}

	void setClipRect(Rect) override {}
	void pushClipRect(Rect) override {}
	void popClipRect() override {}
	void pushStencil() override {}
	void fillStencil(bool) override {}
	void popStencil() override {}

	void setClipping(bool) override {}
	void setAlphaTesting(bool) override {}
	void setAlphaTestFunc(Graphics::COMPARE_FUNC, float) override {}
	void setBlending(bool) override {}
	void setBlendMode(Graphics::BLEND_MODE) override {}
	void setDepthBuffer(bool) override {}
	void setCulling(bool) override {}
	void setVSync(bool) override {}
	void setAntialiasing(bool) override {}
	void setWireframe(bool) override {}
	void flush() override {}

	// There is no picture to read back, so the result is empty whatever the resolution; callers
	// must not index into it by width and height.
	std::vector<unsigned char> getScreenshot() override { return {}; }
	Vector2 getResolution() const override { return m_vResolution; }
	EngineString getVendor() override { return "<NULL>"; }
	EngineString getModel() override { return "<NULL>"; }
	EngineString getVersion() override { return "<NULL>"; }
	// Negative, so it cannot be mistaken for a real amount of memory.
	int getVRAMTotal() override { return -1; }
	int getVRAMRemaining() override { return -1; }

	// Without this the size that callers lay themselves out by would never change, even though
	// nothing is drawn at it.
	void onResolutionChange(Vector2 newResolution) override { m_vResolution = newResolution; }

	Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) override;
	Image *createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) override;
	RenderTarget *createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) override;
	Shader *createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) override;
	Shader *createShaderFromSource(std::string vertexShader, std::string fragmentShader) override;
	VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) override;

	void init() override {}

protected:
	// The base class passes its matrices here; there is no device state to bring in line with
	// them.
	void onTransformUpdate(Matrix4 &, Matrix4 &) override {}

	// Keeps its default value until the first onResolutionChange().
	Vector2 m_vResolution;
};

// Ready as soon as loaded; reads no file.
class NullImage : public Image {
public:
	// The path is only stored. Since nothing is decoded, the image keeps the default size of 1 x 1
	// with an empty buffer, and getPixel() returns the opaque yellow used for invalid positions.
	NullImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) : Image(std::move(filePath), mipmapped, keepInSystemMemory) {}
	// Unlike the file variant, this one has a real zeroed buffer of the requested size from the
	// base constructor, so setPixel() and getPixel() work on it.
	NullImage(int width, int height, bool mipmapped, bool keepInSystemMemory) : Image(width, height, mipmapped, keepInSystemMemory) {}

	// Ready without looking at the result of initAsync(), so even a path that does not exist ends
	// up as a usable image.
	void init() override { m_bReady = true; }
	// Does not call loadRawImage(), so none of its file, format or transparency checks can fail
	// the load.
	void initAsync() override { m_bAsyncReady = true; }
	// Nothing was uploaded, so nothing is released; the ready flags and any pixels in memory stay
	// as they were.
	void destroy() override {}
	void bind(unsigned int) override {}
	void unbind() override {}
};

// Passes position, size and multisample type on to the base class but creates no surface behind
// them. Enabling it redirects nothing, because the drawing calls are empty anyway.
class NullRenderTarget : public RenderTarget {
public:
	NullRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType)
	    : RenderTarget(x, y, width, height, multiSampleType) {}

	void init() override { m_bReady = true; }
	void initAsync() override { m_bAsyncReady = true; }
	void destroy() override {}
	void enable() override {}
	void disable() override {}
	void bind(unsigned int) override {}
	void unbind() override {}
};

// Becomes ready without source or compilation. Uniform values are dropped rather than stored, so
// names are not checked and a misspelled one goes unnoticed under this renderer.
class NullShader : public Shader {
public:
	void init() override { m_bReady = true; }
	void initAsync() override { m_bAsyncReady = true; }
	void destroy() override {}
	void enable() override {}
	void disable() override {}

	void setUniform1f(const EngineString &, float) override {}
	void setUniform1fv(const EngineString &, int, float *) override {}
	void setUniform1i(const EngineString &, int) override {}
	void setUniform2f(const EngineString &, float, float) override {}
	void setUniform2fv(const EngineString &, int, float *) override {}
	void setUniform3f(const EngineString &, float, float, float) override {}
	void setUniform3fv(const EngineString &, int, float *) override {}
	void setUniform4f(const EngineString &, float, float, float, float) override {}
	void setUniformMatrix4fv(const EngineString &, float *) override {}
	void setUniformMatrix4fv(const EngineString &, Matrix4 &) override {}
};
