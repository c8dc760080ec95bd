// The override rows' name button and lock checkbox.
#include "screens/RovaModSelectorOverrideSlider.h"

#include "AnimationHandler.h"
#include "Engine.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "play/skin/RovaSkin.h"
#include "Graphics.h"
#include "resources/KlFont.h"
#include "ui/RovaIcons.h"
#include "ui/RovaTooltipOverlay.h"

// ---- the name button -----------------------------------------------------------------------------------

RovaModSelectorOverrideSliderDescButton::RovaModSelectorOverrideSliderDescButton(Rova *app, float xPos, float yPos, float xSize,
                                                                                 float ySize, EngineString name, EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_rova(app) {}

// Calls the update of CBaseUIElement directly, passing over the one of CBaseUIButton, and hands
// the tooltip to the overlay again on each update while the mouse is inside.
void RovaModSelectorOverrideSliderDescButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);
	if (isMouseInside() && m_sTooltip.length() > 0 && m_rova != nullptr && m_rova->getTooltipOverlay() != nullptr) {
		RovaTooltipOverlay *tooltip = m_rova->getTooltipOverlay();
		tooltip->begin();
		tooltip->addLine(m_sTooltip);
		tooltip->end();
	}
}

// Centred on the button, without the toolkit's shadow.
void RovaModSelectorOverrideSliderDescButton::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() == 0) return;
	g->setColor(m_textColor);
	g->pushTransform();
	{
		// The y offset adds half the text height because text is drawn upwards from its origin.
		// For a button at x 100, 80 wide, with text 40 wide, the text starts at 100 + 40 - 20 =
		// 120. The casts keep it on whole pixels.
		g->translate(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - m_fStringWidth / 2.0f),
		             static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + m_fStringHeight / 2.0f));
		g->drawString(m_font, m_sText);
	}
	g->popTransform();
}

// ---- the lock ------------------------------------------------------------------------------------------

RovaModSelectorOverrideSliderLockButton::RovaModSelectorOverrideSliderLockButton(Rova *app, float xPos, float yPos, float xSize,
                                                                                 float ySize, EngineString name, EngineString text)
    : CBaseUICheckbox(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_rova(app) {}

// The animation handler works on the address of m_fIconScale, so an animation still running must
// be removed before that memory goes away.
RovaModSelectorOverrideSliderLockButton::~RovaModSelectorOverrideSliderLockButton() {
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fIconScale);
}

void RovaModSelectorOverrideSliderLockButton::draw(Graphics *g) {
	if (!m_bVisible) return;
	KlFont *font = m_rova != nullptr ? m_rova->getFontIcons() : nullptr;
	if (font == nullptr || font->getHeight() <= 0.0f) return;

	const char16_t glyph[2] = {m_bChecked ? RovaIcons::LOCK : RovaIcons::UNLOCK, 0};
	const EngineString icon(glyph);
	// Fits the icon to the height of the checkbox: a box 30 high with a font 60 high gives 0.5,
	// multiplied by the animated scale.
	const float f = (m_vSize.y / font->getHeight()) * m_fIconScale;
	g->setColor(m_bChecked ? 0xffffffff : 0xff1166ff);
	g->pushTransform();
	{
		g->scale(f, f, 1.0f);
		// The translation is in screen units, so the glyph's width and height are multiplied by f
		// here. As f includes m_fIconScale, the icon stays centred horizontally while its scale
		// changes.
		g->translate(m_vPos.x + m_vSize.x / 2.0f - font->getStringWidth(icon) * f / 2.0f, m_vPos.y + m_vSize.y / 2.0f + 0.4f * f * font->getHeight());
		g->drawString(font, icon);
	}
	g->popTransform();
}

// The base class handles the press first, as the sound and the icon reset below depend on the
// resulting m_bChecked.
CBaseUICheckbox *RovaModSelectorOverrideSliderLockButton::onPressed() {
	CBaseUICheckbox::onPressed();
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	Sound *sound = skin != nullptr ? (m_bChecked ? skin->checkOn : skin->checkOff) : nullptr;
	if (sound != nullptr && engine->getSound() != nullptr) engine->getSound()->play(sound, 0.0f, 1.0f);
	if (!m_bChecked) {
		// Removed before the scale is reset, or a running animation would overwrite the 1.0 on its
		// next step.
		if (anim != nullptr) anim->deleteExistingAnimation(&m_fIconScale);
		m_fIconScale = 1.0f;
	}
	return this;
}
