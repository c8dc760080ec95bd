// The live score of the play in progress.
//
// For now the judgement values, which the game rules already hand out, the accuracy of a set of
// hit counts, which stored scores need, the live values the HUD reads, all at rest, and the calls
// the beatmap being played makes, which so far only track the combo-end bits; the score itself
// (counts, combo, totals, accuracy, hit errors, health increases) fills them with the live score.
#pragma once

#include <cstdint>

class RovaBeatmap;
class RovaHitObject;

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

	// 300s count whole, 100s a third and 50s a sixth (the single-precision values of 1/3 and 1/6,
	// so every stored score sorts the same everywhere); 0 without any judged object.
	static float calculateAccuracy(int num300s, int num100s, int num50s, int numMisses) {
		const int64_t total = int64_t{num300s} + num100s + num50s + numMisses;
		if (total <= 0) return 0.0f;
		return (static_cast<float>(num50s) * 0.16666667f + static_cast<float>(num100s) * 0.33333334f + static_cast<float>(num300s)) /
		       static_cast<float>(total);
	}

	// The current combo (objects judged in a row without a break).
	int getCombo() const { return m_iCombo; }
	uint64_t getScore() const { return m_iScore; }
	// 0..1.
	float getAccuracy() const { return m_fAccuracy; }
	int getNumMisses() const { return m_iNumMisses; }
	int getNumSliderBreaks() const { return m_iNumSliderBreaks; }
	float getUnstableRate() const { return m_fUnstableRate; }
	float getPPv2() const { return m_fPPv2; }
	// The smallest and largest hit delta of the play, ms.
	float getHitErrorAvgMin() const { return m_fHitErrorAvgMin; }
	float getHitErrorAvgMax() const { return m_fHitErrorAvgMax; }
	// Presses of K1, K2, M1, M2 (key 1..4); 0 for any other key.
	int getKeyCount(int key) const { return key >= 1 && key <= 4 ? m_keyCounts[key - 1] : 0; }

	// ---- what the beatmap being played reports ----
	void reset() {}
	// So far only the combo-end bits follow the judgements.
	void addHitResult(RovaBeatmap *beatmap, RovaHitObject *hitObject, HIT hit, long delta, bool ignoreOnHitErrorBar, bool hitErrorBarOnly,
	                  bool ignoreCombo, bool ignoreScore) {
		(void)beatmap, (void)hitObject, (void)delta, (void)ignoreOnHitErrorBar, (void)ignoreCombo, (void)ignoreScore;
		if (hitErrorBarOnly) return;
		if (hit == HIT_100) m_iComboEndBitmask |= 1;
		if (hit == HIT_50 || hit == HIT_MISS) m_iComboEndBitmask |= 2;
	}
	void addHitResultComboEnd(HIT hit) { (void)hit; }
	void addSliderBreak() {}
	void addPoints(int points, bool isSpinner) { (void)points, (void)isSpinner; }
	// Key numbering: 1 K1, 2 K2, 3 M1, 4 M2.
	void addKeyCount(int key) { (void)key; }
	void setDead(bool dead) { m_bDead = dead; }
	bool isDead() const { return m_bDead; }
	bool hasDied() const { return m_bDied; }
	// Bit 1: the combo holds a 100; bit 2: it holds a 50 or a miss.
	int getComboEndBitmask() const { return m_iComboEndBitmask; }
	void setComboEndBitmask(int bitmask) { m_iComboEndBitmask = bitmask; }
	// The health a judgement gives (0 until health and drain land).
	static double getHealthIncrease(RovaBeatmap *beatmap, HIT hit) { return (void)beatmap, (void)hit, 0.0; }

private:
	friend class RovaScoreTestAccess;

	int m_iCombo = 0;
	int m_iComboEndBitmask = 0;
	bool m_bDead = false;
	bool m_bDied = false;
	uint64_t m_iScore = 0;
	float m_fAccuracy = 1.0f;
	int m_iNumMisses = 0;
	int m_iNumSliderBreaks = 0;
	float m_fUnstableRate = 0.0f;
	float m_fPPv2 = 0.0f;
	float m_fHitErrorAvgMin = 0.0f;
	float m_fHitErrorAvgMax = 0.0f;
	int m_keyCounts[4] = {0, 0, 0, 0};
};
