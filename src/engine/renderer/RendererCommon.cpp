// Nested clip rectangles, the fatal renderer error and the clip-rectangle leak check.
#include "renderer/RendererCommon.h"

#include "Engine.h"

namespace RendererCommon {

const Rect &pushClipRect(std::vector<Rect> &clipRectStack, Rect clipRect) {
	clipRectStack.push_back(clipRectStack.empty() ? clipRect : clipRectStack.back().intersect(clipRect));
	return clipRectStack.back();
}

void fatalError(const char *title, const char *message) {
	Engine::showMessageErrorFatal(title, message);
	if (engine != nullptr) engine->shutdown();
}

void checkClipRectStackLeak(const std::vector<Rect> &clipRectStack) {
	if (!clipRectStack.empty()) fatalError("ClipRect Stack Leak", "Make sure all push*() have a pop*()!");
}

}  // namespace RendererCommon
