// The hit circle: its judgement, its hit animation and the circle drawing shared by the game.
#include "play/RovaCircle.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"

// Judges a hit circle from clicks, auto-play, Relax or a timeout, and draws it along with the
// slider end pictures built from the same parts. Each route to a judgement reports through
// addHitResult and then sets m_bFinished, which blocks further judging until onReset decides it
// again from the new position. The static drawing functions take positions and sizes from the
// beatmap or the caller, work out a combo colour, and end in drawHitCircle, drawHitCircleOverlay
// and drawHitCircleNumber. The rainbow seeds are file-level state shared by those functions, so
// they must be set before the parts are drawn.
ConVar rova_bug_flicker_log("rova_bug_flicker_log", false, FCVAR_NONE);
ConVar rova_circle_color_saturation("rova_circle_color_saturation", 1.0f, FCVAR_NONE);
ConVar rova_circle_rainbow("rova_circle_rainbow", false, FCVAR_NONE);
ConVar rova_circle_number_rainbow("rova_circle_number_rainbow", false, FCVAR_NONE);
ConVar rova_circle_shake_duration("rova_circle_shake_duration", 0.120f, FCVAR_NONE);
ConVar rova_circle_shake_strength("rova_circle_shake_strength", 8.0f, FCVAR_NONE);
ConVar rova_approach_circle_alpha_multiplier("rova_approach_circle_alpha_multiplier", 0.9f, FCVAR_NONE);
ConVar rova_draw_numbers("rova_draw_numbers", true, FCVAR_NONE);
ConVar rova_draw_circles("rova_draw_circles", true, FCVAR_NONE);
ConVar rova_draw_approach_circles("rova_draw_approach_circles", true, FCVAR_NONE);
ConVar rova_slider_draw_endcircle("rova_slider_draw_endcircle", true, FCVAR_NONE);

extern ConVar rova_timingpoints_force;
extern ConVar rova_relax_offset;

namespace {

// The rainbow seed of the circle being drawn (its number and colour counter).
int rainbowNumber = 0;
// Functions that take a number and counter write both seeds before drawing. Those that take a
// finished colour leave them alone, so in rainbow mode they use the values of the previous
// numbered picture.
int rainbowColorCounter = 0;

// The three sines are 2 radians apart, and 127 * sin + 128 stays within 1 to 255, so no channel
// overflows a byte. For s = 0 the result is red 128, green 243, blue 31.
Color rainbow(float s) {
	return COLOR(255, static_cast<int>(127.0f * std::sin(s) + 128.0f), static_cast<int>(127.0f * std::sin(s + 2.0f) + 128.0f),
	             static_cast<int>(127.0f * std::sin(s + 4.0f) + 128.0f));
}

// Advances the phase by 20 * 0.3 = 6 radians per unit of engine time. The callers add a seed to
// it, so differently seeded parts show different hues at the same moment.
float rainbowTime() { return static_cast<float>(engine->getTime() * 20.0) * 0.3f; }

// A combo colour with the saturation setting and a brightness factor, each channel kept to 8 bits.
Color tint(Color combo, float colorRGBMultiplier) {
	// Both factors are multiplied in before truncation: a channel of 200 with multiplier 0.5 and
	// saturation 1.0 becomes 100. The mask wraps instead of clamping, so a product of 300 would be
	// stored as 44.
	const float saturation = rova_circle_color_saturation.getFloat();
	const auto channel = [&](int c) { return static_cast<int>(saturation * (colorRGBMultiplier * static_cast<float>(c))) & 0xff; };
	return COLOR(255, channel(COLOR_GET_Ri(combo)), channel(COLOR_GET_Gi(combo)), channel(COLOR_GET_Bi(combo)));
}

// Reads the skin's pointers afresh on each call, so nothing here outlives a change of the skin's
// images. The result can be null, which callers must check.
Image *digitImage(RovaSkin *skin, int digit) {
	Image *const digits[10] = {skin->default0, skin->default1, skin->default2, skin->default3, skin->default4,
	                           skin->default5, skin->default6, skin->default7, skin->default8, skin->default9};
	// The clamp keeps the index inside the array: 12 picks default9 and -1 picks default0.
	return digits[std::clamp(digit, 0, 9)];
}

}  // namespace

// m_vOriginalRawPos is copied from m_vRawPos, which works because the class declares m_vRawPos
// first and members are initialised in declaration order.
RovaCircle::RovaCircle(int x, int y, long time, int sampleType, int comboNumber, bool isEndOfCombo, int colorCounter, int colorOffset,
                       RovaBeatmap *beatmap)
    : RovaHitObject(time, sampleType, comboNumber, isEndOfCombo, colorCounter, colorOffset, beatmap),
      m_vRawPos(static_cast<float>(x), static_cast<float>(y)),
      m_vOriginalRawPos(m_vRawPos) {}

// The animation handler may still hold a pointer to m_fHitAnimation, and onReset removes that
// animation before the member's memory goes away.
RovaCircle::~RovaCircle() { onReset(0); }

// ---- judging --------------------------------------------------------------------------------------

void RovaCircle::onClickEvent(std::vector<RovaBeatmap::Click> &clicks) {
	// Only the first click in the list is looked at. It stays there on each early return, so
	// another object can still take it.
	if (m_bFinished || clicks.empty()) return;

	const Vector2 pos = m_beatmap->rovaCoords2Pixels(m_vRawPos);
	const RovaBeatmap::Click &click = clicks[0];
	const float radius = m_beatmap->getHitcircleDiameter() / 2.0f;
	const float distance = (click.pos - pos).length();
	// The edge itself does not count: with a diameter of 100, a click exactly 50 pixels away is
	// rejected. The negated test also rejects a distance that is not a number.
	if (!(distance < radius)) return;

	if (m_bBlocked) {
		// Note lock: the circle shakes and the click waits for an object that may take it.
		m_fShakeAnimation = static_cast<float>(engine->getTime()) + rova_circle_shake_duration.getFloat();
		return;
	}

	// The click's own music position is used rather than the position of the current update, so
	// the error does not depend on when the event is handled. Negative means early.
	const long delta = click.musicPos - m_iTime;
	const RovaScore::HIT result = RovaGameRules::getHitResult(delta, *m_beatmap);
	// A click outside the judged range neither finishes the circle nor gets used up.
	if (result == RovaScore::HIT_NULL) return;

	// The offset is stored relative to the radius, 0 at the centre and just under 1 at the edge:
	// 25 pixels off with a radius of 50 gives 0.5. The angle is in degrees.
	const float targetDelta = radius > 0.0f ? distance / radius : 0.0f;
	const float targetAngle = std::atan2(click.pos.y - pos.y, click.pos.x - pos.x) * 180.0f / static_cast<float>(M_PI);
	// Removing the click stops a second object from being judged by it. The reference named click
	// must not be used after this line, which is why the delta, distance and angle are computed
	// first.
	clicks.erase(clicks.begin());
	onHit(result, delta, targetDelta, targetAngle);
}

// Tries auto-play, then Relax, and last the timeout. The order matters because a hit must return
// before the miss check can report a second result for the same circle.
void RovaCircle::update(long curPos) {
	RovaHitObject::update(curPos);
	if (m_bFinished) return;

	Rova *app = m_beatmap->getApp();
	if (app != nullptr && app->getModAuto()) {
		// Auto-play passes a delta of 0 however late the update comes: at position 1007 a circle
		// due at 1000 still counts as exact. The return below also keeps the timeout from
		// applying.
		if (curPos >= m_iTime) onHit(RovaScore::HIT_300, 0);
		return;
	}

	// The offset shifts the earliest moment of a Relax hit, so -10 permits it 10 ms before the
	// circle's time. While the cursor is outside the circle, this is tried again on each update
	// until the circle is finished.
	if (app != nullptr && app->getModRelax() && curPos >= m_iTime + rova_relax_offset.getInt() && !m_beatmap->isPaused() &&
	    !m_beatmap->isContinueScheduled()) {
		const Vector2 pos = m_beatmap->rovaCoords2Pixels(m_vRawPos);
		const Vector2 cursor = m_beatmap->getCursorPos();
		const float radius = m_beatmap->getHitcircleDiameter() / 2.0f;
		const float distance = (cursor - pos).length();
		if (distance < radius) {
			const long delta = curPos - m_iTime;
			const RovaScore::HIT result = RovaGameRules::getHitResult(delta, *m_beatmap);
			// Without a usable result the code falls through, so waiting and the miss timeout
			// still work under Relax.
			if (result != RovaScore::HIT_NULL) {
				const float angle = std::atan2(cursor.y - pos.y, cursor.x - pos.x) * 180.0f / static_cast<float>(M_PI);
				onHit(result, delta, radius > 0.0f ? distance / radius : 0.0f, angle);
				return;
			}
		}
	}

	const long delta = curPos - m_iTime;
	// Waiting begins exactly at the circle's time and keeps the circle drawn by draw and draw2
	// even after m_bVisible goes false.
	m_bWaiting = delta >= 0;
	// The comparison is strict and the window is cut to a whole number: a window of 149.5 becomes
	// 149, so a delta of 149 is still open and 150 is a miss.
	if (delta > static_cast<long>(RovaGameRules::getHitWindow50(*m_beatmap))) {
		addHitResult(RovaScore::HIT_MISS, delta, m_bIsEndOfCombo, m_vRawPos, 0.0f, 0.0f, false, false, false, true);
		m_bFinished = true;
	}
}

// Shared end of the click, auto-play and Relax routes. Callers must have checked m_bFinished,
// since this method does not check it and would report a second result.
void RovaCircle::onHit(RovaScore::HIT result, long delta, float targetDelta, float targetAngle) {
	if (result != RovaScore::HIT_MISS) {
		// The samples have to be switched to the timing point of this circle before the sound
		// below is played.
		if (rova_timingpoints_force.getBool()) m_beatmap->updateTimingPointSamples(m_iTime);
		// Pan by where the circle is seen, so mirroring and the vertical flip count.
		const float x = m_beatmap->pixels2RovaCoords(m_beatmap->rovaCoords2Pixels(m_vRawPos)).x;
		// Maps the playfield's width to a pan from -0.4 at the left edge to 0.4 at the right. A
		// circle at three quarters of the width gets (0.75 - 0.5) * 0.8 = 0.2.
		m_beatmap->playHitCircleSound(m_iSampleType, (x / RovaGameRules::PLAYFIELD_WIDTH - 0.5f) * 0.8f);

		Rova *app = m_beatmap->getApp();
		// Starts just above 0 because draw shows the fading copy only while the value lies
		// strictly between 0 and 1. Reaching 1.0 ends the copy without a separate flag.
		m_fHitAnimation = 0.001f;
		anim->moveQuadOut(&m_fHitAnimation, 1.0f, RovaGameRules::getFadeOutTime(app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f),
		                  true);
	}
	addHitResult(result, delta, m_bIsEndOfCombo, m_vRawPos, targetDelta, targetAngle, false, false, false, true);
	m_bFinished = true;
}

// Forces a miss from outside. The guard makes a call on an already judged circle harmless to the
// score, as no second result is added.
void RovaCircle::miss(long curPos) {
	if (m_bFinished) return;
	addHitResult(RovaScore::HIT_MISS, curPos - m_iTime, m_bIsEndOfCombo, m_vRawPos, 0.0f, 0.0f, false, false, false, true);
	m_bFinished = true;
}

// Works from the original position each time, so repeated calls do not add up. With m_iStack 2 and
// an offset of 3, (100, 100) moves to (94, 94), or to (94, 106) under getModHR, where the vertical
// shift is reversed.
void RovaCircle::updateStackPosition(float stackOffset) {
	Rova *app = m_beatmap->getApp();
	const float shift = static_cast<float>(m_iStack) * stackOffset;
	m_vRawPos.x = m_vOriginalRawPos.x - shift;
	m_vRawPos.y = (app != nullptr && app->getModHR()) ? m_vOriginalRawPos.y + shift : m_vOriginalRawPos.y - shift;
}

Vector2 RovaCircle::getAutoCursorPos(long curPos) {
	(void)curPos;
	return m_beatmap->rovaCoords2Pixels(m_vRawPos);
}

// Puts the circle in the state that fits curPos: at or past its time it counts as finished without
// a result being added, before it the circle is open for judging again.
void RovaCircle::onReset(long curPos) {
	RovaHitObject::onReset(curPos);
	m_bWaiting = false;
	m_fShakeAnimation = 0.0f;
	// The running animation must go before the value is set below, or it would keep writing over
	// it. The null check matters because the destructor also comes through here.
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fHitAnimation);
	const bool past = curPos >= m_iTime;
	// Both end values lie outside the range in which draw shows the fading copy, so seeking never
	// starts a hit animation.
	m_fHitAnimation = past ? 1.0f : 0.0f;
	m_bFinished = past;
}

// ---- drawing --------------------------------------------------------------------------------------

void RovaCircle::draw(Graphics *g) {
	RovaSkin *skin = m_beatmap->getSkin();
	Rova *app = m_beatmap->getApp();
	if (skin == nullptr) return;
	const bool hidden = app != nullptr && app->getModHD();
	const Vector2 pos = m_beatmap->rovaCoords2Pixels(m_vRawPos);
	const long overlayOffset = m_iTime - m_iApproachTime;

	// The copy that grows and fades after a hit.
	if (m_fHitAnimation > 0.0f && m_fHitAnimation < 1.0f && !hidden) {
		const float h = m_fHitAnimation;
		// h * (2 - h) grows fast and then levels off: at h = 0.5 it is 0.75, so a fade-out scale
		// of 0.4 gives a size of 1.3. Diameter, number and overlap share the factor so the parts
		// stay aligned, while alpha falls linearly.
		const float scale = 1.0f + rova_circle_fade_out_scale.getFloat() * h * (2.0f - h);
		if (skin->hitCircleOverlay != nullptr) skin->hitCircleOverlay->setAnimationTimeOffset(skin->animationSpeedMultiplier, overlayOffset);
		drawCircle(g, skin, pos, m_beatmap->getHitcircleDiameter() * scale, m_beatmap->getNumberScale() * scale,
		           m_beatmap->getHitcircleOverlapScale() * scale, m_iComboNumber, m_iColorCounter, m_iColorOffset, 1.0f, 1.0f - h, 1.0f - h,
		           skin->version <= 1.0f, m_beatmap);
	}

	if (m_bFinished || (!m_bVisible && !m_bWaiting)) return;

	Vector2 shaken = pos;
	const float now = static_cast<float>(engine->getTime());
	const float shakeDuration = rova_circle_shake_duration.getFloat();
	if (now < m_fShakeAnimation && shakeDuration > 0.0f) {
		// p runs from 0 to 1 over the shake, and t rises to 1 at the middle and falls back. Easing
		// twice gives, for p = 0.25, t = 0.5, e = 0.75 and e2 = 0.9375, so a strength of 8 swings
		// up to 7.5 pixels. The swing is 0 at both ends, so the circle does not jump.
		const float p = 1.0f - (m_fShakeAnimation - now) / shakeDuration;
		const float t = 2.0f * std::min(p, 1.0f - p);
		const float e = t * (2.0f - t);
		const float e2 = e * (2.0f - e);
		shaken.x += rova_circle_shake_strength.getFloat() * std::sin(120.0f * now) * e2;
	}

	if (skin->hitCircleOverlay != nullptr) skin->hitCircleOverlay->setAnimationTimeOffset(skin->animationSpeedMultiplier, overlayOffset);
	// A waiting circle is shown at full alpha so that it stays readable until judged. Under
	// getModHD the computed alpha applies, which keeps it faded.
	const float alpha = (m_bWaiting && !hidden) ? 1.0f : m_fAlpha;
	drawCircle(g, skin, shaken, m_beatmap->getHitcircleDiameter(), m_beatmap->getNumberScale(), m_beatmap->getHitcircleOverlapScale(),
	           m_iComboNumber, m_iColorCounter, m_iColorOffset, m_fHittableDimRGBColorMultiplierPercent, alpha, alpha, true, m_beatmap);
}

// Draws the approach circle in a pass of its own, under the same visibility rule as the live
// circle in draw.
void RovaCircle::draw2(Graphics *g) {
	RovaHitObject::draw2(g);
	if (m_bFinished || (!m_bVisible && !m_bWaiting)) return;
	Rova *app = m_beatmap->getApp();
	const bool hidden = app != nullptr && app->getModHD();
	RovaSkin *skin = m_beatmap->getSkin();
	if (rova_bug_flicker_log.getBool() && skin != nullptr && skin->hitCircle != nullptr && skin->hitCircle->getWidth() > 0)
		engine->debugLog("m_iTime = %ld, aScale = %f, iScale = %f\n", m_iTime, m_fApproachScale,
		                 m_beatmap->getHitcircleDiameter() / static_cast<float>(skin->hitCircle->getWidth()));
	// A waiting circle passes scale 1.0, at which drawApproachCircle returns without drawing, so
	// the ring is gone from the circle's time on. Under getModHD the computed scale and alpha are
	// passed instead.
	const bool full = m_bWaiting && !hidden;
	drawApproachCircle(g, m_beatmap, m_vRawPos, m_iComboNumber, m_iColorCounter, m_iColorOffset, m_fHittableDimRGBColorMultiplierPercent,
	                   full ? 1.0f : m_fApproachScale, full ? 1.0f : m_fAlphaForApproachCircle, m_bOverrideHDApproachCircle);
}

void RovaCircle::drawCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, float numberScale, float overlapScale,
                            int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha, float numberAlpha,
                            bool drawNumber, const RovaBeatmap *colorSource) {
	if (alpha <= 0.0f || !rova_draw_circles.getBool() || skin == nullptr) return;
	// The seeds have to be set before drawHitCircle and drawHitCircleNumber, which read them in
	// rainbow mode.
	rainbowNumber = number;
	rainbowColorCounter = colorCounter;

	// Without a beatmap the skin's colours are used cyclically: with 4 colours, counter 5 and
	// offset 1 pick index 6 % 4 = 2. A negative sum counts as 0, and an empty list gives white,
	// which avoids a modulo by zero.
	const Color combo = colorSource != nullptr ? colorSource->getComboColorForCounter(colorCounter, colorOffset)
	                                           : (skin->comboColors.empty() ? Color(0xffffffff)
	                                                                       : skin->comboColors[static_cast<size_t>(std::max(0, colorCounter + colorOffset)) %
	                                                                                           skin->comboColors.size()]);
	const Color color = tint(combo, colorRGBMultiplier);

	// The image is taken as 128 pixels wide, or 256 for the 2x version. A diameter of 64 gives
	// scale 0.5 or 0.25, so both come out the same size on screen.
	drawHitCircle(g, skin->hitCircle, pos, color, hitcircleDiameter / (skin->isHitCircle2x ? 256.0f : 128.0f), alpha);

	RovaSkinImage *overlay = skin->hitCircleOverlay;
	const float overlayBase = overlay != nullptr ? overlay->getSizeBaseRaw().x : 0.0f;
	// The overlay is scaled by its own base width, as it may differ from the circle image. A width
	// of 0 falls back to scale 1.0 instead of dividing by zero.
	const float overlayScale = overlayBase > 0.0f ? hitcircleDiameter / overlayBase : 1.0f;
	// Whatever is drawn later lies on top, so the skin's flag is carried out purely through the
	// order of the two calls.
	if (skin->hitCircleOverlayAboveNumber) {
		if (drawNumber) drawHitCircleNumber(g, skin, numberScale, overlapScale, pos, number, numberAlpha);
		drawHitCircleOverlay(g, overlay, pos, overlayScale, alpha, colorRGBMultiplier);
	} else {
		drawHitCircleOverlay(g, overlay, pos, overlayScale, alpha, colorRGBMultiplier);
		if (drawNumber) drawHitCircleNumber(g, skin, numberScale, overlapScale, pos, number, numberAlpha);
	}
}

// Variant for a ready-made colour: no combo lookup, no number, and the overlay at full brightness.
void RovaCircle::drawCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, Color color, float alpha) {
	if (alpha <= 0.0f || !rova_draw_circles.getBool() || skin == nullptr) return;
	drawHitCircle(g, skin->hitCircle, pos, color, hitcircleDiameter / (skin->isHitCircle2x ? 256.0f : 128.0f), alpha);
	RovaSkinImage *overlay = skin->hitCircleOverlay;
	const float overlayBase = overlay != nullptr ? overlay->getSizeBaseRaw().x : 0.0f;
	drawHitCircleOverlay(g, overlay, pos, overlayBase > 0.0f ? hitcircleDiameter / overlayBase : 1.0f, alpha, 1.0f);
}

void RovaCircle::drawSliderCircle(Graphics *g, RovaSkin *skin, bool start, Vector2 pos, float hitcircleDiameter, float numberScale,
                                  float overlapScale, int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha,
                                  float numberAlpha, bool drawNumber, const RovaBeatmap *colorSource) {
	if (alpha <= 0.0f || !rova_draw_circles.getBool() || skin == nullptr) return;
	// Cleared before the fallback below, so an end circle gets no number there either.
	if (!start) drawNumber = false;
	Image *circle = start ? skin->sliderStartCircle : skin->sliderEndCircle;
	// A skin without its own slider image falls back to the plain circle, which also brings the
	// plain overlay and sets the rainbow seeds itself.
	if (circle == nullptr || circle == RovaSkin::missingTexture) {
		drawCircle(g, skin, pos, hitcircleDiameter, numberScale, overlapScale, number, colorCounter, colorOffset, colorRGBMultiplier, alpha,
		           numberAlpha, drawNumber, colorSource);
		return;
	}
	rainbowNumber = number;
	rainbowColorCounter = colorCounter;

	const Color combo = colorSource != nullptr ? colorSource->getComboColorForCounter(colorCounter, colorOffset) : skin->getComboColorForCounter(colorCounter, colorOffset);
	const bool is2x = start ? skin->isSliderStartCircle2x : skin->isSliderEndCircle2x;
	drawHitCircle(g, circle, pos, tint(combo, colorRGBMultiplier), hitcircleDiameter / (is2x ? 256.0f : 128.0f), alpha);

	RovaSkinImage *overlay = start ? skin->sliderStartCircleOverlayAnim : skin->sliderEndCircleOverlayAnim;
	// A missing overlay is turned into null, which drawHitCircleOverlay skips. The plain circle's
	// overlay is not put over a slider image.
	if (overlay != nullptr && overlay->isMissingTexture()) overlay = nullptr;
	const float overlayBase = overlay != nullptr ? overlay->getSizeBaseRaw().x : 0.0f;
	const float overlayScale = overlayBase > 0.0f ? hitcircleDiameter / overlayBase : 1.0f;
	if (skin->hitCircleOverlayAboveNumber) {
		if (drawNumber) drawHitCircleNumber(g, skin, numberScale, overlapScale, pos, number, numberAlpha);
		drawHitCircleOverlay(g, overlay, pos, overlayScale, alpha, colorRGBMultiplier);
	} else {
		drawHitCircleOverlay(g, overlay, pos, overlayScale, alpha, colorRGBMultiplier);
		if (drawNumber) drawHitCircleNumber(g, skin, numberScale, overlapScale, pos, number, numberAlpha);
	}
}

void RovaCircle::drawSliderStartCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, float numberScale, float overlapScale,
                                       int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha, float numberAlpha,
                                       bool drawNumber, const RovaBeatmap *colorSource) {
	drawSliderCircle(g, skin, true, pos, hitcircleDiameter, numberScale, overlapScale, number, colorCounter, colorOffset, colorRGBMultiplier,
	                 alpha, numberAlpha, drawNumber, colorSource);
}

void RovaCircle::drawSliderEndCircle(Graphics *g, RovaSkin *skin, Vector2 pos, float hitcircleDiameter, float numberScale, float overlapScale,
                                     int number, int colorCounter, int colorOffset, float colorRGBMultiplier, float alpha, float numberAlpha,
                                     bool drawNumber, const RovaBeatmap *colorSource) {
	// Checked before the shared function, so the setting hides the plain-circle fallback as well.
	if (!rova_slider_draw_endcircle.getBool()) return;
	drawSliderCircle(g, skin, false, pos, hitcircleDiameter, numberScale, overlapScale, number, colorCounter, colorOffset, colorRGBMultiplier,
	                 alpha, numberAlpha, drawNumber, colorSource);
}

// Converts playfield coordinates to pixels and takes sizes, skin and combo colours from the
// beatmap, which must not be null. The scale is applied to diameter, number and overlap alike so
// the digits keep their place within the circle.
void RovaCircle::drawSliderStartCircle(Graphics *g, RovaBeatmap *beatmap, Vector2 rawPos, int number, int colorCounter, int colorOffset,
                                       float colorRGBMultiplier, float approachScale, float alpha, float numberAlpha, bool drawNumber, float scale) {
	(void)approachScale;
	drawSliderStartCircle(g, beatmap->getSkin(), beatmap->rovaCoords2Pixels(rawPos), beatmap->getHitcircleDiameter() * scale,
	                      beatmap->getNumberScale() * scale, beatmap->getHitcircleOverlapScale() * scale, number, colorCounter, colorOffset,
	                      colorRGBMultiplier, alpha, numberAlpha, drawNumber, beatmap);
}

void RovaCircle::drawSliderEndCircle(Graphics *g, RovaBeatmap *beatmap, Vector2 rawPos, int number, int colorCounter, int colorOffset,
                                     float colorRGBMultiplier, float approachScale, float alpha, float numberAlpha, bool drawNumber, float scale) {
	(void)approachScale;
	drawSliderEndCircle(g, beatmap->getSkin(), beatmap->rovaCoords2Pixels(rawPos), beatmap->getHitcircleDiameter() * scale,
	                    beatmap->getNumberScale() * scale, beatmap->getHitcircleOverlapScale() * scale, number, colorCounter, colorOffset,
	                    colorRGBMultiplier, alpha, numberAlpha, drawNumber, beatmap);
}

// Resolves the combo colour, pixel position and hidden state from the beatmap, then hands over to
// the overload that draws. The seeds are set here because that overload receives only a colour.
void RovaCircle::drawApproachCircle(Graphics *g, RovaBeatmap *beatmap, Vector2 rawPos, int number, int colorCounter, int colorOffset,
                                    float colorRGBMultiplier, float approachScale, float alpha, bool overrideHDApproachCircle) {
	rainbowNumber = number;
	rainbowColorCounter = colorCounter;
	const Color color = tint(beatmap->getComboColorForCounter(colorCounter, colorOffset), colorRGBMultiplier);
	Rova *app = beatmap->getApp();
	drawApproachCircle(g, beatmap->getSkin(), beatmap->rovaCoords2Pixels(rawPos), color, beatmap->getHitcircleDiameter(), approachScale, alpha,
	                   app != nullptr && app->getModHD(), overrideHDApproachCircle);
}

void RovaCircle::drawApproachCircle(Graphics *g, RovaSkin *skin, Vector2 pos, Color comboColor, float hitcircleDiameter, float approachScale,
                                    float alpha, bool modHidden, bool overrideHDApproachCircle) {
	// The ring is drawn only while larger than the circle. The override lets single objects keep
	// their ring under getModHD, but it does not bypass the draw setting.
	if ((modHidden && !overrideHDApproachCircle) || !rova_draw_approach_circles.getBool() || rova_mod_orvane.getBool() ||
	    approachScale <= 1.0f || skin == nullptr || skin->approachCircle == nullptr)
		return;
	Color color = comboColor;
	// Each part uses another power of the number as seed: for number 3 and counter 2 the ring gets
	// 6, the circle 18 and the digits 54, so their hues differ. A counter of 0 gives all three the
	// same seed.
	if (rova_circle_rainbow.getBool()) color = rainbow(static_cast<float>(rainbowNumber * rainbowColorCounter) + rainbowTime());
	g->setColor(color);
	g->setAlpha(alpha * rova_approach_circle_alpha_multiplier.getFloat());
	// At approachScale 1 the ring would be as wide as the circle. With scale 3 and a diameter of
	// 128, an ordinary image is drawn at factor 3 and a 2x image at 1.5.
	const float scale = approachScale * hitcircleDiameter / (skin->isApproachCircle2x ? 256.0f : 128.0f);
	g->pushTransform();
	g->scale(scale, scale);
	g->translate(pos.x, pos.y);
	g->drawImage(skin->approachCircle);
	g->popTransform();
}

void RovaCircle::drawHitCircle(Graphics *g, Image *image, Vector2 pos, Color color, float scale, float alpha) {
	if (image == nullptr) return;
	if (rova_circle_rainbow.getBool())
		color = rainbow(static_cast<float>(rainbowNumber * rainbowNumber * rainbowColorCounter) + rainbowTime());
	g->setColor(color);
	g->setAlpha(alpha);
	g->pushTransform();
	g->scale(scale, scale);
	g->translate(pos.x, pos.y);
	g->drawImage(image);
	g->popTransform();
}

void RovaCircle::drawHitCircleOverlay(Graphics *g, RovaSkinImage *overlay, Vector2 pos, float scale, float alpha, float colorRGBMultiplier) {
	if (overlay == nullptr) return;
	// The overlay takes no combo colour, only the brightness, limited to 0 to 255: a multiplier of
	// 0.5 gives grey 127.
	const int grey = colorRGBMultiplier < 0.0f ? 0 : (colorRGBMultiplier > 1.0f ? 255 : static_cast<int>(colorRGBMultiplier * 255.0f));
	g->setColor(COLOR(255, grey, grey, grey));
	g->setAlpha(alpha);
	overlay->draw(g, pos, scale);
}

std::vector<float> RovaCircle::layoutNumberDigits(const std::vector<float> &widths, float numberScale, float overlap, float overlapScale) {
	std::vector<float> centres;
	if (widths.empty()) return centres;
	float total = 0.0f;
	for (float w : widths) total += w;
	const float n = static_cast<float>(widths.size());
	// Starts at the left edge of the whole number plus half the first digit. Widths 10 and 20 with
	// scale 2, overlap 3 and overlapScale 1 span 60 - 3 = 57, so the first centre is -28.5 + 10 =
	// -18.5.
	float x = -(numberScale * total - (n - 1.0f) * overlap * overlapScale) / 2.0f + numberScale * widths[0] / 2.0f;
	centres.push_back(x);
	for (size_t i = 1; i < widths.size(); i++) {
		// Neighbouring centres are half of both widths apart, less the overlap. In the same
		// example the step is 30 - 3 = 27, giving 8.5, and the right edge lands on 28.5, mirroring
		// the left.
		x += numberScale * (widths[i - 1] + widths[i]) / 2.0f - overlap * overlapScale;
		centres.push_back(x);
	}
	return centres;
}

void RovaCircle::drawHitCircleNumber(Graphics *g, RovaSkin *skin, float numberScale, float overlapScale, Vector2 pos, int number,
                                     float numberAlpha) {
	if (!rova_draw_numbers.getBool() || skin == nullptr) return;

	std::vector<int> digits;
	// Splits off the last digit and inserts it at the front, so 105 becomes 1, 0, 5. The exit test
	// comes after the insertion, so 0 still yields one digit. The sign is dropped.
	for (int n = std::abs(number);; n /= 10) {
		digits.insert(digits.begin(), n % 10);
		if (n < 10) break;
	}
	std::vector<float> widths;
	for (int d : digits) {
		Image *image = digitImage(skin, d);
		// A missing image counts as width 0 instead of being left out, so widths and centres keep
		// the same indices as digits.
		widths.push_back(image != nullptr ? static_cast<float>(image->getWidth()) * (skin->isDefault02x ? 0.5f : 1.0f) : 0.0f);
	}
	const std::vector<float> centres = layoutNumberDigits(widths, numberScale, static_cast<float>(skin->hitCircleOverlap), overlapScale);

	Color color = 0xffffffff;
	if (rova_circle_number_rainbow.getBool())
		color = rainbow(static_cast<float>(rainbowNumber * rainbowNumber * rainbowNumber * rainbowColorCounter) + rainbowTime());
	g->setColor(color);
	g->setAlpha(numberAlpha);
	// Digit images of a "@2x" file are drawn at half their pixel size.
	const float imageScale = numberScale * (skin->isDefault02x ? 0.5f : 1.0f);
	for (size_t i = 0; i < digits.size(); i++) {
		Image *image = digitImage(skin, digits[i]);
		if (image == nullptr) continue;
		g->pushTransform();
		g->scale(imageScale, imageScale);
		g->translate(pos.x + centres[i], pos.y);
		g->drawImage(image);
		g->popTransform();
	}
}
