// The game's checkbox: the toolkit checkbox with a tooltip.
#pragma once

#include "gui/CBaseUICheckbox.h"
#include "ui/RovaUITooltip.h"

// Extends the toolkit checkbox by hooking its update and focus loss; the tooltip is a member by
// value, so it lives exactly as long as the checkbox.
class Rova;

class RovaUICheckbox : public CBaseUICheckbox {
public:
	RovaUICheckbox(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text);

	CBASE_UI_SETTER_FAMILY(RovaUICheckbox)

	void update(bool *propagateClicks) override;
	void onFocusStolen() override;

	void setTooltipText(const EngineString &text) { m_tooltip.setText(text); }

protected:
	Rova *m_rova;

private:
	RovaUITooltip m_tooltip;
};
