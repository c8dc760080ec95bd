// How a slider looks while it is played: the values its update computes for drawing (snaking,
// reverse-arrow fade, the Hidden body fade, the follow circle's animation), the two drawing passes
// and the body mesh.
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaCircle.h"
#include "play/RovaSlider.h"
#include "play/RovaSliderCurves.h"
#include "play/RovaSliderRenderer.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "renderer/Image.h"
#include "renderer/VertexArrayObject.h"

// Computes once per update how much of a slider's body, arrows and follow circle should show, then
// draws them in two passes. The update stores its results in members such as
// m_fSliderSnakePercent, m_fBodyAlpha and m_fReverseArrowAlpha, which the draw methods read, so it
// has to run before them. The first pass puts down body, ticks, end and head circles and arrows in
// that order; the second lays the approach circle, follow circle and ball on top. The body comes
// from a prebuilt mesh or, when the slider has none, from its curve points converted on each draw.
ConVar rova_slider_ball_tint_combo_color("rova_slider_ball_tint_combo_color", true, FCVAR_NONE);
ConVar rova_snaking_sliders("rova_snaking_sliders", true, FCVAR_NONE);
// Scales how long the Hidden body fade runs past m_iTime. With m_fSliderTime at 600, a value of 1
// ends the fade 600 ms after m_iTime and 0.5 ends it after 300 ms.
ConVar rova_mod_hd_slider_fade_percent("rova_mod_hd_slider_fade_percent", 1.0f, FCVAR_CHEAT);
// When set, body and ticks use m_fAlpha in place of the slower m_fBodyAlpha.
ConVar rova_mod_hd_slider_fast_fade("rova_mod_hd_slider_fast_fade", false, FCVAR_NONE);
ConVar rova_slider_draw_body("rova_slider_draw_body", true, FCVAR_NONE);
// Lets the body disappear behind the ball. It also changes the effect after the end, since there
// is then no full body left to fade.
ConVar rova_slider_shrink("rova_slider_shrink", false, FCVAR_NONE);
ConVar rova_slider_snake_duration_multiplier("rova_slider_snake_duration_multiplier", 1.0f, FCVAR_NONE,
                                             "the default snaking duration is multiplied with this (max sensible value is 3, anything above "
                                             "that will take longer than the approachtime)");
ConVar rova_slider_reverse_arrow_black_threshold("rova_slider_reverse_arrow_black_threshold", 1.0f, FCVAR_NONE,
                                                 "Blacken reverse arrows if the average color brightness percentage is above this value");
ConVar rova_slider_reverse_arrow_fadein_duration("rova_slider_reverse_arrow_fadein_duration", 150, FCVAR_NONE,
                                                 "duration in ms of the reverse arrow fadein animation after it starts");
ConVar rova_slider_body_smoothsnake("rova_slider_body_smoothsnake", true, FCVAR_NONE,
                                    "draw 1 extra interpolated circle mesh at the start & end of every slider for extra smooth "
                                    "snaking/shrinking");
ConVar rova_slider_body_zirra_fadeout_style("rova_slider_body_zirra_fadeout_style", true, FCVAR_NONE);
ConVar rova_slider_body_fade_out_time_multiplier("rova_slider_body_fade_out_time_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_reverse_arrow_animated("rova_slider_reverse_arrow_animated", true, FCVAR_NONE, "pulse animation on reverse arrows");
ConVar rova_slider_reverse_arrow_alpha_multiplier("rova_slider_reverse_arrow_alpha_multiplier", 1.0f, FCVAR_NONE);

namespace {

// A ratio whose span is 0 takes its end value instead of dividing by zero.
float ratioOr(float numerator, float denominator, float end) { return denominator == 0.0f ? end : numerator / denominator; }

// Guards the draw code against null, the skin's placeholder texture and images without a width,
// because image sizes are used as divisors when scales are worked out.
bool usable(const Image *image) { return image != nullptr && image != RovaSkin::missingTexture && image->getWidth() > 0; }
bool usable(const RovaSkinImage *image) { return image != nullptr && !image->isMissingTexture(); }

}  // namespace

// ---- values for drawing ---------------------------------------------------------------------------

void RovaSlider::updateDrawingValues(long curPos) {
	// app may be null here; the Hidden branch is then skipped and the body keeps m_fAlpha.
	Rova *app = m_beatmap->getApp();
	const float pos = static_cast<float>(curPos);
	const float time = static_cast<float>(m_iTime);
	const float approach = static_cast<float>(m_iApproachTime);

	// The body grows from the head over a third of the approach.
	const float snake = rova_slider_snake_duration_multiplier.getFloat() * (approach * 0.33333334f);
	// With an approach of 1200 ms and a multiplier of 1, snake is 400 ms. At 1000 ms before
	// m_iTime, 200 of them have passed and the result is 0.5. Only the upper end is limited, so
	// the value is negative before the approach begins. A snake time of 0 gives 1, a complete
	// body.
	m_fSliderSnakePercent = std::min(1.0f, ratioOr(pos - (time - approach), snake, 1.0f));

	// Reverse arrows fade in once the snaking is done.
	const float arrowLead = rova_snaking_sliders.getBool() ? approach - snake : approach;
	// Continuing with 1200 ms and 400 ms, arrowLead is 800, so the fade starts 800 ms before
	// m_iTime and, at the default 150 ms, is complete at 650 ms before. Without snaking it starts
	// together with the approach.
	const float fadeStart = static_cast<float>(static_cast<long>(time - arrowLead));
	const float fade = static_cast<float>(rova_slider_reverse_arrow_fadein_duration.getInt());
	// A fade time of 0 turns the fade into a step at fadeStart, which also avoids the division.
	const float arrow = fade == 0.0f ? (pos >= fadeStart ? 1.0f : 0.0f) : (pos - fadeStart) / fade;
	m_fReverseArrowAlpha = std::clamp(arrow, 0.0f, 1.0f) * rova_slider_reverse_arrow_alpha_multiplier.getFloat();

	// Under Hidden the body fades out quadratically from the end of its fade-in.
	m_fBodyAlpha = m_fAlpha;
	if (app != nullptr && app->getModHD()) {
		m_fBodyAlpha = m_fAlphaWithoutHidden;
		// The min keeps the start of the fade from falling after m_iTime when the fade-in is
		// longer than the approach.
		const long begin = std::min(m_iTime, m_iTime - m_iApproachTime + m_iFadeInTime);
		if (curPos >= begin) {
			const long end = m_iTime + static_cast<long>(rova_mod_hd_slider_fade_percent.getFloat() * m_fSliderTime);
			// With an approach of 1200, a fade-in of 400 and a slider time of 600, the fade runs
			// from m_iTime - 800 to m_iTime + 600. At m_iTime - 100, p is 700 / 1400 = 0.5 and the
			// alpha is 0.25. If start and end coincide, p is 0 and the body is gone at once.
			const float p = ratioOr(static_cast<float>(end - curPos), static_cast<float>(end - begin), 0.0f);
			m_fBodyAlpha = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p * p);
		}
	}
}

// Works out alpha and scale of the follow circle from the song position alone, without stepping
// earlier values, so a seek gives the right state straight away.
void RovaSlider::updateAnimations(long curPos) {
	Rova *app = m_beatmap->getApp();
	const float speed = app != nullptr ? app->getSpeedMultiplier() : 1.0f;
	const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
	// The fade settings are in seconds while curPos moves in song time, so r stretches them. At
	// speed 1.5 and animation speed 1, a setting of 0.1 covers 0.15 s of the song. An animation
	// speed of 0 falls back to 1 to avoid the division.
	const float r = animationSpeed != 0.0f ? speed / animationSpeed : 1.0f;
	const float t = static_cast<float>(curPos - m_iTime) / 1000.0f;
	const float D = static_cast<float>(m_iDuration) / 1000.0f;
	const float afterEnd = static_cast<float>(curPos - m_iTime - m_iDuration) / 1000.0f;

	// The fade-in is capped at the slider's duration D, so it is complete by the end even on a
	// very short slider. With D at 0 the span is 0 and the alpha is 1 immediately.
	m_fFollowCircleAnimationAlpha =
	    std::clamp(ratioOr(t, std::clamp(rova_slider_followcircle_fadein_fade_time.getFloat() * r, 0.0f, D), 1.0f), 0.0f, 1.0f);
	if (m_bFinished) {
		// Once finished, the fade-out replaces the fade-in value. Halfway through, e is 0.5 and
		// the alpha is 0.25. A fade time of 0 yields 2, which lies past the end and hides the
		// circle at once, while a slider finished before its end time stays at 1 until then.
		const float e = ratioOr(afterEnd, r * rova_slider_followcircle_fadeout_fade_time.getFloat(), 2.0f);
		m_fFollowCircleAnimationAlpha = e < 0.0f ? 1.0f : (e > 1.0f ? 0.0f : (1.0f - e) * (1.0f - e));
	}

	const float m = std::clamp(ratioOr(t, std::clamp(rova_slider_followcircle_fadein_scale_time.getFloat() * r, 0.0f, D), 1.0f), 0.0f, 1.0f);
	if (!m_bFinished) {
		const float s0 = rova_slider_followcircle_fadein_scale.getFloat();
		// m * (2 - m) rises fast and then settles: with s0 at 0.5 and m at 0.5 it is 0.75, which
		// makes the scale 0.875.
		m_fFollowCircleAnimationScale = s0 + (1.0f - s0) * m * (2.0f - m);
	} else {
		const float e2 = ratioOr(afterEnd, r * rova_slider_followcircle_fadeout_scale_time.getFloat(), 2.0f);
		// The same easing runs from 1 towards the fade-out scale; a time of 0 jumps to that final
		// scale.
		const float q = e2 < 0.0f ? 0.0f : (e2 > 1.0f ? 1.0f : e2 * (2.0f - e2));
		m_fFollowCircleAnimationScale = 1.0f - (1.0f - rova_slider_followcircle_fadeout_scale.getFloat()) * q;
	}
}

// Turns the curve's angle into the angle on screen. The order matters, because each flip works on
// the result of the one before: 30 degrees becomes 330 under HR, and a vertical mirror then makes
// it -150. Without a curve the base angle is 0.
float RovaSlider::getReverseArrowRotation(bool atEnd) const {
	Rova *app = m_beatmap->getApp();
	float rotation = m_curve ? (atEnd ? m_curve->getEndAngle() : m_curve->getStartAngle()) : 0.0f;
	rotation -= rova_playfield_rotation.getFloat() + m_beatmap->getWobbleRotation();
	if (app != nullptr && app->getModHR()) rotation = 360.0f - rotation;
	if (rova_playfield_mirror_horizontal.getBool()) rotation = 360.0f - rotation;
	if (rova_playfield_mirror_vertical.getBool()) rotation = 180.0f - rotation;
	return rotation;
}

// ---- first pass: body, ticks, circles, arrows ------------------------------------------------------

void RovaSlider::draw(Graphics *g) {
	if (m_points.empty() || !m_curve) return;
	Rova *app = m_beatmap->getApp();
	RovaSkin *skin = m_beatmap->getSkin();
	const bool hidden = app != nullptr && app->getModHD();

	// Before the head is finished, visibility alone decides. Afterwards the slider stays until
	// both its end and the whole object are done, even if m_bVisible has already been cleared.
	const bool mainPart = (!m_bStartFinished && m_bVisible) || (m_bStartFinished && ((m_bVisible && !m_bEndFinished) || !m_bFinished));
	if (mainPart) {
		const float a = rova_mod_hd_slider_fast_fade.getBool() ? m_fAlpha : m_fBodyAlpha;
		float from = 0.0f;
		float to = rova_snaking_sliders.getBool() ? m_fSliderSnakePercent : 1.0f;
		// Shrinking waits until no reverse arrow is left, since before that the ball still has to
		// come back over the path. With the ball at 0.3, a forward span draws 0.3 to 1 and a
		// returning span draws 0 to 0.3.
		if (rova_slider_shrink.getBool() && m_iReverseArrowPos == 0) {
			if (m_bInReverse)
				to = m_fSlidePercent;
			else
				from = m_fSlidePercent;
		}
		if (a > 0.0f && rova_slider_draw_body.getBool()) drawBody(g, a, from, to);

		// Ticks not yet passed, up to the snaking end.
		if (skin != nullptr && usable(skin->sliderScorePoint)) {
			const int grey = static_cast<int>(255.0f * m_fHittableDimRGBColorMultiplierPercent);
			g->setColor(COLOR(255, grey, grey, grey));
			g->setAlpha(a);
			// The 2x image has twice the pixels, so its divisor doubles and the tick keeps its
			// size on screen. With a diameter of 128 the scale is 1 for the normal image and 0.5
			// for the 2x one.
			const float scale = m_beatmap->getHitcircleDiameter() / (skin->isSliderScorePoint2x ? 32.0f : 16.0f) * 0.125f;
			for (const SliderTick &tick : m_ticks) {
				if (tick.finished || tick.percent > to) continue;
				const Vector2 at = m_beatmap->rovaCoords2Pixels(m_curve->pointAt(tick.percent));
				g->pushTransform();
				g->scale(scale, scale);
				g->translate(at.x, at.y);
				g->drawImage(skin->sliderScorePoint);
				g->popTransform();
			}
		}

		if (m_points.size() > 1) drawHeadAndEndCircles(g, to);
		if (m_fReverseArrowAlpha > 0.0f) drawReverseArrows(g, m_fHittableDimRGBColorMultiplierPercent);
	}

	// Hidden sliders leave here, so none of the effects below is drawn for them.
	if (hidden) return;

	// After-effects of the end: the body fades, the judged circles expand and fade.
	if (m_fEndSliderBodyFadeAnimation > 0.0f && m_fEndSliderBodyFadeAnimation < 1.0f) {
		if (rova_slider_shrink.getBool()) {
			if (rova_slider_body_zirra_fadeout_style.getBool() && app != nullptr && app->shouldFallBackToLegacySliderRenderer()) {
				// A shrunken body has only the spot at the ball left. It is passed as an extra
				// point with an empty curve, so the renderer draws one single cone there and fades
				// it.
				const std::vector<Vector2> ball = {m_beatmap->rovaCoords2Pixels(m_curve->pointAt(m_fSlidePercent))};
				RovaSliderRenderer::draw(g, app, {}, ball, m_beatmap->getHitcircleDiameter(), 0.0f, 0.0f,
				                         m_beatmap->getComboColorForCounter(m_iColorCounter, m_iColorOffset), 1.0f,
				                         1.0f - m_fEndSliderBodyFadeAnimation, m_iTime);
			}
		} else {
			drawBody(g, 1.0f - m_fEndSliderBodyFadeAnimation, 0.0f, 1.0f);
		}
	}
	const float outScale = rova_circle_fade_out_scale.getFloat();
	if (m_fStartHitAnimation > 0.0f && m_fStartHitAnimation < 1.0f) {
		const float h = m_fStartHitAnimation;
		// The circle grows quickly and then slows. At h = 0.5 with a setting of 0.4, the scale is
		// 1 + 0.75 * 0.4 = 1.3 and the alpha is 0.5.
		const float scale = 1.0f + h * (2.0f - h) * outScale;
		// On the first span the head still looks like a start circle; after a repeat it is drawn
		// as an end circle, matching what drawStartCircle shows by then.
		if (m_iCurRepeat < 1)
			drawSliderCircle(g, true, m_curve->pointAt(0.0f), m_iTime - m_iApproachTime, 1.0f, 1.0f - h, 1.0f - h, skin != nullptr && skin->version <= 1.0f,
			                 1.0f, scale);
		else
			drawSliderCircle(g, false, m_curve->pointAt(0.0f), m_iTime, 1.0f, 1.0f - h, 1.0f - h, false, 1.0f, scale);
	}
	if (m_fEndHitAnimation > 0.0f && m_fEndHitAnimation < 1.0f) {
		const float h = m_fEndHitAnimation;
		drawSliderCircle(g, false, m_curve->pointAt(1.0f), m_iTime - m_iFadeInTime, 1.0f, 1.0f - h, 0.0f, false, 1.0f, 1.0f + h * (2.0f - h) * outScale);
	}
}

// Common route for every head and end circle of the slider. drawNumber counts only for start
// circles, because the end branch passes false whatever the caller gave.
void RovaSlider::drawSliderCircle(Graphics *g, bool start, Vector2 rawPos, long animStart, float approachScale, float alpha, float numberAlpha,
                                  bool drawNumber, float colorRGBMultiplier, float scale) {
	if (RovaSkin *skin = m_beatmap->getSkin()) {
		// The overlays belong to the skin and not to this slider, so their animation start is set
		// again right before each use; otherwise a circle would animate from the time of whichever
		// object was drawn last.
		for (RovaSkinImage *overlay : {skin->hitCircleOverlay, skin->sliderStartCircleOverlayAnim, skin->sliderEndCircleOverlayAnim})
			if (overlay != nullptr) overlay->setAnimationTimeOffset(skin->animationSpeedMultiplier, animStart);
	}
	if (start)
		RovaCircle::drawSliderStartCircle(g, m_beatmap, rawPos, m_iComboNumber, m_iColorCounter, m_iColorOffset, colorRGBMultiplier, approachScale,
		                                  alpha, numberAlpha, drawNumber, scale);
	else
		RovaCircle::drawSliderEndCircle(g, m_beatmap, rawPos, m_iComboNumber, m_iColorCounter, m_iColorOffset, colorRGBMultiplier, approachScale,
		                                alpha, numberAlpha, false, scale);
}

// Until the head is finished it shows the start circle with its number and approach scale. From
// then on it uses the end circle's look, with the animation counted from m_iTime.
void RovaSlider::drawStartCircle(Graphics *g) {
	if (!m_curve) return;
	if (m_bStartFinished)
		drawSliderCircle(g, false, m_curve->pointAt(0.0f), m_iTime, 1.0f, m_fAlpha, 0.0f, false, m_fHittableDimRGBColorMultiplierPercent);
	else
		drawSliderCircle(g, true, m_curve->pointAt(0.0f), m_iTime - m_iApproachTime, m_fApproachScale, m_fAlpha, m_fAlpha,
		                 !m_bHideNumberAfterFirstRepeatHit, m_fHittableDimRGBColorMultiplierPercent);
}

// t is the position along the curve, which lets the end circle ride on the tip of a body that is
// still snaking out.
void RovaSlider::drawEndCircle(Graphics *g, float t) {
	if (!m_curve) return;
	drawSliderCircle(g, false, m_curve->pointAt(t), m_iTime - m_iFadeInTime, 1.0f, m_fAlpha, 0.0f, false, m_fHittableDimRGBColorMultiplierPercent);
}

// Which of the head and end circles show, by the repeats already passed on each side, and after
// a strict-tracking break.
void RovaSlider::drawHeadAndEndCircles(Graphics *g, float to) {
	const SliderClick *lastHead = nullptr;
	const SliderClick *lastEnd = nullptr;
	const SliderClick *last = nullptr;
	// Clicks of type 0 are the repeats. Only the last one on each side matters, because a circle
	// is needed until its final repeat has passed.
	for (const SliderClick &c : m_clicks) {
		if (c.type != 0) continue;
		last = &c;
		(c.sliderend ? lastEnd : lastHead) = &c;
	}
	// With no repeat at the head, it is done at once for a single span, but not for two spans,
	// where the slider finishes at the head. A missing end click, by contrast, counts as not done.
	const bool headDone = lastHead != nullptr ? lastHead->finished : m_iRepeat < 2;
	const bool endDone = lastEnd != nullptr && lastEnd->finished;
	const bool lastAtEnd = last == nullptr || last->sliderend;
	const int spanDistance = std::abs(m_iRepeat - m_iCurRepeat);
	// The lookup runs on the first call only and the pointer is kept; if there is no such setting,
	// the mode counts as off.
	static ConVar *const strictTracking = convar->getConVarByName("rova_mod_strict_tracking", false);
	const bool strictBreak = strictTracking != nullptr && strictTracking->getBool() && m_endResult == RovaScore::HIT_MISS;
	const bool odd = m_iRepeat % 2 == 1;

	bool drawEnd = false, drawHead = true, endIsStrictBreak = false, ruleFour = false;
	if (strictBreak) {
		if (!endDone) {
			if (m_iRepeat > 1) {
				if (lastAtEnd || spanDistance > 2) {
					drawEnd = endIsStrictBreak = ruleFour = true;
				} else {
					drawHead = !(m_bStartFinished && headDone);
				}
			} else {
				// A single-span slider that broke loses its end circle immediately and keeps the
				// head only until m_bStartFinished.
				drawHead = !m_bStartFinished;
			}
		} else if (m_bStartFinished) {
			drawHead = !headDone && !(m_iRepeat < 2 || (lastAtEnd && spanDistance <= 2));
		}
	} else if (!m_bEndFinished && odd) {
		drawEnd = ruleFour = true;
	} else if (endDone) {
		// Take two spans with one repeat at the end: once that repeat is passed, the end circle is
		// dropped. headDone is false because m_iRepeat is 2, so the head circle stays as the place
		// where the slider finishes.
		drawHead = !(m_bStartFinished && headDone && (m_bEndFinished || odd));
	} else {
		drawEnd = ruleFour = true;
	}
	// Applies where the end circle is shown. A single-span slider draws both circles at first;
	// when its head is finished, odd is true and only the end remains.
	if (ruleFour) {
		if (m_bStartFinished && headDone)
			drawHead = !(m_bEndFinished || odd || endIsStrictBreak);
		else if (m_bStartFinished && endIsStrictBreak)
			drawHead = !(m_iRepeat < 2 || (lastAtEnd && spanDistance <= 2));
	}

	// The end goes first so that the head lies on top where the two overlap.
	if (drawEnd) drawEndCircle(g, to);
	if (drawHead) drawStartCircle(g);
}

void RovaSlider::drawReverseArrows(Graphics *g, float hittableDim) {
	RovaSkin *skin = m_beatmap->getSkin();
	if (skin == nullptr || !usable(skin->reverseArrow) || !m_curve) return;

	const Color combo = m_beatmap->getComboColorForCounter(m_iColorCounter, m_iColorOffset);
	// Averages the channels to a value from 0 to 1. With a threshold of 0.7, a combo colour of
	// (240, 240, 120) gives 600 / 765, about 0.78, and a black arrow. At the default of 1 the
	// arrow stays white even on pure white.
	const float brightness = static_cast<float>(COLOR_GET_Ri(combo) + COLOR_GET_Gi(combo) + COLOR_GET_Bi(combo)) / (3.0f * 255.0f);
	const int base = rova_slider_reverse_arrow_black_threshold.getFloat() < brightness ? 0 : 255;
	const int channel = static_cast<int>(static_cast<float>(base) * hittableDim);
	g->setColor(COLOR(255, channel, channel, channel));
	g->setAlpha(m_fReverseArrowAlpha);

	float pulse = 0.0f;
	if (rova_slider_reverse_arrow_animated.getBool()) {
		// The pulse repeats every 0.3 s of music. At 450 ms, x is 0.15, the pulse 0.25 and the
		// arrow 1.075 times its size. The absolute value is needed before the song starts: fmod
		// keeps the sign, and a negative x would push the pulse above 1.
		const float x = std::fmod(std::fabs(static_cast<float>(m_beatmap->getCurMusicPos())) / 1000.0f, 0.3f);
		pulse = ((0.3f - x) / 0.3f) * ((0.3f - x) / 0.3f);
	}
	const float scale = m_beatmap->getHitcircleDiameter() / (skin->isReverseArrow2x ? 256.0f : 128.0f) * (1.0f + 0.3f * pulse);

	const auto drawArrow = [&](bool atEnd) {
		const Vector2 at = m_beatmap->rovaCoords2Pixels(m_curve->pointAt(atEnd ? 1.0f : 0.0f));
		g->pushTransform();
		g->rotate(getReverseArrowRotation(atEnd));
		g->scale(scale, scale);
		g->translate(at.x, at.y);
		g->drawImage(skin->reverseArrow);
		g->popTransform();
	};
	// 1 stands for an arrow at the head, 2 for one at the end and 3 for both; other values draw
	// none.
	if (m_iReverseArrowPos == 2 || m_iReverseArrowPos == 3) drawArrow(true);
	if (m_iReverseArrowPos == 1 || m_iReverseArrowPos == 3) drawArrow(false);
}

// ---- second pass: approach circle, follow circle, ball ------------------------------------------------

void RovaSlider::draw2(Graphics *g) {
	RovaHitObject::draw2(g);
	if (!m_curve) return;
	Rova *app = m_beatmap->getApp();
	RovaSkin *skin = m_beatmap->getSkin();
	const bool modAuto = app != nullptr && app->getModAuto();
	const bool modRelax = app != nullptr && app->getModRelax();

	const SliderClick *lastHead = nullptr;
	for (const SliderClick &c : m_clicks)
		if (c.type == 0 && !c.sliderend) lastHead = &c;
	const bool headSideDone = lastHead != nullptr ? lastHead->finished : true;
	// The approach circle is tied to the head, so it matters while the head is not finished, while
	// a repeat there is still to come, or when an even number of spans makes the slider end there.
	const bool headMatters = !m_bStartFinished || !headSideDone || (!m_bEndFinished && m_iRepeat % 2 == 0);
	if (m_points.size() > 1 && headMatters && (m_bVisible || (m_bStartFinished && !m_bFinished)))
		RovaCircle::drawApproachCircle(g, m_beatmap, m_curve->pointAt(0.0f), m_iComboNumber, m_iColorCounter, m_iColorOffset,
		                               m_fHittableDimRGBColorMultiplierPercent, m_fApproachScale, m_fAlphaForApproachCircle,
		                               m_bOverrideHDApproachCircle);

	if (skin == nullptr) return;
	const Vector2 ball = m_beatmap->rovaCoords2Pixels(m_vCurPointRaw);

	// The follow circle while tracked, and its fade after a held end. Both it and the ball are sized
	// in screen pixels from their base size, so the skin's resolution scale does not apply twice.
	const bool tracked = m_bVisible && m_bCursorInside && (isClickHeldSlider() || modAuto || modRelax);
	// Keeps the circle on screen after the slider is finished, for as long as updateAnimations
	// leaves it some alpha.
	const bool fading = m_bFinished && m_fFollowCircleAnimationAlpha > 0.0f && m_bHeldTillEnd;
	if ((tracked || fading) && usable(skin->sliderFollowCircle)) {
		const float p = m_fFollowCircleTickAnimationScale;
		// The tick pulse shoots up to 1 at the very start of the animation and then falls in a
		// straight line from p = 0.1: at 0.55 it is 0.5 and at 1 it is 0.
		const float v = p < 0.1f ? std::clamp(p / 0.1f * (2.0f - p / 0.1f) / 0.02f, 0.0f, 1.0f) : (1.0f - p) / 0.9f;
		const float base = skin->sliderFollowCircle->getSizeBaseRaw().x;
		if (base > 0.0f) {
			g->setColor(0xffffffff);
			g->setAlpha(m_fFollowCircleAnimationAlpha);
			skin->sliderFollowCircle->setAnimationTimeOffset(skin->animationSpeedMultiplier, m_iTime);
			skin->sliderFollowCircle->drawRaw(g, ball,
			                               m_beatmap->getSliderFollowCircleDiameter() / base *
			                                   (1.0f + rova_slider_followcircle_tick_pulse_scale.getFloat() * v) * m_fFollowCircleAnimationScale *
			                                   0.85f);
		}
	}

	// The ball, turned along the path.
	const bool ballShown = m_fSlidePercent > 0.0f && ((!m_bStartFinished && m_bVisible) || (m_bStartFinished && ((m_bVisible && !m_bEndFinished) || !m_bFinished)));
	if (ballShown && usable(skin->sliderB)) {
		// The direction is measured between two points 0.01 apart. Near the end the pair moves
		// back to stay on the curve: 0.995 uses 0.985 and 0.995. Converting both to pixels first
		// means the angle includes whatever the playfield conversion does.
		float t1 = m_fSlidePercent, t2 = m_fSlidePercent + 0.01f;
		if (t2 > 1.0f) {
			t1 = m_fSlidePercent - 0.01f;
			t2 = m_fSlidePercent;
		}
		const Vector2 d = m_beatmap->rovaCoords2Pixels(m_curve->pointAt(t2)) - m_beatmap->rovaCoords2Pixels(m_curve->pointAt(t1));
		float angle = std::atan2(d.y, d.x) * 180.0f / static_cast<float>(M_PI);
		// The measured direction points from head to end, so on a returning span, where
		// m_iCurRepeat is odd, the ball needs half a turn to face the way it moves.
		if (skin->sliderBallFlip && m_iCurRepeat % 2 == 1) angle += 180.0f;

		Color color = 0xffffffff;
		if (skin->allowSliderBallTint)
			color = rova_slider_ball_tint_combo_color.getBool() ? m_beatmap->getComboColorForCounter(m_iColorCounter, m_iColorOffset) : skin->sliderBallColor;
		g->setColor(color);
		g->setAlpha(1.0f);
		const float base = skin->sliderB->getSizeBaseRaw().x;
		skin->sliderB->setAnimationTimeOffset(skin->animationSpeedMultiplier, m_iTime);
		g->pushTransform();
		g->rotate(angle);
		skin->sliderB->drawRaw(g, ball, base > 0.0f ? m_beatmap->getHitcircleDiameter() / base : 1.0f);
		g->popTransform();
	}
}

// ---- the body ------------------------------------------------------------------------------------------

void RovaSlider::drawBody(Graphics *g, float alpha, float from, float to) {
	if (!m_curve) return;
	Rova *app = m_beatmap->getApp();

	// The mesh is cut at whole curve points, so its edge would jump from point to point. The extra
	// cones sit at the exact positions and hide those steps.
	std::vector<Vector2> extra;
	if (rova_slider_body_smoothsnake.getBool()) {
		if (rova_slider_shrink.getBool() && m_fSliderSnakePercent > 0.999f) {
			extra.push_back(m_beatmap->rovaCoords2Pixels(m_curve->pointAt(m_fSlidePercent)));
			// One millisecond past the end asks for the resting position, so the far end of the
			// shrinking body is also covered by a cone.
			extra.push_back(m_beatmap->rovaCoords2Pixels(getRawPosAt(m_iTime + m_iDuration + 1)));
		}
		if (rova_snaking_sliders.getBool() && m_fSliderSnakePercent < 1.0f)
			extra.push_back(m_beatmap->rovaCoords2Pixels(m_curve->pointAt(m_fSliderSnakePercent)));
	}

	const Color color = m_beatmap->getComboColorForCounter(m_iColorCounter, m_iColorOffset);
	const float dim = m_fHittableDimRGBColorMultiplierPercent;
	const float diameter = m_beatmap->getHitcircleDiameter();

	// Sliders past the play's vertex budget have no mesh and draw the legacy way.
	const bool legacy = (app != nullptr && app->shouldFallBackToLegacySliderRenderer()) || m_bOverVertexBudget;
	if (legacy) {
		std::vector<Vector2> points;
		points.reserve(m_curve->getPoints().size());
		// The legacy way takes screen pixels, so the curve is converted on every draw. The mesh
		// below stays as it was built and is only moved and scaled.
		for (const Vector2 &p : m_curve->getPoints()) points.push_back(m_beatmap->rovaCoords2Pixels(p));
		RovaSliderRenderer::draw(g, app, points, extra, diameter, from, to, color, dim, alpha, m_iTime);
		return;
	}

	// A failed play places the mesh by converting the position (256, 192), so it follows the same
	// conversion as the extra cones.
	Vector2 translation = m_beatmap->isFailed() ? m_beatmap->rovaCoords2Pixels(Vector2(256.0f, 192.0f)) : m_beatmap->getPlayfieldCenter();
	RovaSliderRenderer::draw(g, app, m_vao.get(), extra, translation, m_beatmap->getPlayfieldScale(), diameter, from, to, color, dim, alpha, m_iTime,
	                         true, true, true);
}

// Frees the mesh and hands its share of the budget back. Zeroing the count makes a second call
// harmless, so the same vertices are not returned twice.
void RovaSlider::releaseVertexBuffer() {
	m_vao.reset();
	if (m_iVAOVertexBudget > 0) m_beatmap->releaseSliderVertexBudget(m_iVAOVertexBudget);
	m_iVAOVertexBudget = 0;
}

void RovaSlider::rebuildVertexBuffer(bool useRawCoords) {
	if (!m_curve) return;
	// The old share has to go back before a new one is taken, or this slider would count twice
	// against the budget.
	releaseVertexBuffer();

	std::vector<Vector2> points = m_curve->getPoints();
	if (!useRawCoords)
		for (Vector2 &p : points) p = m_beatmap->rovaCoords2VertexSpace(p);

	// 100 curve points at 42 subdivisions need 100 * 126 = 12600 vertices. If the budget refuses
	// them, m_vao stays empty and drawBody takes the legacy path.
	const size_t vertices = points.size() * RovaSliderRenderer::getVerticesPerPoint();
	m_bOverVertexBudget = !m_beatmap->takeSliderVertexBudget(vertices);
	if (m_bOverVertexBudget) return;
	m_iVAOVertexBudget = vertices;
	// Uses the raw diameter because the playfield scale is applied when the mesh is drawn. The
	// slider owns the returned mesh through m_vao.
	m_vao.reset(RovaSliderRenderer::generateSliderVAO(m_beatmap->getApp(), points, m_beatmap->getRawHitcircleDiameter(), Vector3(0.0f, 0.0f, 0.0f),
	                                                  true));
}
