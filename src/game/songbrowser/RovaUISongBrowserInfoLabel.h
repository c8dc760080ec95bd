// The selected difficulty's information in the song browser's top-left corner: a title line, its
// mapper, length, BPM and object count, its difficulty values with stars and performance points
// for the active mods and speed, and its offsets. Hovering it shows the approach time, the hit
// windows and more as a tooltip.
//
// It keeps only the values copied from the difficulty; the lines are built again at every draw
// from those values and the live speed, mods, selected beatmap and the song browser's dynamic star
// calculator, so a mod or speed change shows at once. It does not react to clicks.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/CBaseUIButton.h"

class ConVar;
class KlFont;
class Rova;
class RovaBeatmap;
class RovaDatabaseBeatmap;

class RovaUISongBrowserInfoLabel : public CBaseUIButton {
public:
	RovaUISongBrowserInfoLabel(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name);
	~RovaUISongBrowserInfoLabel() override = default;

	CBASE_UI_SETTER_FAMILY(RovaUISongBrowserInfoLabel)

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	// Copies what the lines show from the difficulty; the beatmap is not read.
	void setFromBeatmap(RovaBeatmap *beatmap, RovaDatabaseBeatmap *difficulty);
	// A difficulty that is not in the library: an id above 0 offers its download.
	void setFromMissingBeatmap(long beatmapId);

	// The selected difficulty's online id; -1 before the first selection.
	long getBeatmapID() const { return m_iBeatmapId; }
	void setBeatmapID(long id) { m_iBeatmapId = static_cast<int32_t>(id); }

	// The height of the four main lines with their gaps; the top bar is sized from it.
	float getMinimumHeight() const;
	// The widest of the song-info, difficulty-info and offset lines as drawn.
	float getMinimumWidth() const;

	EngineString buildTitleString() const;
	EngineString buildSubTitleString() const;
	EngineString buildSongInfoString() const;
	EngineString buildDiffInfoString() const;
	EngineString buildOffsetInfoString() const;

	// The colours the song-info and difficulty-info lines are drawn in.
	Color getSongInfoColor() const;
	Color getDiffInfoColor() const;
	// The tooltip's lines as update gives them to the overlay.
	std::vector<EngineString> buildTooltipLines() const;

private:
	ConVar *m_rova_debug_ref;
	ConVar *m_rova_songbrowser_dynamic_star_recalc_ref;
	Rova *m_rova;
	KlFont *m_labelFont;

	int m_iMargin = 10;
	float m_fTitleScale = 1.001f;
	float m_fSubTitleScale = 0.78f;
	float m_fSongInfoScale = 0.91f;
	float m_fDiffInfoScale = 0.845f;
	float m_fOffsetInfoScale = 0.78f;

	EngineString m_sArtist = "Artist";
	EngineString m_sTitle = "Title";
	EngineString m_sDiff = "Difficulty";
	EngineString m_sMapper = "Mapper";
	uint32_t m_iLengthMS = 0;
	int m_iMinBPM = 0;
	int m_iMaxBPM = 0;
	int m_iMostCommonBPM = 0;
	int m_iNumObjects = 0;
	float m_fCS = 5.0f;
	float m_fAR = 5.0f;
	float m_fOD = 5.0f;
	float m_fHP = 5.0f;
	float m_fStars = 5.0f;
	int32_t m_iLocalOffset = 0;
	int32_t m_iOnlineOffset = 0;
	int32_t m_iBeatmapId = -1;
};
