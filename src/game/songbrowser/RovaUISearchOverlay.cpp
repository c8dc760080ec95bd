// The search box's drawing.
#include "songbrowser/RovaUISearchOverlay.h"

#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

// Draws a right-aligned search box: a translucent backing, a label with the typed text or a
// prompt, an optional filter line and a result line. draw() measures the text first, because the
// box grows leftwards from its right edge, then steps down line by line with nested transforms. It
// reads the state left by the setters and changes none of it; buildResultString() supplies the
// last line. Without a font nothing is drawn.
RovaUISearchOverlay::RovaUISearchOverlay(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, std::move(name)),
      m_rova(app),
      m_searchFont(engine != nullptr && engine->getResourceManager() != nullptr ? engine->getResourceManager()->getFont("FONT_DEFAULT") : nullptr) {}

// The order of the tests matters: a running search hides the count of the previous one, and a
// negative count stands for no count at all.
EngineString RovaUISearchOverlay::buildResultString() const {
	if (m_bSearching) return "Searching, please wait ...";
	if (m_iNumFoundResults < 0) return "Hit ESC to reset.";
	if (m_iNumFoundResults == 0) return "No matches found. Hit ESC to reset.";
	if (m_iNumFoundResults == 1) return EngineString::format("%i match found!", m_iNumFoundResults);
	return EngineString::format("%i matches found!", m_iNumFoundResults);
}

void RovaUISearchOverlay::draw(Graphics *g) {
	KlFont *font = m_searchFont;
	if (font == nullptr) return;
	const float x = m_vPos.x, y = m_vPos.y, w = m_vSize.x;
	const float fh = font->getHeight();
	const EngineString label("Search: ");

	// 1. to 3. The box is as wide as the longest text of its state.
	EngineString widest(label);
	widest.append(m_iNumFoundResults < 0 ? "Type to search!" : "No matches found. Hit ESC to reset.");
	const float w1 = font->getStringWidth(widest);
	const bool showResults = m_sSearchString.length() > 0 && m_bDrawNumResults;
	// Half a font height stays free on both sides of the widest text. With w1 200, fh 20 and a
	// right offset of 10 the text starts 220 left of the right edge and the box is 230 wide.
	const int textX = static_cast<int>(x + w - w1 - fh / 2.0f - static_cast<float>(m_iOffsetRight));
	int boxWidth = static_cast<int>(w1 + fh + static_cast<float>(m_iOffsetRight));

	// 4. A search text running past the screen's right edge widens the box to the left.
	int overflow = 0;
	const int textRight = textX + static_cast<int>(font->getStringWidth(label)) + static_cast<int>(font->getStringWidth(m_sSearchString));
	// On a screen 1000 wide a text ending at 1040 gives 40, which widens the box and also shifts
	// the text left, so that it ends at the edge.
	if (textRight > Rova::getScreenWidth()) overflow = textRight - Rova::getScreenWidth();
	boxWidth += overflow;

	// 5.
	const bool hasFilter = m_sHardcodedSearchString.length() > 0;
	const float height = fh * (showResults ? (hasFilter ? 5.5f : 4.0f) : (hasFilter ? 4.5f : 3.0f));
	g->setColor(m_sSearchString.length() > 0 ? 0x64000000 : 0x1E000000);
	g->fillRect(static_cast<int>(x + w - static_cast<float>(boxWidth)), static_cast<int>(y), boxWidth, static_cast<int>(height));

	// 6. and 7.
	const auto shadowed = [&](const EngineString &text, Color color) {
		g->translate(1, 1);
		g->setColor(0xff000000);
		g->drawString(font, text);
		g->translate(-1, -1);
		g->setColor(color);
		g->drawString(font, text);
	};
	const float labelWidth = font->getStringWidth(label);
	g->pushTransform();
	g->translate(static_cast<float>(textX - overflow), static_cast<float>(static_cast<int>(fh / 2.0f) + static_cast<int>(y + 1.5f * fh)));
	shadowed(label, 0xFF00FF00);
	if (hasFilter) {
		g->pushTransform();
		g->translate(labelWidth, 0);
		shadowed(m_sHardcodedSearchString, 0xFF34AB94);
		g->popTransform();
		g->translate(0, 1.5f * fh);
	}
	// The inner transform keeps the label's width out of the next line, so the result text starts
	// under the label.
	g->pushTransform();
	g->translate(labelWidth, 0);
	shadowed(m_sSearchString.length() > 0 ? m_sSearchString : EngineString("Type to search!"), 0xffffffff);
	g->popTransform();
	if (showResults) {
		g->translate(0, 1.5f * fh);
		shadowed(buildResultString(), 0xffffffff);
	}
	g->popTransform();
}
