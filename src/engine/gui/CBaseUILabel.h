// Static text: optional background and frame, and one line of text placed left, centred or
// right, neither clipped nor shadowed. The measured text size is kept for sizing the label.
#pragma once

#include "Color.h"
#include "gui/CBaseUIElement.h"

class KlFont;

class CBaseUILabel : public CBaseUIElement {
public:
	enum TEXT_JUSTIFICATION {
		TEXT_JUSTIFICATION_LEFT = 0,
		TEXT_JUSTIFICATION_CENTERED = 1,
		TEXT_JUSTIFICATION_RIGHT = 2,
	};

	CBaseUILabel(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "",
	             EngineString text = "");
	~CBaseUILabel() override = default;

	CBASE_UI_SETTER_FAMILY(CBaseUILabel)

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override { CBaseUIElement::update(propagateClicks); }
	void onResized() override { updateStringMetrics(); }

	virtual void drawText(Graphics *g);

	CBaseUILabel *setText(EngineString text);
	CBaseUILabel *setFont(KlFont *font);
	// Sizes the label to the text as measured now; a later text does not resize it.
	CBaseUILabel *setSizeToContent(int horizontalBorder = 1, int verticalBorder = 1);

	CBaseUILabel *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUILabel *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	// Centres the text whatever the justification says.
	CBaseUILabel *setCenterText(bool centerText) { m_bCenterText = centerText; return this; }
	CBaseUILabel *setFrameColor(Color frameColor) { m_frameColor = frameColor; return this; }
	CBaseUILabel *setBackgroundColor(Color backgroundColor) { m_backgroundColor = backgroundColor; return this; }
	CBaseUILabel *setTextColor(Color textColor) { m_textColor = textColor; return this; }
	Color getTextColor() const { return m_textColor; }
	// 0 left, 1 centre, 2 right.
	CBaseUILabel *setTextJustification(int textJustification) { m_iTextJustification = textJustification; return this; }

	const EngineString &getText() const { return m_sText; }
	KlFont *getFont() const { return m_font; }
	float getStringWidth() const { return m_fStringWidth; }
	float getStringHeight() const { return m_fStringHeight; }

protected:
	void updateStringMetrics();

	KlFont *m_font = nullptr; // not owned
	EngineString m_sText;
	float m_fStringWidth = 0.0f;
	float m_fStringHeight = 0.0f;

	bool m_bDrawFrame = true;
	bool m_bDrawBackground = true;
	bool m_bCenterText = false;
	Color m_frameColor = 0xffffffff;
	Color m_backgroundColor = 0xff000000;
	Color m_textColor = 0xffffffff;
	int m_iTextJustification = TEXT_JUSTIFICATION_LEFT;
};
