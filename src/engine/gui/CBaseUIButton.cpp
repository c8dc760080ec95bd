// The push button: text metrics, drawing and the click.
#include "gui/CBaseUIButton.h"

#include <cmath>

#include "Engine.h"
#include "Graphics.h"
#include "Mouse.h"
#include "resources/KlFont.h"

namespace {

// Toolkit geometry is float; drawing truncates toward zero.
int toInt(float value) { return static_cast<int>(value); }

}  // namespace

// Text metrics are measured when the text, font or size changes and then kept, so drawing centres
// the label without measuring it again. A draw paints background and frame, then the hover and
// press outlines, then the label through the virtual drawText. A click runs through onClicked to
// both callbacks.
CBaseUIButton::CBaseUIButton(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)), m_font(defaultFont()), m_sText(std::move(text)) {
	updateStringMetrics();
}

void CBaseUIButton::updateStringMetrics() {
	// Without a font the earlier metrics stay as they were, zero at first.
	if (m_font == nullptr) return;
	m_fStringHeight = m_font->getHeight();
	// Left-aligned text stores a width that makes drawText's centring land 2 pixels from the edge:
	// for a 100 pixel button, 50 - 96 / 2 = 2.
	m_fStringWidth = m_bTextLeft ? m_vSize.x - 4.0f : m_font->getStringWidth(m_sText);
}

CBaseUIButton *CBaseUIButton::setText(EngineString text) {
	m_sText = std::move(text);
	updateStringMetrics();
	return this;
}

CBaseUIButton *CBaseUIButton::setFont(KlFont *font) {
	m_font = font;
	updateStringMetrics();
	return this;
}

CBaseUIButton *CBaseUIButton::setSizeToContent(int horizontalBorder, int verticalBorder) {
	// Relies on the metrics kept from the last measurement: text 50 by 12 with borders of 1 gives
	// a button of 52 by 14.
	setSize(m_fStringWidth + 2.0f * static_cast<float>(horizontalBorder),
	        m_fStringHeight + 2.0f * static_cast<float>(verticalBorder));
	return this;
}

float CBaseUIButton::dpiScale() const {
	return m_font != nullptr ? static_cast<float>(m_font->getDPI()) / 96.0f : 1.0f;
}

void CBaseUIButton::onClicked() {
	m_clickCallback(this);
	// Still reads this object, so the first callback must not delete the button.
	m_clickVoidCallback();
}

// ---- drawing ------------------------------------------------------------------------------------

void CBaseUIButton::draw(Graphics *g) {
	if (!m_bVisible) return;

	const float x = m_vPos.x;
	const float y = m_vPos.y;
	const float w = m_vSize.x;
	const float h = m_vSize.y;

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h - 1));
	}
	if (m_bDrawFrame) {
		g->setColor(m_frameColor);
		g->drawRect(toInt(x), toInt(y), toInt(w), toInt(h));
	}

	// The outlines grow with the font's DPI: 3 pixels out at 96 DPI.
	const int distance = toInt(std::round(dpiScale() * 3.0f));
	// Set again because with the frame switched off the current colour is still another one.
	g->setColor(m_frameColor);

	// Hovered: one outline, but not while the left button is held after a press that began
	// elsewhere. Pressed: a second, farther one, also after the mouse has left.
	const bool leftDown = engine != nullptr && engine->getMouse() != nullptr && engine->getMouse()->isLeftDown();
	if (m_bMouseInside && m_bEnabled && (m_bActive || !leftDown)) drawHoverRect(g, distance);
	// At 144 DPI the distance is round(4.5) = 5, so this outline lies 10 pixels out.
	if (m_bActive && m_bEnabled) drawHoverRect(g, distance * 2);

	drawText(g);
}

void CBaseUIButton::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() < 1) return;

	const float x = m_vPos.x;
	const float y = m_vPos.y;
	const float w = m_vSize.x;
	const float h = m_vSize.y;
	const int shadow = toInt(std::round(dpiScale()));

	// Text wider than the button is cut off here instead of spilling over its neighbours.
	g->pushClipRect(Rect(x + 1, y + 1, w - 1, h - 1));
	g->pushTransform();
	{
		// The text's left end and baseline.
		g->translate(static_cast<float>(toInt(x + w / 2.0f - m_fStringWidth / 2.0f)),
		             static_cast<float>(toInt(y + h / 2.0f + m_fStringHeight / 2.0f)), 0);

		// The shadow goes first so that the text covers it; the opposite translation below returns
		// to the text's own place.
		g->translate(static_cast<float>(shadow), static_cast<float>(shadow), 0);
		const Color inverted = COLOR(255, 255 - COLOR_GET_Ri(m_textColor), 255 - COLOR_GET_Gi(m_textColor),
		                             255 - COLOR_GET_Bi(m_textColor));
		// Zero marks an unset colour, so fully transparent black cannot be chosen.
		g->setColor(m_textDarkColor != 0 ? m_textDarkColor : inverted);
		g->drawString(m_font, m_sText);

		g->translate(static_cast<float>(-shadow), static_cast<float>(-shadow), 0);
		g->setColor(m_textBrightColor != 0 ? m_textBrightColor : m_textColor);
		g->drawString(m_font, m_sText);
	}
	g->popTransform();
	g->popClipRect();
}

// The lines keep the button's own length, so the corners stay open. A 100 by 20 button at (10, 10)
// with distance 3 gets its top line at y = 7 and its right one at x = 113.
void CBaseUIButton::drawHoverRect(Graphics *g, int distance) {
	const float x = m_vPos.x;
	const float y = m_vPos.y;
	const float w = m_vSize.x;
	const float h = m_vSize.y;
	const float d = static_cast<float>(distance);
	g->drawLine(toInt(x), toInt(y - d), toInt(x + w + 1), toInt(y - d));
	g->drawLine(toInt(x), toInt(y + h + d), toInt(x + w + 1), toInt(y + h + d));
	g->drawLine(toInt(x - d), toInt(y), toInt(x - d), toInt(y + h + 1));
	g->drawLine(toInt(x + w + d), toInt(y), toInt(x + w + d), toInt(y + h + 1));
}
