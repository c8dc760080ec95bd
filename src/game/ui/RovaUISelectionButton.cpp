// The song browser's bottom-bar button.
#include "ui/RovaUISelectionButton.h"

#include <algorithm>

#include "AnimationHandler.h"
#include "Graphics.h"
#include "ui/RovaUITheme.h"

// Draws a skin element fitted into the button and blends a second one over it with
// m_fHoverAnimation as its alpha. Mouse entry, mouse exit and keyboardPulse() move that value
// between 0 and 1 through the animation handler. A layer whose callback is empty or returns null
// is skipped. onResized() replaces the width with one derived from the height and the image.
RovaUISelectionButton::RovaUISelectionButton(SkinImageSource getImage, SkinImageSource getImageOver, float xPos,
                                             float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""),
      m_getImage(std::move(getImage)),
      m_getImageOver(std::move(getImageOver)) {}

RovaUISelectionButton::~RovaUISelectionButton() {
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fHoverAnimation);
}

void RovaUISelectionButton::draw(Graphics *g) {
	if (!m_bVisible) return;

	RovaUITheme &theme = RovaUITheme::get();
	const Vector2 centre(static_cast<int>(m_vSize.x / 2.0f) + m_vPos.x, static_cast<int>(m_vSize.y / 2.0f) + m_vPos.y);
	// The element fitted into the button, whatever the resolution of its file.
	auto drawFitted = [&](RovaSkinImage *image) {
		const Vector2 frame = theme.getImageSizeForCurrentFrame(image);
		if (frame.x <= 0.0f || frame.y <= 0.0f) return;
		// The smaller ratio keeps the whole frame inside: 200 x 100 in a 100 x 80 button gives
		// 0.5, not 0.8.
		theme.drawRaw(g, image, centre, std::min(m_vSize.y / frame.y, m_vSize.x / frame.x));
	};

	RovaSkinImage *image = m_getImage ? m_getImage() : nullptr;
	if (image != nullptr) {
		g->setColor(0xffffffff);
		drawFitted(image);
	}
	RovaSkinImage *over = m_fHoverAnimation > 0.0f && m_getImageOver ? m_getImageOver() : nullptr;
	if (over != nullptr) {
		g->setColor(0xffffffff);
		g->setAlpha(m_fHoverAnimation);
		drawFitted(over);
	}

	drawText(g);
}

void RovaUISelectionButton::onResized() {
	CBaseUIButton::onResized();
	RovaSkinImage *image = m_getImage ? m_getImage() : nullptr;
	if (image == nullptr) return;
	const Vector2 base = RovaUITheme::get().getSizeBaseRaw(image);
	// Directly, so the new width sends no second resize.
	if (base.y > 0.0f) m_vSize.x = m_vSize.y * (base.x / base.y + 0.025f);
}

void RovaUISelectionButton::onMouseInside() { anim->moveLinear(&m_fHoverAnimation, 1.0f, 0.1f, true); }

void RovaUISelectionButton::onMouseOutside() {
	// The time shrinks with the remaining alpha, so a half-faded element needs 0.05 seconds and
	// the speed stays the same.
	anim->moveLinear(&m_fHoverAnimation, 0.0f, m_fHoverAnimation * 0.1f, true);
}

void RovaUISelectionButton::keyboardPulse() {
	// A pulse ends at 0 and would fade out the element under a resting mouse.
	if (isMouseInside()) return;
	m_fHoverAnimation = 1.0f;
	anim->moveLinear(&m_fHoverAnimation, 0.0f, 0.1f, 0.05f, true);
}
