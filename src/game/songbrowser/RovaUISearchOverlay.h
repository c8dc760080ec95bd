// The box at the top right of a list that shows the search text the player types, an optional
// fixed filter, and the number of matches. It keeps only what its owner hands it before every
// draw; the box keeps one width per state and widens to the left for a text wider than the screen.
#pragma once

#include "gui/CBaseUIElement.h"

class KlFont;
class Rova;

class RovaUISearchOverlay : public CBaseUIElement {
public:
	RovaUISearchOverlay(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name);
	RovaUISearchOverlay(float xPos, float yPos, float xSize, float ySize, EngineString name)
	    : RovaUISearchOverlay(nullptr, xPos, yPos, xSize, ySize, std::move(name)) {}
	~RovaUISearchOverlay() override = default;

	CBASE_UI_SETTER_FAMILY(RovaUISearchOverlay)

	void draw(Graphics *g) override;

	void setOffsetRight(int offsetRight) { m_iOffsetRight = offsetRight; }
	void setSearchString(EngineString text) { m_sSearchString = std::move(text); }
	void setHardcodedSearchString(EngineString text) { m_sHardcodedSearchString = std::move(text); }
	void setDrawNumResults(bool drawNumResults) { m_bDrawNumResults = drawNumResults; }
	void setNumFoundResults(int numFoundResults) { m_iNumFoundResults = numFoundResults; }
	void setSearching(bool searching) { m_bSearching = searching; }

	const EngineString &getSearchString() const { return m_sSearchString; }
	int getNumFoundResults() const { return m_iNumFoundResults; }
	bool isSearching() const { return m_bSearching; }

	// The result line under the search text ("Searching, please wait ...", "%i matches found!", ...).
	EngineString buildResultString() const;

private:
	[[maybe_unused]] Rova *m_rova;
	KlFont *m_searchFont;
	int m_iOffsetRight = 0;
	bool m_bDrawNumResults = true;
	EngineString m_sSearchString;
	EngineString m_sHardcodedSearchString;
	int m_iNumFoundResults = -1;
	bool m_bSearching = false;
};
