// The back button of the screens the player leaves: the skin's "menu-back" element in the
// bottom-left corner, sized by the UI scale, that grows slightly and lights up while hovered.
#pragma once

#include "Vectors.h"
#include "gui/CBaseUIButton.h"

class Rova;

class RovaUIBackButton : public CBaseUIButton {
public:
	// Without text.
	RovaUIBackButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name);
	// The hover animation must not be written into a freed button.
	~RovaUIBackButton() override;

	CBASE_UI_SETTER_FAMILY(RovaUIBackButton)

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onMouseInside() override;
	void onMouseOutside() override;

	// What the layout below is computed from: the skin's element, its sizes and the UI scale.
	struct LayoutInputs {
		const void *image = nullptr;
		Vector2 imageSize, imageBaseSize;
		float uiScale = 0.0f;
		bool operator==(const LayoutInputs &) const = default;
	};
	LayoutInputs layoutInputs() const;

	// Sizes the button from the skin's element and the UI scale; a very tall element is clamped
	// to 1.5 times its base height and drawn smaller.
	virtual void updateLayout();
	void resetAnimation();

	float getImageScale() const { return m_fImageScale; }

protected:
	Rova *m_rova;

private:
	float m_fHoverAnimation = 0.0f;
	float m_fImageScale = 1.0f;
};
