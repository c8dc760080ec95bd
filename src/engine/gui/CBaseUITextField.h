// A read-only block of text in a scroll view: the text is broken into lines at spaces to the
// width of the view, and the view scrolls when the lines need more room.
//
// The scroll view's content holds one child, the TextObject, which measures, wraps and draws the
// text. A word containing a line break ("\n") ends the current line and is itself never drawn.
#pragma once

#include "Color.h"
#include "gui/CBaseUIScrollView.h"

class KlFont;

class CBaseUITextField : public CBaseUIScrollView {
public:
	class TextObject : public CBaseUIElement {
	public:
		TextObject(float xPos, float yPos, float xSize, float ySize, EngineString text);
		~TextObject() override = default;

		void draw(Graphics *g) override;
		// Measures the wrapped text and stores the size it needs (at least the parent's size plus
		// one pixel) straight into the element, without callbacks.
		void onResized() override;

		// Replaces the text and re-reads the font height; the next onResized wraps it.
		TextObject *setText(EngineString text);
		TextObject *setTextColor(Color textColor) { m_textColor = textColor; return this; }
		TextObject *setFont(KlFont *font) { m_font = font; updateFontHeight(); return this; }
		TextObject *setWrapWidth(float wrapWidth) { m_fWrapWidth = wrapWidth; return this; }
		TextObject *setParentHeight(float parentHeight) { m_fParentHeight = parentHeight; return this; }
		void updateFontHeight();

		const EngineString &getText() const { return m_sText; }
		Color getTextColor() const { return m_textColor; }
		KlFont *getFont() const { return m_font; }
		float getFontHeight() const { return m_fFontHeight; }
		float getWrapWidth() const { return m_fWrapWidth; }
		float getParentHeight() const { return m_fParentHeight; }

	private:
		static bool isLineBreak(const EngineString &word) { return word.find("\n") != -1; }

		float m_fWrapWidth = 0.0f;
		float m_fParentHeight = 0.0f;
		EngineString m_sText;
		Color m_textColor = 0xffffffff;
		KlFont *m_font = nullptr; // not owned
		float m_fFontHeight = 0.0f;
	};

	CBaseUITextField(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "", EngineString text = "");
	~CBaseUITextField() override = default;

	CBASE_UI_SETTER_FAMILY(CBaseUITextField)

	// Re-wraps the text to the new size and keeps the scroll offsets within range.
	void onResized() override;

	// Appends to the text without re-wrapping (the next resize wraps).
	CBaseUITextField *append(EngineString text);

	TextObject *getTextObject() const { return m_textObject; }

private:
	TextObject *m_textObject = nullptr; // owned by the content container
};
