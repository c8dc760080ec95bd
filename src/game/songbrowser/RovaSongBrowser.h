// The song browser: the carousel of the library, the selected beatmap and the start of a play.
// It owns the library and the beatmap being played or previewed.
//
// Stand-in until issue 40 builds it: a hidden screen with an empty library and no selection. Until
// the real browser creates its own beatmap, the selected beatmap is given from outside and not
// owned.
#pragma once

#include <memory>

#include "data/RovaDatabase.h"
#include "screens/RovaScreenBackable.h"

class RovaBeatmap;
class RovaDatabaseBeatmap;

class RovaSongBrowser : public RovaScreenBackable {
public:
	explicit RovaSongBrowser(Rova *app);
	~RovaSongBrowser() override;

	void onBack() override {}

	void onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play = false) { (void)difficulty, (void)play; }
	void selectRandomBeatmap() {}
	void selectSelectedBeatmapSongButton() {}
	void recalculateStarsForSelectedBeatmap(bool force = false) { (void)force; }
	void onPlayEnd(bool quit = true) { (void)quit; }

	RovaBeatmap *getSelectedBeatmap() const { return m_selectedBeatmap; }
	RovaDatabaseBeatmap *getSelectedDifficulty() const { return nullptr; }
	RovaDatabase *getDatabase() const { return m_db.get(); }
	bool hasSelectedAndIsPlaying() const { return m_bHasSelectedAndIsPlaying; }

	void setSelectedBeatmap(RovaBeatmap *beatmap) { m_selectedBeatmap = beatmap; }
	void setHasSelectedAndIsPlaying(bool playing) { m_bHasSelectedAndIsPlaying = playing; }

private:
	std::unique_ptr<RovaDatabase> m_db;
	RovaBeatmap *m_selectedBeatmap = nullptr;
	bool m_bHasSelectedAndIsPlaying = false;
};
