// The widgets of a key-binding row of the settings screen: the binding button, which may refuse
// the left mouse button as the captured key, and the label that shows the bound key's name.
#pragma once

#include "gui/CBaseUILabel.h"
#include "ui/RovaUIButton.h"

class ConVar;

class RovaOptionsMenuKeyBindButton : public RovaUIButton {
public:
	RovaOptionsMenuKeyBindButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text)
	    : RovaUIButton(app, xPos, yPos, xSize, ySize, std::move(name), std::move(text)) {}

	void setDisallowLeftMouseClick(bool disallow) { m_bDisallowLeftMouseClick = disallow; }
	bool isLeftMouseClickDisallowed() const { return m_bDisallowLeftMouseClick; }

private:
	bool m_bDisallowLeftMouseClick = false;
};

class RovaOptionsMenuKeyBindLabel : public CBaseUILabel {
public:
	RovaOptionsMenuKeyBindLabel(float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text, ConVar *key,
	                            CBaseUIButton *keyBindButton)
	    : CBaseUILabel(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_key(key), m_keyBindButton(keyBindButton) {}

	// Shows the bound key's name (its code too when the name is unknown), or "<UNBOUND>".
	void update(bool *propagateClicks) override;
	// A click on the label is a click on its binding button.
	void onMouseUpInside() override;

	static constexpr Color TEXT_COLOR_BOUND = 0xffffd700;
	static constexpr Color TEXT_COLOR_UNBOUND = 0xffbb0000;

private:
	ConVar *m_key;
	CBaseUIButton *m_keyBindButton;
};
