// The settings screen's skin preview: hit circles with hit results, the hit-circle digits or the
// score digits, drawn with the current skin; a click shows the next of the three.
#pragma once

#include "gui/CBaseUIElement.h"

class Rova;

class RovaOptionsMenuSkinPreviewElement : public CBaseUIElement {
public:
	RovaOptionsMenuSkinPreviewElement(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
	    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)), m_rova(app) {}

	void draw(Graphics *g) override;
	void onMouseUpInside() override { m_iPreviewMode = (m_iPreviewMode + 1) % 3; }

	int getPreviewMode() const { return m_iPreviewMode; }

	// The approach circle's scale and alpha at an engine time: a cycle of one second in which the
	// circle closes in from 2.5 times the size while it fades in.
	static float approachScale(double engineTime);
	static float approachAlpha(double engineTime);

private:
	Rova *m_rova;
	int m_iPreviewMode = 0;
};
