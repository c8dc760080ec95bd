// A button of the pause menu: one image (asked for at every draw, so a skin change shows at once)
// that grows while hovered and fades with the menu. It has no text.
#pragma once

#include <functional>

#include "gui/CBaseUIButton.h"

class Image;
class Rova;

class RovaUIPauseMenuButton : public CBaseUIButton {
public:
	using ImageSource = std::function<Image *()>;

	RovaUIPauseMenuButton(Rova *app, ImageSource getImage, float xPos, float yPos, float xSize, float ySize,
	                      EngineString name);
	// The scale animations must not be written into a freed button.
	~RovaUIPauseMenuButton() override;

	CBASE_UI_SETTER_FAMILY(RovaUIPauseMenuButton)

	void draw(Graphics *g) override;
	void onMouseInside() override;
	void onMouseOutside() override;

	// The scale the image is drawn at when not hovered; the current scale jumps there too.
	void setBaseScale(float xScale, float yScale);
	void setAlpha(float alpha) { m_fAlpha = alpha; }
	// The skin's image now, or null.
	Image *getImage() const { return m_getImage ? m_getImage() : nullptr; }

protected:
	Rova *m_rova;

private:
	void animateScaleTo(Vector2 target);

	Vector2 m_vScale{1.0f, 1.0f};
	Vector2 m_vBaseScale{0.0f, 0.0f};
	float m_fHoverScaleFactor = 1.1f;
	float m_fAlpha = 1.0f;
	ImageSource m_getImage;
};
