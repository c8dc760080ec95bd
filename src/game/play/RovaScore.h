// The live score of the play in progress.
//
// For now only the judgement values, which the game rules already hand out; the score itself
// (counts, combo, totals, accuracy, hit errors) joins this class with the gameplay.
#pragma once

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

private:
	int m_iCombo = 0;
};
