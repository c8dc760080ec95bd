// The search text and the number of results drawn over the song browser's carousel.
//
// Stand-in until issue 43 builds it: it keeps what the song browser hands it and draws nothing.
#pragma once

#include "gui/CBaseUIElement.h"

class RovaUISearchOverlay : public CBaseUIElement {
public:
	RovaUISearchOverlay(float xPos, float yPos, float xSize, float ySize, EngineString name)
	    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)) {}

	CBASE_UI_SETTER_FAMILY(RovaUISearchOverlay)

	void draw(Graphics *g) override { (void)g; }

	void setOffsetRight(int offsetRight) { m_iOffsetRight = offsetRight; }
	void setSearchString(EngineString text) { m_sSearchString = std::move(text); }
	void setHardcodedSearchString(EngineString text) { m_sHardcodedSearchString = std::move(text); }
	void setDrawNumResults(bool drawNumResults) { m_bDrawNumResults = drawNumResults; }
	void setNumFoundResults(int numFoundResults) { m_iNumFoundResults = numFoundResults; }
	void setSearching(bool searching) { m_bSearching = searching; }

	const EngineString &getSearchString() const { return m_sSearchString; }
	int getNumFoundResults() const { return m_iNumFoundResults; }
	bool isSearching() const { return m_bSearching; }

private:
	int m_iOffsetRight = 0;
	EngineString m_sSearchString;
	EngineString m_sHardcodedSearchString;
	bool m_bDrawNumResults = false;
	int m_iNumFoundResults = 0;
	bool m_bSearching = false;
};
