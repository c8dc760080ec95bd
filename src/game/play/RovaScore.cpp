// The live score: counting each judgement, the totals, the hit-error statistics, the live pp and
// the value rules (accuracy, grade, classic and ScoreV2 totals, legacy mod mask, mods text).
//
// Sections: settings; state and counting; health; value rules; mods.
#include "play/RovaScore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "data/RovaGameRules.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "play/RovaBeatmap.h"
#include "play/RovaHitObject.h"
#include "play/hud/RovaHUD.h"

// ---------------------------------------------------------------------------------------------
// settings
// ---------------------------------------------------------------------------------------------

ConVar rova_hiterrorbar_misses("rova_hiterrorbar_misses", true, FCVAR_NONE);
// Read at the end of updateLivePP, so the log line also needs the HUD's live pp switch to be on.
ConVar rova_debug_pp("rova_debug_pp", false, FCVAR_NONE);
// 0 leaves the recent window empty, which makes both recent averages 0; any negative value works
// like -1.
ConVar rova_hud_statistics_hitdelta_chunksize("rova_hud_statistics_hitdelta_chunksize", 30, FCVAR_NONE,
                                              "how many recent hit deltas to average (-1 = all)");

// Kept for configuration files that set them; no drain type reads them.
ConVar rova_drain_vr_multiplier("rova_drain_vr_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_drain_vr_300("rova_drain_vr_300", 0.035f, FCVAR_NONE);
ConVar rova_drain_vr_100("rova_drain_vr_100", -0.1f, FCVAR_NONE);
ConVar rova_drain_vr_50("rova_drain_vr_50", -0.125f, FCVAR_NONE);
ConVar rova_drain_vr_miss("rova_drain_vr_miss", -0.15f, FCVAR_NONE);
ConVar rova_drain_vr_sliderbreak("rova_drain_vr_sliderbreak", -0.1f, FCVAR_NONE);

// The divisor of drain type 2: with 200, a 300 worth 6 points at a normal multiplier of 1 fills 6
// / 200 = 0.03 of the bar.
ConVar rova_drain_stable_hpbar_maximum("rova_drain_stable_hpbar_maximum", 200.0f, FCVAR_CHEAT);

// Scales the four drain type 3 values below: with these defaults a 300 gives 1.0 * 0.05 = 0.05 of
// full health, a 100 gives 0.025, a 50 takes 0.0025 and a miss takes 0.05.
ConVar rova_drain_zirra_multiplier("rova_drain_zirra_multiplier", 0.05f, FCVAR_NONE,
                                   "DEFAULT_MAX_HEALTH_INCREASE, expressed as a percentage of full health");
ConVar rova_drain_zirra_300("rova_drain_zirra_300", 1.0f, FCVAR_NONE);
ConVar rova_drain_zirra_100("rova_drain_zirra_100", 0.5f, FCVAR_NONE);
ConVar rova_drain_zirra_50("rova_drain_zirra_50", -0.05f, FCVAR_NONE);
ConVar rova_drain_zirra_miss("rova_drain_zirra_miss", -1.0f, FCVAR_NONE);

// Drain type 4 multiplies these by a term of the beatmap's HP as well, so the sign of a 50 or a
// 100 can turn with HP although its setting is positive.
ConVar rova_drain_zirra_2018_multiplier("rova_drain_zirra_2018_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_drain_zirra_2018_300("rova_drain_zirra_2018_300", 0.01f, FCVAR_NONE);
ConVar rova_drain_zirra_2018_100("rova_drain_zirra_2018_100", 0.01f, FCVAR_NONE);
ConVar rova_drain_zirra_2018_50("rova_drain_zirra_2018_50", 0.01f, FCVAR_NONE);
ConVar rova_drain_zirra_2018_miss("rova_drain_zirra_2018_miss", -0.02f, FCVAR_NONE);

namespace {

// Settings of other files: the HUD's live pp switch and the beatmap's drain type.
ConVarRef rova_draw_statistics_pp_ref("rova_draw_statistics_pp");
// Read with a fallback of 2 in getHealthIncrease, so the classic rules apply when the setting
// cannot be found.
ConVarRef rova_drain_type_ref("rova_drain_type");

// The live skill values of the object at index, from the beatmap's per-object lists that its star
// cache fills: the value of the last object the lists reach, 0 while a list is empty or before the
// first object.
struct LiveSkills {
	double aim = 0.0, aimSliderFactor = 0.0, speed = 0.0, speedNotes = 0.0;
};
double liveValueAt(const std::vector<double> &list, int index) {
	// The negative check has to come before the cast below: -1 as a size_t is huge and would
	// select the last value instead of 0.
	if (list.empty() || index < 0) return 0.0;
	return list[std::min(static_cast<size_t>(index), list.size() - 1)];
}
// Each list is clamped on its own, so lists of different lengths still give a value each. The
// beatmap must not be null; updateLivePP returns before this call when there is none.
LiveSkills liveSkillsAt(const RovaBeatmap *beatmap, int index) {
	return {liveValueAt(beatmap->getAimStars(), index), liveValueAt(beatmap->getAimSliderFactors(), index),
	        liveValueAt(beatmap->getSpeedStars(), index), liveValueAt(beatmap->getSpeedNotes(), index)};
}

// Every result without a point value gives 0, which adds nothing to the classic total or to the
// ScoreV2 combo portion.
int pointsOf(RovaScore::HIT hit) {
	switch (hit) {
		case RovaScore::HIT_50: return 50;
		case RovaScore::HIT_100: return 100;
		case RovaScore::HIT_300: return 300;
		default: return 0;
	}
}

// A double truncated to unsigned 64 bits, never undefined: NaN and negatives give 0, values past
// the range its maximum.
uint64_t truncateToU64(double v) {
	// Written as a negated comparison because every comparison with NaN is false; `v <= 0.0` would
	// let NaN through to the cast.
	if (!(v > 0.0)) return 0;
	// The bound is 2^64 itself. The largest 64-bit value has no exact double, and converting
	// anything from 2^64 upwards would be undefined.
	if (v >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
	return static_cast<uint64_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// state and counting
// ---------------------------------------------------------------------------------------------

RovaScore::RovaScore(Rova *app) : m_app(app) { onScoreChange(); }

// Puts the score back to its state before the first judgement: accuracy 1, no grade, no combo.
// m_bUnranked is cleared before onScoreChange runs, since that call only ever sets the flag and
// raises it again at once if the active mods demand it.
void RovaScore::reset() {
	m_hitResults.clear();
	m_hitDeltas.clear();
	m_grade = GRADE_N;
	m_fStarsTotal = m_fStarsAim = m_fStarsSpeed = m_fPP = 0.0f;
	m_iIndex = -1;
	m_iScoreV1 = m_iScoreV2 = m_iScoreV2ComboPortion = m_iBonusPoints = 0;
	m_iCombo = m_iComboMax = m_iComboFull = m_iComboEndBitmask = 0;
	m_fAccuracy = 1.0f;
	m_fHitErrorAvgMin = m_fHitErrorAvgMax = m_fHitErrorAvgCustomMin = m_fHitErrorAvgCustomMax = m_fUnstableRate = 0.0f;
	m_iNumMisses = m_iNumSliderBreaks = m_iNum50s = m_iNum100s = m_iNum100ks = m_iNum300s = m_iNum300gs = 0;
	m_bDead = m_bDied = false;
	m_iNumK1 = m_iNumK2 = m_iNumM1 = m_iNumM2 = 0;
	m_iEasyRecoveriesLeft = 2;
	m_bUnranked = false;
	onScoreChange();
}

// Applies one judgement. The steps depend on each other: the old combo is read before it changes,
// the counters feed the accuracy, the accuracy feeds ScoreV2, and the combo maximum is raised
// before the live pp uses it. hitErrorBarOnly keeps the judgement out of the result list and the
// counters but not out of the combo; that takes ignoreCombo.
void RovaScore::addHitResult(RovaBeatmap *beatmap, RovaHitObject *hitObject, HIT hit, long delta, bool ignoreOnHitErrorBar,
                             bool hitErrorBarOnly, bool ignoreCombo, bool ignoreScore) {
	// The combo that weights this hit is one less than the running combo and never negative: a
	// combo of 0 or 1 gives 0, a combo of 10 gives 9. It must be read here, before the branches
	// below change m_iCombo.
	const int comboBefore = std::max(m_iCombo - 1, 0);
	RovaHUD *hud = m_app != nullptr ? m_app->getHUD() : nullptr;
	// A long can be wider than an int, depending on the platform; clamping keeps an extreme delta
	// at its own sign where a plain cast could flip it.
	const int deltaMs = static_cast<int>(std::clamp<long>(delta, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

	if (hit == HIT_MISS) {
		// Only misses near the object's time make it onto the bar (a late miss lies past every window).
		if (rova_hiterrorbar_misses.getBool() && !ignoreOnHitErrorBar && beatmap != nullptr &&
		    delta <= static_cast<long>(RovaGameRules::getHitWindow50(*beatmap)) && hud != nullptr)
			hud->addHitError(delta, true, false);
		// A miss breaks the combo even with ignoreCombo set; the flag only decides whether
		// m_iComboFull grows. That counter rises on hits and misses alike, so it holds the combo a
		// play without breaks would have reached by now.
		m_iCombo = 0;
		if (!ignoreCombo) m_iComboFull++;
	} else {
		if (!ignoreOnHitErrorBar) {
			// Misses do not enter this list, so the averages and the unstable rate describe hits
			// alone.
			m_hitDeltas.push_back(deltaMs);
			if (hud != nullptr) hud->addHitError(delta, false, false);
		}
		if (!ignoreCombo) {
			m_iCombo++;
			if (hud != nullptr) hud->animateCombo();
			m_iComboFull++;
		}
	}

	// Stays 0 for an error-bar-only judgement, so neither score formula below adds anything for
	// it.
	int points = 0;
	if (!hitErrorBarOnly) {
		m_hitResults.push_back(hit);
		switch (hit) {
			// The mask gathers what happened since it was last cleared: bit 2 for a miss or a 50,
			// bit 1 for a 100. A 300 leaves it alone, so 0 means nothing worse than a 300 was
			// counted; a 100 followed by a 50 gives 3.
			case HIT_MISS: m_iNumMisses++, m_iComboEndBitmask |= 2; break;
			case HIT_50: m_iNum50s++, m_iComboEndBitmask |= 2; break;
			case HIT_100: m_iNum100s++, m_iComboEndBitmask |= 1; break;
			case HIT_300: m_iNum300s++; break;
			default: break;
		}
		points = pointsOf(hit);
	}

	const float scoreMultiplier = m_app != nullptr ? m_app->getScoreMultiplier() : 1.0f;
	const RovaDatabaseBeatmap *difficulty = beatmap != nullptr ? beatmap->getSelectedDifficulty() : nullptr;
	// ignoreScore holds back the classic total alone; the ScoreV2 combo portion further down still
	// grows.
	if (!ignoreScore && points > 0) {
		// A difficulty can only come from a beatmap, so the beatmap calls here need no null check
		// of their own. Without a difficulty the weight is 0 and the hit adds its bare points.
		const int difficultyPoints =
		    difficulty != nullptr ? getDifficultyPoints(difficulty->CS, difficulty->HP, difficulty->OD, difficulty->numObjects,
		                                                beatmap->getLengthPlayable(), beatmap->getBreakDurationTotal())
		                          : 0;
		m_iScoreV1 += getClassicScoreIncrement(points, comboBefore, difficultyPoints, scoreMultiplier);
	}

	// Still 0 when nothing but error-bar-only judgements has arrived; accuracy then stays at 1 and
	// ScoreV2 is not calculated.
	const int numJudged = m_iNum300s + m_iNum100s + m_iNum50s + m_iNumMisses;
	m_fAccuracy = numJudged > 0 ? calculateAccuracy(m_iNum300s, m_iNum100s, m_iNum50s, m_iNumMisses) : 1.0f;

	// Gathered with or without the ScoreV2 mod. Unlike the classic total, which grows by
	// increments, the ScoreV2 total below is worked out afresh from this portion, the accuracy and
	// the bonus points.
	m_iScoreV2ComboPortion += getScoreV2ComboIncrement(points, comboBefore);
	if (m_app != nullptr && m_app->getModScorev2() && numJudged > 0) {
		m_iScoreV2 = calculateScoreV2(m_iScoreV2ComboPortion, beatmap != nullptr ? beatmap->getScoreV2ComboPortionMaximum() : 0, m_fAccuracy,
		                              numJudged, difficulty != nullptr ? difficulty->numObjects : 0, m_iBonusPoints, scoreMultiplier);
	}

	const bool hidden = m_app != nullptr && m_app->getModHD();
	const bool flashlight = m_app != nullptr && m_app->getModFlashlight();
	m_grade = calculateGrade(m_iNum300s, m_iNum100s, m_iNum50s, m_iNumMisses, hidden, flashlight);

	updateStatistics(beatmap != nullptr ? beatmap->getSpeedMultiplier() : 1.0f);
	m_iComboMax = std::max(m_iComboMax, m_iCombo);

	// While the switch is off, m_fPP keeps its last value.
	if (rova_draw_statistics_pp_ref.getBool(false)) updateLivePP(beatmap, hitObject);

	// Comes last so that the room and the scoreboard are told once all values of this judgement
	// are in place.
	onScoreChange();
}

// Averages of the early and the late side, over all deltas and over the most recent chunk, and
// the spread of all of them. A delta of exactly 0 counts on both sides.
void RovaScore::updateStatistics(float speedMultiplier) {
	const size_t n = m_hitDeltas.size();
	// With no hits there is no mean to take; returning here also keeps n from being 0 in the
	// divisions below.
	if (n == 0) {
		m_fHitErrorAvgMin = m_fHitErrorAvgMax = m_fHitErrorAvgCustomMin = m_fHitErrorAvgCustomMax = m_fUnstableRate = 0.0f;
		return;
	}

	const int chunk = rova_hud_statistics_hitdelta_chunksize.getInt();
	// Index of the first delta in the recent chunk. With a chunk of 30, 100 deltas start at 70 and
	// 10 deltas start at 0; the min keeps the unsigned subtraction from wrapping when fewer deltas
	// exist than the chunk asks for.
	const size_t customFrom = chunk < 0 ? 0 : n - std::min(n, static_cast<size_t>(chunk));

	double sum = 0.0;
	double earlySum = 0.0, lateSum = 0.0, customEarlySum = 0.0, customLateSum = 0.0;
	size_t earlyCount = 0, lateCount = 0, customEarlyCount = 0, customLateCount = 0;
	for (size_t i = 0; i < n; i++) {
		const int d = m_hitDeltas[i];
		const bool custom = i >= customFrom;
		sum += d;
		// Two separate tests rather than an else, so a 0 enters both sides. Deltas of -10, 0 and
		// 20 give an early average of (-10 + 0) / 2 = -5 and a late one of (0 + 20) / 2 = 10.
		if (d >= 0) {
			lateSum += d, lateCount++;
			if (custom) customLateSum += d, customLateCount++;
		}
		if (d <= 0) {
			earlySum += d, earlyCount++;
			if (custom) customEarlySum += d, customEarlyCount++;
		}
	}
	auto average = [](double s, size_t c) { return c > 0 ? static_cast<float>(s / static_cast<double>(c)) : 0.0f; };
	m_fHitErrorAvgMin = average(earlySum, earlyCount);
	m_fHitErrorAvgMax = average(lateSum, lateCount);
	m_fHitErrorAvgCustomMin = average(customEarlySum, customEarlyCount);
	m_fHitErrorAvgCustomMax = average(customLateSum, customLateCount);

	// The spread is taken around the mean of all deltas, so a constant offset does not raise it:
	// hitting everything 15 ms late gives an unstable rate of 0.
	const double mean = sum / static_cast<double>(n);
	double variance = 0.0;
	for (const int d : m_hitDeltas) variance += (d - mean) * (d - mean);
	variance /= static_cast<double>(n);
	const double speed = speedMultiplier > 0.0f ? speedMultiplier : 1.0f;
	// Ten times the standard deviation, with the play speed divided out. Deltas of -10 and 10 have
	// a deviation of 10 and give 100 at normal speed, about 66.7 at 1.5.
	m_fUnstableRate = static_cast<float>(std::sqrt(variance) * 10.0 / speed);
}

// The pp of the play so far: the objects judged up to now, the skills at the current object and
// the counts of this score.
void RovaScore::updateLivePP(RovaBeatmap *beatmap, RovaHitObject *hitObject) {
	const RovaDatabaseBeatmap *difficulty = beatmap != nullptr ? beatmap->getSelectedDifficulty() : nullptr;
	if (difficulty == nullptr) {
		m_fPP = 0.0f;
		return;
	}

	// The beatmap's counts of finished objects, to which the object being judged is added below. A
	// slider or spinner adds one only once it is finished, so judgements during it do not count it
	// early.
	int circles = beatmap->getNumCirclesDone();
	int sliders = beatmap->getNumSlidersDone();
	int spinners = beatmap->getNumSpinnersDone();
	if (hitObject != nullptr) {
		if (hitObject->isCircle()) circles++;
		if (hitObject->isSlider() && hitObject->isFinished()) sliders++;
		if (hitObject->isSpinner() && hitObject->isFinished()) spinners++;
	}
	// Keeps the counts within what the difficulty holds, should the current object already be
	// among those done. The inner max keeps the upper bound from falling below 0, where std::clamp
	// would be undefined.
	circles = std::clamp(circles, 0, std::max(0, difficulty->numCircles));
	sliders = std::clamp(sliders, 0, std::max(0, difficulty->numSliders));
	spinners = std::clamp(spinners, 0, std::max(0, difficulty->numSpinners));

	// Negative before the first object, which makes all four skills 0.
	const int index = beatmap->getHitObjectIndexForCurrentTime();
	const LiveSkills skills = liveSkillsAt(beatmap, index);
	const float speed = beatmap->getSpeedMultiplier();
	// m_iComboFull is passed as the combo possible so far and m_iComboMax as the one reached, so
	// the pp is measured against the part already played rather than the whole beatmap.
	m_fPP = static_cast<float>(RovaDifficultyCalculator::calculatePPForBeatmap(
	    beatmap, static_cast<int>(getModsLegacy()), speed, skills.aim, skills.aimSliderFactor, skills.speed, skills.speedNotes, -1, circles,
	    sliders, spinners, m_iComboFull, m_iComboMax, m_iNumMisses, m_iNum300s, m_iNum100s, m_iNum50s));

	if (rova_debug_pp.getBool())
		Engine::debugLog(
		    "pp = %f, aimstars = %f, aimsliderfactor = %f, speedstars = %f, speednotes = %f, curindex = %i, maxPossibleCombo = %i, "
		    "numCircles = %i, numSliders = %i, numSpinners = %i\n",
		    m_fPP, skills.aim, skills.aimSliderFactor, skills.speed, skills.speedNotes, index, m_iComboFull, circles, sliders, spinners);
}

// Counts the special results at a combo's end. Both K results share one counter; combo, accuracy
// and totals stay as addHitResult left them, and no change is announced.
void RovaScore::addHitResultComboEnd(HIT hit) {
	if (hit == HIT_100K || hit == HIT_300K) m_iNum100ks++;
	if (hit == HIT_300G) m_iNum300gs++;
}

// Breaks the combo without counting a miss, so accuracy and grade do not move. m_iComboMax needs
// no update here because addHitResult raised it when the combo grew.
void RovaScore::addSliderBreak() {
	m_iNumSliderBreaks++;
	m_iCombo = 0;
	onScoreChange();
}

void RovaScore::addPoints(int points, bool isSpinner) {
	// Sign-extended: a negative amount takes points off in the 64-bit total's own arithmetic.
	m_iScoreV1 += static_cast<uint64_t>(static_cast<int64_t>(points));
	// Spinner points count twice over: in the classic total above and as the bonus that
	// calculateScoreV2 adds. The ScoreV2 total picks them up at the next addHitResult.
	if (isSpinner) m_iBonusPoints += static_cast<uint64_t>(static_cast<int64_t>(points));
	onScoreChange();
}

void RovaScore::setDead(bool dead) {
	// Repeating the current state announces nothing.
	if (m_bDead == dead) return;
	m_bDead = dead;
	// Stays set after a revival until reset, so it tells whether the player was dead at any time
	// in this play.
	if (dead) m_bDied = true;
	onScoreChange();
}

// Keys are numbered 1 to 4 here, which are not the KEYS bits of a replay frame: there K1 is 4 and
// M1 is 1. Other numbers are ignored.
void RovaScore::addKeyCount(int key) {
	switch (key) {
		case 1: m_iNumK1++; break;
		case 2: m_iNumK2++; break;
		case 3: m_iNumM1++; break;
		case 4: m_iNumM2++; break;
		default: break;
	}
}

// Must use the same numbering as addKeyCount.
int RovaScore::getKeyCount(int key) const {
	switch (key) {
		case 1: return m_iNumK1;
		case 2: return m_iNumK2;
		case 3: return m_iNumM1;
		case 4: return m_iNumM2;
		default: return 0;
	}
}

void RovaScore::onScoreChange() {
	if (m_app == nullptr) return;
	if (m_app->getRoom() != nullptr) m_app->getRoom()->onClientScoreChange(false);
	// Or-ed in so that the mark sticks: switching the mod off later in the play does not make the
	// score ranked again; reset does. Autopilot and relax mark the score only when both are on.
	m_bUnranked |= m_app->getModAuto() || (m_app->getModAutopilot() && m_app->getModRelax());
	if (m_app->isInPlayMode() && m_app->getHUD() != nullptr) m_app->getHUD()->updateScoreboard(true);
}

// ---------------------------------------------------------------------------------------------
// health
// ---------------------------------------------------------------------------------------------

double RovaScore::getHealthIncrease(HIT hit, double HP, double hpMultiplierNormal, double hpMultiplierComboEnd, double hpBarMaximum) {
	// The difficulty range helper works in single precision, so HP and the three anchor values are
	// narrowed for the call and its result widened again.
	auto map = [HP](double min, double mid, double max) {
		return static_cast<double>(
		    RovaGameRules::mapDifficultyRange(static_cast<float>(HP), static_cast<float>(min), static_cast<float>(mid), static_cast<float>(max)));
	};
	// The result is a change as a fraction of the full bar. Only drain type 2 uses these three;
	// types 3 and 4 take their scale from their own settings.
	const double N = hpMultiplierNormal, C = hpMultiplierComboEnd, M = hpBarMaximum;
	switch (rova_drain_type_ref.getInt(2)) {
		case 2:  // the classic rules: health points against a bar of M points
			// Losses from misses and slider breaks depend on HP alone. Gains during a combo are
			// scaled by N and those at its end by C, so the two kinds can be balanced separately.
			switch (hit) {
				case HIT_MISS: return map(-6, -25, -40) / M;
				case HIT_50: return map(3.2, 0.4, 0.4) * N / M;
				case HIT_100: return map(17.6, 2.2, 2.2) * N / M;
				case HIT_300: return 6.0 * N / M;
				case HIT_MISS_SLIDERBREAK: return map(-4, -15, -28) / M;
				case HIT_COMBO_END: return 6.0 * C / M;
				case HIT_100K:
				case HIT_300K: return 10.0 * C / M;
				case HIT_300G: return 14.0 * C / M;
				case HIT_SLIDER10: return 3.0 * N / M;
				case HIT_SLIDER30: return 4.0 * N / M;
				case HIT_SPINNERSPIN: return 1.7 * N / M;
				case HIT_SPINNERBONUS: return 2.0 * N / M;
				default: return 0.0;
			}
		case 3: {
			// HP plays no part in this type: a miss costs the same on every beatmap. Slider parts
			// count as a 300, and spinner and combo-end results change nothing.
			const double m = rova_drain_zirra_multiplier.getFloat();
			switch (hit) {
				case HIT_MISS:
				case HIT_MISS_SLIDERBREAK: return rova_drain_zirra_miss.getFloat() * m;
				case HIT_50: return rova_drain_zirra_50.getFloat() * m;
				case HIT_100: return rova_drain_zirra_100.getFloat() * m;
				case HIT_300:
				case HIT_SLIDER10:
				case HIT_SLIDER30: return rova_drain_zirra_300.getFloat() * m;
				default: return 0.0;
			}
		}
		case 4: {
			// HP shapes each value. At HP 5 with the default settings a miss takes 0.02 * 5 = 0.1,
			// a 50 takes 0.01, a 100 gives 0.03 and a 300 gives 0.052. A 50 turns from gain to
			// loss above HP 4, a 100 above HP 8.
			const double m = rova_drain_zirra_2018_multiplier.getFloat();
			switch (hit) {
				case HIT_MISS:
				case HIT_MISS_SLIDERBREAK: return m * HP * rova_drain_zirra_2018_miss.getFloat();
				case HIT_50: return m * (4.0 - HP) * rova_drain_zirra_2018_50.getFloat();
				case HIT_100: return m * (8.0 - HP) * rova_drain_zirra_2018_100.getFloat();
				// HP is capped at 10 for this term, so a 300 still gives a little (0.2 * 0.01 =
				// 0.002) on a harder beatmap.
				case HIT_300:
				case HIT_SLIDER10:
				case HIT_SLIDER30: return m * (10.2 - std::min(HP, 10.0)) * rova_drain_zirra_2018_300.getFloat();
				default: return 0.0;
			}
		}
		// With any other drain type, judgements leave the health as it is.
		default: return 0.0;
	}
}

double RovaScore::getHealthIncrease(RovaBeatmap *beatmap, HIT hit) {
	if (beatmap == nullptr) return 0.0;
	return getHealthIncrease(hit, beatmap->getHP(), beatmap->getDrainObjectMultiplier(), beatmap->getDrainComboMultiplier(),
	                         rova_drain_stable_hpbar_maximum.getFloat());
}

// ---------------------------------------------------------------------------------------------
// value rules
// ---------------------------------------------------------------------------------------------

// The ratios are doubles, the thresholds the single-precision values of their constants, so 9/10
// is above 0.9 but 8/10 is not above 0.8 (stored grades depend on exactly this).
RovaScore::GRADE RovaScore::calculateGrade(int num300s, int num100s, int num50s, int numMisses, bool modHidden, bool modFlashlight) {
	const double total = static_cast<double>(num300s) + num100s + num50s + numMisses;
	const bool hiddenOrFlashlight = modHidden || modFlashlight;
	GRADE grade = GRADE_D;
	// Guards the ratios against a division by zero when nothing has been judged.
	if (total > 0.0) {
		const double r300 = num300s / total;
		const double r50 = num50s / total;
		// Widening shows the rounding of each constant: 0.8f is slightly above 0.8, 0.9f slightly
		// below 0.9. 0.01f is slightly below 0.01, so exactly one 50 among 100 objects already
		// rules out an S.
		const double c90 = 0.9f, c80 = 0.8f, c70 = 0.7f, c60 = 0.6f, c01 = 0.01f;
		// A miss costs one step of the ratio: with 75 of 100 at 300 the grade is B without misses
		// and C with one. Above 0.9 a miss still allows an A.
		if ((r300 > c70 && numMisses == 0) || r300 > c80)
			grade = ((r300 > c80 && numMisses == 0) || r300 > c90) ? GRADE_A : GRADE_B;
		else
			grade = r300 > c60 ? GRADE_C : GRADE_D;
		if (r300 > c90 && r50 <= c01 && numMisses == 0) grade = hiddenOrFlashlight ? GRADE_SH : GRADE_S;
	}
	// Overrides the S a flawless play got just above. It also holds for four zero counts, so a
	// score with nothing judged yields the top grade here rather than D.
	if (num100s == 0 && num50s == 0 && numMisses == 0) grade = hiddenOrFlashlight ? GRADE_XH : GRADE_X;
	return grade;
}

// The beatmap's weight in the classic total: its stored CS, HP and OD and its object density
// over the drain time (the playable length without breaks, at least a second).
int RovaScore::getDifficultyPoints(float CS, float HP, float OD, int numObjects, uint32_t lengthPlayable, uint32_t breakDurationTotal) {
	// Breaks are capped at the playable length because the subtraction is unsigned and would wrap
	// to a huge time. The floor of 1000 ms keeps the seconds below at 1 or more, so the density
	// never divides by zero.
	const uint32_t drainMs = std::max<uint32_t>(lengthPlayable - std::min(breakDurationTotal, lengthPlayable), 1000);
	const uint32_t drainSeconds = drainMs / 1000;
	// Reaches its cap of 16 at two objects a second. 180 objects in 120 s give 1.5 * 8 = 12.
	const float density = std::clamp(static_cast<float>(numObjects) / static_cast<float>(drainSeconds) * 8.0f, 0.0f, 16.0f);
	// With CS 4, HP 6, OD 8 and a density of 12 the sum is 30, and 30 / 38 * 5 = 3.95 rounds to 4.
	return static_cast<int>(std::roundf((CS + HP + OD + density) / 38.0f * 5.0f));
}

uint64_t RovaScore::getClassicScoreIncrement(int points, int comboBefore, int difficultyPoints, float scoreMultiplier) {
	if (points <= 0) return 0;
	const uint64_t p = static_cast<uint64_t>(points);
	// Truncated before it is multiplied by the points, so the order of operations decides the last
	// digits of the total. 300 points at combo 100, weight 4 and multiplier 1 give x = 400 and 300
	// + 400 * 300 / 25 = 5100. The multiplier acts on the combo bonus, not on the bare points.
	const uint64_t x = truncateToU64(static_cast<double>(comboBefore) * static_cast<double>(difficultyPoints) * scoreMultiplier);
	return p + (x * p) / 25;
}

uint64_t RovaScore::getScoreV2ComboIncrement(int points, int comboBefore) {
	// Each combo step adds a tenth of the hit's points: a 300 at combo 5 gives 300 * 1.5 = 450.
	return truncateToU64(points * (1.0 + comboBefore / 10.0));
}

uint64_t RovaScore::calculateScoreV2(uint64_t comboPortion, uint64_t comboPortionMaximum, float accuracy, int numJudged, int numObjects,
                                     uint64_t bonusPoints, float scoreMultiplier) {
	// A difficulty without objects or without a combo maximum has nothing to divide by: that part
	// counts 0 rather than giving an undefined total.
	const double comboPart =
	    comboPortionMaximum > 0 ? static_cast<double>(comboPortion) / static_cast<double>(comboPortionMaximum) * 700000.0 : 0.0;
	// The tenth power punishes lost accuracy hard, and the judged share lets this part grow
	// through the play: 95 % accuracy halfway gives about 0.599 * 0.5 * 300000 = 89,800.
	const double accuracyPart =
	    numObjects > 0 ? std::pow(static_cast<double>(accuracy), 10.0) * (static_cast<double>(numJudged) / numObjects) * 300000.0 : 0.0;
	// A perfect play reaches 700000 + 300000 before the bonus; the multiplier then scales the
	// bonus too.
	return truncateToU64((comboPart + accuracyPart + static_cast<double>(bonusPoints)) * scoreMultiplier);
}

// The classic total is kept up to date under either mod setting, so this only chooses which of the
// two to show.
uint64_t RovaScore::getScore() const { return m_app != nullptr && m_app->getModScorev2() ? m_iScoreV2 : m_iScoreV1; }

// ---------------------------------------------------------------------------------------------
// mods
// ---------------------------------------------------------------------------------------------

// Flashlight adds nothing to this mask: stored scores and servers read it as it is.
uint32_t RovaScore::getModsLegacy() const {
	if (m_app == nullptr) return 0;
	uint32_t mods = 0;
	if (m_app->getModNF()) mods |= LEGACY_MOD_NOFAIL;
	if (m_app->getModEZ()) mods |= LEGACY_MOD_EASY;
	if (m_app->getModTD()) mods |= LEGACY_MOD_TOUCHDEVICE;
	if (m_app->getModHD()) mods |= LEGACY_MOD_HIDDEN;
	if (m_app->getModHR()) mods |= LEGACY_MOD_HARDROCK;
	if (m_app->getModSD()) mods |= LEGACY_MOD_SUDDENDEATH;
	if (m_app->getModDT()) mods |= LEGACY_MOD_DOUBLETIME;
	if (m_app->getModRelax()) mods |= LEGACY_MOD_RELAX;
	// Both mods share one bit, so the mask alone cannot tell them apart.
	if (m_app->getModHT() || m_app->getModDC()) mods |= LEGACY_MOD_HALFTIME;
	// Nightcore also sets the double-time bit, so a reader that knows only that one still sees the
	// faster speed. Perfect below does the same with sudden death.
	if (m_app->getModNC()) mods |= LEGACY_MOD_NIGHTCORE | LEGACY_MOD_DOUBLETIME;
	if (m_app->getModAuto()) mods |= LEGACY_MOD_AUTOPLAY;
	if (m_app->getModSpunout()) mods |= LEGACY_MOD_SPUNOUT;
	if (m_app->getModAutopilot()) mods |= LEGACY_MOD_AUTOPILOT;
	if (m_app->getModSS()) mods |= LEGACY_MOD_PERFECT | LEGACY_MOD_SUDDENDEATH;
	if (m_app->getModNightmare()) mods |= LEGACY_MOD_NIGHTMARE;
	if (m_app->getModTarget()) mods |= LEGACY_MOD_TARGET;
	if (m_app->getModScorev2()) mods |= LEGACY_MOD_SCOREV2;

	// These two exist only on servers that announced them.
	auto isOn = [](const char *name) {
		// A setting that does not exist counts as off.
		const ConVar *cv = convar->getConVarByName(name, false);
		return cv != nullptr && cv->getBool();
	};
	// The server's permission is tested first, so a setting left on has no effect on the mask
	// where the server does not allow it.
	if (parlo.fprova_allowed && isOn("rova_mod_fprova")) mods |= LEGACY_MOD_FPROVA;
	if (parlo.mirror_allowed && (isOn("rova_playfield_mirror_horizontal") || isOn("rova_playfield_mirror_vertical")))
		mods |= LEGACY_MOD_MIRROR;
	return mods;
}

EngineString RovaScore::getModsStringForRichPresence() const {
	std::string text;
	if (m_app == nullptr) return EngineString(text.c_str());
	// The order of this table is the order of the codes in the text, which are joined without a
	// separator: hidden with double time reads "HDDT".
	const std::pair<bool, const char *> codes[] = {
	    {m_app->getModNF(), "NF"},        {m_app->getModEZ(), "EZ"},      {m_app->getModHD(), "HD"},       {m_app->getModHR(), "HR"},
	    {m_app->getModSD(), "SD"},        {m_app->getModDT(), "DT"},      {m_app->getModRelax(), "RX"},    {m_app->getModHT(), "HT"},
	    {m_app->getModNC(), "NC"},        {m_app->getModAuto(), "AT"},    {m_app->getModSpunout(), "SO"},  {m_app->getModAutopilot(), "AP"},
	    {m_app->getModSS(), "PF"},        {m_app->getModScorev2(), "v2"}, {m_app->getModTarget(), "TP"},   {m_app->getModNightmare(), "NM"},
	    {m_app->getModTD(), "TD"},
	};
	for (const auto &[on, code] : codes)
		if (on) text += code;
	return EngineString(text.c_str());
}
