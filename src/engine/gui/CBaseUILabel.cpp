// The label: text metrics and drawing.
#include "gui/CBaseUILabel.h"

#include "Graphics.h"
#include "resources/KlFont.h"

namespace {

// Toolkit geometry is float; drawing truncates toward zero.
int toInt(float value) { return static_cast<int>(value); }

}  // namespace

CBaseUILabel::CBaseUILabel(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)), m_font(defaultFont()), m_sText(std::move(text)) {
	// Before the engine exists the default font is null, and both metrics stay 0 until a font is
	// set.
	updateStringMetrics();
}

// Drawing and sizing read these cached values, so any change of text or font must end here. With a
// null font the previous values remain.
void CBaseUILabel::updateStringMetrics() {
	if (m_font == nullptr) return;
	m_fStringWidth = m_font->getStringWidth(m_sText);
	m_fStringHeight = m_font->getHeight();
}

CBaseUILabel *CBaseUILabel::setText(EngineString text) {
	m_sText = std::move(text);
	updateStringMetrics();
	return this;
}

CBaseUILabel *CBaseUILabel::setFont(KlFont *font) {
	m_font = font;
	updateStringMetrics();
	return this;
}

CBaseUILabel *CBaseUILabel::setSizeToContent(int horizontalBorder, int verticalBorder) {
	// A text measured at 80x20 with borders of 1 gives 82x22. Going through setSize keeps the
	// anchor point in place.
	setSize(m_fStringWidth + 2.0f * static_cast<float>(horizontalBorder),
	        m_fStringHeight + 2.0f * static_cast<float>(verticalBorder));
	return this;
}

void CBaseUILabel::draw(Graphics *g) {
	if (!m_bVisible) return;

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(toInt(m_vPos.x + 1), toInt(m_vPos.y + 1), toInt(m_vSize.x - 1), toInt(m_vSize.y - 1));
	}
	if (m_bDrawFrame) {
		g->setColor(m_frameColor);
		g->drawRect(toInt(m_vPos.x), toInt(m_vPos.y), toInt(m_vSize.x), toInt(m_vSize.y));
	}

	// The call is virtual, so a subclass can replace the text alone and keep background and frame.
	drawText(g);
}

void CBaseUILabel::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() < 1) return;

	// A right-justified text wider than the label starts left of it.
	float offset = 0.0f;
	// In a label 100 wide, a text of 40 gets offset 30 when centred and 60 when right-justified;
	// one of 140 gets -20 and -40.
	if (m_bCenterText || m_iTextJustification == TEXT_JUSTIFICATION_CENTERED)
		offset = m_vSize.x / 2.0f - m_fStringWidth / 2.0f;
	else if (m_iTextJustification == TEXT_JUSTIFICATION_RIGHT)
		offset = m_vSize.x - m_fStringWidth;

	g->setColor(m_textColor);
	g->pushTransform();
	// The origin is the lower edge of the vertically centred line: y = 10, height 30 and text
	// height 20 give 10 + 15 + 10 = 35. Truncating keeps it on whole pixels.
	g->translate(static_cast<float>(toInt(m_vPos.x + offset)),
	             static_cast<float>(toInt(m_vPos.y + m_vSize.y / 2.0f + m_fStringHeight / 2.0f)), 0);
	g->drawString(m_font, m_sText);
	g->popTransform();
}
