// A button of the song browser's bottom bar (mode, mods, random, options): a skin element, with
// an "over" element faded in on top while hovered or pulsed from the keyboard, and the text.
// The elements are asked for at every draw, so a skin change shows at once.
#pragma once

#include <functional>

#include "gui/CBaseUIButton.h"

class RovaSkinImage;

class RovaUISelectionButton : public CBaseUIButton {
public:
	using SkinImageSource = std::function<RovaSkinImage *()>;

	// Without text.
	RovaUISelectionButton(SkinImageSource getImage, SkinImageSource getImageOver, float xPos, float yPos, float xSize,
	                      float ySize, EngineString name);
	// The hover animation must not be written into a freed button.
	~RovaUISelectionButton() override;

	CBASE_UI_SETTER_FAMILY(RovaUISelectionButton)

	void draw(Graphics *g) override;
	// The width follows the element's aspect ratio at the new height.
	void onResized() override;
	void onMouseInside() override;
	void onMouseOutside() override;

	// Flashes the "over" element, as a hover would; nothing while the mouse is over the button.
	void keyboardPulse();

private:
	float m_fHoverAnimation = 0.0f;
	SkinImageSource m_getImage;
	SkinImageSource m_getImageOver;
};
