// The toolkit's push button: optional background and frame, one line of text centred with a
// one-pixel drop shadow, hover and press outlines, and two click callbacks fired when a press
// that began on the button ends on it.
//
// The text is measured with the font and the measured size kept, so callers can size the button
// to its text. The font is "FONT_DEFAULT" unless set; without one nothing is measured or drawn as
// text.
#pragma once

#include "Color.h"
#include "gui/BoundCallback.h"
#include "gui/CBaseUIElement.h"

class KlFont;
class CBaseUIButton;

using ButtonClickCallback = BoundCallback<CBaseUIButton *>;
using ButtonClickVoidCallback = BoundCallback<>;

class CBaseUIButton : public CBaseUIElement {
public:
	CBaseUIButton(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "",
	              EngineString text = "");
	~CBaseUIButton() override = default;

	CBASE_UI_SETTER_FAMILY(CBaseUIButton)

	void draw(Graphics *g) override;
	void onResized() override { updateStringMetrics(); }
	void onMouseUpInside() override { onClicked(); }

	// Fires the click callback with the button, then the one without arguments.
	virtual void onClicked();
	virtual void drawText(Graphics *g);

	CBaseUIButton *setText(EngineString text);
	CBaseUIButton *setFont(KlFont *font);
	CBaseUIButton *setSizeToContent(int horizontalBorder = 1, int verticalBorder = 1);

	CBaseUIButton *setClickCallback(ButtonClickCallback callback) { m_clickCallback = std::move(callback); return this; }
	CBaseUIButton *setClickCallback(ButtonClickVoidCallback callback) { m_clickVoidCallback = std::move(callback); return this; }

	CBaseUIButton *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUIButton *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	// The text starts 2 pixels from the left edge; takes effect at the next measurement.
	CBaseUIButton *setTextLeft(bool textLeft) { m_bTextLeft = textLeft; return this; }
	CBaseUIButton *setFrameColor(Color frameColor) { m_frameColor = frameColor; return this; }
	CBaseUIButton *setBackgroundColor(Color backgroundColor) { m_backgroundColor = backgroundColor; return this; }
	CBaseUIButton *setTextColor(Color textColor) { m_textColor = textColor; return this; }
	Color getTextColor() const { return m_textColor; }
	// 0 means textColor.
	CBaseUIButton *setTextBrightColor(Color textBrightColor) { m_textBrightColor = textBrightColor; return this; }
	Color getTextBrightColor() const { return m_textBrightColor; }
	// The shadow; 0 means textColor inverted at full alpha.
	CBaseUIButton *setTextDarkColor(Color textDarkColor) { m_textDarkColor = textDarkColor; return this; }

	const EngineString &getText() const { return m_sText; }
	KlFont *getFont() const { return m_font; }
	float getStringWidth() const { return m_fStringWidth; }
	float getStringHeight() const { return m_fStringHeight; }

	// Four one-pixel lines in the current colour, `distance` pixels outside the button.
	void drawHoverRect(Graphics *g, int distance);

protected:
	void updateStringMetrics();
	// The font's DPI over 96; 1 without a font.
	float dpiScale() const;

	bool m_bDrawFrame = true;
	bool m_bDrawBackground = true;
	bool m_bTextLeft = false;
	Color m_frameColor = 0xffffffff;
	Color m_backgroundColor = 0xff000000;
	Color m_textColor = 0xffffffff;
	Color m_textBrightColor = 0;
	Color m_textDarkColor = 0;

	KlFont *m_font = nullptr; // not owned
	EngineString m_sText;
	float m_fStringWidth = 0.0f;
	float m_fStringHeight = 0.0f;

	ButtonClickVoidCallback m_clickVoidCallback;
	ButtonClickCallback m_clickCallback;
};
