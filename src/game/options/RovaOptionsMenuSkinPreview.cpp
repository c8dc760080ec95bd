// The skin preview of the settings screen.
#include "options/RovaOptionsMenuSkinPreview.h"

#include <algorithm>
#include <cmath>

#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaCircle.h"
#include "play/RovaHitObject.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"

// Draws one of three sample strips from the current skin: a circle with hit results, circle
// numbers, or score digits. Two helpers turn engine time into a looping approach circle, and draw
// feeds both the same time so that size and opacity stay in step. Their t runs from 0 to 3 once
// per second; the scale falls from 2.5 to 0 at t = 2.5 and stays there until the loop restarts.
float RovaOptionsMenuSkinPreviewElement::approachScale(double engineTime) {
	const float t = static_cast<float>(std::fmod(engineTime * 3.0, 3.0));
	return std::clamp(2.5f - t, 0.0f, 2.5f);
}

float RovaOptionsMenuSkinPreviewElement::approachAlpha(double engineTime) {
	const float t = static_cast<float>(std::fmod(engineTime * 3.0, 3.0));
	float a = std::clamp(t / 1.5f, 0.0f, 1.0f);
	// Eases out twice between the end points, which would map to themselves anyway: t = 0.75 gives
	// 0.5, then 0.75, then 0.9375. Full opacity comes at t = 1.5, halfway through the loop.
	if (a > 0.0f && a < 1.0f) {
		a = -a * (a - 2.0f);
		a = -a * (a - 2.0f);
	}
	return a;
}

void RovaOptionsMenuSkinPreviewElement::draw(Graphics *g) {
	if (!m_bVisible || m_rova == nullptr) return;
	RovaSkin *skin = m_rova->getSkin();
	if (skin == nullptr) return;

	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;
	const float d = h * 0.5f;
	const float multiplier = rova_number_scale_multiplier.getFloat();
	// Double-resolution art needs half the scale for the same size: with d = 80 the factor is 0.25
	// instead of 0.5, before the multiplier.
	const float numberScale = (skin->isHitCircle2x ? d / 320.0f : d / 160.0f) * multiplier;
	const float overlapScale = d / 160.0f * multiplier;
	const double now = engine != nullptr ? engine->getTime() : 0.0;
	const float scale = approachScale(now);
	const float alpha = approachAlpha(now);
	const float midY = y + h / 2.0f;

	if (m_iPreviewMode == 0) {
		RovaCircle::drawCircle(g, skin, Vector2(x + 0.2f * w, midY), d, numberScale, overlapScale, 1, 42, 0, 1.0f, 1.0f, 1.0f, true);
		RovaHitObject::drawHitResult(g, skin, d, d, Vector2(x + 0.4f * w, midY), RovaScore::HIT_100, 0.45f, 0.33f);
		RovaHitObject::drawHitResult(g, skin, d, d, Vector2(x + 0.6f * w, midY), RovaScore::HIT_50, 0.45f, 0.66f);
		RovaHitObject::drawHitResult(g, skin, d, d, Vector2(x + 0.8f * w, midY), RovaScore::HIT_MISS, 0.45f, 1.0f);
		RovaCircle::drawApproachCircle(g, skin, Vector2(x + 0.2f * w, midY), skin->getComboColorForCounter(42, 0), d, scale, alpha, false,
		                               false);
	} else if (m_iPreviewMode == 1) {
		// Dividing the width by seven leaves equal margins around six numbers, 0 to 5.
		for (int k = 1; k <= 6; k++)
			RovaCircle::drawHitCircleNumber(g, skin, numberScale, overlapScale,
			                                Vector2(x + static_cast<float>(k) / 7.0f * w, midY), k - 1, 1.0f);
	} else {
		RovaHUD *hud = m_rova->getHUD();
		const float halfZero = skin->score0 != nullptr ? static_cast<float>(skin->score0->getWidth()) / 2.0f : 0.0f;
		// Testing the HUD here skips the strip when there is none and keeps each push paired with
		// its pop.
		for (int k = 0; k <= 5 && hud != nullptr; k++) {
			g->pushTransform();
			{
				g->scale(0.5f, 0.5f);
				g->translate(x + static_cast<float>(k + 1) / 7.0f * w - halfZero, midY);
				hud->drawScoreNumber(g, static_cast<uint64_t>(k), 1.0f, false);
			}
			g->popTransform();
		}
	}
}
