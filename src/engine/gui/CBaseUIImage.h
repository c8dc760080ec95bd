// An element that draws one image resource centred in its rectangle, tinted by a draw colour,
// optionally scaled and rotated, with optional background and frame. The image belongs to the
// resource manager.
#pragma once

#include <string>

#include "Color.h"
#include "gui/CBaseUIElement.h"

class Image;

class CBaseUIImage : public CBaseUIElement {
public:
	// Takes the size of the named image when it exists, else the size given.
	CBaseUIImage(std::string imageResourceName = "", float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0,
	             EngineString name = "");
	~CBaseUIImage() override = default;

	CBASE_UI_SETTER_FAMILY(CBaseUIImage)

	void draw(Graphics *g) override;

	// With takeImageSize the element takes the image's size (stored directly, no callbacks); the
	// scale becomes the element's size over the image's.
	CBaseUIImage *setImage(Image *image);

	CBaseUIImage *setFrameColor(Color frameColor) { m_frameColor = frameColor; return this; }
	CBaseUIImage *setBackgroundColor(Color backgroundColor) { m_backgroundColor = backgroundColor; return this; }
	CBaseUIImage *setColor(Color color) { m_color = color; return this; }
	CBaseUIImage *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUIImage *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	CBaseUIImage *setTakeImageSize(bool takeImageSize) { m_bTakeImageSize = takeImageSize; return this; }
	// Degrees.
	CBaseUIImage *setRotation(float rotation) { m_fRotation = rotation; return this; }
	// Applied while takeImageSize is set.
	CBaseUIImage *setScale(float xScale, float yScale) { m_vScale = Vector2(xScale, yScale); return this; }
	CBaseUIImage *setScale(Vector2 scale) { m_vScale = scale; return this; }

	Image *getImage() const { return m_image; }
	Vector2 getScale() const { return m_vScale; }
	float getRotation() const { return m_fRotation; }

protected:
	Image *m_image = nullptr; // not owned
	Color m_frameColor = 0xffffffff;
	Color m_backgroundColor = 0xff000000;
	Color m_color = 0xffffffff;
	bool m_bDrawFrame = false;
	bool m_bDrawBackground = false;
	bool m_bTakeImageSize = true;
	float m_fRotation = 0.0f;
	Vector2 m_vScale{1.0f, 1.0f};
};
