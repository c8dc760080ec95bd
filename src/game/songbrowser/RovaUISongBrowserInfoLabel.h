// The selected beatmap's information in the song browser's top-left corner: title, mapper, length,
// BPM, objects and difficulty values.
//
// Stand-in until issue 42 builds it: it draws nothing, knows no beatmap and has no minimum height.
#pragma once

#include "gui/CBaseUIElement.h"

class Rova;

class RovaUISongBrowserInfoLabel : public CBaseUIElement {
public:
	RovaUISongBrowserInfoLabel(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
	    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)), m_rova(app) {}

	CBASE_UI_SETTER_FAMILY(RovaUISongBrowserInfoLabel)

	void draw(Graphics *g) override { (void)g; }

	// The height the label needs for its lines.
	float getMinimumHeight() const { return 0.0f; }
	// The selected difficulty's online id; 0 without one.
	long getBeatmapID() const { return m_iBeatmapID; }
	void setBeatmapID(long id) { m_iBeatmapID = id; }

private:
	[[maybe_unused]] Rova *m_rova;
	long m_iBeatmapID = 0;
};
