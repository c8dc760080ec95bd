// The checkbox: its state, sizing and drawing.
#include "gui/CBaseUICheckbox.h"

#include <cmath>

#include "Graphics.h"
#include "resources/KlFont.h"

namespace {
// Toolkit geometry is float; drawing truncates toward zero.
int toInt(float value) { return static_cast<int>(value); }
}  // namespace

CBaseUICheckbox::CBaseUICheckbox(float xPos, float yPos, float xSize, float ySize, EngineString name,
                                 EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)) {
	setClickCallback(ButtonClickVoidCallback(this, &CBaseUICheckbox::onPressed));
}

CBaseUICheckbox *CBaseUICheckbox::onPressed() {
	m_bChecked = !m_bChecked;
	m_checkboxChangeCallback(this);
	return this;
}

CBaseUICheckbox *CBaseUICheckbox::setChecked(bool checked, bool fireChangeEvent) {
	if (m_bChecked == checked) return this;
	if (fireChangeEvent)
		onPressed();
	else
		m_bChecked = checked;
	return this;
}

CBaseUICheckbox *CBaseUICheckbox::setSizeToContent(int horizontalBorder, int verticalBorder) {
	const float borderX = 2.0f * static_cast<float>(horizontalBorder);
	const float borderY = 2.0f * static_cast<float>(verticalBorder);
	// The first resize re-measures the text; the second adds the box for the height just set.
	setSize(m_fStringWidth + borderX, m_fStringHeight + borderY);
	setSize(m_fStringWidth + borderX + 1.25f * m_vSize.y, m_fStringHeight + borderY);
	return this;
}

CBaseUICheckbox *CBaseUICheckbox::setWidthToContent(int horizontalBorder) {
	const float borderX = 2.0f * static_cast<float>(horizontalBorder);
	setSizeX(m_fStringWidth + borderX);
	setSizeX(m_fStringWidth + borderX + 1.25f * m_vSize.y);
	return this;
}

void CBaseUICheckbox::draw(Graphics *g) {
	if (!m_bVisible) return;

	const float x = m_vPos.x;
	const float y = m_vPos.y;
	const float w = m_vSize.x;
	const float h = m_vSize.y;
	const float dpi = dpiScale();

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(toInt(x + 1), toInt(y + 1), toInt(w - 1), toInt(h - 1));
	}
	if (m_bDrawFrame) {
		g->setColor(m_frameColor);
		g->drawRect(toInt(x), toInt(y), toInt(w), toInt(h));
	}

	// Unlike the button's, the hover outline ignores the mouse button and the press outline the
	// enabled flag.
	const int distance = toInt(std::round(dpi * 3.0f));
	g->setColor(m_frameColor);
	if (m_bMouseInside && m_bEnabled) drawHoverRect(g, distance);
	if (m_bActive) drawHoverRect(g, distance * 2);

	const float inset = std::round(h * 0.25f);
	const int box = toInt(std::round(h * 0.5f));
	g->drawRect(toInt(x + inset), toInt(y + inset), box, box);
	if (m_bChecked) {
		const float margin = std::round(2.0f * dpi);
		const int inner = box - 2 * toInt(margin) + 1;
		g->fillRect(toInt(x + inset + margin), toInt(y + inset + margin), inner, inner);
	}

	if (m_font == nullptr || m_sText.length() < 1) return;

	// The text starts one box height right of the left edge, with a dark shadow.
	const float shadow = static_cast<float>(toInt(std::round(dpi)));
	g->setColor(m_textColor);
	g->pushTransform();
	{
		g->translate(static_cast<float>(toInt(x + h)), static_cast<float>(toInt(y + h / 2.0f + m_fStringHeight / 2.0f)), 0);
		g->translate(shadow, shadow, 0);
		g->setColor(COLOR(255, 33, 33, 33));
		g->drawString(m_font, m_sText);
		g->translate(-shadow, -shadow, 0);
		g->setColor(m_textColor);
		g->drawString(m_font, m_sText);
	}
	g->popTransform();
}
