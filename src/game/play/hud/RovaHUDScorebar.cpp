// The score bar in the top left corner: the background, the fill cut off at the shown health and
// at its end the marker (marker style) or one of the three ki pictures (ki style, for skins
// without a marker). The shown health follows the beatmap's smoothly, and the bar slides up and
// fades out while a break lasts.
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "play/RovaBeatmap.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"

extern ConVar rova_hud_scale;
extern ConVar rova_hud_scorebar_scale;
extern ConVar rova_hud_scorebar_hide_during_breaks;
extern ConVar rova_hud_scorebar_hide_anim_duration;

namespace {

float scorebarScale() { return rova_hud_scale.getFloat() * rova_hud_scorebar_scale.getFloat(); }

// Screen pixels per base pixel (640 x 480 reference).
float basePixel(const Rova *app) { return Rova::getImageScale(app, Vector2(1.0f, 1.0f), 1.0f); }

bool isPresent(const RovaSkinImage *image) { return image != nullptr && !image->isMissingTexture(); }

}  // namespace

// ---- health smoothing and break hiding -------------------------------------------------------------

void RovaHUD::updateHealth(RovaBeatmap *beatmap) {
	// The frame time in 60 Hz frames: the bar rises a quarter and falls a sixth of the gap per frame.
	const double frames = engine->getFrameTime() * 1000.0 / 16.666666666666668;
	const double health = beatmap->getHealth();
	if (health > m_fHealth)
		m_fHealth = std::min(1.0, m_fHealth + frames * std::abs(health - m_fHealth) * 0.25);
	else if (health < m_fHealth)
		m_fHealth = std::max(0.0, m_fHealth - frames * std::abs(m_fHealth - health) / 6.0);

	if (!rova_hud_scorebar_hide_during_breaks.getBool()) {
		m_fScoreBarBreakAnim = 0.0f;
		return;
	}
	// Only whole slides: a break that ends while the bar still hides is answered afterwards.
	if (anim->isAnimating(&m_fScoreBarBreakAnim) || beatmap->isWaiting()) return;
	const float duration = rova_hud_scorebar_hide_anim_duration.getFloat();
	if (m_fScoreBarBreakAnim == 0.0f && beatmap->isInBreak())
		anim->moveLinear(&m_fScoreBarBreakAnim, 1.0f, duration, true);
	else if (m_fScoreBarBreakAnim == 1.0f && !beatmap->isInBreak())
		anim->moveLinear(&m_fScoreBarBreakAnim, 0.0f, duration, true);
}

// ---- drawing ---------------------------------------------------------------------------------------

void RovaHUD::drawScorebarBg(Graphics *g, float alpha, float breakAnim) {
	RovaSkin *s = skin();
	if (s == nullptr || s->scorebarBg == nullptr) return;
	const float scale = scorebarScale();
	const float breakShift = -20.0f * breakAnim * basePixel(m_rova);
	const Vector2 size = s->scorebarBg->getSize();

	g->setColor(0xffffffff);
	g->setAlpha(alpha * (1.0f - breakAnim));
	s->scorebarBg->draw(g, Vector2(size.x * scale / 2.0f, size.y * scale / 2.0f + breakShift * scale), scale);
}

void RovaHUD::drawSkinnedScorebarBg(Graphics *g, float alpha, float breakAnim) {
	RovaSkin *s = skin();
	if (s == nullptr || !isPresent(s->scorebarBg)) return;
	drawScorebarBg(g, alpha, breakAnim);
}

void RovaHUD::drawHPBar(Graphics *g, double health, float alpha, float breakAnim) {
	RovaSkin *s = skin();
	if (s == nullptr || s->scorebarColour == nullptr) return;

	const bool markerStyle = isPresent(s->scorebarMarker);
	const float scale = scorebarScale();
	const float base = basePixel(m_rova);
	const float breakShift = -20.0f * breakAnim * base;
	const float fillX = markerStyle ? 7.5f : 3.0f;
	const float fillY = markerStyle ? 7.8f : 10.0f;
	const float endY = markerStyle ? 10.625f : 10.0f;

	const Vector2 fill = s->scorebarColour->getSize();
	const float endX = static_cast<float>(health) * fill.x + fillX * base;

	// Marker style warns by colour: grey below half, red below a fifth.
	Color color = 0xffffffff;
	if (markerStyle) {
		if (health < 0.2) {
			color = COLOR(255, static_cast<int>(255.0 * (0.2 - health) / 0.2), 0, 0);
		} else if (health < 0.5) {
			const int v = static_cast<int>(255.0 * (1.0 - (0.5 - health) * 2.0));
			color = COLOR(255, v, v, v);
		}
	}
	g->setColor(color);
	if (breakAnim != 0.0f || alpha != 1.0f) g->setAlpha(alpha * (1.0f - breakAnim));

	s->scorebarColour->setDrawClipWidthPercent(static_cast<float>(health));
	s->scorebarColour->draw(g, Vector2(fill.x * scale / 2.0f + fillX * base * scale, fill.y * scale / 2.0f + fillY * base * scale + breakShift * scale),
	                        scale);

	RovaSkinImage *end = nullptr;
	if (markerStyle) {
		if (health >= 0.2) end = s->scorebarMarker;
	} else if (!(!s->scorebarColour->isFromDefaultSkin() && s->scorebarKi != nullptr && s->scorebarKi->isFromDefaultSkin())) {
		// An own fill with the default ki would not match: such a bar has no end picture.
		end = health < 0.2 ? s->scorebarKiDanger2 : (health < 0.5 ? s->scorebarKiDanger : s->scorebarKi);
	}
	if (!isPresent(end)) return;
	end->draw(g, Vector2(endX * scale, endY * base * scale + breakShift * scale), scale * m_fKiScaleAnim);
}

void RovaHUD::animateKiBulge() {
	m_fKiScaleAnim = 1.2f;
	anim->moveLinear(&m_fKiScaleAnim, 0.8f, 0.15f, true);
}
