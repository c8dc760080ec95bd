// A soft drop shadow behind a rectangle: the rectangle is filled in the shadow colour into an
// off-screen target, blurred there by a separable Gaussian blur in two passes, and the result is
// drawn grown by a margin of the blur radius on each side.
//
// The blurred picture is rendered lazily: construction, resizes, a new shadow colour and the
// margin setter only mark it, and the next draw (or renderOffscreen) renders it once. A new tint
// needs no re-render. Main thread only: rendering into targets needs the renderer's context.
#pragma once

#include <memory>
#include <vector>

#include "Color.h"
#include "gui/CBaseUIElement.h"

class RenderTarget;
class Shader;

// Weights and sample offsets of a Gaussian blur with a given number of taps. The offsets are in
// fractions of the blurred area's width (horizontal) and height (vertical); the centre tap has
// offset 0.
class GaussianBlurKernel {
public:
	GaussianBlurKernel(int kernelSize, float sigma, int width, int height);

	int getKernelSize() const { return m_iKernelSize; }
	float getSigma() const { return m_fSigma; }
	int getWidth() const { return m_iWidth; }
	int getHeight() const { return m_iHeight; }

	// kernelSize entries each (the offsets are empty for a kernel of one tap or less).
	const std::vector<float> &getKernel() const { return m_kernel; }
	const std::vector<float> &getOffsetsHorizontal() const { return m_offsetsHorizontal; }
	const std::vector<float> &getOffsetsVertical() const { return m_offsetsVertical; }

private:
	float m_fSigma;
	int m_iKernelSize;
	int m_iWidth;
	int m_iHeight;
	std::vector<float> m_kernel;
	std::vector<float> m_offsetsHorizontal;
	std::vector<float> m_offsetsVertical;
};

// Two render targets that ping-pong through the blur shader: draw the shape into the first (after
// enable), render, and the first holds the blurred result.
class GaussianBlur {
public:
	GaussianBlur(int x, int y, int width, int height, int kernelSize, float sigma);
	~GaussianBlur();
	GaussianBlur(const GaussianBlur &) = delete;
	GaussianBlur &operator=(const GaussianBlur &) = delete;

	// Following drawing goes into the first target (cleared as its flags say).
	void enable();
	// Ends the drawing into the first target and runs the vertical, then the horizontal pass.
	void render(Graphics *g);
	// The first target at (x, y), in its own draw colour.
	void draw(Graphics *g, int x, int y);

	// A new kernel for the size, and both targets rebuilt at it.
	void setSize(float width, float height);
	// The colour both targets are drawn with.
	void setColor(Color color);

	float getPosX() const { return m_fPosX; }
	float getPosY() const { return m_fPosY; }
	float getWidth() const { return m_fWidth; }
	float getHeight() const { return m_fHeight; }
	int getKernelSize() const { return m_iKernelSize; }
	float getSigma() const { return m_fSigma; }
	const GaussianBlurKernel *getKernel() const { return m_kernel.get(); }
	RenderTarget *getFirstTarget() const { return m_rt; }
	RenderTarget *getSecondTarget() const { return m_rt2; }
	Shader *getShader() const { return m_blurShader; }

private:
	// One pass of the shader, reading `source` into `destination`.
	void pass(Graphics *g, RenderTarget *source, RenderTarget *destination, const std::vector<float> &offsets, int orientation,
	          int x, int y);

	float m_fPosX;
	float m_fPosY;
	float m_fWidth;
	float m_fHeight;
	int m_iKernelSize;
	float m_fSigma;

	RenderTarget *m_rt = nullptr;  // managed by the resource manager
	RenderTarget *m_rt2 = nullptr; // managed by the resource manager
	std::unique_ptr<GaussianBlurKernel> m_kernel;
	Shader *m_blurShader = nullptr; // managed and shared by name ("gblur")
};

class CBaseUIBoxShadow : public CBaseUIElement {
public:
	// The radius is the Gaussian's deviation in pixels and the unit of the margin; color is both
	// the shadow colour and the tint.
	CBaseUIBoxShadow(Color color, float radius, float xPos, float yPos, float xSize, float ySize, EngineString name);
	~CBaseUIBoxShadow() override;

	CBASE_UI_SETTER_FAMILY(CBaseUIBoxShadow)

	void draw(Graphics *g) override;
	void onResized() override;

	// Renders the shadow now when it is marked, outside of drawing.
	void renderOffscreen(Graphics *g);

	// The tint of the finished shadow; no re-render.
	CBaseUIBoxShadow *setColor(Color color);
	// The colour the rectangle is filled with before blurring; marks the shadow.
	CBaseUIBoxShadow *setShadowColor(Color color);
	// The blur area reaches 5 radii instead of 2 beyond the element's size; marks the shadow.
	CBaseUIBoxShadow *setWideMargin(bool wideMargin);

	Color getColor() const { return m_color; }
	Color getShadowColor() const { return m_shadowColor; }
	float getRadius() const { return m_fRadius; }
	bool needsRedraw() const { return m_bNeedsRedraw; }
	bool isWideMargin() const { return m_bWideMargin; }
	GaussianBlur *getBlur() const { return m_blur.get(); }

private:
	void render(Graphics *g);

	bool m_bNeedsRedraw = true;
	bool m_bWideMargin = false;
	float m_fRadius;
	Color m_shadowColor;
	Color m_color;
	std::unique_ptr<GaussianBlur> m_blur;
};
