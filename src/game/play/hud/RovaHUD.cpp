// The two HUD elements that exist before the HUD itself: the frame-rate counter and a cursor dot.
#include "play/hud/RovaHUD.h"

#include <algorithm>
#include <cmath>

#include "Graphics.h"
#include "Rova.h"
#include "resources/KlFont.h"

void RovaHUD::drawFps(Graphics *g, KlFont *font, float fps) {
	if (font == nullptr) return;
	const EngineString text = EngineString::format("%i fps", static_cast<int>(std::round(std::max(fps, 0.0f))));
	const float margin = std::round(3.0f * Rova::getUIScale(m_rova));
	const Vector2 screen = Rova::getInternalResolution();

	g->pushTransform();
	g->translate(std::round(screen.x - font->getStringWidth(text) - margin), std::round(screen.y - margin));
	g->setColor(0xffffffff);
	g->drawString(font, text);
	g->popTransform();
}

void RovaHUD::drawCursor(Graphics *g, Vector2 pos, float alphaMultiplier, bool secondTrail, bool updateAndDrawTrail) {
	(void)secondTrail, (void)updateAndDrawTrail;
	const float alpha = std::clamp(alphaMultiplier, 0.0f, 1.0f);
	if (alpha <= 0.0f) return;
	const int radius = std::max(2, static_cast<int>(std::round(4.0f * Rova::getUIScale(m_rova))));

	g->setColor(0xffffffff);
	g->setAlpha(alpha);
	g->fillRoundedRect(static_cast<int>(pos.x) - radius, static_cast<int>(pos.y) - radius, 2 * radius, 2 * radius, radius);
	g->setAlpha(1.0f);
}
