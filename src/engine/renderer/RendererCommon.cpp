// Nested clip rectangles, the fatal renderer error, the clip-rectangle leak check and rectangle
// outlines.
#include "renderer/RendererCommon.h"

#include "Engine.h"
#include "Graphics.h"

namespace RendererCommon {

// Helpers that keep no state of their own: the clip stack and the Graphics object belong to the
// caller. Since each push stores an already cut rectangle, the top alone is the effective clip and
// a pop restores the one before.
const Rect &pushClipRect(std::vector<Rect> &clipRectStack, Rect clipRect) {
	clipRectStack.push_back(clipRectStack.empty() ? clipRect : clipRectStack.back().intersect(clipRect));
	return clipRectStack.back();
}

// The message comes first and needs no engine object; only the shutdown does.
void fatalError(const char *title, const char *message) {
	Engine::showMessageErrorFatal(title, message);
	if (engine != nullptr) engine->shutdown();
}

void checkClipRectStackLeak(const std::vector<Rect> &clipRectStack) {
	if (!clipRectStack.empty()) fatalError("ClipRect Stack Leak", "Make sure all push*() have a pop*()!");
}

void drawRectOutline(Graphics &g, int x, int y, int width, int height) {
	g.drawLine(x, y, x + width, y);
	g.drawLine(x, y, x, y + height);
	// For (10, 10, 4, 3) this covers columns 10 to 14 of row 13.
	g.drawLine(x, y + height, x + width + 1, y + height);
	g.drawLine(x + width, y, x + width, y + height);
}

void drawRectOutline(Graphics &g, int x, int y, int width, int height, Color top, Color right, Color bottom, Color left) {
	g.setColor(top);
	g.drawLine(x, y, x + width, y);
	g.setColor(left);
	g.drawLine(x, y, x, y + height);
	g.setColor(bottom);
	g.drawLine(x, y + height, x + width + 1, y + height);
	// The right edge's colour stays current afterwards.
	g.setColor(right);
	g.drawLine(x + width, y, x + width, y + height);
}

}  // namespace RendererCommon
