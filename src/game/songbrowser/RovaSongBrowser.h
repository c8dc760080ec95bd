// The song browser: the carousel of the library, the selected beatmap and the start of a play.
// It owns the library and the beatmap being played or previewed.
//
// Stand-in until issue 40 builds it: a hidden screen that drives the library's folder scan and keeps
// its selected difficulty across reloads, but shows nothing and selects nothing itself. Selecting a
// difficulty creates the browser's own beatmap (once), selects the difficulty on it and, when
// asked, plays it. A test may instead hand in a beatmap and a difficulty of its own, which are not
// owned. The ends of plays and the star recalculations are counted.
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

	void onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play = false);
	void selectRandomBeatmap() {}
	void selectSelectedBeatmapSongButton() {}
	void recalculateStarsForSelectedBeatmap(bool force = false) {
		(void)force;
		m_iStarRecalculations++;
	}
	void onPlayEnd(bool quit = true) {
		m_iPlayEnds++;
		m_bLastPlayEndWasQuit = quit;
		m_bHasSelectedAndIsPlaying = false;
	}

	// The selected difficulty's background filling the screen (nothing in the stand-in).
	static void drawSelectedBeatmapBackgroundImage(Graphics *g, Rova *app, float alpha) { (void)g, (void)app, (void)alpha; }

	RovaBeatmap *getSelectedBeatmap() const { return m_selectedBeatmap; }
	// The difficulty given from outside, else the selected beatmap's.
	RovaDatabaseBeatmap *getSelectedDifficulty() const;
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
	std::unique_ptr<RovaBeatmap> m_ownBeatmap;
	RovaBeatmap *m_selectedBeatmap = nullptr;
	bool m_bHasSelectedAndIsPlaying = false;
	RovaDatabaseBeatmap *m_selectedDifficulty = nullptr;
	int m_iStarRecalculations = 0;
	int m_iPlayEnds = 0;
	bool m_bLastPlayEndWasQuit = false;
};
