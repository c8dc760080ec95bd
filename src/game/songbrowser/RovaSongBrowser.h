// The song browser: the carousel of the library, the selected beatmap and the start of a play.
// It owns the library and the beatmap being played or previewed.
//
// Stand-in until issue 40 builds it: a hidden screen that drives the library's folder scan and keeps
// its selected difficulty across reloads, but shows nothing and selects nothing itself. Until
// the real browser creates its own beatmap, the selected beatmap and difficulty are given from
// outside and not owned, and the ends of plays and the star recalculations are only counted.
#pragma once

#include <memory>

#include "data/RovaDatabase.h"
#include "screens/RovaScreenBackable.h"

class Graphics;
class RovaBeatmap;
class RovaDatabaseBeatmap;

class RovaSongBrowser : public RovaScreenBackable {
public:
	explicit RovaSongBrowser(Rova *app);
	~RovaSongBrowser() override;

	void update(bool *propagateClicks) override;
	void onBack() override {}

	void onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play = false) { (void)difficulty, (void)play; }
	void selectRandomBeatmap() {}
	void selectSelectedBeatmapSongButton() {}
	void recalculateStarsForSelectedBeatmap(bool force = false) {
		(void)force;
		m_iStarRecalculations++;
	}
	void onPlayEnd(bool quit = true) {
		m_iPlayEnds++;
		m_bLastPlayEndWasQuit = quit;
	}

	// The selected difficulty's background filling the screen (nothing in the stand-in).
	static void drawSelectedBeatmapBackgroundImage(Graphics *g, Rova *app, float alpha) { (void)g, (void)app, (void)alpha; }

	RovaBeatmap *getSelectedBeatmap() const { return m_selectedBeatmap; }
	RovaDatabaseBeatmap *getSelectedDifficulty() const { return m_selectedDifficulty; }
	RovaDatabase *getDatabase() const { return m_db.get(); }
	bool hasSelectedAndIsPlaying() const { return m_bHasSelectedAndIsPlaying; }

	void setSelectedBeatmap(RovaBeatmap *beatmap) { m_selectedBeatmap = beatmap; }
	void setHasSelectedAndIsPlaying(bool playing) { m_bHasSelectedAndIsPlaying = playing; }
	void setSelectedDifficulty(RovaDatabaseBeatmap *difficulty) { m_selectedDifficulty = difficulty; }

	int getStarRecalculations() const { return m_iStarRecalculations; }
	int getPlayEnds() const { return m_iPlayEnds; }
	bool wasLastPlayEndQuit() const { return m_bLastPlayEndWasQuit; }

private:
	std::unique_ptr<RovaDatabase> m_db;
	RovaBeatmap *m_selectedBeatmap = nullptr;
	bool m_bHasSelectedAndIsPlaying = false;
	RovaDatabaseBeatmap *m_selectedDifficulty = nullptr;
	int m_iStarRecalculations = 0;
	int m_iPlayEnds = 0;
	bool m_bLastPlayEndWasQuit = false;
};
