// What the two OpenGL renderers do the same way: the frame's start and end, clip rectangles and
// the stencil mask, render state, the viewport on a resolution change, and the images, render
// targets and shaders they hand out (the OpenGL ones for both). Drawing, colour, vertex arrays and
// init are each renderer's own.
//
// Everything runs on the main thread with the platform's context current.
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"

class ConVar;

class OpenGLInterfaceBase : public Graphics {
public:
	~OpenGLInterfaceBase() override = default;

	// ---- frame --------------------------------------------------------------------------------
	// The projection of the screen, the global offset, then everything cleared.
	void beginScene() override;
	void endScene() override;

	void clearDepthBuffer() override;
	void setAlpha(float alpha) override;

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

	// ---- resolution and resource factories ------------------------------------------------------
	Vector2 getResolution() const override { return m_vResolution; }
	void onResolutionChange(Vector2 newResolution) override;

	Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) override;
	Image *createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) override;
	RenderTarget *createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) override;
	Shader *createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) override;
	Shader *createShaderFromSource(std::string vertexShader, std::string fragmentShader) override;

	bool isInScene() const { return m_bInScene; }
	bool isAntialiasing() const { return m_bAntiAliasing; }
	Color getColor() const { return m_color; }
	size_t getClipRectStackSize() const { return m_clipRectStack.size(); }

protected:
	// The screen size of the engine, if there is one yet, and the settings looked up.
	OpenGLInterfaceBase();

	bool debugDrawImage() const;

	bool m_bInScene = false;
	Vector2 m_vResolution;
	bool m_bAntiAliasing = true;
	Color m_color = 0xffffffff;
	std::vector<Rect> m_clipRectStack;

private:
	// Settings of the renderer interface, looked up once.
	ConVar *m_globalOffsetX;
	ConVar *m_globalOffsetY;
	ConVar *m_disableClipRect;
	ConVar *m_debugDrawImage;
};
