// The toolkit's one-line text entry: a framed box with a blinking caret, a mouse or Ctrl+A
// selection, clipboard keys, justification, horizontal scrolling of text wider than the box, an
// optional password mode (one '*' per character) and an Enter flag its owner polls.
//
// It takes keys only while active. A press inside activates it and it stays active (keepActive)
// until a press outside, Escape or a stolen focus. While active it consumes every key event, so
// nothing after it in the listener chain sees one. Main thread only.
#pragma once

#include "Color.h"
#include "gui/CBaseUIElement.h"

class KlFont;

class CBaseUITextbox : public CBaseUIElement {
public:
	CBaseUITextbox(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	~CBaseUITextbox() override = default;

	void onKeyDown(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	CBASE_UI_SETTER_FAMILY(CBaseUITextbox)

	// Stores the text and lays it out again; every edit ends here.
	virtual CBaseUITextbox *setText(EngineString text);
	// Draws the text alone; subclasses draw previews behind it.
	virtual void drawText(Graphics *g);

	const EngineString &getText() const { return m_sText; }
	// The text as shown: the text itself, or one '*' per character in password mode.
	EngineString getVisibleText() const;
	void clear();
	CBaseUITextbox *setFont(KlFont *font);
	KlFont *getFont() const { return m_font; }

	// Takes the keys at once, as if the box had been clicked.
	void focus(bool moveCaretToEnd = true);
	void moveCaretToEnd();
	// True once per Enter press.
	bool hitEnter();

	void deleteSelectedText();
	void pasteClipboard();
	bool hasSelectedText() const { return m_iSelectStart != m_iSelectEnd; }
	EngineString getSelectedText() const;

	void resetCaretBlink();
	void updateCaretX();
	void scrollToCaret();
	void snapCaretToRightMargin();
	void clampLeftAlignedScroll();

	CBaseUITextbox *setTextColor(Color color) { m_textColor = color; return this; }
	CBaseUITextbox *setFrameColor(Color color) { m_frameColor = color; return this; }
	CBaseUITextbox *setFrameBrightColor(Color color) { m_frameBrightColor = color; return this; }
	CBaseUITextbox *setFrameDarkColor(Color color) { m_frameDarkColor = color; return this; }
	CBaseUITextbox *setCaretColor(Color color) { m_caretColor = color; return this; }
	CBaseUITextbox *setBackgroundColor(Color color) { m_backgroundColor = color; return this; }
	Color getBackgroundColor() const { return m_backgroundColor; }
	CBaseUITextbox *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUITextbox *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	// 0 left, 1 centred, 2 right.
	CBaseUITextbox *setTextJustification(int justification) { m_iJustification = justification; return this; }
	CBaseUITextbox *setPasswordMode(bool passwordMode) { m_bPasswordMode = passwordMode; return this; }
	CBaseUITextbox *setCaretWidth(int caretWidth) { m_iCaretWidth = caretWidth; return this; }

	int getCaretPos() const { return m_iCaretPos; }
	int getCaretX() const { return m_iCaretX; }
	int getSelectStart() const { return m_iSelectStart; }
	int getSelectEnd() const { return m_iSelectEnd; }
	int getTextOffsetX() const { return m_iTextOffsetX; }
	int getTextOffsetY() const { return m_iTextOffsetY; }
	float getScrollOffset() const { return m_fScrollOffset; }
	float getTextWidth() const { return m_fTextWidth; }
	bool isCaretVisible() const { return m_bCaretVisible; }

	// ---- frame ----------------------------------------------------------------------------------
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	void onResized() override { setText(m_sText); }
	void onFocusStolen() override { clearSelection(); }
	void onMouseDownInside() override { m_bBusy = true; }
	void onMouseDownOutside() override;
	void onMouseUpInside() override { m_bBusy = false; }
	void onMouseUpOutside() override { m_bBusy = false; }

protected:
	void clearSelection();
	// The character boundary under a mouse x relative to pos.x, or -1 when none lies at or left
	// of it.
	int indexAtX(int x) const;
	float widthOf(const EngineString &text) const;
	// Width of the shown text's first count characters.
	float widthBefore(int count) const;

	bool m_bPasswordMode = false;
	EngineString m_sText;
	KlFont *m_font = nullptr; // belongs to the resource manager

	Color m_textColor = 0xffffffff;
	Color m_frameColor = 0xffffffff;
	Color m_frameBrightColor = 0;
	Color m_frameDarkColor = 0;
	Color m_caretColor = 0xffffffff;
	Color m_backgroundColor = 0xff000000;

	bool m_bPressStartedOutside = false;
	bool m_bDrawFrame = true;
	bool m_bDrawBackground = true;
	bool m_bCaretVisible = false;

	int m_iTextOffsetX;
	int m_iTextOffsetY = 0;
	float m_fScrollOffset = 0.0f;
	int m_iCaretPos = 0;
	int m_iCaretX = 0;
	int m_iCaretWidth = 2;
	int m_iJustification = 0;
	float m_fCaretBlinkTime = 0.0f;
	float m_fTextWidth = 0.0f;

	bool m_bHitEnter = false;
	bool m_bSelectionAnchorSet = false;
	int m_iSelectStart = 0;
	int m_iSelectEnd = 0;
	int m_iSelectStartX = 0;
};
