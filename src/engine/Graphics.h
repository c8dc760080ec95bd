// The renderer interface every draw call of the system goes through.
//
// Exactly one renderer exists: the environment creates it, the engine initialises it, keeps it and
// deletes it at shutdown. The base class owns the transform model all back ends share: a world
// and a projection matrix stack (pushed and popped together, never empty), a 3D-scene stack with
// its own camera matrices, and the rule for when the back end hears about a new transform
// (onTransformUpdate). Everything else is the back end's.
//
// 2D drawing uses window pixels, origin top-left, y down. Each transform call applies after the
// ones already on the stack, so callers scale before they translate.
#pragma once

#include <string>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "Matrices.h"
#include "Rect.h"
#include "Vectors.h"

class Image;
class KlFont;
class RenderTarget;
class Shader;
class VertexArrayObject;

class Graphics {
public:
	// The values are stored in records and passed through the interface; they are fixed.
	enum PRIMITIVE {
		PRIMITIVE_LINES = 0,
		PRIMITIVE_LINE_STRIP = 1,
		PRIMITIVE_TRIANGLES = 2,
		PRIMITIVE_TRIANGLE_FAN = 3,
		PRIMITIVE_TRIANGLE_STRIP = 4,
		PRIMITIVE_QUADS = 5,
	};

	enum USAGE_TYPE {
		USAGE_STATIC = 0,
		USAGE_DYNAMIC = 1,
		USAGE_STREAM = 2,
	};

	// Fixed to int: settings and callers may hand over any number, and an unknown mode falls back to alpha.
	enum BLEND_MODE : int {
		BLEND_MODE_ALPHA = 0,
		BLEND_MODE_ADDITIVE = 1,
		BLEND_MODE_PREMUL_ALPHA = 2,
		BLEND_MODE_PREMUL_COLOR = 3,
	};

	enum COMPARE_FUNC {
		COMPARE_FUNC_NEVER = 0,
		COMPARE_FUNC_LESS = 1,
		COMPARE_FUNC_EQUAL = 2,
		COMPARE_FUNC_LESSEQUAL = 3,
		COMPARE_FUNC_GREATER = 4,
		COMPARE_FUNC_NOTEQUAL = 5,
		COMPARE_FUNC_GREATEREQUAL = 6,
		COMPARE_FUNC_ALWAYS = 7,
	};

	enum MULTISAMPLE_TYPE {
		MULTISAMPLE_0X = 0,
		MULTISAMPLE_2X = 1,
		MULTISAMPLE_4X = 2,
		MULTISAMPLE_8X = 3,
		MULTISAMPLE_16X = 4,
	};

	enum DRAWPIXELS_TYPE {
		DRAWPIXELS_UBYTE = 0,
		DRAWPIXELS_FLOAT = 1,
	};

	Graphics();
	virtual ~Graphics() = default;
	Graphics(const Graphics &) = delete;
	Graphics &operator=(const Graphics &) = delete;

	// ---- frame --------------------------------------------------------------------------------
	virtual void beginScene() = 0;
	// Pops the scene's transform, checks every stack for leaks and presents the frame.
	virtual void endScene() = 0;

	// ---- depth buffer and colour ----------------------------------------------------------------
	virtual void clearDepthBuffer() = 0;
	virtual void setColor(Color color) = 0;
	// Replaces the alpha byte with (int)(alpha * 255), truncated and clamped to 0..255.
	virtual void setAlpha(float alpha) = 0;

	// ---- primitives -----------------------------------------------------------------------------
	virtual void drawPixels(int x, int y, int width, int height, Graphics::DRAWPIXELS_TYPE type, const void *pixels) = 0;
	virtual void drawPixel(int x, int y) = 0;
	virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
	virtual void drawLine(Vector2 pos1, Vector2 pos2) = 0;
	virtual void drawRect(int x, int y, int width, int height) = 0;
	virtual void drawRect(int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) = 0;
	virtual void fillRect(int x, int y, int width, int height) = 0;
	virtual void fillRoundedRect(int x, int y, int width, int height, int radius) = 0;
	virtual void fillGradient(int x, int y, int width, int height, Color topLeftColor, Color topRightColor,
	                          Color bottomLeftColor, Color bottomRightColor) = 0;
	virtual void drawQuad(int x, int y, int width, int height) = 0;
	virtual void drawQuad(Vector2 topLeft, Vector2 topRight, Vector2 bottomRight, Vector2 bottomLeft,
	                      Color topLeftColor, Color topRightColor, Color bottomRightColor, Color bottomLeftColor) = 0;

	// ---- textured things ------------------------------------------------------------------------
	// Centred on the current transform's origin.
	virtual void drawImage(Image *image) = 0;
	virtual void drawString(KlFont *font, EngineString text) = 0;
	virtual void drawVAO(VertexArrayObject *vao) = 0;

	// ---- clipping and stencil -------------------------------------------------------------------
	virtual void setClipRect(Rect clipRect) = 0;
	// Intersected with the current top of the clip-rect stack.
	virtual void pushClipRect(Rect clipRect) = 0;
	virtual void popClipRect() = 0;
	virtual void pushStencil() = 0;
	virtual void fillStencil(bool inside) = 0;
	virtual void popStencil() = 0;

	// ---- render state ---------------------------------------------------------------------------
	virtual void setClipping(bool enabled) = 0;
	virtual void setAlphaTesting(bool enabled) = 0;
	virtual void setAlphaTestFunc(Graphics::COMPARE_FUNC alphaFunc, float ref) = 0;
	virtual void setBlending(bool enabled) = 0;
	virtual void setBlendMode(Graphics::BLEND_MODE blendMode) = 0;
	virtual void setDepthBuffer(bool enabled) = 0;
	virtual void setCulling(bool culling) = 0;
	virtual void setVSync(bool vsync) = 0;
	virtual void setAntialiasing(bool aa) = 0;
	virtual void setWireframe(bool enabled) = 0;
	virtual void flush() = 0;

	// ---- device information ---------------------------------------------------------------------
	// RGB, 3 bytes a pixel, rows top to bottom; empty on failure.
	virtual std::vector<unsigned char> getScreenshot() = 0;
	virtual Vector2 getResolution() const = 0;
	virtual EngineString getVendor() = 0;
	virtual EngineString getModel() = 0;
	virtual EngineString getVersion() = 0;
	// Kilobytes, or -1 when the device does not tell.
	virtual int getVRAMTotal() = 0;
	virtual int getVRAMRemaining() = 0;

	virtual void onResolutionChange(Vector2 newResolution) = 0;

	// ---- resource factories (construct only; the resource manager registers and loads) -----------
	virtual Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) = 0;
	virtual Image *createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) = 0;
	virtual RenderTarget *createRenderTarget(int x, int y, int width, int height, Graphics::MULTISAMPLE_TYPE multiSampleType) = 0;
	virtual Shader *createShaderFromFile(std::string vertexShaderFilePath, std::string fragmentShaderFilePath) = 0;
	virtual Shader *createShaderFromSource(std::string vertexShader, std::string fragmentShader) = 0;
	virtual VertexArrayObject *createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage, bool keepInSystemMemory) = 0;

	// Once, right after creation: checks the API and sets the default render state.
	virtual void init() = 0;

	// ---- transforms (shared by every back end) -------------------------------------------------
	void pushTransform();
	// The base entries are never popped: an underflow is reported and nothing happens.
	void popTransform();

	// new top = T x old top: applies after everything already on the stack.
	void translate(float x, float y, float z = 0);
	void translate(Vector2 v) { translate(v.x, v.y, 0); }
	void rotate(float deg, float x = 0, float y = 0, float z = 1);
	void scale(float x, float y, float z = 1);
	// new top = old top x T: applies before the existing transform.
	void translateLocal(float x, float y, float z = 0);
	void rotateLocal(float deg, float x, float y, float z);

	void multiplyWorldMatrix(Matrix4 &worldMatrix);
	void setWorldMatrix(Matrix4 &worldMatrix);
	void setProjectionMatrix(Matrix4 &projectionMatrix);
	Matrix4 getWorldMatrix() const { return m_worldTransformStack.back(); }
	Matrix4 getProjectionMatrix() const { return m_projectionTransformStack.back(); }

	// ---- 3D scenes ----------------------------------------------------------------------------
	// A perspective view over the region in which drawing at depth 0 lands where it would in 2D.
	void push3DScene(Rect region);
	void pop3DScene();
	void translate3DScene(float x, float y, float z);
	void rotate3DScene(float rotx, float roty, float rotz);
	void offset3DScene(float x, float y, float z) { m_v3dSceneOffset = Vector3(x, y, z); }

	// Hands the effective matrices to the back end when they changed (or always, with force).
	void updateTransform(bool force = false);

	// Stack depths, for the leak checks and for tests.
	size_t getWorldStackSize() const { return m_worldTransformStack.size(); }
	size_t getProjectionStackSize() const { return m_projectionTransformStack.size(); }
	size_t get3DSceneStackSize() const { return m_3dSceneStack.size(); }
	bool isIn3DScene() const { return m_bIs3DScene; }

protected:
	// The back end loads the effective matrices into the device; only the base calls it.
	virtual void onTransformUpdate(Matrix4 &projectionMatrix, Matrix4 &worldMatrix) = 0;

	// End of every frame: an unbalanced stack is a fatal error and asks the engine to quit.
	void checkStackLeaks();

	bool m_bTransformUpToDate;
	std::vector<Matrix4> m_worldTransformStack;
	std::vector<Matrix4> m_projectionTransformStack;

	bool m_bIs3DScene;
	std::vector<bool> m_3dSceneStack;
	Rect m_3dSceneRegion;
	Vector3 m_v3dSceneOffset;
	Matrix4 m_3dSceneWorldMatrix;
	Matrix4 m_3dSceneProjectionMatrix;

private:
	void sendCombinedTransform();
};
