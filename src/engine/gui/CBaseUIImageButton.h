// A button that shows a managed image instead of its background, frame and text.
//
// The image is looked up by resource name at every use (so a missing image simply draws nothing),
// drawn centred in the button with a scale and a rotation about its own centre. The button can
// size itself to the image, or fit the image into itself keeping or ignoring the aspect ratio.
// Clicks work as for any button.
#pragma once

#include <string>

#include "gui/CBaseUIButton.h"

class Image;

class CBaseUIImageButton : public CBaseUIButton {
public:
	// Takes the image's size when the image exists and its size differs.
	CBaseUIImageButton(std::string imageResourceName = "", float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0,
	                   EngineString name = "");
	~CBaseUIImageButton() override = default;

	CBASE_UI_SETTER_FAMILY(CBaseUIImageButton)

	void draw(Graphics *g) override;
	// Re-measures the (empty) text and, with scale-to-fit, fits the image into the button.
	void onResized() override;

	// The button takes the image's size when the image exists now.
	CBaseUIImageButton *setImageResourceName(std::string imageResourceName);
	CBaseUIImageButton *setRotationDeg(float deg) { m_fRot = deg; return this; }
	CBaseUIImageButton *setScale(float xScale, float yScale) { m_vScale = Vector2(xScale, yScale); return this; }
	CBaseUIImageButton *setScaleToFit(bool scaleToFit) { m_bScaleToFit = scaleToFit; return this; }
	CBaseUIImageButton *setKeepAspectRatio(bool keepAspectRatio) { m_bKeepAspectRatio = keepAspectRatio; return this; }

	const std::string &getImageResourceName() const { return m_sImageResourceName; }
	float getRotationDeg() const { return m_fRot; }
	Vector2 getScale() const { return m_vScale; }
	bool isScaleToFit() const { return m_bScaleToFit; }
	bool isKeepAspectRatio() const { return m_bKeepAspectRatio; }

private:
	Image *getImage() const;

	std::string m_sImageResourceName;
	float m_fRot = 0.0f;
	Vector2 m_vScale{1.0f, 1.0f};
	bool m_bScaleToFit = false;
	bool m_bKeepAspectRatio = true;
};
