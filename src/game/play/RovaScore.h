// The live score of the play in progress.
//
// For now the judgement values, which the game rules already hand out, and the calls the beatmap
// being played makes, which do nothing yet; the score itself (counts, combo, totals, accuracy, hit
// errors, health increases) fills them with the live score.
#pragma once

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

	// The current combo (objects judged in a row without a break).
	int getCombo() const { return m_iCombo; }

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
	int m_iCombo = 0;
	int m_iComboEndBitmask = 0;
	bool m_bDead = false;
	bool m_bDied = false;
};
