// The one-line text entry: layout and scrolling, mouse selection, keys and drawing.
//
// Scroll model: the text starts at pos.x + textOffsetX + scrollOffset. For text wider than the
// box, textOffsetX puts its end at the right margin and scrollOffset (positive moves the text
// right) brings earlier parts into view, up to textWidth - width + 2 x margin where the start
// reaches the left margin.
#include "gui/CBaseUITextbox.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "App.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "resources/KlFont.h"

namespace {
// Time between two flips of the caret, so a full on-and-off cycle takes twice this long.
ConVar ui_textbox_caret_blink_time("ui_textbox_caret_blink_time", 0.5f, FCVAR_NONE);
// Gap in pixels kept between the text and the left or right edge. It is read through margin() at
// each layout or scroll step, so a changed value shows up at the next one.
ConVar ui_textbox_text_offset_x("ui_textbox_text_offset_x", 3, FCVAR_NONE);

// The mouse cursor shape of text entry.
constexpr int CURSOR_TEXT = 6;

constexpr Color SELECTION_COLOR = 0xff56bcff;

// Virtual-key codes the key table names only here.
constexpr int KEY_END = 35;
constexpr int KEY_HOME = 36;

int margin() { return ui_textbox_text_offset_x.getInt(); }

// Without an engine the clock reads 0, and the two key helpers below likewise report their keys as
// up.
float engineTime() { return engine != nullptr ? static_cast<float>(engine->getTime()) : 0.0f; }

bool isControlDown() {
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	return keyboard != nullptr && keyboard->isControlDown();
}

bool isAltDown() {
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	return keyboard != nullptr && keyboard->isAltDown();
}

bool isWhiteSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
}  // namespace

CBaseUITextbox::CBaseUITextbox(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, name), m_iTextOffsetX(margin()) {
	m_bGrabsClicks = true;
	m_bKeepActive = true;
	m_font = defaultFont();
}

// ---- text and layout ----------------------------------------------------------------------------

EngineString CBaseUITextbox::getVisibleText() const {
	// One star per character, so an index into the shown text is also an index into m_sText.
	// Measuring and hit testing work on the shown text, editing on the real one.
	if (!m_bPasswordMode) return m_sText;
	EngineString stars;
	for (int i = 0; i < m_sText.length(); i++) stars.append(u'*');
	return stars;
}

float CBaseUITextbox::widthOf(const EngineString &text) const {
	return m_font != nullptr ? m_font->getStringWidth(text) : 0.0f;
}

// Width of the shown text's first count characters, measured from the text's start without offset
// or scroll.
float CBaseUITextbox::widthBefore(int count) const { return widthOf(getVisibleText().substr(0, count)); }

// Stores the text and redoes the whole layout from the current caret, box size, font and
// justification. Callers that edit move m_iCaretPos first, because the clamp and scrollToCaret
// below use it. Passing the unchanged text just lays it out again, as setFont does.
CBaseUITextbox *CBaseUITextbox::setText(EngineString text) {
	m_sText = std::move(text);
	m_iCaretPos = std::clamp(m_iCaretPos, 0, m_sText.length());

	const float width = m_vSize.x;
	const int off = margin();
	m_fTextWidth = widthOf(getVisibleText());

	switch (m_iJustification) {
		case 0:
			m_iTextOffsetX = off;
			break;
		case 1: {
			// With a width of 100 and a text of 40 the offset is 30. A text too wide to centre
			// gets the plain margin, which the overflow step below takes as its starting point.
			const int centred = static_cast<int>((width - m_fTextWidth) / 2.0f);
			m_iTextOffsetX = centred > 0 ? centred : off;
			break;
		}
		case 2: {
			const int right = static_cast<int>(width - m_fTextWidth - static_cast<float>(off));
			m_iTextOffsetX = right > 0 ? right : off;
			break;
		}
		default:
			break;
	}

	// For a width of 100, a text of 150 and a margin of 3, the offset goes from 3 to 3 - (6 + 150
	// - 100) = -53, so the text ends at 97. The caret may now lie outside the box, hence the
	// scroll.
	if (m_fTextWidth > width) {
		// Whatever the justification, an overflowing text ends at the right margin.
		m_iTextOffsetX = static_cast<int>(static_cast<float>(m_iTextOffsetX) - (2.0f * static_cast<float>(off) + m_fTextWidth - width));
		scrollToCaret();
	} else {
		// A text that fits needs no scrolling, and an offset left over from a longer text would
		// displace it.
		m_fScrollOffset = 0.0f;
	}

	const float fontHeight = m_font != nullptr ? m_font->getHeight() : 0.0f;
	// Baseline that roughly centres the line: a font height of 12 in a box 20 high gives 6 + 10 =
	// 16.
	const float baseline = std::round(fontHeight / 2.0f + m_vSize.y / 2.0f);
	m_iTextOffsetY = baseline > 0.0f ? static_cast<int>(baseline) : 0;

	updateCaretX();
	return this;
}

CBaseUITextbox *CBaseUITextbox::setFont(KlFont *font) {
	m_font = font;
	setText(m_sText);
	return this;
}

void CBaseUITextbox::clear() {
	clearSelection();
	setText("");
}

void CBaseUITextbox::clearSelection() {
	m_iSelectStart = 0;
	m_iSelectEnd = 0;
}

// Returns the real characters even in password mode, so the copy and cut keys test that mode
// themselves. The selection may run either way, hence the minimum and the absolute difference.
EngineString CBaseUITextbox::getSelectedText() const {
	if (!hasSelectedText()) return EngineString();
	const int low = std::min(m_iSelectStart, m_iSelectEnd);
	return m_sText.substr(low, std::abs(m_iSelectEnd - m_iSelectStart));
}

void CBaseUITextbox::focus(bool moveToEnd) {
	m_bActive = true;
	m_bBusy = true;
	m_bMouseInside = true;
	if (moveToEnd) moveCaretToEnd();
}

void CBaseUITextbox::moveCaretToEnd() {
	m_iCaretPos = m_sText.length();
	updateCaretX();
	resetCaretBlink();
	// At scroll 0 an overflowing text shows its end, which is where the caret now stands.
	m_fScrollOffset = 0.0f;
}

// Reports an Enter press once: reading the flag clears it, so a second call returns false until
// Enter is pressed again.
bool CBaseUITextbox::hitEnter() {
	const bool hit = m_bHitEnter;
	m_bHitEnter = false;
	return hit;
}

void CBaseUITextbox::resetCaretBlink() {
	m_bCaretVisible = true;
	m_fCaretBlinkTime = engineTime();
}

// The caret's pixel place is kept relative to the start of the text, so scrolling does not
// invalidate it. It must be refreshed whenever the caret index or the text changes.
void CBaseUITextbox::updateCaretX() { m_iCaretX = static_cast<int>(widthBefore(m_iCaretPos)); }

void CBaseUITextbox::scrollToCaret() {
	const int off = margin();
	// Caret place relative to the box's left edge. With a margin of 3 and a width of 100, a caret
	// at -10 scrolls by +13 to land on 3, and one at 120 scrolls by -23 to land on 97. A caret
	// already in view leaves the scroll alone.
	const int a = static_cast<int>(widthBefore(m_iCaretPos) + static_cast<float>(m_iTextOffsetX) + m_fScrollOffset);
	if (a < 0)
		m_fScrollOffset += static_cast<float>(off - a);
	else if (static_cast<float>(a) > m_vSize.x - static_cast<float>(off))
		m_fScrollOffset -= static_cast<float>(off) + std::fabs(static_cast<float>(a) - m_vSize.x);
}

// Keeps the start of a left-aligned text from drifting right of the margin after a deletion. With
// a margin of 3, an offset of -53 and a scroll of 56 the text starts at 3; removing 10 pixels
// makes the offset -43 and the start 13, so the scroll is cut to 46.
void CBaseUITextbox::clampLeftAlignedScroll() {
	if (m_iJustification != 0) return;
	const int off = margin();
	if (static_cast<float>(m_iTextOffsetX) + m_fScrollOffset > static_cast<float>(off))
		m_fScrollOffset = static_cast<float>(off - m_iTextOffsetX);
}

// Scrolls an overflowing text to the right until a caret left of the right margin sits on it; a
// text that fits is left alone.
void CBaseUITextbox::snapCaretToRightMargin() {
	if (m_fTextWidth <= m_vSize.x) return;
	const float rightMargin = m_vSize.x - static_cast<float>(margin());
	const int a = static_cast<int>(widthBefore(m_iCaretPos) + static_cast<float>(m_iTextOffsetX) + m_fScrollOffset);
	if (static_cast<float>(a) < rightMargin) m_fScrollOffset += rightMargin - static_cast<float>(a);
}

// Boundary i lies half a character left of the end of the first i characters, so a click on a
// character's left half lands before it and on its right half after it. Every i is tested.
int CBaseUITextbox::indexAtX(int x) const {
	const EngineString shown = getVisibleText();
	int found = -1;
	for (int i = 0; i <= shown.length(); i++) {
		// Index 0 has no character before it and borrows the first one's width. With characters 10
		// wide and the text starting at 3, the boundaries are -2, 8, 18 and so on: x = 7 gives 0,
		// x = 9 gives 1, and x = -5 gives -1, which callers must handle.
		const float before = shown.length() > 0 ? widthOf(shown.substr(i > 0 ? i - 1 : 0, 1)) : 0.0f;
		const float boundary = widthOf(shown.substr(0, i)) + static_cast<float>(m_iTextOffsetX) + m_fScrollOffset - before / 2.0f;
		if (boundary <= static_cast<float>(x)) found = i;
	}
	return found;
}

// ---- editing ------------------------------------------------------------------------------------

void CBaseUITextbox::deleteSelectedText() {
	if (!hasSelectedText()) return;
	const int low = std::min(m_iSelectStart, m_iSelectEnd);
	const int count = std::abs(m_iSelectEnd - m_iSelectStart);
	EngineString text = m_sText;
	text.erase(low, count);
	// The caret sits at the selection's end index. After a forward selection it lies behind the
	// removed text and moves back, from 4 to 2 for a selection of 2 to 4; after a backward one it
	// is already at the low end.
	if (m_iSelectStart < m_iSelectEnd) m_iCaretPos -= count;
	setText(text);
	clampLeftAlignedScroll();
	clearSelection();
	// The clamp may have changed the scroll after the first layout, so a second one brings the
	// caret of an overflowing text back into view.
	setText(m_sText);
}

void CBaseUITextbox::pasteClipboard() {
	if (env == nullptr) return;
	const EngineString clip = env->getClipBoardText();
	// Tested before the selection is deleted, so pasting an empty clipboard leaves the selected
	// text in place.
	if (clip.length() == 0) return;
	deleteSelectedText();
	EngineString text = m_sText;
	text.insert(m_iCaretPos, clip);
	m_iCaretPos += clip.length();
	setText(text);
}

void CBaseUITextbox::onKeyDown(KeyboardEvent &e) {
	if (!m_bActive || !m_bVisible) return;
	// An active box consumes every key press, including keys it has no action for.
	e.consume();

	const bool control = isControlDown();
	switch (e.getKeyCode()) {
		case KEY_BACKSPACE: {
			if (hasSelectedText()) {
				deleteSelectedText();
			} else if (control) {
				EngineString text = m_sText;
				// In password mode the whole text goes, without looking for a word boundary.
				if (m_bPasswordMode) {
					text.clear();
					m_iCaretPos = 0;
				} else {
					// The word before the caret, with any white space between it and the caret.
					bool removedWord = false;
					// With the caret at the end of "foo bar ", the space goes first, then r, a and
					// b; the space before b ends the loop and leaves "foo ". The test for position
					// 0 comes before the look at the previous character, which would otherwise be
					// read at index -1.
					while (m_iCaretPos > 0) {
						const char16_t c = text[m_iCaretPos - 1];
						text.erase(m_iCaretPos - 1, 1);
						m_iCaretPos--;
						if (!isWhiteSpace(c)) removedWord = true;
						if (removedWord && (m_iCaretPos == 0 || isWhiteSpace(text[m_iCaretPos - 1]))) break;
					}
				}
				setText(text);
				clampLeftAlignedScroll();
			} else if (m_iCaretPos > 0) {
				EngineString text = m_sText;
				text.erase(m_iCaretPos - 1, 1);
				m_iCaretPos--;
				setText(text);
				clampLeftAlignedScroll();
			}
			resetCaretBlink();
			break;
		}
		case KEY_ENTER:
			m_bHitEnter = true;
			break;
		case KEY_ESCAPE:
			m_bActive = false;
			break;
		case KEY_END:
		case KEY_HOME:
		case KEY_LEFT:
		case KEY_RIGHT: {
			const int code = e.getKeyCode();
			// Both ends are read before clearSelection zeroes them. With 2 to 5 selected, Left
			// puts the caret on 2 and Right on 5, without a further step.
			const int low = std::min(m_iSelectStart, m_iSelectEnd);
			const int high = std::max(m_iSelectStart, m_iSelectEnd);
			const bool selected = hasSelectedText();
			clearSelection();
			if (code == KEY_END)
				m_iCaretPos = m_sText.length();
			else if (code == KEY_HOME)
				m_iCaretPos = 0;
			else if (code == KEY_LEFT)
				m_iCaretPos = selected ? low : std::max(m_iCaretPos - 1, 0);
			else
				m_iCaretPos = selected ? high : std::min(m_iCaretPos + 1, m_sText.length());
			scrollToCaret();
			updateCaretX();
			resetCaretBlink();
			break;
		}
		case KEY_DELETE:
			if (hasSelectedText()) {
				deleteSelectedText();
			} else if (m_iCaretPos < m_sText.length()) {
				// The caret index stays, since the removed character lies after it.
				EngineString text = m_sText;
				text.erase(m_iCaretPos, 1);
				setText(text);
				clampLeftAlignedScroll();
			}
			resetCaretBlink();
			break;
		case 'A':
			if (!control) break;
			m_iSelectStart = 0;
			m_iSelectEnd = m_sText.length();
			m_iCaretPos = m_sText.length();
			// The indices run forward while the pixel ends are stored the other way round; draw
			// accepts either order. The scroll below brings the start of an overflowing text to
			// the left margin: 150 - 100 + 6 = 56 cancels an offset of -53 and leaves 3.
			m_iSelectStartX = static_cast<int>(widthOf(getVisibleText()));
			m_iCaretX = 0;
			m_fScrollOffset = m_vSize.x > m_fTextWidth ? 0.0f : m_fTextWidth - m_vSize.x + 2.0f * static_cast<float>(margin());
			break;
		case 'C':
			// A password never leaves the box through the clipboard.
			if (control && env != nullptr && !m_bPasswordMode) env->setClipBoardText(getSelectedText());
			break;
		case 'V':
			if (control) pasteClipboard();
			break;
		case 'X':
			// Cutting needs the clipboard: without env, or in password mode, the text is not
			// removed either.
			if (control && hasSelectedText() && env != nullptr && !m_bPasswordMode) {
				env->setClipBoardText(getSelectedText());
				deleteSelectedText();
			}
			break;
		default:
			break;
	}
}

void CBaseUITextbox::onChar(KeyboardEvent &e) {
	if (!m_bActive || !m_bVisible) return;
	e.consume();

	const int c = e.getCharCode();
	// Control characters and delete are consumed but not inserted; Backspace, Enter and the like
	// act through onKeyDown.
	if (c < 32 || c == 127) return;
	// Ctrl shortcuts type nothing; AltGr (Ctrl and Alt) characters do.
	if (isControlDown() && !isAltDown()) return;

	// Must come before the copy of m_sText, as it changes both the text and the caret index used
	// for the insertion.
	deleteSelectedText();
	EngineString text = m_sText;
	text.insert(m_iCaretPos, static_cast<char16_t>(c));
	m_iCaretPos++;
	setText(text);
	resetCaretBlink();
}

// ---- frame --------------------------------------------------------------------------------------

void CBaseUITextbox::onMouseDownOutside() {
	clearSelection();
	m_bActive = false;
	m_bBusy = false;
}

void CBaseUITextbox::update(bool *propagateClicks) {
	if (!m_bVisible) return;

	// Remembered before the base update, so that a change to active during that call can be told
	// from a box that already had the focus.
	const bool wasActive = m_bActive;
	CBaseUIElement::update(propagateClicks);

	// A box that was just clicked takes the focus from the application's screens.
	if (!wasActive && m_bActive && engine != nullptr && engine->getApp() != nullptr) {
		engine->getApp()->stealFocus();
		// Set again so that this box ends up active even if stealFocus cleared the flag.
		m_bActive = true;
	}

	Mouse *mouse = engine != nullptr ? engine->getMouse() : nullptr;
	if (mouse == nullptr) return;
	const float mouseX = mouse->getPos().x;
	const bool left = mouse->isLeftDown();
	const bool right = mouse->isRightDown();
	const bool anyButton = left || right;

	if (m_bActive && !m_bEnabled && left && !m_bMouseInside) m_bActive = false;

	// The text beam over the box, and during a drag that left it.
	if (m_bEnabled && ((m_bMouseInside && (m_bActive || !anyButton)) || (m_bActive && m_bBusy && anyButton && !m_bMouseInside)))
		mouse->setCursorType(CURSOR_TEXT);

	if (m_bActive) {
		// The caret flips each time the blink time has passed. Holding a button inside the box
		// restarts the wait with the caret shown, and so does being inactive, so a newly activated
		// box starts with a visible caret.
		if (engineTime() - m_fCaretBlinkTime >= ui_textbox_caret_blink_time.getFloat()) {
			m_bCaretVisible = !m_bCaretVisible;
			m_fCaretBlinkTime = engineTime();
		}
		if (anyButton && m_bMouseInside) resetCaretBlink();
	} else {
		resetCaretBlink();
	}

	// Both flags last for one press of the left button. A press that began outside an inactive box
	// stays marked until the release, so dragging it into the box selects nothing.
	if (!left) {
		m_bSelectionAnchorSet = false;
		m_bPressStartedOutside = false;
	} else if (!m_bMouseInside && !m_bActive) {
		m_bPressStartedOutside = true;
	}

	if (!(isBusy() && m_bActive && anyButton && !m_bPressStartedOutside && m_sText.length() > 0)) return;

	resetCaretBlink();
	const float width = m_vSize.x;
	const int mx = static_cast<int>(mouseX - m_vPos.x);
	if (left) {
		// Dragging towards an edge scrolls an overflowing text.
		if (m_fTextWidth > width) {
			// The outer 15 percent at each side scrolls on every update. In a box 200 wide, the
			// left zone moves 3 pixels at a time and the right zone 1; beyond the edge the step
			// grows with the distance, so 20 pixels outside either side gives 11.
			const float m = mouseX - m_vPos.x;
			bool scrolled = false;
			if (m < 0.15f * width) {
				m_fScrollOffset += static_cast<float>(m < 0.0f ? static_cast<int>(std::fabs(m)) / 2 + 1 : 3);
				scrolled = true;
			} else if (m > 0.85f * width) {
				m_fScrollOffset -= static_cast<float>(m > width ? static_cast<int>(std::fabs(m - width) / 2.0f + 1.0f) : 1);
				scrolled = true;
			}
			if (scrolled) {
				// The limit is the scroll at which the text's start reaches the left margin: 56
				// for a text of 150 in a width of 100 with a margin of 3.
				const int most = static_cast<int>(m_fTextWidth - width + 2.0f * static_cast<float>(margin()));
				m_fScrollOffset = static_cast<float>(std::clamp(static_cast<int>(m_fScrollOffset), 0, std::max(most, 0)));
			}
		}

		// The anchor is fixed on the first update of a press, and later updates move only the
		// other end. A mouse left of the first boundary gives -1 and keeps the previous start
		// index.
		if (!m_bSelectionAnchorSet) {
			m_bSelectionAnchorSet = true;
			const int start = indexAtX(mx);
			if (start >= 0) m_iSelectStart = start;
			m_iSelectStartX = static_cast<int>(widthBefore(m_iSelectStart));
		}
		const int end = indexAtX(mx);
		// Left of the text the selection runs to index 0. The caret follows this end, which
		// deleteSelectedText relies on.
		m_iSelectEnd = end >= 0 ? end : 0;
		m_iCaretPos = m_iSelectEnd;
	} else if (!hasSelectedText()) {
		// With only the right button down the caret moves to the mouse, but an existing selection
		// and its caret are left as they are.
		const int at = indexAtX(mx);
		if (at >= 0) m_iCaretPos = at;
	}
	updateCaretX();
}

void CBaseUITextbox::draw(Graphics *g) {
	if (!m_bVisible) return;

	const int x = static_cast<int>(m_vPos.x);
	const int y = static_cast<int>(m_vPos.y);
	const int width = static_cast<int>(m_vSize.x);
	const int height = static_cast<int>(m_vSize.y);

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(x, y, width, height);
	}
	if (m_bDrawFrame) {
		// Either of the two shades being non-zero selects the two-tone frame; with both at 0 the
		// plain frame colour is used.
		if (m_frameBrightColor != 0 || m_frameDarkColor != 0) {
			g->drawRect(x, y, width, height, m_frameDarkColor, m_frameBrightColor, m_frameBrightColor, m_frameDarkColor);
		} else {
			g->setColor(m_frameColor);
			g->drawRect(x, y, width, height);
		}
	}

	// Background and frame need no font, but everything below does, including the caret, which
	// asks the font for its DPI.
	if (m_font == nullptr) return;
	g->pushClipRect(Rect(m_vPos.x + 1.0f, m_vPos.y + 1.0f, m_vSize.x - 1.0f, m_vSize.y));

	const float textX = m_vPos.x + static_cast<float>(m_iTextOffsetX) + m_fScrollOffset;
	if (hasSelectedText()) {
		// The highlight spans from the anchor to the caret, whichever is further left. Both are
		// relative to the text's start, so adding textX applies the current scroll to them.
		const int xc = static_cast<int>(textX + static_cast<float>(m_iCaretX));
		const int xs = static_cast<int>(textX + static_cast<float>(m_iSelectStartX));
		g->setColor(SELECTION_COLOR);
		if (xc > xs)
			g->fillRect(xs, y + 1, xc - xs + 2, height - 1);
		else
			g->fillRect(xc, y + 1, xs - xc, height - 1);
	}

	// Drawn after the highlight so that the characters stay visible on top of it.
	drawText(g);

	if (m_bActive && m_bCaretVisible) {
		// Scale relative to 96 DPI. At scale 1 a box 20 high gets a caret of 14, starting 10 - 7 =
		// 3 below the top; at scale 2 a box 40 high gets 28.
		const float s = static_cast<float>(m_font->getDPI()) / 96.0f;
		const float caretHeight = std::round(m_vSize.y - 6.0f * s);
		const float half = std::round(caretHeight / 2.0f);
		g->setColor(m_caretColor);
		g->fillRect(static_cast<int>(textX + static_cast<float>(m_iCaretX)), static_cast<int>(m_vPos.y + m_vSize.y / 2.0f - half),
		            static_cast<int>(std::round(static_cast<float>(m_iCaretWidth) * s)), static_cast<int>(caretHeight));
	}

	g->popClipRect();
}

void CBaseUITextbox::drawText(Graphics *g) {
	if (m_font == nullptr) return;
	g->setColor(m_textColor);
	g->pushTransform();
	// The origin is cut to whole pixels, and its vertical part is the baseline computed in
	// setText.
	g->translate(static_cast<float>(static_cast<int>(m_vPos.x + static_cast<float>(m_iTextOffsetX) + m_fScrollOffset)),
	             static_cast<float>(static_cast<int>(m_vPos.y + static_cast<float>(m_iTextOffsetY))), 0.0f);
	g->drawString(m_font, getVisibleText());
	g->popTransform();
}
