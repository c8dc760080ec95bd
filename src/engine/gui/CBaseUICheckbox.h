// A button with a checked state: a click flips it and reports it through the change callback.
// Draws a square box, an inner filled square when checked, and the text right of the box.
#pragma once

#include "gui/CBaseUIButton.h"

class CBaseUICheckbox;

using CheckboxChangeCallback = BoundCallback<CBaseUICheckbox *>;

class CBaseUICheckbox : public CBaseUIButton {
public:
	CBaseUICheckbox(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "",
	                EngineString text = "");
	~CBaseUICheckbox() override = default;

	CBASE_UI_SETTER_FAMILY(CBaseUICheckbox)

	void draw(Graphics *g) override;

	// Flips the state, then fires the change callback.
	virtual CBaseUICheckbox *onPressed();

	// Nothing for the current value; otherwise flips through onPressed (with the callback) or,
	// without fireChangeEvent, silently.
	CBaseUICheckbox *setChecked(bool checked, bool fireChangeEvent = true);
	CBaseUICheckbox *setChangeCallback(CheckboxChangeCallback callback) {
		m_checkboxChangeCallback = std::move(callback);
		return this;
	}
	// Room for the text, the box and the gaps: the box is half the height wide, a quarter in.
	CBaseUICheckbox *setSizeToContent(int horizontalBorder = 1, int verticalBorder = 1);
	CBaseUICheckbox *setWidthToContent(int horizontalBorder = 1);

	bool isChecked() const { return m_bChecked; }

protected:
	bool m_bChecked = false;
	CheckboxChangeCallback m_checkboxChangeCallback;
};
