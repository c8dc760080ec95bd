// Health of the play: judgements raise and lower it, time drains it at a rate computed once per
// play, breaks stop the drain and show the section pass or fail picture, and a fall to zero fails
// the play (or uses up one of Easy's recoveries).
#include <algorithm>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "play/RovaBeatmap.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaDrainCalculator.h"
#include "play/RovaHitObject.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaPauseMenu.h"

extern ConVar rova_drain_stable_hpbar_maximum;

namespace {

// How long a break must last, and how far its middle must be from the objects around it, for
// the section picture to show (ms).
constexpr long SECTION_MIN_GAP = 2881;

// Both ends of a span count as on; the gaps between the spans are what makes the picture blink.
bool isOn(long t, std::initializer_list<std::pair<long, long>> spans) {
	for (const auto &[from, to] : spans)
		if (t >= from && t <= to) return true;
	return false;
}

// The picture shows steadily after its blinks and fades out over its last 200 ms.
float sectionAlpha(long t, bool on) {
	if (!on) return 0.0f;
	// For example, at t = 1380 the alpha is 0.5, and at 1480 it reaches 0, just as the last span
	// ends.
	return t > 1280 ? std::max(0.0f, 1.0f - static_cast<float>(t - 1280) / 200.0f) : 1.0f;
}

}  // namespace

// ---- health ----------------------------------------------------------------------------------------

void RovaBeatmap::addHealth(double percent, bool isFromHitResult) {
	const int drainType = rova_drain_type.getInt();
	if (drainType <= 1) return;
	// Health stands still before the first object starts and after the last one ends, so
	// judgements or drain outside that range change nothing.
	if (m_hitObjects.empty() || m_iJudgingTime < m_hitObjects.front()->getTime() ||
	    m_iJudgingTime > m_hitObjectsSortedByEndTime.back()->getEndTime())
		return;

	// After a fail, late judgements can't bring health back.
	if (m_bFailed) {
		m_fHealth = 0.0;
		return;
	}

	RovaHUD *hud = m_rova != nullptr ? m_rova->getHUD() : nullptr;
	if (isFromHitResult && percent > 0.0 && hud != nullptr) {
		hud->animateKiBulge();
		// This looks at the health before the new judgement is added, so the one that lifts it
		// past 0.9 doesn't yet explode.
		if (m_fHealth > 0.9) hud->animateKiExplode();
	}

	m_fHealth += percent;
	if (m_fHealth < 0.0) m_fHealth = 0.0;
	if (m_fHealth > 1.0) {
		m_fHealth = 1.0;
		return;
	}
	// Anything under 0.001 counts as empty, which absorbs rounding; updateFailChecks uses the same
	// limit.
	if (m_fHealth >= 0.001) return;

	if (m_rova != nullptr && m_rova->getModNF()) return;
	RovaScore *score = m_rova != nullptr ? m_rova->getScore() : nullptr;
	// A recovery is spent before any fail is considered, and the drain over time can spend one
	// too. With a recovery value of 160 and a maximum of 200, health would restart at 0.8; without
	// a positive maximum it restarts full.
	if (m_rova != nullptr && m_rova->getModEZ() && score != nullptr && score->getEasyRecoveriesLeft() > 0) {
		score->setEasyRecoveriesLeft(score->getEasyRecoveriesLeft() - 1);
		const double maximum = rova_drain_stable_hpbar_maximum.getFloat();
		m_fHealth = maximum > 0.0 ? std::clamp(rova_drain_stable_hpbar_recovery.getFloat() / maximum, 0.0, 1.0) : 1.0;
		return;
	}
	// Only a judgement that costs health may fail the play from here. When passive fail is on for
	// type 2 or 3, the fail is left to updateFailChecks.
	if (!isFromHitResult || percent >= 0.0) return;
	const bool fails = (drainType == 2 && !rova_drain_stable_passive_fail.getBool()) ||
	                   (drainType == 3 && !rova_drain_zirra_passive_fail.getBool()) || drainType == 4;
	if (fails) fail();
}

// ---- drain rate --------------------------------------------------------------------------------------

void RovaBeatmap::computeDrainRate() {
	// Neutral values come first, so an empty beatmap or another drain type leaves a rate of 0, on
	// which updateDrain returns at once.
	m_fDrainRate = 0.0;
	m_fDrainObjectMultiplier = 1.0;
	m_fDrainComboMultiplier = 1.0;
	if (m_hitObjects.empty() || m_selectedDifficulty == nullptr) return;
	engine->debugLog("RovaBeatmap: Calculating drain ...\n");

	const int drainType = rova_drain_type.getInt();
	if (drainType != 2 && drainType != 3) return;

	RovaDrainCalculator::Input input;
	input.objects.reserve(m_hitObjects.size());
	for (const RovaHitObject *o : m_hitObjects)
		input.objects.push_back({o->getTime(), o->getEndTime(), o->isSlider(), o->isSpinner(), o->isEndOfCombo(), o->getJudgedPoints()});
	for (const Break &b : m_breaks) input.breaks.push_back({b.startTime, b.endTime});
	input.HP = getHP();
	input.OD = getOD();
	input.hasSelection = true;
	input.version = m_selectedDifficulty->version;
	input.hpBarMaximum = rova_drain_stable_hpbar_maximum.getFloat();
	input.leadIn = rova_mod_orvane.getBool() ? 2L * static_cast<long>(getLength()) : static_cast<long>(RovaGameRules::getApproachTime(*this));

	const RovaDrainCalculator::Result result =
	    drainType == 2 ? RovaDrainCalculator::computeStable(input) : RovaDrainCalculator::computeZirra(input);
	m_fDrainRate = result.drainRate;
	m_fDrainObjectMultiplier = result.objectMultiplier;
	m_fDrainComboMultiplier = result.comboMultiplier;
}

// ---- per frame -------------------------------------------------------------------------------------------

void RovaBeatmap::updateDrain() {
	const int drainType = rova_drain_type.getInt();
	if ((drainType != 2 && drainType != 3) || m_fDrainRate <= 0.0 || !m_bIsPlaying || m_bIsInBreak || m_bIsSkippable) return;

	// Between the previous object's end and a break ahead, and from its end to the next object,
	// time does not drain unless the settings ask for it.
	if (m_iCurrentBreakIndex >= 0) {
		const Break &b = m_breaks[static_cast<size_t>(m_iCurrentBreakIndex)];
		const bool stable = drainType == 2;
		const bool newFormat = m_selectedDifficulty == nullptr || m_selectedDifficulty->version >= 8;
		const bool before = stable ? (newFormat ? rova_drain_stable_break_before.getBool() : rova_drain_stable_break_before_old.getBool())
		                           : rova_drain_zirra_break_before.getBool();
		const bool after = stable ? rova_drain_stable_break_after.getBool() : rova_drain_zirra_break_after.getBool();
		const long c = m_iJudgingTime;
		// With both settings off, nothing drains once the previous object has ended. With both on,
		// an end at 10000 and a break from 10500 to 15000, drain pauses just between 10500 and
		// 15000. Each setting opens its own side of the break.
		if (c > m_iPreviousHitObjectEndTime && (c > b.startTime || !before) && (c < b.endTime || !after)) return;
	}

	const double k = (drainType == 2 && m_bIsSpinnerActive) ? rova_drain_stable_spinner_nerf.getFloat() : 1.0;
	// Scaled by frame time and speed, so the loss follows the music and not the frame rate: at
	// 1.5x, a second of play drains 1.5 times as much.
	const double amount = -m_fDrainRate * engine->getFrameTime() * static_cast<double>(getSpeedMultiplier()) * k;
	addHealth(amount, false);
}

void RovaBeatmap::updateSectionPassFail(bool wasSeeked) {
	if (m_hitObjects.empty()) return;
	const long N = m_iNextHitObjectTime, P = m_iPreviousHitObjectEndTime, c = m_iJudgingTime;
	const long gap = N - P;
	// In a short gap the picture is timed from the next object instead of the true middle, leaving
	// it 2880 ms: from 10000 to 14000 the middle is 11120, not 12000. A gap of 10000 ms uses its
	// real half.
	const long middle = gap < 2 * SECTION_MIN_GAP ? N - (SECTION_MIN_GAP - 1) : P + gap / 2;
	const long t = c - middle;

	const bool pass = m_fHealth >= 0.5;
	const Break *current = m_iCurrentBreakIndex >= 0 ? &m_breaks[static_cast<size_t>(m_iCurrentBreakIndex)] : nullptr;
	// The gap between the objects and the break itself must both be long enough, as a break can be
	// shorter than the gap around it.
	const bool shown = gap >= SECTION_MIN_GAP && t >= 1 && c > m_hitObjects.front()->getTime() &&
	                   c < m_hitObjectsSortedByEndTime.back()->getEndTime() && !m_bFailed && m_bIsInBreak && current != nullptr &&
	                   current->endTime - current->startTime >= SECTION_MIN_GAP;
	// Only the picture of the current kind shows.
	(pass ? m_fSectionFailAlpha : m_fSectionPassAlpha) = 0.0f;
	if (!shown) {
		(pass ? m_fSectionPassAlpha : m_fSectionFailAlpha) = 0.0f;
		return;
	}

	RovaSkin *skin = getSkin();
	const auto playOnce = [&](long after, Sound *sound) {
		// The middle serves as the mark of this break, so the sound plays once. After a seek the
		// mark is still set but the sound is left out, so it doesn't come late on the next frame.
		if (middle == m_iLastSectionPassTime || t <= after) return;
		m_iLastSectionPassTime = middle;
		if (!wasSeeked && sound != nullptr) engine->getSound()->play(sound);
	};
	if (pass) {
		m_fSectionPassAlpha = sectionAlpha(t, isOn(t, {{20, 100}, {160, 230}, {280, 1480}}));
		// Due from t = 20, together with the first blink; the fail sound below is likewise due
		// from 130.
		playOnce(19, skin != nullptr ? skin->sectionPassSound : nullptr);
	} else {
		m_fSectionFailAlpha = sectionAlpha(t, isOn(t, {{130, 230}, {280, 1480}}));
		playOnce(129, skin != nullptr ? skin->sectionFailSound : nullptr);
	}
}

// Passive fails, the dead score's revival and the fail slow-down that ends in the pause menu.
void RovaBeatmap::updateFailChecks() {
	const int drainType = rova_drain_type.getInt();
	if (drainType <= 1) return;

	const bool noFail = m_rova != nullptr && m_rova->getModNF();
	if (m_fHealth < 0.001 && !noFail) {
		// Types 2 and 3 fail here just when their passive setting is on, as otherwise addHealth
		// decides at a judgement. The remaining types above 1 fail as soon as health is gone.
		const bool passive = (drainType == 2 && rova_drain_stable_passive_fail.getBool()) || (drainType == 3 && rova_drain_zirra_passive_fail.getBool());
		if ((drainType != 2 && drainType != 3) || passive) fail();
	}
	RovaScore *score = m_rova != nullptr ? m_rova->getScore() : nullptr;
	// A dead score comes back to life only when health is practically full again.
	if (m_fHealth > 0.999 && score != nullptr && score->isDead()) score->setDead(false);

	if (!m_bFailed || m_music == nullptr) return;
	// The music slows along with the animation: at 0.5, a frequency of 44100 becomes 22050. The
	// floor of 100 keeps it from reaching zero.
	m_music->setFrequency(std::max(100.0f, m_fFailAnim * m_fMusicFrequency));
	if (m_fFailAnim > 0.0f) return;
	RovaPauseMenu *pauseMenu = m_rova != nullptr ? m_rova->getPauseMenu() : nullptr;
	// This is the settled state after a fail, with the music stopped and the menu up. Returning
	// here keeps later frames from pausing and opening the menu again.
	if (!m_music->isPlaying() && pauseMenu != nullptr && pauseMenu->isVisible()) return;
	if (m_music->isPlaying()) engine->getSound()->pause(m_music);
	m_bIsPaused = true;
	m_bIsPlaying = false;
	if (pauseMenu != nullptr) pauseMenu->setVisible(true);
	if (m_rova != nullptr) m_rova->updateConfineCursor();
}
