// The game's push button: the skin's three-part button image tinted with the button's colour,
// brighter while hovered, flashing on a click, with an optional tooltip. While loading it shows
// the skin's spinning loading image instead of its text and takes no clicks.
#pragma once

#include "Color.h"
#include "gui/CBaseUIButton.h"
#include "ui/RovaUITooltip.h"

class Rova;

class RovaUIButton : public CBaseUIButton {
public:
	RovaUIButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text);
	// The click flash must not be written into a freed button.
	~RovaUIButton() override;

	CBASE_UI_SETTER_FAMILY(RovaUIButton)

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	void onFocusStolen() override;
	void onMouseInside() override;
	void onMouseOutside() override;
	// Ignored while loading.
	void onClicked() override;

	void setColor(Color color) { m_color = color; }
	void setUseDefaultSkin() { m_bDefaultSkin = true; }
	void setLoading(bool loading) { m_bIsLoading = loading; }
	void setTooltipText(const EngineString &text) { m_tooltip.setText(text); }
	// Lights the button up at once and fades the flash out over half a second.
	void animateClickColor();

	bool isLoading() const { return m_bIsLoading; }

protected:
	Rova *m_rova;

private:
	void drawLoadingSpinner(Graphics *g);

	bool m_bIsLoading = false;
	bool m_bDefaultSkin = false;
	Color m_color = 0xffffffff;
	float m_fBrightness = 0.85f;
	float m_fClickAnimation = 0.0f;
	RovaUITooltip m_tooltip;
};
