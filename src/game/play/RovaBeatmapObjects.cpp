// Hit-object preparation of the beatmap being played: effective difficulty values with every
// override and mod, the visible window, stacking, circle sizes, and what a mod change rebuilds.
#include <algorithm>
#include <cmath>

#include "Engine.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaHitObject.h"
#include "play/skin/RovaSkin.h"

namespace {

// Progress of the play between the first object's start and the last object's end (0..1 outside
// is not clamped; a zero span is finished).
float playProgress(long musicPos, const std::vector<RovaHitObject *> &objects) {
	// With objects from 1000 to 5000 ms, a position of 2000 gives 0.25 and a position of 0 gives
	// -0.25, so callers that scale by the result also get values from outside the span.
	if (objects.empty()) return 0.0f;
	const long first = objects.front()->getTime();
	const long last = objects.back()->getEndTime();
	if (last == first) return 1.0f;
	return static_cast<float>(musicPos - first) / static_cast<float>(last - first);
}

}  // namespace

// ---- difficulty values --------------------------------------------------------------------------------

float RovaBeatmap::getRawAR() const {
	if (m_selectedDifficulty == nullptr) return 5.0f;
	const float m = m_rova != nullptr ? m_rova->getDifficultyMultiplier() : 1.0f;
	// The mod multiplier is applied before the clamp: AR 8 at 1.4 would be 11.2 and becomes 10.
	return std::clamp(m_selectedDifficulty->AR * m, 0.0f, 10.0f);
}

float RovaBeatmap::getAR() const {
	if (m_selectedDifficulty == nullptr) return 5.0f;
	// The steps build on each other: the scaled value, the two overrides, the speed lock, then the
	// mods that change it over time. The overrides are not clamped, and a negative one wins over
	// the other.
	float AR = getRawAR();
	if (rova_ar_override.getFloat() >= 0.0f) AR = rova_ar_override.getFloat();
	if (rova_ar_overridenegative.getFloat() < 0.0f) AR = rova_ar_overridenegative.getFloat();

	if (rova_ar_override_lock.getBool()) {
		// During a play the music's own speed counts, because timewarp changes it as the song goes
		// on. Outside a play the speed comes from the mods.
		const float speed = (m_bIsPlaying && m_music != nullptr) ? getSpeedMultiplier() : (m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f);
		// The AR whose approach time is this one's seen at that speed.
		AR = RovaGameRules::getApproachRateForSpeedMultiplier(AR, 1.0f / speed);
	}
	// The factor slides from 1 at the first object to the multiplier at the last. With a
	// multiplier of 0.5, halfway through, AR 8 is scaled by 0.75 to 6.
	if (rova_mod_artimewarp.getBool() && !m_hitObjects.empty())
		AR *= 1.0f - (1.0f - rova_mod_artimewarp_multiplier.getFloat()) * playProgress(m_iCurMusicPos, m_hitObjects);
	if (rova_mod_arwobble.getBool())
		AR += rova_mod_arwobble_strength.getFloat() * std::sin(rova_mod_arwobble_interval.getFloat() * static_cast<float>(m_iCurMusicPos) / 1000.0f);
	return AR;
}

float RovaBeatmap::getCS() const {
	if (m_selectedDifficulty == nullptr) return 5.0f;
	const float q = m_rova != nullptr ? m_rova->getCSDifficultyMultiplier() : 1.0f;
	// Only the difficulty's own value is clamped to 0..10; an override passes through as it was
	// set.
	float CS = rova_cs_override.getFloat() >= 0.0f ? rova_cs_override.getFloat() : std::clamp(m_selectedDifficulty->CS * q, 0.0f, 10.0f);
	if (rova_cs_overridenegative.getFloat() < 0.0f) CS = rova_cs_overridenegative.getFloat();
	// Circles shrink as the play goes on, because the CS grows: with a multiplier of 0.5, CS 4 has
	// become 6 at the last object.
	if (rova_mod_minimize.getBool() && !m_hitObjects.empty())
		CS *= 1.0f + rova_mod_minimize_multiplier.getFloat() * playProgress(m_iCurMusicPos, m_hitObjects);
	// The cap comes last so that it also holds back overrides and the growth from minimize.
	if (rova_cs_cap_sanity.getBool()) CS = std::min(CS, 12.1429f);
	return CS;
}

float RovaBeatmap::getHP() const {
	if (m_selectedDifficulty == nullptr) return 5.0f;
	// An override of 0 or more replaces both the multiplier and the clamp.
	if (rova_hp_override.getFloat() >= 0.0f) return rova_hp_override.getFloat();
	const float m = m_rova != nullptr ? m_rova->getDifficultyMultiplier() : 1.0f;
	return std::clamp(m_selectedDifficulty->HP * m, 0.0f, 10.0f);
}

float RovaBeatmap::getRawOD() const {
	if (m_selectedDifficulty == nullptr) return 5.0f;
	const float m = m_rova != nullptr ? m_rova->getDifficultyMultiplier() : 1.0f;
	return std::clamp(m_selectedDifficulty->OD * m, 0.0f, 10.0f);
}

float RovaBeatmap::getOD() const {
	if (m_selectedDifficulty == nullptr) return 5.0f;
	float OD = rova_od_override.getFloat() >= 0.0f ? rova_od_override.getFloat() : getRawOD();
	// The lock asks for the OD at the inverse speed, choosing the speed the same way getAR does.
	if (rova_od_override_lock.getBool()) {
		const float speed = (m_bIsPlaying && m_music != nullptr) ? getSpeedMultiplier() : (m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f);
		OD = RovaGameRules::getOverallDifficultyForSpeedMultiplier(OD, 1.0f / speed);
	}
	return OD;
}

int RovaBeatmap::getVisibleWindow() const {
	// Twice the song's length on either side of the clock takes in every object that lies within
	// the song.
	if (rova_mod_orvane.getBool()) return static_cast<int>(getLength()) * 2;
	// The window is the sum of the miss window, the fade-in, the approach time and a margin of
	// 1500 ms. For example, 400 + 400 + 450 + 1500 gives 2750 ms, which updateHitObjects applies
	// both before and after the clock.
	const float approach = RovaGameRules::getRawApproachTime(hasSelectedDifficulty() ? getAR() : 5.0f);
	return static_cast<int>(static_cast<float>(static_cast<int>(rova_hitwindow_miss.getFloat())) +
	                        (static_cast<float>(rova_hitobject_fade_in_time.getInt()) + approach) + 1500.0f);
}

// ---- stacking -------------------------------------------------------------------------------------------

void RovaBeatmap::calculateStacks() {
	// Expects every stack to be 0 on entry, as onModUpdate arranges, because both passes below
	// skip objects that already have one. The circle diameter must be current too, since the final
	// offset is taken from it.
	const float approach = RovaGameRules::getApproachTimeForStacking(*this);
	const float leniency = rova_stacking_leniency_override.getFloat() >= 0.0f
	                           ? rova_stacking_leniency_override.getFloat()
	                           : (m_selectedDifficulty != nullptr ? m_selectedDifficulty->stackLeniency : 0.7f);
	// The longest gap in ms that still joins two objects into a stack: an approach time of 600
	// with a leniency of 0.5 gives 300.
	const long threshold = static_cast<long>(approach * leniency);
	constexpr float STACK_DISTANCE = 3.0f;
	const auto near = [](Vector2 a, Vector2 b) { return (a - b).length() < STACK_DISTANCE; };
	const int n = static_cast<int>(m_hitObjects.size());
	const auto startPos = [&](int i) { return m_hitObjects[i]->getOriginalRawPosAt(m_hitObjects[i]->getTime()); };
	const auto endPos = [&](int i) { return m_hitObjects[i]->getOriginalRawPosAt(m_hitObjects[i]->getEndTime()); };
	const auto stack = [&](int i) { return m_hitObjects[i]->getStack(); };
	const auto setStack = [&](int i, int value) { m_hitObjects[i]->setStack(value); };
	const int version = m_selectedDifficulty != nullptr ? m_selectedDifficulty->version : 14;

	// Old formats use a forward pass that compares each object with the later ones. Three circles
	// on one spot end up with stacks 2, 1 and 0.
	if (version < 6) {
		for (int i = 0; i < n; i++) {
			RovaHitObject *current = m_hitObjects[i];
			if (current->getStack() != 0 && !current->isSlider()) continue;
			// t moves on to the end of the last object that matched, so a chain can run much
			// longer than the threshold as long as each single gap is short enough.
			long t = current->getEndTime();
			int k = 0;
			const Vector2 end = current->isSlider() ? endPos(i) : startPos(i);
			for (int j = i + 1; j < n && m_hitObjects[j]->getTime() - threshold <= t; j++) {
				if (near(startPos(j), startPos(i))) {
					setStack(i, stack(i) + 1);
					t = m_hitObjects[j]->getEndTime();
				} else if (near(startPos(j), end)) {
					// Objects lying on a slider's end go the other way, the first to -1 and the
					// second to -2, so they fan out from the slider and leave it in place.
					k++;
					setStack(j, stack(j) - k);
					t = m_hitObjects[j]->getEndTime();
				}
			}
		}
	} else {
		// Newer formats go backwards. The index at follows the chain to earlier objects while i
		// stays on its last one.
		for (int i = n - 1; i >= 0; i--) {
			int at = i;
			if (m_hitObjects[at]->isSpinner() || m_hitObjects[at]->getStack() != 0) continue;
			if (m_hitObjects[at]->isCircle()) {
				for (int k = i - 1; k >= 0; k--) {
					RovaHitObject *other = m_hitObjects[k];
					if (other->isSpinner()) continue;
					if (m_hitObjects[at]->getTime() - threshold > other->getEndTime()) break;
					if (other->getDuration() != 0 && near(endPos(k), startPos(at))) {
						// A chain that reaches the end of a slider is turned downwards. With a
						// slider and two circles on its end, the circles first hold 1 and 0; the
						// offset is 1 - 0 + 1 = 2, which leaves them at -1 and -2. The break ends
						// the chain there.
						const int offset = stack(at) - stack(k) + 1;
						for (int j = k + 1; j <= i; j++)
							if (near(endPos(k), startPos(j))) setStack(j, stack(j) - offset);
						break;
					}
					// Each earlier object on the same spot gets one more than the current one and
					// becomes the new point to compare from.
					if (near(startPos(k), startPos(at))) {
						setStack(k, stack(at) + 1);
						at = k;
					}
				}
			} else if (m_hitObjects[at]->isSlider()) {
				for (int k = i - 1; k >= 0; k--) {
					RovaHitObject *other = m_hitObjects[k];
					if (other->isSpinner()) continue;
					// For a chain that starts from a slider, the gap is measured from the other
					// object's start, not from its end as for circles.
					if (m_hitObjects[at]->getTime() - threshold > other->getTime()) break;
					const Vector2 otherEnd = other->getDuration() != 0 ? endPos(k) : startPos(k);
					if (near(otherEnd, startPos(at))) {
						setStack(k, stack(at) + 1);
						at = k;
					}
				}
			}
		}
	}

	// Every object is placed again, so one whose stack went back to 0 returns to its own place.
	const float stackOffset = m_fRawHitcircleDiameter * 0.05f;
	for (RovaHitObject *object : m_hitObjects) object->updateStackPosition(stackOffset);
}

// ---- metrics and mod updates ---------------------------------------------------------------------------------

void RovaBeatmap::updateHitobjectMetrics() {
	RovaSkin *skin = getSkin();
	// The raw sizes are in playfield units and the others in screen pixels through m_fScaleFactor.
	// Both update and onModUpdate therefore call updatePlayfieldMetrics first.
	m_fRawHitcircleDiameter = RovaGameRules::getRawHitCircleDiameter(getCS());
	m_fHitcircleDiameter = m_fRawHitcircleDiameter * m_fScaleFactor;
	const float multiplier = rova_number_scale_multiplier.getFloat();
	// Double-size skin images need half the scale: at a multiplier of 1 and a diameter of 80, the
	// scale is 0.25 for them and 0.5 for the others.
	m_fNumberScale = multiplier * m_fHitcircleDiameter / ((skin != nullptr && skin->isHitCircle2x) ? 320.0f : 160.0f);
	m_fHitcircleOverlapScale = multiplier * m_fHitcircleDiameter / 160.0f;

	float factor = rova_slider_followcircle_size_multiplier.getFloat();
	if ((m_rova != nullptr && m_rova->getModNightmare()) || rova_mod_jigsaw2.getBool()) {
		const float k = rova_mod_jigsaw_followcircle_radius_factor.getFloat();
		// Blends between the circle's own size at k = 0 and the full factor at k = 1. A factor of
		// 2.4 at k = 0.5 gives 0.5 + 1.2 = 1.7.
		factor = (1.0f - k) + k * factor;
	}
	m_fRawSliderFollowCircleDiameter = factor * m_fRawHitcircleDiameter;
	m_fSliderFollowCircleDiameter = factor * m_fHitcircleDiameter;
}

void RovaBeatmap::onModUpdate(bool rebuildSliderVertexBuffers, bool recomputeDrainRate) {
	(void)rebuildSliderVertexBuffers;
	if (m_rova_debug_ref != nullptr && m_rova_debug_ref->getBool()) engine->debugLog("RovaBeatmap::onModUpdate() @ %f\n", engine->getTime());

	// The metrics come first because the checks below compare the new circle diameter with the
	// remembered one.
	updatePlayfieldMetrics();
	updateHitobjectMetrics();
	if (m_music != nullptr && m_rova != nullptr) m_music->setSpeed(m_rova->getSpeedMultiplier());

	const bool hr = m_rova != nullptr && m_rova->getModHR();
	const bool ez = m_rova != nullptr && m_rova->getModEZ();
	const bool mirrorH = rova_playfield_mirror_horizontal.getBool();
	const bool mirrorV = rova_playfield_mirror_vertical.getBool();
	const float stretchX = rova_playfield_stretch_x.getFloat();
	const float stretchY = rova_playfield_stretch_y.getFloat();
	// Stacks are rebuilt only when something that affects placement or circle size has changed.
	// The diameter counts only once objects exist, so a change made before they are loaded is
	// still noticed afterwards.
	const bool changed = hr != m_bWasHRActive || mirrorH != m_bWasHorizontalMirrorEnabled || mirrorV != m_bWasVerticalMirrorEnabled ||
	                     ez != m_bWasEZActive || (!m_hitObjects.empty() && m_fHitcircleDiameter != m_fPrevHitCircleDiameter) ||
	                     stretchX != m_fPrevPlayfieldStretchX || stretchY != m_fPrevPlayfieldStretchY;
	if (changed) {
		m_bWasHRActive = hr;
		m_bWasHorizontalMirrorEnabled = mirrorH;
		m_bWasVerticalMirrorEnabled = mirrorV;
		m_bWasEZActive = ez;
		if (!m_hitObjects.empty()) m_fPrevHitCircleDiameter = m_fHitcircleDiameter;
		m_fPrevPlayfieldStretchX = stretchX;
		m_fPrevPlayfieldStretchY = stretchY;
		if (rova_stacking.getBool()) {
			engine->debugLog("RovaBeatmap: Calculating stacks ...\n");
			// Stacks left from the last run would make calculateStacks skip those objects.
			for (RovaHitObject *object : m_hitObjects) object->setStack(0);
			calculateStacks();
		}
	}

	const bool orvane = rova_mod_orvane.getBool();
	if (orvane != m_bWasOrvaneActive) {
		m_bWasOrvaneActive = orvane;
		// All objects are updated here, since updateHitObjects may reach only those inside its
		// window.
		for (RovaHitObject *object : m_hitObjects) object->update(m_iJudgingTime);
	}

	if (isLiveStarsDrawn() && !m_hitObjects.empty() &&
	    (m_fHitcircleDiameter != m_fStarCacheHitcircleDiameter || getSpeedMultiplier() != m_fStarCacheSpeed)) {
		// The new values are stored before the loader restarts, so the same size and speed do not
		// restart it again on the next mod update.
		m_fStarCacheHitcircleDiameter = m_fHitcircleDiameter;
		m_fStarCacheSpeed = getSpeedMultiplier();
		if (m_selectedDifficulty != nullptr) restartStarCacheLoader();
	}

	if (recomputeDrainRate) computeDrainRate();
}
