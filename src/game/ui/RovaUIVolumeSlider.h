// The slider of one volume (master, music or effects) in the volume overlay: the toolkit slider
// with the volume's icon as its block and the percentage beside it.
#pragma once

#include "gui/CBaseUISlider.h"

class Image;
class KlFont;
class Rova;

class RovaUIVolumeSlider : public CBaseUISlider {
public:
	enum TYPE : int { MASTER = 0, MUSIC = 1, EFFECTS = 2 };

	RovaUIVolumeSlider(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name);
	~RovaUIVolumeSlider() override;

	void setType(int type) { m_iType = type; }
	int getType() const { return m_iType; }

	void setSelected(bool selected);
	bool isSelected() const { return m_bSelected; }
	// Whether the mouse entered the slider since the last call.
	bool checkWentMouseInside();
	// Room the percentage label needs right of the slider.
	float getMinimumExtraTextWidth();

	// The icon drawn as the block for the slider's type and value.
	Image *getIcon() const;

	void drawBlock(Graphics *g) override;
	void onMouseInside() override;

private:
	Rova *m_rova;
	int m_iType = MASTER;
	bool m_bSelected = false;
	bool m_bWentMouseInside = false;
	float m_fSelectionAnim = 0.0f;
	KlFont *m_font;
};
