// The checkbox with a tooltip.
#include "ui/RovaUICheckbox.h"

// Runs the toolkit checkbox's own handling first, then passes the hover state or the loss of focus
// to the tooltip; a hidden checkbox skips its update altogether.
RovaUICheckbox::RovaUICheckbox(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
                               EngineString text)
    : CBaseUICheckbox(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_rova(app) {}

void RovaUICheckbox::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUICheckbox::update(propagateClicks);
	m_tooltip.afterUpdate(m_rova, isMouseInside());
}

void RovaUICheckbox::onFocusStolen() {
	CBaseUICheckbox::onFocusStolen();
	m_bMouseInside = false;
	m_tooltip.onFocusStolen();
}
