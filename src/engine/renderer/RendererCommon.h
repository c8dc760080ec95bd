// Small rules every renderer follows alike: how setAlpha turns a fraction into the colour's alpha
// byte, how nested clip rectangles combine, what a fatal renderer error does, and the outline of a
// rectangle for the renderers that draw it from lines.
#pragma once

#include <vector>

#include "Color.h"
#include "Rect.h"

class Graphics;

namespace RendererCommon {

// The alpha byte replaced by alpha x 255, truncated, and clamped to a byte: an alpha a little
// above 1 must stay opaque instead of overflowing into the colour's other bits or to transparent.
constexpr Color withAlpha(Color color, float alpha) {
	int a = 0;
	if (alpha >= 1.0f)
		a = 255;
	else if (alpha > 0.0f)
		a = static_cast<int>(alpha * 255.0f);
	return (static_cast<Color>(a) << 24) | (color & 0x00ffffffu);
}

// Pushes the clip rectangle cut to the one on top (as it is onto an empty stack) and answers the
// new top.
const Rect &pushClipRect(std::vector<Rect> &clipRectStack, Rect clipRect);

// Tells the user, then asks the engine to quit. The frame goes on.
void fatalError(const char *title, const char *message);

// endScene's check: a clip rectangle pushed in the frame and never popped is fatal.
void checkClipRectStackLeak(const std::vector<Rect> &clipRectStack);

// A rectangle's outline as four of the renderer's lines, the second with one colour an edge. A
// line leaves out its last pixel, so the bottom edge runs one pixel further to close the corner.
void drawRectOutline(Graphics &g, int x, int y, int width, int height);
void drawRectOutline(Graphics &g, int x, int y, int width, int height, Color top, Color right, Color bottom, Color left);

}  // namespace RendererCommon
