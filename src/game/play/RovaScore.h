// The live score of the play in progress: hit counts, combo, the classic and the ScoreV2 totals,
// accuracy and grade, the hit deltas with their statistics, key counts, the dead flag and the live
// pp; and the value rules (accuracy, grade, legacy mod mask, mods text) that stored scores share.
//
// The application owns one instance for its whole life; the beatmap being played resets it at each
// play start, restart and seek and feeds it every judgement. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineString.h"

class Rova;
class RovaBeatmap;
class RovaHitObject;

// The 32-bit mod mask exchanged with servers and stored with scores.
enum LegacyModFlags : uint32_t {
	LEGACY_MOD_NOFAIL = 0x1,
	LEGACY_MOD_EASY = 0x2,
	LEGACY_MOD_TOUCHDEVICE = 0x4,
	LEGACY_MOD_HIDDEN = 0x8,
	LEGACY_MOD_HARDROCK = 0x10,
	LEGACY_MOD_SUDDENDEATH = 0x20,
	LEGACY_MOD_DOUBLETIME = 0x40,
	LEGACY_MOD_RELAX = 0x80,
	LEGACY_MOD_HALFTIME = 0x100,
	LEGACY_MOD_NIGHTCORE = 0x200,
	LEGACY_MOD_FLASHLIGHT = 0x400,
	LEGACY_MOD_AUTOPLAY = 0x800,
	LEGACY_MOD_SPUNOUT = 0x1000,
	LEGACY_MOD_AUTOPILOT = 0x2000,
	LEGACY_MOD_PERFECT = 0x4000,
	LEGACY_MOD_NIGHTMARE = 0x400000,
	LEGACY_MOD_TARGET = 0x800000,
	LEGACY_MOD_FPROVA = 0x4000000,
	LEGACY_MOD_SCOREV2 = 0x20000000,
	LEGACY_MOD_MIRROR = 0x40000000,
};

class RovaScore {
public:
	// The result of one judgement.
	enum HIT : int {
		HIT_NULL = 0,              // no judgement (a click outside every window)
		HIT_MISS = 1,
		HIT_50 = 2,
		HIT_100 = 3,
		HIT_300 = 4,
		HIT_MISS_SLIDERBREAK = 5,  // a slider part was missed: combo break without a miss count
		HIT_COMBO_END = 6,         // end of a combo that contained a 50 or a miss (health only)
		HIT_100K = 7,              // end of a combo without 50s and misses, ended by a 100
		HIT_300K = 8,              // end of a combo without 50s and misses but with 100s, ended by a 300
		HIT_300G = 9,              // end of a combo of 300s only
		HIT_SLIDER10 = 10,         // slider tick reached
		HIT_SLIDER30 = 11,         // slider head, repeat or end reached
		HIT_SPINNERSPIN = 12,      // one full spinner rotation
		HIT_SPINNERBONUS = 13,     // one bonus rotation beyond the required ones
	};

	// The grade letter of a play (the screens draw "XH", "SH", "X", "S", "A" ... "N").
	enum GRADE : int {
		GRADE_XH = 0,  // only 300s, with Hidden or Flashlight
		GRADE_SH = 1,  // S, with Hidden or Flashlight
		GRADE_X = 2,   // only 300s
		GRADE_S = 3,
		GRADE_A = 4,
		GRADE_B = 5,
		GRADE_C = 6,
		GRADE_D = 7,
		GRADE_F = 8,   // failed; set by the screens, never computed here
		GRADE_N = 9,   // no grade (nothing judged yet)
	};

	explicit RovaScore(Rova *app = nullptr);

	// Back to the state after construction (keeps the vectors' storage).
	void reset();

	// One judgement, as the beatmap being played reports it. hitObject may be null.
	void addHitResult(RovaBeatmap *beatmap, RovaHitObject *hitObject, HIT hit, long delta, bool ignoreOnHitErrorBar, bool hitErrorBarOnly,
	                  bool ignoreCombo, bool ignoreScore);
	// Counts the bonus of a combo end (the beatmap decides it from the combo-end bitmask).
	void addHitResultComboEnd(HIT hit);
	void addSliderBreak();
	// Slider and spinner points go straight into the classic total; spinner points also count as
	// bonus for ScoreV2.
	void addPoints(int points, bool isSpinner);
	void setDead(bool dead);
	// Key numbering: 1 K1, 2 K2, 3 M1, 4 M2; anything else counts nothing.
	void addKeyCount(int key);
	int getKeyCount(int key) const;

	// The health change of one result as a fraction of a full bar, by rova_drain_type.
	static double getHealthIncrease(HIT hit, double HP, double hpMultiplierNormal, double hpMultiplierComboEnd, double hpBarMaximum);
	static double getHealthIncrease(RovaBeatmap *beatmap, HIT hit);

	// Tells the room, the HUD and the unranked flag that the score changed.
	void onScoreChange();

	// ---- values ----
	// 300s count whole, 100s a third and 50s a sixth (the single-precision values of 1/3 and 1/6,
	// so every stored score sorts the same everywhere); 0 without any judged object.
	static float calculateAccuracy(int num300s, int num100s, int num50s, int numMisses) {
		const int64_t total = int64_t{num300s} + num100s + num50s + numMisses;
		if (total <= 0) return 0.0f;
		return (static_cast<float>(num50s) * 0.16666667f + static_cast<float>(num100s) * 0.33333334f + static_cast<float>(num300s)) /
		       static_cast<float>(total);
	}
	static GRADE calculateGrade(int num300s, int num100s, int num50s, int numMisses, bool modHidden, bool modFlashlight);
	// The classic increment of a judgement worth points after comboBefore, for a beatmap whose
	// difficulty gives difficultyPoints; and that beatmap's difficulty points.
	static uint64_t getClassicScoreIncrement(int points, int comboBefore, int difficultyPoints, float scoreMultiplier);
	static int getDifficultyPoints(float CS, float HP, float OD, int numObjects, uint32_t lengthPlayable, uint32_t breakDurationTotal);
	// The ScoreV2 combo part of a judgement.
	static uint64_t getScoreV2ComboIncrement(int points, int comboBefore);
	// The ScoreV2 total; a combo maximum or an object count of 0 makes its part count 0.
	static uint64_t calculateScoreV2(uint64_t comboPortion, uint64_t comboPortionMaximum, float accuracy, int numJudged, int numObjects,
	                                 uint64_t bonusPoints, float scoreMultiplier);

	// ScoreV2 while its mod is on, else the classic total.
	uint64_t getScore() const;
	uint32_t getModsLegacy() const;
	EngineString getModsStringForRichPresence() const;

	// ---- getters ----
	const std::vector<HIT> &getHitResults() const { return m_hitResults; }
	const std::vector<int> &getHitDeltas() const { return m_hitDeltas; }
	GRADE getGrade() const { return m_grade; }
	float getStarsTotal() const { return m_fStarsTotal; }
	float getStarsAim() const { return m_fStarsAim; }
	float getStarsSpeed() const { return m_fStarsSpeed; }
	float getPPv2() const { return m_fPP; }
	int getIndex() const { return m_iIndex; }
	uint64_t getScoreV1() const { return m_iScoreV1; }
	uint64_t getScoreV2() const { return m_iScoreV2; }
	uint64_t getScoreV2ComboPortion() const { return m_iScoreV2ComboPortion; }
	uint64_t getBonusPoints() const { return m_iBonusPoints; }
	// The current combo (objects judged in a row without a break).
	int getCombo() const { return m_iCombo; }
	int getComboMax() const { return m_iComboMax; }
	int getComboFull() const { return m_iComboFull; }
	// Bit 1: the combo holds a 100; bit 2: it holds a 50 or a miss.
	int getComboEndBitmask() const { return m_iComboEndBitmask; }
	void setComboEndBitmask(int bitmask) { m_iComboEndBitmask = bitmask; }
	float getAccuracy() const { return m_fAccuracy; }
	float getHitErrorAvgMin() const { return m_fHitErrorAvgMin; }
	float getHitErrorAvgMax() const { return m_fHitErrorAvgMax; }
	float getHitErrorAvgCustomMin() const { return m_fHitErrorAvgCustomMin; }
	float getHitErrorAvgCustomMax() const { return m_fHitErrorAvgCustomMax; }
	float getUnstableRate() const { return m_fUnstableRate; }
	int getNumMisses() const { return m_iNumMisses; }
	int getNumSliderBreaks() const { return m_iNumSliderBreaks; }
	int getNum50s() const { return m_iNum50s; }
	int getNum100s() const { return m_iNum100s; }
	int getNum100ks() const { return m_iNum100ks; }
	int getNum300s() const { return m_iNum300s; }
	int getNum300gs() const { return m_iNum300gs; }
	bool isDead() const { return m_bDead; }
	bool hasDied() const { return m_bDied; }
	int getEasyRecoveriesLeft() const { return m_iEasyRecoveriesLeft; }
	void setEasyRecoveriesLeft(int left) { m_iEasyRecoveriesLeft = left; }
	bool isUnranked() const { return m_bUnranked; }

	// The end of a play writes its final values in.
	void setStarsTotal(float stars) { m_fStarsTotal = stars; }
	void setStarsAim(float stars) { m_fStarsAim = stars; }
	void setStarsSpeed(float stars) { m_fStarsSpeed = stars; }
	void setPPv2(float pp) { m_fPP = pp; }
	void setIndex(int index) { m_iIndex = index; }

private:
	friend class RovaScoreTestAccess;

	void updateStatistics(float speedMultiplier);
	void updateLivePP(RovaBeatmap *beatmap, RovaHitObject *hitObject);

	Rova *m_app;
	std::vector<HIT> m_hitResults;
	std::vector<int> m_hitDeltas;
	GRADE m_grade = GRADE_N;
	float m_fStarsTotal = 0.0f;
	float m_fStarsAim = 0.0f;
	float m_fStarsSpeed = 0.0f;
	float m_fPP = 0.0f;
	int m_iIndex = -1;
	uint64_t m_iScoreV1 = 0;
	uint64_t m_iScoreV2 = 0;
	uint64_t m_iScoreV2ComboPortion = 0;
	uint64_t m_iBonusPoints = 0;
	int m_iCombo = 0;
	int m_iComboMax = 0;
	int m_iComboFull = 0;
	int m_iComboEndBitmask = 0;
	float m_fAccuracy = 1.0f;
	float m_fHitErrorAvgMin = 0.0f;
	float m_fHitErrorAvgMax = 0.0f;
	float m_fHitErrorAvgCustomMin = 0.0f;
	float m_fHitErrorAvgCustomMax = 0.0f;
	float m_fUnstableRate = 0.0f;
	int m_iNumMisses = 0;
	int m_iNumSliderBreaks = 0;
	int m_iNum50s = 0;
	int m_iNum100s = 0;
	int m_iNum100ks = 0;
	int m_iNum300s = 0;
	int m_iNum300gs = 0;
	bool m_bDead = false;
	bool m_bDied = false;
	int m_iNumK1 = 0;
	int m_iNumK2 = 0;
	int m_iNumM1 = 0;
	int m_iNumM2 = 0;
	int m_iEasyRecoveriesLeft = 2;
	bool m_bUnranked = false;
};
