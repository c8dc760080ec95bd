// The hit object base: per-frame timing, the exit of every judgement and the hit-result sprites.
#include "play/RovaHitObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "data/RovaGameRules.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"

// Keeps an object's timing and fade values current and turns each judgement into a score entry
// plus a short sprite animation. A frame calls update() with the judging clock, which derives
// visibility, alpha and approach scale from the distance to m_iTime. A judgement enters through
// addHitResult(), which may regrade it, hands it to the beatmap and stores the outcome in one of
// two slots. draw2() later replays both slots through drawHitResult(). The fades in update()
// follow the judging clock, while the slots run on engine time in seconds.
ConVar rova_hitresult_draw_300s("rova_hitresult_draw_300s", false, FCVAR_NONE);
ConVar rova_hitresult_scale("rova_hitresult_scale", 1.0f, FCVAR_NONE);
ConVar rova_hitresult_duration("rova_hitresult_duration", 1.100f, FCVAR_NONE,
                               "max duration of the entire hitresult in seconds (this limits all other values, except for animated skins!)");
// This limit decides when a slot counts as free and when drawHitResultAnim() stops touching the
// skin; the sprite itself ends earlier, at rova_hitresult_duration, as long as that is the shorter
// one.
ConVar rova_hitresult_duration_max("rova_hitresult_duration_max", 5.0f, FCVAR_NONE, "absolute hard limit in seconds, even for animated skins");
ConVar rova_hitresult_animated("rova_hitresult_animated", true, FCVAR_NONE);
ConVar rova_hitresult_fadein_duration("rova_hitresult_fadein_duration", 0.120f, FCVAR_NONE);
// Seconds from the start of the animation. With the defaults the fade begins at 0.5 s and takes
// 0.6 s, so it reaches zero exactly at the 1.1 s duration; changing one of the three values alone
// makes the sprite vanish early or cut off.
ConVar rova_hitresult_fadeout_start_time("rova_hitresult_fadeout_start_time", 0.5f, FCVAR_NONE);
ConVar rova_hitresult_fadeout_duration("rova_hitresult_fadeout_duration", 0.600f, FCVAR_NONE);
ConVar rova_hitresult_miss_fadein_scale("rova_hitresult_miss_fadein_scale", 2.0f, FCVAR_NONE);
ConVar rova_hitresult_delta_colorize("rova_hitresult_delta_colorize", false, FCVAR_NONE,
                                     "whether to colorize hitresults depending on how early/late the hit (delta) was");
ConVar rova_hitresult_delta_colorize_interpolate("rova_hitresult_delta_colorize_interpolate", true, FCVAR_NONE);
ConVar rova_hitresult_delta_colorize_multiplier("rova_hitresult_delta_colorize_multiplier", 2.0f, FCVAR_NONE);
ConVar rova_hitresult_delta_colorize_early_r("rova_hitresult_delta_colorize_early_r", 255, FCVAR_NONE, "from 0 to 255");
ConVar rova_hitresult_delta_colorize_early_g("rova_hitresult_delta_colorize_early_g", 0, FCVAR_NONE, "from 0 to 255");
ConVar rova_hitresult_delta_colorize_early_b("rova_hitresult_delta_colorize_early_b", 0, FCVAR_NONE, "from 0 to 255");
ConVar rova_hitresult_delta_colorize_late_r("rova_hitresult_delta_colorize_late_r", 0, FCVAR_NONE, "from 0 to 255");
ConVar rova_hitresult_delta_colorize_late_g("rova_hitresult_delta_colorize_late_g", 0, FCVAR_NONE, "from 0 to 255");
ConVar rova_hitresult_delta_colorize_late_b("rova_hitresult_delta_colorize_late_b", 255, FCVAR_NONE, "from 0 to 255");
ConVar rova_approach_scale_multiplier("rova_approach_scale_multiplier", 3.0f, FCVAR_NONE);
ConVar rova_timingpoints_force("rova_timingpoints_force", true, FCVAR_NONE,
                               "Force load first timingpoint at current hitobject time before playing its hitsound");
// These four are fractions of the approach time counted back from the object's time: 1.0 is the
// moment it appears, 0.0 the moment it is due. The start of a fade therefore has the larger
// number.
ConVar rova_mod_hd_circle_fadein_start_percent("rova_mod_hd_circle_fadein_start_percent", 1.0f, FCVAR_CHEAT);
ConVar rova_mod_hd_circle_fadein_end_percent("rova_mod_hd_circle_fadein_end_percent", 0.6f, FCVAR_CHEAT);
ConVar rova_mod_hd_circle_fadeout_start_percent("rova_mod_hd_circle_fadeout_start_percent", 0.6f, FCVAR_CHEAT);
ConVar rova_mod_hd_circle_fadeout_end_percent("rova_mod_hd_circle_fadeout_end_percent", 0.3f, FCVAR_CHEAT);
// Upper bounds, exclusive, on the targetDelta passed to addHitResult(); they are tested in
// ascending order, and anything from the last one up becomes a miss.
ConVar rova_mod_target_300_percent("rova_mod_target_300_percent", 0.5f, FCVAR_CHEAT);
ConVar rova_mod_target_100_percent("rova_mod_target_100_percent", 0.7f, FCVAR_CHEAT);
ConVar rova_mod_target_50_percent("rova_mod_target_50_percent", 0.95f, FCVAR_CHEAT);
ConVar rova_mod_orvane_ignore_hittable_dim("rova_mod_orvane_ignore_hittable_dim", true, FCVAR_NONE);
ConVar rova_mod_approach_different("rova_mod_approach_different", false, FCVAR_NONVANILLA);
ConVar rova_mod_approach_different_initial_size("rova_mod_approach_different_initial_size", 4.0f, FCVAR_NONE,
                                                "initial size of the approach circles, relative to hit circles (as a multiplier)");
ConVar rova_mod_approach_different_style("rova_mod_approach_different_style", 1, FCVAR_NONE,
                                         "0 = linear, 1 = gravity, 2 = InOut1, 3 = InOut2, 4 = Accelerate1, 5 = Accelerate2, 6 = "
                                         "Accelerate3, 7 = Decelerate1, 8 = Decelerate2, 9 = Decelerate3");
ConVar rova_relax_offset("rova_relax_offset", 0, FCVAR_NONE,
                         "offset in ms which is added to the actual hitobject time when Relax is on (negative = earlier)");

namespace {

// Shared by all objects and never reset, so indices rise in order of creation and stay unique. The
// increment is atomic, so objects constructed on different threads still get distinct numbers.
std::atomic<uint64_t> sortIndexCounter{0};

// A ratio that a zero-length span turns into its end value (the object shows fully at once).
float fractionOrEnd(float numerator, float denominator, float end) {
	// The caller picks the end value to suit its use: 0 where the ratio is the part still
	// remaining, 1 where it is the part already done.
	if (denominator == 0.0f) return end;
	return numerator / denominator;
}

// Maps progress 0..1 to eased progress; every style starts at 0 and ends at 1. Style 1 dips below
// zero on the way: u = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so the approach circle
// first grows past its initial size. An unknown style falls back to linear.
float easeApproach(float u, int style) {
	switch (style) {
		case 1: return u * u * (2.70158f * u - 1.70158f);
		case 2: return u < 0.5f ? 4.0f * u * u * u : 4.0f * (u - 1.0f) * (u - 1.0f) * (u - 1.0f) + 1.0f;
		case 3: return u < 0.5f ? 16.0f * std::pow(u, 5.0f) : 16.0f * std::pow(u - 1.0f, 5.0f) + 1.0f;
		case 4: return u * u;
		case 5: return u * u * u;
		case 6: return std::pow(u, 5.0f);
		case 7: return u * (2.0f - u);
		case 8: return (u - 1.0f) * (u - 1.0f) * (u - 1.0f) + 1.0f;
		case 9: return std::pow(u - 1.0f, 5.0f) + 1.0f;
		default: return u;
	}
}

}  // namespace

// The beatmap is not owned and is used without a null check by the methods below, so it must be
// valid and outlive the object. m_iDuration stays 0 here, which makes the end time equal the start
// time until a subclass sets it.
RovaHitObject::RovaHitObject(long time, int sampleType, int comboNumber, bool isEndOfCombo, int colorCounter, int colorOffset,
                             RovaBeatmap *beatmap)
    : m_beatmap(beatmap),
      m_iTime(time),
      m_iSampleType(sampleType),
      m_iComboNumber(comboNumber),
      m_bIsEndOfCombo(isEndOfCombo),
      m_iColorCounter(colorCounter),
      m_iColorOffset(colorOffset),
      m_iSortIndex(sortIndexCounter++) {}

// Works without an application, in which case both speed factors are 1 and Hidden is off. The
// approach alpha and the dim factor are reset before the early return, so an object outside its
// window does not keep them from an earlier frame; m_fAlpha does keep its last value there.
void RovaHitObject::update(long curPos) {
	Rova *app = m_beatmap->getApp();
	m_fAlphaForApproachCircle = 0.0f;
	m_fHittableDimRGBColorMultiplierPercent = 1.0f;

	const float speed = app != nullptr ? app->getSpeedMultiplier() : 1.0f;
	const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
	const int fadeIn = RovaGameRules::getFadeInTime(speed, animationSpeed);
	m_iApproachTime = m_bUseFadeInTimeAsApproachTime ? fadeIn : static_cast<long>(RovaGameRules::getApproachTime(*m_beatmap));
	m_iFadeInTime = fadeIn;

	// Positive while the object is still ahead. The delta of a judgement has the opposite sign: it
	// is added to m_iTime to get the moment of the hit, and a negative one is coloured as early.
	m_iDelta = m_iTime - curPos;

	// The upper bound is exclusive. An object at 5000 with an approach time of 900 and no duration
	// is visible from 4100 to 4999 and already hidden at 5000.
	if (curPos < m_iTime - m_iApproachTime || curPos >= m_iTime + m_iDuration) {
		m_fApproachScale = 1.0f;
		m_bVisible = false;
		return;
	}

	const float approachTime = static_cast<float>(m_iApproachTime);
	// Remaining share of the approach, 1 on appearance and 0 when due. The clamp holds it at 0
	// while an object with a duration is running. With the default multiplier of 3, 450 ms left of
	// 900 gives 0.5 and a scale of 2.5.
	const float p = std::clamp(fractionOrEnd(static_cast<float>(m_iDelta), approachTime, 0.0f), 0.0f, 1.0f);
	m_fApproachScale = 1.0f + p * rova_approach_scale_multiplier.getFloat();
	if (rova_mod_approach_different.getBool()) {
		const float e = easeApproach(1.0f - p, rova_mod_approach_different_style.getInt());
		m_fApproachScale = 1.0f + (rova_mod_approach_different_initial_size.getFloat() - 1.0f) * (1.0f - e);
	}

	const float pos = static_cast<float>(curPos);
	const float start = static_cast<float>(m_iTime - m_iApproachTime);
	// The fade-in may not run past the object's own time, so a fade longer than the approach is
	// shortened to it. With an approach of 900 and a fade of 400, the alpha 100 ms after
	// appearance is 1 - 300/400 = 0.25.
	const float fadeEnd = std::min(static_cast<float>(m_iTime), start + static_cast<float>(m_iFadeInTime));
	m_fAlpha = std::clamp(1.0f - fractionOrEnd(fadeEnd - pos, fadeEnd - start, 0.0f), 0.0f, 1.0f);
	// Saved before Hidden replaces m_fAlpha, so that the unmodified fade stays available.
	m_fAlphaWithoutHidden = m_fAlpha;

	if (app != nullptr && app->getModHD()) {
		// With an approach time of 1000 and the defaults, a to d are 1000, 600, 600 and 300 ms
		// before the object. Alpha rises to 0.5 at 800 ms and 1 at 600 ms, falls to 0.5 at 450 ms
		// and is 0 from 300 ms on.
		const long a = static_cast<long>(approachTime * rova_mod_hd_circle_fadein_start_percent.getFloat());
		const long b = static_cast<long>(approachTime * rova_mod_hd_circle_fadein_end_percent.getFloat());
		const long c = static_cast<long>(approachTime * rova_mod_hd_circle_fadeout_start_percent.getFloat());
		const long d = static_cast<long>(approachTime * rova_mod_hd_circle_fadeout_end_percent.getFloat());
		m_fAlpha = std::clamp(1.0f - fractionOrEnd(static_cast<float>(m_iTime - b - curPos), static_cast<float>(a - b), 0.0f), 0.0f, 1.0f);
		// From here the fade-out overrides the fade-in value, even if settings make the two spans
		// overlap.
		if (curPos >= m_iTime - c)
			m_fAlpha = std::clamp(fractionOrEnd(static_cast<float>(m_iTime - d - curPos), static_cast<float>(c - d), 0.0f), 0.0f, 1.0f);
	}

	// The approach circle fades in over twice the object's fade time, again capped at the object's
	// time, and is not affected by Hidden.
	const float approachFadeEnd = std::min(static_cast<float>(m_iTime), start + 2.0f * static_cast<float>(m_iFadeInTime));
	m_fAlphaForApproachCircle = std::clamp(1.0f - fractionOrEnd(approachFadeEnd - pos, approachFadeEnd - start, 0.0f), 0.0f, 1.0f);

	m_fHittableDimRGBColorMultiplierPercent = RovaGameRules::getHittableDimBrightness(m_iTime, curPos);
	m_bVisible = true;
}

// The result is final only after the target regrade, so the score and the sprite agree on it. The
// position is kept in raw playfield coordinates and converted at each draw, so the sprite follows
// a playfield that moves or is resized.
void RovaHitObject::addHitResult(RovaScore::HIT result, long delta, bool isEndOfCombo, Vector2 posRaw, float targetDelta, float targetAngle,
                                 bool ignoreOnHitErrorBar, bool ignoreCombo, bool ignoreHealth, bool addObjectDurationToSkinAnimTimeStart) {
	Rova *app = m_beatmap->getApp();
	// A negative targetDelta skips the regrade, and a miss is never improved. The default of 0
	// counts as a perfect aim.
	if (app != nullptr && app->getModTarget() && result != RovaScore::HIT_MISS && targetDelta >= 0.0f) {
		// Taken from the timing result before it is overwritten: only a 100 or 300 may end as a
		// 300. A 50 with a targetDelta of 0.3 becomes a 100.
		const bool wasAtLeast100 = result == RovaScore::HIT_100 || result == RovaScore::HIT_300;
		if (targetDelta < rova_mod_target_300_percent.getFloat() && wasAtLeast100)
			result = RovaScore::HIT_300;
		else if (targetDelta < rova_mod_target_100_percent.getFloat())
			result = RovaScore::HIT_100;
		else if (targetDelta < rova_mod_target_50_percent.getFloat())
			result = RovaScore::HIT_50;
		else
			result = RovaScore::HIT_MISS;
		if (app->getHUD() != nullptr) app->getHUD()->addTarget(targetDelta, targetAngle);
	}

	const RovaScore::HIT bonus = m_beatmap->addHitResult(this, result, delta, isEndOfCombo, ignoreOnHitErrorBar, false, ignoreCombo, false, ignoreHealth);
	// HIT_MISS as the return value means there is no bonus result to show, so the judgement's own
	// result is used.
	const RovaScore::HIT shown = bonus == RovaScore::HIT_MISS ? result : bonus;

	const float now = static_cast<float>(engine->getTime());
	const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
	// Slot 0 is reused once its time limit has passed; otherwise slot 1 is overwritten, even if
	// still playing. Judgements at 10.0, 10.3 and 10.6 s leave the first in slot 0 and the third
	// in slot 1.
	HitResultAnim &slot = now > m_hitResultAnims[0].startTime + rova_hitresult_duration_max.getFloat() / animationSpeed ? m_hitResultAnims[0]
	                                                                                                                    : m_hitResultAnims[1];
	slot = HitResultAnim{now, posRaw, shown, delta, addObjectDurationToSkinAnimTimeStart};
}

void RovaHitObject::onReset(long curPos) {
	(void)curPos;
	m_bMisAimed = false;
	m_iAutopilotDelta = 0;
	// A start this far in the past makes a slot both expired for drawing and free for the next
	// judgement, so the other fields need no clearing.
	m_hitResultAnims[0].startTime = -9999.0f;
	m_hitResultAnims[1].startTime = -9999.0f;
}

void RovaHitObject::draw2(Graphics *g) {
	drawHitResultAnim(g, m_hitResultAnims[0]);
	drawHitResultAnim(g, m_hitResultAnims[1]);
}

void RovaHitObject::drawHitResultAnim(Graphics *g, const HitResultAnim &anim) {
	Rova *app = m_beatmap->getApp();
	RovaSkin *skin = m_beatmap->getSkin();
	const float animationSpeed = app != nullptr ? app->getAnimationSpeedMultiplier() : 1.0f;
	const float now = static_cast<float>(engine->getTime());
	if (skin == nullptr || now >= anim.startTime + rova_hitresult_duration_max.getFloat() / animationSpeed) return;

	// The moment of the judgement on the judging clock, from which an animated skin counts its
	// frames: an object at 5000 hit with a delta of -12 gives 4988. The duration is added when the
	// delta is relative to the end of the object.
	const long offset = m_iTime + (anim.addObjectDurationToSkinAnimTimeStart ? m_iDuration : 0) + anim.delta;
	// The images belong to the skin, not to this object, so their offset has to be set again
	// before each draw. All variants are set because the one to draw is chosen only in
	// drawHitResult().
	for (RovaSkinImage *image : {skin->hit0, skin->hit50, skin->hit100, skin->hit100k, skin->hit300, skin->hit300g, skin->hit300k}) {
		if (image == nullptr) continue;
		image->setAnimationTimeOffset(skin->animationSpeedMultiplier, offset);
		image->clampFrameToLast();
	}

	// Falls below zero once the duration is over, and drawHitResult() then draws nothing.
	const float animPercentInv = 1.0f - (now - anim.startTime) * animationSpeed / rova_hitresult_duration.getFloat();
	const float w50 = RovaGameRules::getHitWindow50(*m_beatmap);
	// A window of zero yields 0, which counts as neither early nor late.
	const float range = std::clamp(fractionOrEnd(static_cast<float>(anim.delta), w50, 0.0f), -1.0f, 1.0f);
	drawHitResult(g, skin, m_beatmap->getHitcircleDiameter(), m_beatmap->getRawHitcircleDiameter(), m_beatmap->rovaCoords2Pixels(anim.rawPos),
	              anim.result, animPercentInv, range);
}

// Takes the position in pixels, already converted, and fills the skin and sizes from the beatmap.
void RovaHitObject::drawHitResult(Graphics *g, RovaBeatmap *beatmap, Vector2 pos, RovaScore::HIT result, float animPercentInv,
                                  float hitDeltaRangePercent) {
	drawHitResult(g, beatmap->getSkin(), beatmap->getHitcircleDiameter(), beatmap->getRawHitcircleDiameter(), pos, result, animPercentInv,
	              hitDeltaRangePercent);
}

void RovaHitObject::drawHitResult(Graphics *g, RovaSkin *skin, float hitcircleDiameter, float rawHitcircleDiameter, Vector2 pos,
                                  RovaScore::HIT result, float animPercentInv, float hitDeltaRangePercent) {
	if (animPercentInv <= 0.0f || skin == nullptr) return;
	const float duration = rova_hitresult_duration.getFloat();
	const float t = 1.0f - animPercentInv;
	// The fade times are turned into fractions of the duration so they compare directly with t;
	// the default fade-in is 0.12 / 1.1, about 0.109.
	const float fi = fractionOrEnd(rova_hitresult_fadein_duration.getFloat(), duration, 0.0f);

	// Colour by how early or late the judgement was.
	Color color = 0xffffffff;
	if (rova_hitresult_delta_colorize.getBool() && result != RovaScore::HIT_MISS) {
		// The multiplier makes the colour saturate sooner: with 2, half of the 50 window already
		// gives the full early or late colour.
		const float q = std::clamp(hitDeltaRangePercent * rova_hitresult_delta_colorize_multiplier.getFloat(), -1.0f, 1.0f);
		const int early[3] = {rova_hitresult_delta_colorize_early_r.getInt(), rova_hitresult_delta_colorize_early_g.getInt(),
		                      rova_hitresult_delta_colorize_early_b.getInt()};
		const int late[3] = {rova_hitresult_delta_colorize_late_r.getInt(), rova_hitresult_delta_colorize_late_g.getInt(),
		                     rova_hitresult_delta_colorize_late_b.getInt()};
		int channel[3];
		for (int i = 0; i < 3; i++) {
			float c;
			if (rova_hitresult_delta_colorize_interpolate.getBool()) {
				// Maps -1..1 to 0..1, with white in the middle. For q = -0.5, d is 0.25 and each
				// channel is half white, half early colour; the default red gives 255, 127, 127.
				const float d = q * 0.5f + 0.5f;
				c = d <= 0.5f ? 2.0f * d + (1.0f - 2.0f * d) * static_cast<float>(early[i]) / 255.0f
				              : (1.0f - (2.0f * d - 1.0f)) + (2.0f * d - 1.0f) * static_cast<float>(late[i]) / 255.0f;
			} else {
				c = q < 0.0f ? static_cast<float>(early[i]) / 255.0f : (q > 0.0f ? static_cast<float>(late[i]) / 255.0f : 1.0f);
			}
			channel[i] = static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f);
		}
		color = COLOR(255, channel[0], channel[1], channel[2]);
	}
	g->setColor(color);

	const float fadeOutStart = fractionOrEnd(rova_hitresult_fadeout_start_time.getFloat(), duration, 0.0f);
	const float fadeOut = fractionOrEnd(rova_hitresult_fadeout_duration.getFloat(), duration, 0.0f);
	// Between the two fades the expression exceeds 1 and relies on the clamp below. At 0.8 s with
	// the defaults it is 1 - 0.3/0.6 = 0.5. A fade-out length of zero turns into a hard cut at its
	// start time. The alpha is set after the colour, which carries full opacity.
	const float alpha = t < fi ? fractionOrEnd(t, fi, 1.0f) : 1.0f - fractionOrEnd(t - fadeOutStart, fadeOut, t >= fadeOutStart ? 1.0f : 0.0f);
	g->setAlpha(std::clamp(alpha, 0.0f, 1.0f));

	RovaSkinImage *sprite = nullptr;
	// Not drawn here; whether the skin has one only selects the scale curve below.
	Image *particle = nullptr;
	const bool draw300s = rova_hitresult_draw_300s.getBool();
	switch (result) {
		case RovaScore::HIT_MISS: sprite = skin->hit0; break;
		case RovaScore::HIT_50: sprite = skin->hit50, particle = skin->particle50; break;
		case RovaScore::HIT_100: sprite = skin->hit100, particle = skin->particle100; break;
		// The condition covers both assignments, as they form one comma expression. With 300s
		// switched off the sprite stays null and nothing is drawn.
		case RovaScore::HIT_300: if (draw300s) sprite = skin->hit300, particle = skin->particle300; break;
		case RovaScore::HIT_100K: sprite = skin->hit100k, particle = skin->particle100; break;
		case RovaScore::HIT_300K: if (draw300s) sprite = skin->hit300k, particle = skin->particle300; break;
		case RovaScore::HIT_300G: if (draw300s) sprite = skin->hit300g, particle = skin->particle300; break;
		default: break;
	}
	if (sprite == nullptr) return;

	const float baseWidth = sprite->getSizeBaseRaw().x;
	// Fits the sprite to the circle size: a base width of 128 and a diameter of 96 give 0.75.
	const float baseScale = baseWidth > 0.0f ? hitcircleDiameter / baseWidth : 1.0f;
	// The movements below apply only to still images; a sprite with several frames brings its own
	// animation.
	const bool singleFrame = sprite->getNumFrames() <= 1;
	float scale = 1.0f;
	Vector2 drawPos = pos;
	if (result == RovaScore::HIT_MISS) {
		// The miss starts 5 raw units above its position and falls with the cube of time: 0.6
		// units below it at t = 0.5 and 40 at the end. The ratio of the diameters converts raw
		// units to pixels.
		if (singleFrame && skin->version > 1.0f && rawHitcircleDiameter > 0.0f)
			drawPos.y += (hitcircleDiameter / rawHitcircleDiameter) * (-5.0f + 45.0f * t * t * t);
		if (singleFrame && rova_hitresult_animated.getBool())
			scale *= 1.0f + (rova_hitresult_miss_fadein_scale.getFloat() - 1.0f) * std::clamp(1.0f - fractionOrEnd(t, fi, 1.0f), 0.0f, 1.0f);
	} else if (singleFrame && rova_hitresult_animated.getBool()) {
		const auto lerp = [](float a, float b, float x) { return a + (b - a) * std::clamp(x, 0.0f, 1.0f); };
		// With a real particle image the sprite grows slowly over the whole duration. Without one
		// it pops: 0.6 to 1.1, back to 0.9, then to 1.0 at 1.4 times the fade-in, about 0.17 s,
		// where it stays.
		if (particle != nullptr && particle != RovaSkin::missingTexture) {
			scale = lerp(0.9f, 1.05f, t);
		} else if (t < 0.8f * fi) {
			scale = lerp(0.6f, 1.1f, fractionOrEnd(t, 0.8f * fi, 1.0f));
		} else if (t < 1.2f * fi) {
			scale = lerp(1.1f, 0.9f, fractionOrEnd(t - 0.8f * fi, 0.4f * fi, 1.0f));
		} else if (t < 1.4f * fi) {
			scale = lerp(0.9f, 1.0f, fractionOrEnd(t - 1.2f * fi, 0.2f * fi, 1.0f));
		}
	}

	g->pushTransform();
	sprite->draw(g, drawPos, baseScale * scale * rova_hitresult_scale.getFloat());
	g->popTransform();
}
