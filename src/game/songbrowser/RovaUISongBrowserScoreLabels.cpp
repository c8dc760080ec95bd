// The score list's "Loading..." and "No records set!" labels.
#include "songbrowser/RovaUISongBrowserScoreLabels.h"

#include "Graphics.h"
#include "Rova.h"
#include "resources/KlFont.h"
#include "ui/RovaIcons.h"

namespace {

// Wraps a single icon character in a string, the form in which the font measures and draws it.
EngineString iconString(char16_t icon) {
	EngineString text;
	text.append(icon);
	return text;
}

}  // namespace

// The icon string is built once here; textShare is the part of the width beside the icon that the
// text will fill.
RovaUISongBrowserScoreStatusLabel::RovaUISongBrowserScoreStatusLabel(Rova *app, EngineString text, char16_t icon, float textShare)
    : CBaseUILabel(0, 0, 0, 0, "", std::move(text)), m_app(app), m_sIconString(iconString(icon)), m_fTextShare(textShare) {}

RovaUISongBrowserScoresStillLoadingElement::RovaUISongBrowserScoresStillLoadingElement(Rova *app, EngineString text)
    : RovaUISongBrowserScoreStatusLabel(app, std::move(text), RovaIcons::GLOBE, 0.4f) {}

RovaUISongBrowserNoRecordsSetElement::RovaUISongBrowserNoRecordsSetElement(Rova *app, EngineString text)
    : RovaUISongBrowserScoreStatusLabel(app, std::move(text), RovaIcons::TROPHY, 0.6f) {}

void RovaUISongBrowserScoreStatusLabel::drawText(Graphics *g) {
	if (m_app == nullptr) return;
	KlFont *icons = m_app->getFontIcons();
	KlFont *font = m_app->getSongBrowserFont();
	// With either font missing nothing is drawn, not even the other half of the label.
	if (icons == nullptr || font == nullptr) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x, h = m_vSize.y;

	// 1. The icon at the left.
	const float F = icons->getHeight();
	const float s = 0.6f * h / F;
	g->setColor(0xffffffff);
	g->pushTransform();
	g->scale(s, s);
	// The left margin is scaled along with the icon.
	g->translate(static_cast<int>(x + 15.0f * s), static_cast<int>(y + 0.5f * h + 0.5f * s * F));
	g->drawString(icons, m_sIconString);
	g->popTransform();

	// 2. The text centred in what is left.
	const float d = static_cast<float>(static_cast<int>(icons->getStringWidth(m_sIconString) * s + 15.0f * s));
	const float F2 = font->getHeight();
	const float t = font->getStringWidth(m_sText);
	// An empty text would divide by zero below.
	if (!(t > 0.0f)) return;
	// The width sets the size, so longer texts come out smaller. With w = 300, d = 40 and a share
	// of 0.4 the text is 104 pixels wide and starts at x + 40 + 130 - 52 = x + 118.
	const float s2 = m_fTextShare * (w - d) / t;
	g->setColor(0xff02c3e5);
	g->pushTransform();
	g->scale(s2, s2);
	g->translate(static_cast<int>(x + d + 0.5f * (w - d) - 0.5f * s2 * t), static_cast<int>(y + 0.5f * h + 0.5f * s2 * F2));
	g->drawString(font, m_sText);
	g->popTransform();
}
