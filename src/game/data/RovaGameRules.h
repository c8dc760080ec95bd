// The game's rules: how AR, OD, CS, the mods and the playback speed become approach and fade
// times, hit windows, the judgement of a click, circle sizes, the playfield on screen and the
// spinner requirement.
//
// Every part of the game takes these numbers from here and none repeats them. All functions are
// static and read their settings at every call, so a console change applies on the next frame.
// Each rule exists in two forms: on plain difficulty values (the difficulty calculation has no
// beatmap being played), and on the beatmap being played (`RovaPlayedBeatmap`), which supplies
// its effective AR and OD.
//
// Difficulty values are normally 0..10 but are never clamped here: values outside extrapolate the
// same lines (AR 11 approaches in 300 ms).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ConVar.h"
#include "RovaGameServices.h"
#include "SaturatingCast.h"
#include "Vectors.h"
#include "play/RovaScore.h"

extern ConVar rova_playfield_border_top_percent;
extern ConVar rova_playfield_border_bottom_percent;
extern ConVar rova_hitobject_hittable_dim;
extern ConVar rova_hitobject_hittable_dim_start_percent;
extern ConVar rova_hitobject_hittable_dim_duration;
extern ConVar rova_hitobject_fade_in_time;
extern ConVar rova_hitobject_fade_out_time;
extern ConVar rova_hitobject_fade_out_time_speed_multiplier_min;
extern ConVar rova_circle_fade_out_scale;
extern ConVar rova_slider_followcircle_fadein_fade_time;
extern ConVar rova_slider_followcircle_fadeout_fade_time;
extern ConVar rova_slider_followcircle_fadein_scale;
extern ConVar rova_slider_followcircle_fadein_scale_time;
extern ConVar rova_slider_followcircle_fadeout_scale;
extern ConVar rova_slider_followcircle_fadeout_scale_time;
extern ConVar rova_slider_followcircle_tick_pulse_time;
extern ConVar rova_slider_followcircle_tick_pulse_scale;
extern ConVar rova_spinner_fade_out_time_multiplier;
extern ConVar rova_slider_followcircle_size_multiplier;
extern ConVar rova_mod_fps;
extern ConVar rova_mod_no50s;
extern ConVar rova_mod_no100s;
extern ConVar rova_mod_dovrek;
extern ConVar rova_mod_halvine;
extern ConVar rova_mod_halvine_multiplier;
extern ConVar rova_mod_orvane;
extern ConVar rova_mod_orvane_render_livesize;
extern ConVar rova_stacking_ar_override;
extern ConVar rova_mod_halfwindow;
extern ConVar rova_mod_halfwindow_allow_300s;
extern ConVar rova_approachtime_min;
extern ConVar rova_approachtime_mid;
extern ConVar rova_approachtime_max;
extern ConVar rova_hitwindow_300_min;
extern ConVar rova_hitwindow_300_mid;
extern ConVar rova_hitwindow_300_max;
extern ConVar rova_hitwindow_100_min;
extern ConVar rova_hitwindow_100_mid;
extern ConVar rova_hitwindow_100_max;
extern ConVar rova_hitwindow_50_min;
extern ConVar rova_hitwindow_50_mid;
extern ConVar rova_hitwindow_50_max;
extern ConVar rova_hitwindow_miss;

class RovaGameRules {
public:
	// The playfield of beatmaps, in playfield units.
	static constexpr float PLAYFIELD_WIDTH = 512.0f;
	static constexpr float PLAYFIELD_HEIGHT = 384.0f;

	// ---- difficulty mapping ----

	// The line through (0, min), (5, mid) and (10, max), continued beyond both ends.
	static float mapDifficultyRange(float value, float min, float mid, float max) {
		if (value > 5.0f) return mid + (max - mid) * (value - 5.0f) / 5.0f;
		if (value < 5.0f) return mid - (mid - min) * (5.0f - value) / 5.0f;
		return mid;
	}

	// ---- approach and fade ----

	// The approach time of an AR with the approach-time mod applied, in ms.
	static float getRawApproachTime(float AR) {
		const float k = rova_mod_halvine.getBool() ? rova_mod_halvine_multiplier.getFloat() : 1.0f;
		return mapDifficultyRange(AR, rova_approachtime_min.getFloat() * k, rova_approachtime_mid.getFloat() * k,
		                          rova_approachtime_max.getFloat() * k);
	}

	// With the everything-visible mod the approach lasts twice the map length; without a selected
	// difficulty the AR is 5. Hit objects keep it as whole milliseconds, truncated.
	static float getApproachTime(const RovaPlayedBeatmap &beatmap) {
		if (rova_mod_orvane.getBool()) return static_cast<float>(beatmap.getLength()) * 2.0f;
		return getRawApproachTime(beatmap.hasSelectedDifficulty() ? beatmap.getAR() : 5.0f);
	}

	// The approach time that the stacking threshold is measured in (times the stack leniency).
	static float getApproachTimeForStacking(float AR) {
		const int overrideAR = rova_stacking_ar_override.getInt();
		return getRawApproachTime(overrideAR >= 0 ? static_cast<float>(overrideAR) : AR);
	}
	static float getApproachTimeForStacking(const RovaPlayedBeatmap &beatmap) {
		return getApproachTimeForStacking(beatmap.hasSelectedDifficulty() ? beatmap.getAR() : 5.0f);
	}

	// How long an object fades in, in ms of map time (400 unless the animation speed differs
	// from the playback speed).
	static int getFadeInTime(float speedMultiplier, float animationSpeedMultiplier) {
		return static_cast<int>(static_cast<float>(rova_hitobject_fade_in_time.getInt()) * speedMultiplier / animationSpeedMultiplier);
	}

	// How long an object fades out after its judgement, in seconds.
	static float getFadeOutTime(float animationSpeedMultiplier) {
		return rova_hitobject_fade_out_time.getFloat() /
		       std::max(animationSpeedMultiplier, rova_hitobject_fade_out_time_speed_multiplier_min.getFloat());
	}

	// ---- hit windows and judgement ----

	static float getRawHitWindow300(float OD) {
		return mapDifficultyRange(OD, rova_hitwindow_300_min.getFloat(), rova_hitwindow_300_mid.getFloat(), rova_hitwindow_300_max.getFloat());
	}
	static float getRawHitWindow100(float OD) {
		return mapDifficultyRange(OD, rova_hitwindow_100_min.getFloat(), rova_hitwindow_100_mid.getFloat(), rova_hitwindow_100_max.getFloat());
	}
	static float getRawHitWindow50(float OD) {
		return mapDifficultyRange(OD, rova_hitwindow_50_min.getFloat(), rova_hitwindow_50_mid.getFloat(), rova_hitwindow_50_max.getFloat());
	}
	static float getHitWindow300(const RovaPlayedBeatmap &beatmap) { return getRawHitWindow300(beatmap.getOD()); }
	static float getHitWindow100(const RovaPlayedBeatmap &beatmap) { return getRawHitWindow100(beatmap.getOD()); }
	static float getHitWindow50(const RovaPlayedBeatmap &beatmap) { return getRawHitWindow50(beatmap.getOD()); }
	// Independent of OD.
	static float getHitWindowMiss() { return rova_hitwindow_miss.getFloat(); }

	// The judgement of a click delta ms after the object's time (negative: early). HIT_NULL means
	// the click is outside every window and is ignored. Windows are whole ms, edges inclusive.
	static RovaScore::HIT getHitResult(long delta, float OD) {
		const long w300 = static_cast<long>(getRawHitWindow300(OD));
		const long w100 = static_cast<long>(getRawHitWindow100(OD));
		const long w50 = static_cast<long>(getRawHitWindow50(OD));
		const long miss = static_cast<long>(getHitWindowMiss());
		const long d = std::labs(delta);

		// Half window: late clicks may at most reach a 300.
		if (rova_mod_halfwindow.getBool() && delta >= 1 && delta <= miss) {
			if (!rova_mod_halfwindow_allow_300s.getBool() || delta > w300) return RovaScore::HIT_MISS;
		}

		// Without the judgement mods every window counts; otherwise the first mod that is on (in
		// this order) removes its judgements.
		bool allow100 = true, allow50 = true;
		if (rova_mod_dovrek.getBool()) {
			allow100 = false;
		} else if (rova_mod_no100s.getBool()) {
			allow100 = allow50 = false;
		} else if (rova_mod_no50s.getBool()) {
			allow50 = false;
		}
		if (d <= w300) return RovaScore::HIT_300;
		if (allow100 && d <= w100) return RovaScore::HIT_100;
		if (allow50 && d <= w50) return RovaScore::HIT_50;
		if (d <= miss) return RovaScore::HIT_MISS;
		return RovaScore::HIT_NULL;
	}
	static RovaScore::HIT getHitResult(long delta, const RovaPlayedBeatmap &beatmap) { return getHitResult(delta, beatmap.getOD()); }

	// ---- sizes and the playfield ----

	// Hit circle diameter in playfield units: 108.84 at CS 0, 64.03 at CS 5, 19.21 at CS 10, and
	// never below 0.
	static float getRawHitCircleDiameter(float CS) {
		return std::max(0.0f, (1.0f - 0.7f * (CS - 5.0f) / 5.0f) * 0.5f * 128.0f * 1.00041f);
	}

	// The playfield in pixels of a screen (the internal resolution by default): as large as fits
	// between the top and bottom borders, centred horizontally, and shifted down so that it ends on
	// the bottom border line unless the FPS mod keeps it centred.
	static float getPlayfieldScaleFactor(Vector2 screenSize) {
		const int width = static_cast<int>(screenSize.x);
		const int height = static_cast<int>(screenSize.y);
		const int top = borderTop(height);
		const int bottom = borderBottom(height);
		return std::min(static_cast<float>(width) / PLAYFIELD_WIDTH, static_cast<float>(height - bottom - top) / PLAYFIELD_HEIGHT);
	}
	static Vector2 getPlayfieldSize(Vector2 screenSize) {
		const float scale = getPlayfieldScaleFactor(screenSize);
		return Vector2(PLAYFIELD_WIDTH * scale, PLAYFIELD_HEIGHT * scale);
	}
	static Vector2 getPlayfieldOffset(Vector2 screenSize) {
		const int width = static_cast<int>(screenSize.x);
		const int height = static_cast<int>(screenSize.y);
		const Vector2 size = getPlayfieldSize(screenSize);
		const int bottom = borderBottom(height);
		const float shift = rova_mod_fps.getBool()
		                        ? 0.0f
		                        : static_cast<float>(static_cast<int>(static_cast<float>(height) / 2.0f - size.y / 2.0f - static_cast<float>(bottom)));
		return Vector2((static_cast<float>(width) - size.x) / 2.0f, (static_cast<float>(height) - size.y) / 2.0f + shift);
	}
	static Vector2 getPlayfieldCenter(Vector2 screenSize) {
		const float scale = getPlayfieldScaleFactor(screenSize);
		return getPlayfieldOffset(screenSize) + Vector2(PLAYFIELD_WIDTH / 2.0f * scale, PLAYFIELD_HEIGHT / 2.0f * scale);
	}
	static float getPlayfieldScaleFactor() { return getPlayfieldScaleFactor(rovaGetScreenSize()); }
	static Vector2 getPlayfieldSize() { return getPlayfieldSize(rovaGetScreenSize()); }
	static Vector2 getPlayfieldOffset() { return getPlayfieldOffset(rovaGetScreenSize()); }
	static Vector2 getPlayfieldCenter() { return getPlayfieldCenter(rovaGetScreenSize()); }

	// ---- spinners ----

	static float getSpinnerSpinsPerSecond(float OD) { return mapDifficultyRange(OD, 3.0f, 5.0f, 7.5f); }
	static float getSpinnerSpinsPerSecond(const RovaPlayedBeatmap &beatmap) { return getSpinnerSpinsPerSecond(beatmap.getOD()); }

	// Whole rotations a spinner needs. A faster speed lowers the requirement; slowing the music
	// down never raises it.
	static float getSpinnerRotationsForSpeedMultiplier(float OD, long spinnerDurationMS, float speedMultiplier) {
		const float f = speedMultiplier >= 1.0f ? 1.0f / speedMultiplier : 1.0f;
		return static_cast<float>(static_cast<long>(getSpinnerSpinsPerSecond(OD) * (static_cast<float>(spinnerDurationMS) / 1000.0f) * 0.5f * f));
	}
	static float getSpinnerRotationsForSpeedMultiplier(const RovaPlayedBeatmap &beatmap, long spinnerDurationMS, float speedMultiplier) {
		return getSpinnerRotationsForSpeedMultiplier(beatmap.getOD(), spinnerDurationMS, speedMultiplier);
	}

	// ---- effective values under a speed change ----

	// The AR whose approach time (plain anchors) equals this AR's approach time at that speed; not
	// clamped (double time gives values above 10).
	static float getApproachRateForSpeedMultiplier(float AR, float speedMultiplier) {
		return valueForTime(AR, speedMultiplier, rova_approachtime_min.getFloat(), rova_approachtime_mid.getFloat(),
		                    rova_approachtime_max.getFloat());
	}
	// The same through the 300 window.
	static float getOverallDifficultyForSpeedMultiplier(float OD, float speedMultiplier) {
		return valueForTime(OD, speedMultiplier, rova_hitwindow_300_min.getFloat(), rova_hitwindow_300_mid.getFloat(),
		                    rova_hitwindow_300_max.getFloat());
	}

	// The AR whose approach time equals this beatmap's approach time at that speed, the
	// approach-time mods included: the halvine multiplier scales the anchors, and with orvane the
	// approach lasts twice the map length whatever the AR.
	static float getApproachRateForSpeedMultiplier(const RovaPlayedBeatmap &beatmap, float speedMultiplier) {
		return getApproachRateForSpeedMultiplier(beatmap, beatmap.getAR(), speedMultiplier);
	}
	// The same for a given AR of that beatmap (its raw AR, or one with an override).
	static float getApproachRateForSpeedMultiplier(const RovaPlayedBeatmap &beatmap, float AR, float speedMultiplier) {
		const float k = rova_mod_halvine.getBool() ? rova_mod_halvine_multiplier.getFloat() : 1.0f;
		const float min = rova_approachtime_min.getFloat() * k;
		const float mid = rova_approachtime_mid.getFloat() * k;
		const float max = rova_approachtime_max.getFloat() * k;
		const float approachTime =
		    rova_mod_orvane.getBool() ? static_cast<float>(beatmap.getLength()) * 2.0f : mapDifficultyRange(AR, min, mid, max);
		return difficultyForTime(approachTime / getDisplaySpeed(speedMultiplier), min, mid, max);
	}
	static float getOverallDifficultyForSpeedMultiplier(const RovaPlayedBeatmap &beatmap, float speedMultiplier) {
		return getOverallDifficultyForSpeedMultiplier(beatmap.getOD(), speedMultiplier);
	}

	// The inverse of mapDifficultyRange: the difficulty at which the line through the anchors
	// reaches t. Two equal anchors on the side of t give the mid point instead of a division by 0.
	static float difficultyForTime(float t, float min, float mid, float max) {
		if (t < mid) return max == mid ? 5.0f : 5.0f + 5.0f * (t - mid) / (max - mid);
		if (t > mid) return mid == min ? 5.0f : 5.0f - 5.0f * (mid - t) / (mid - min);
		return 5.0f;
	}

	// A speed that values are divided by for display: one that is not positive and finite (a
	// speed override of 0) counts as 1.
	static float getDisplaySpeed(float speedMultiplier) {
		return speedMultiplier > 0.0f && std::isfinite(speedMultiplier) ? speedMultiplier : 1.0f;
	}

	// ---- hittable dim ----

	// Object colour brightness: dimmed until the object enters the miss window, full brightness
	// `rova_hitobject_hittable_dim_duration` ms later.
	static float getHittableDimBrightness(long objectTime, long curPos) {
		if (!rova_hitobject_hittable_dim.getBool()) return 1.0f;
		if (rova_mod_orvane.getBool() && isOrvaneIgnoringHittableDim()) return 1.0f;
		const long duration = rova_hitobject_hittable_dim_duration.getInt();
		const long miss = static_cast<long>(rova_hitwindow_miss.getFloat());
		float p;
		if (duration <= 0) {
			p = (curPos >= objectTime - miss) ? 1.0f : 0.0f;  // no ramp: a step at the window's edge
		} else {
			p = 1.0f - static_cast<float>(objectTime + duration - miss - curPos) / static_cast<float>(duration);
			p = std::clamp(p, 0.0f, 1.0f);
		}
		return p + rova_hitobject_hittable_dim_start_percent.getFloat() * (1.0f - p);
	}

private:
	static int borderTop(int height) {
		return saturatingCast<int>(rova_playfield_border_top_percent.getFloat() * static_cast<float>(height));
	}
	static int borderBottom(int height) {
		return saturatingCast<int>(rova_playfield_border_bottom_percent.getFloat() * static_cast<float>(height));
	}

	static float valueForTime(float value, float speedMultiplier, float min, float mid, float max) {
		return difficultyForTime(mapDifficultyRange(value, min, mid, max) / getDisplaySpeed(speedMultiplier), min, mid, max);
	}

	// The hit-object setting that lets the everything-visible mod skip the dim; off while no
	// such setting exists.
	static bool isOrvaneIgnoringHittableDim() {
		static const ConVarRef ignore("rova_mod_orvane_ignore_hittable_dim");
		return ignore.getBool(false);
	}
};
