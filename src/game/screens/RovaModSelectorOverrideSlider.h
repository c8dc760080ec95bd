// The two small widgets of the mod selector's difficulty override rows: the button that shows a
// row's name (with a tooltip while hovered), and the lock checkbox of the AR and OD rows, drawn
// as a lock or unlock glyph of the icon font.
#pragma once

#include "gui/CBaseUIButton.h"
#include "gui/CBaseUICheckbox.h"

class Rova;

class RovaModSelectorOverrideSliderDescButton : public CBaseUIButton {
public:
	RovaModSelectorOverrideSliderDescButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
	                                        EngineString text);
	~RovaModSelectorOverrideSliderDescButton() override = default;

	void update(bool *propagateClicks) override;
	void drawText(Graphics *g) override;

	void setTooltipText(EngineString tooltip) { m_sTooltip = std::move(tooltip); }
	const EngineString &getTooltipText() const { return m_sTooltip; }

private:
	Rova *m_rova;
	EngineString m_sTooltip;
};

class RovaModSelectorOverrideSliderLockButton : public CBaseUICheckbox {
public:
	RovaModSelectorOverrideSliderLockButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
	                                        EngineString text);
	~RovaModSelectorOverrideSliderLockButton() override;

	void draw(Graphics *g) override;
	CBaseUICheckbox *onPressed() override;

	float getIconScale() const { return m_fIconScale; }

private:
	Rova *m_rova;
	float m_fIconScale = 1.0f;
};
