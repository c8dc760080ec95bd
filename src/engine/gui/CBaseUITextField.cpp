// The read-only wrapped text field.
#include "gui/CBaseUITextField.h"

#include <vector>

#include "Graphics.h"
#include "Rect.h"
#include "gui/CBaseUIContainer.h"
#include "resources/KlFont.h"

namespace {

// The gap between lines.
constexpr float LINE_SPACING = 4.0f;

}  // namespace

// ---- text object ----------------------------------------------------------------------------------

CBaseUITextField::TextObject::TextObject(float xPos, float yPos, float xSize, float ySize, EngineString text)
    : CBaseUIElement(xPos, yPos, xSize, ySize, ""), m_sText(std::move(text)) {
	m_font = defaultFont();
	updateFontHeight();
}

void CBaseUITextField::TextObject::updateFontHeight() {
	if (m_font != nullptr) m_fFontHeight = m_font->getHeight();
}

CBaseUITextField::TextObject *CBaseUITextField::TextObject::setText(EngineString text) {
	m_sText = std::move(text);
	updateFontHeight();
	return this;
}

// Words are split at every single space (consecutive spaces give empty words). A line breaks
// before a word that does not fit (never before the first), and after a line-break word unless it
// is the last; the width of every word counts, line-break words included.
void CBaseUITextField::TextObject::onResized() {
	if (m_sText.length() < 1) return;

	const std::vector<EngineString> words = m_sText.split(" ");
	const float spaceWidth = m_font != nullptr ? m_font->getStringWidth(" ") : 0.0f;

	float height = m_fFontHeight + LINE_SPACING;
	float x = 0.0f;
	float widest = -1.0f;
	for (size_t i = 0; i < words.size(); i++) {
		const float width = m_font != nullptr ? m_font->getStringWidth(words[i]) : 0.0f;
		if (width > m_fWrapWidth && width > widest) widest = static_cast<float>(static_cast<int>(width));

		const bool overflow = width + x + spaceWidth > m_fWrapWidth && i != 0;
		const bool lineBreak = isLineBreak(words[i]) && i + 1 < words.size();
		if (overflow || lineBreak) {
			height += m_fFontHeight + LINE_SPACING;
			x = 0.0f;
		}
		x += width + spaceWidth;
	}

	m_vSize.x = widest > -1.0f ? widest : m_fWrapWidth + 1;
	m_vSize.y = height > m_fParentHeight ? static_cast<float>(static_cast<int>(height)) : m_fParentHeight + 1;
}

// Draws word by word from the baseline of the first line; a line-break word starts the next line
// and is itself never drawn.
void CBaseUITextField::TextObject::draw(Graphics *g) {
	if (m_font == nullptr || m_sText.length() < 1) return;

	const std::vector<EngineString> words = m_sText.split(" ");
	const float spaceWidth = m_font->getStringWidth(" ");

	g->setColor(m_textColor);
	g->pushClipRect(Rect(m_vPos, m_vSize));
	g->pushTransform();
	{
		g->translate(m_vPos.x, m_vPos.y + m_fFontHeight, 0);
		float x = 0.0f;
		for (size_t i = 0; i < words.size(); i++) {
			const float width = m_font->getStringWidth(words[i]);
			const bool lineBreak = isLineBreak(words[i]);
			if ((width + x + spaceWidth > m_fWrapWidth && i != 0) || lineBreak) {
				g->translate(-x, m_fFontHeight + LINE_SPACING, 0);
				x = 0.0f;
			}
			if (!lineBreak) {
				g->drawString(m_font, words[i]);
				g->translate(width + spaceWidth, 0, 0);
				x += width + spaceWidth;
			}
		}
	}
	g->popTransform();
	g->popClipRect();
}

// ---- text field -----------------------------------------------------------------------------------

CBaseUITextField::CBaseUITextField(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text)
    : CBaseUIScrollView(xPos, yPos, xSize, ySize, std::move(name)) {
	m_textObject = new TextObject(2, 1, xSize, ySize, std::move(text));
	m_textObject->setWrapWidth(m_vSize.x);
	m_textObject->setParentHeight(m_vSize.y);
	m_textObject->onResized();
	getContainer()->addBaseUIElement(m_textObject);
	setScrollSizeToContent(0);
}

CBaseUITextField *CBaseUITextField::append(EngineString text) {
	EngineString joined = m_textObject->getText();
	joined.append(text);
	m_textObject->setText(std::move(joined));
	return this;
}

void CBaseUITextField::onResized() {
	CBaseUIScrollView::onResized();
	if (m_textObject == nullptr) return; // still being constructed
	m_textObject->setWrapWidth(m_vSize.x);
	m_textObject->setParentHeight(m_vSize.y);
	m_textObject->onResized();
	scrollToX(static_cast<int>(getScrollPos().x), true);
	scrollToY(static_cast<int>(getScrollPos().y), true);
	setScrollSizeToContent(0);
}
