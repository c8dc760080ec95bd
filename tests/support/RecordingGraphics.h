// A renderer that draws nothing and writes down every draw call as one line of text, so a test
// can check what a component drew, where, in which colour and in which order, without GL.
//
// Lines: "color ff00ff00", "alpha 0.5", "pixel 1 2", "line 10 20 30 40", "rect 10 20 30 40" (with
// four colours after it for the gradient outline), "fill 10 20 30 40", "roundfill 10 20 30 40 5",
// "gradient 10 20 30 40 <4 colours>", "quad 10 20 30 40", "quad x,y x,y x,y x,y <4 colours>"
// (corners top-left, top-right, bottom-right, bottom-left), "text OK at 12 40" (the text's origin
// under the current transform), "image 64x32 at 42 36 xform 1 0 0 1" (the origin and the 2x2 part
// of the world matrix), "clip", "pushclip" and "popclip" with the rectangle's x, y, width, height.
// Transforms stay the base class's; only their effect on drawn text and images is recorded.
#pragma once

#include <string>
#include <vector>

#include "EngineString.h"
#include "renderer/NullGraphicsInterface.h"

class RecordingGraphics : public NullGraphicsInterface {
public:
	std::vector<std::string> calls;

	void clear() { calls.clear(); }
	// The recorded lines of one kind ("line", "color" ...).
	std::vector<std::string> named(const std::string &kind) const;
	// Depth of the clip-rect stack as pushed and popped through this renderer.
	int clipDepth() const { return m_iClipDepth; }

	void setColor(Color color) override;
	void setAlpha(float alpha) override;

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

	void setClipRect(Rect clipRect) override;
	void pushClipRect(Rect clipRect) override;
	void popClipRect() override;

private:
	void record(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

	int m_iClipDepth = 0;
};
