// The ranking screen's skinned score panel: the total score, the six hit images with their
// counts, the max combo, the accuracy and the full-combo badge.
#pragma once

#include <cstdint>

#include "data/RovaDatabase.h"
#include "gui/CBaseUIImage.h"

class Rova;
class RovaScore;

class RovaUIRankingScreenRankingPanel : public CBaseUIImage {
public:
	explicit RovaUIRankingScreenRankingPanel(Rova *app);

	void draw(Graphics *g) override;

	void setScore(RovaScore *score);
	void setScore(const RovaDatabase::Score &score);

	uint64_t getScore() const { return m_iScore; }
	int getNum300s() const { return m_iNum300s; }
	int getNum300gs() const { return m_iNum300gs; }
	int getNum100s() const { return m_iNum100s; }
	int getNum100ks() const { return m_iNum100ks; }
	int getNum50s() const { return m_iNum50s; }
	int getNumMisses() const { return m_iNumMisses; }
	int getComboMax() const { return m_iComboMax; }
	float getAccuracy() const { return m_fAccuracy; }
	bool isPerfect() const { return m_bPerfect; }

	// Where the parts go for the current skin, relative to the panel's position.
	struct Layout {
		float countsY0;        // base y of the first row of counts
		float maxComboLabelY;  // base y of the "ranking-maxcombo" label's centre
		float accuracyLabelY;  // base y of the "ranking-accuracy" label's centre
		float perfectX;        // base x of the badge's centre
		float digitScaleFactor;
	};
	static Layout getLayout(float skinVersion);

private:
	void drawHitImageNum(Graphics *g, int number, float scale, float baseX, float baseY, float h0);

	Rova *m_rova;
	uint64_t m_iScore = 0;
	int m_iNum300s = 0, m_iNum300gs = 0, m_iNum100s = 0, m_iNum100ks = 0, m_iNum50s = 0, m_iNumMisses = 0;
	int m_iComboMax = 0;
	float m_fAccuracy = 0.0f;
	bool m_bPerfect = false;
};
