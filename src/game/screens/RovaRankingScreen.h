// The ranking screen: the result of a play or of a stored score.
// Stand-in until issue 49 builds it: a hidden screen that only keeps what it was handed.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaBeatmap;
class RovaDatabaseBeatmap;
class RovaScore;

class RovaRankingScreen : public RovaScreenBackable {
public:
	explicit RovaRankingScreen(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override {}

	// The results of the play that just ended.
	void setScore(RovaScore *score) { m_score = score; }
	// The played beatmap and its difficulty, for the results header.
	void setBeatmapInfo(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty) {
		m_beatmap = beatmap;
		m_difficulty = difficulty;
	}

	RovaScore *getScore() const { return m_score; }
	RovaBeatmap *getBeatmap() const { return m_beatmap; }
	RovaDatabaseBeatmap *getDifficulty() const { return m_difficulty; }

private:
	RovaScore *m_score = nullptr;
	RovaBeatmap *m_beatmap = nullptr;
	RovaDatabaseBeatmap *m_difficulty = nullptr;
};
