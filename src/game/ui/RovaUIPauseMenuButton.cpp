// The pause menu's image button.
#include "ui/RovaUIPauseMenuButton.h"

#include <algorithm>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Graphics.h"
#include "audio/SoundEngine.h"
#include "ui/RovaUITheme.h"

// Draws one centred image whose scale follows the hover state. The mouse handlers start a short
// animation of m_vScale towards m_vBaseScale or an enlarged copy of it, and draw reads the current
// value. The owner sets the base scale before the first hover, since it starts at 0 and the image
// would otherwise shrink away.
RovaUIPauseMenuButton::RovaUIPauseMenuButton(Rova *app, ImageSource getImage, float xPos, float yPos, float xSize,
                                             float ySize, EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""), m_rova(app), m_getImage(std::move(getImage)) {}

RovaUIPauseMenuButton::~RovaUIPauseMenuButton() {
	if (anim == nullptr) return;
	anim->deleteExistingAnimation(&m_vScale.x);
	anim->deleteExistingAnimation(&m_vScale.y);
}

void RovaUIPauseMenuButton::draw(Graphics *g) {
	// Calling an empty std::function would throw, so it is tested before the image is requested.
	if (!m_bVisible || !m_getImage) return;
	Image *image = m_getImage();
	if (image == nullptr) return;

	g->setColor(COLOR(std::clamp(static_cast<int>(m_fAlpha * 255.0f), 0, 255), 255, 255, 255));
	g->pushTransform();
	{
		g->scale(m_vScale.x, m_vScale.y);
		g->translate(static_cast<int>(m_vSize.x / 2.0f) + m_vPos.x, static_cast<int>(m_vSize.y / 2.0f) + m_vPos.y);
		g->drawImage(image);
	}
	g->popTransform();
}

void RovaUIPauseMenuButton::onMouseInside() {
	// No click sound while another window has the input.
	if (engine->hasFocus()) {
		Sound *click = RovaUITheme::get().getMenuClick(m_rova);
		if (click != nullptr) engine->getSound()->play(click, 0.0f, 1.0f);
	}
	animateScaleTo(m_vBaseScale * m_fHoverScaleFactor);
}

void RovaUIPauseMenuButton::onMouseOutside() { animateScaleTo(m_vBaseScale); }

void RovaUIPauseMenuButton::setBaseScale(float xScale, float yScale) {
	m_vBaseScale = Vector2(xScale, yScale);
	m_vScale = m_vBaseScale;
}

void RovaUIPauseMenuButton::animateScaleTo(Vector2 target) {
	// The two axes are separate floats with separate animations, which is why the destructor
	// cancels both.
	anim->moveLinear(&m_vScale.x, target.x, 0.09f, true);
	anim->moveLinear(&m_vScale.y, target.y, 0.09f, true);
}
