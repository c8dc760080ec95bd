// The ranking screen: the result of a play or of a stored score.
// Stand-in until issue 49 builds it: a hidden screen that only keeps what it was handed.
#pragma once

#include "EngineString.h"
#include "data/RovaDatabase.h"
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
	// A stored score, with its date as the score list shows it.
	void setScore(const RovaDatabase::Score &score, const EngineString &dateText) {
		m_storedScore = score;
		m_sStoredScoreDate = dateText;
	}
	const RovaDatabase::Score &getStoredScore() const { return m_storedScore; }
	const EngineString &getStoredScoreDate() const { return m_sStoredScoreDate; }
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
	RovaDatabase::Score m_storedScore;
	EngineString m_sStoredScoreDate;
};
