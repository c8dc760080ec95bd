// The game's value slider: the toolkit slider drawn as a thin line with the skin's empty circle
// as its block. A skin without that image gets the toolkit's own look.
#pragma once

#include "gui/CBaseUISlider.h"

class Rova;

class RovaUISlider : public CBaseUISlider {
public:
	// A block of 20 x 20.
	RovaUISlider(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name);

	CBASE_UI_SETTER_FAMILY(RovaUISlider)

	void draw(Graphics *g) override;

protected:
	Rova *m_rova;
};
