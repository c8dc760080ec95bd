// The game's popup menu: a scroll view that a screen fills with text buttons and at most one text
// box, opens with a short flip, and closes when an entry is chosen, Enter is pressed in its text
// box, Escape is pressed or the mouse is pressed outside it. It reports the chosen entry as
// (text, id) to one callback.
//
// Usage by an owner: hide the element; begin; add entries; end; place the menu (usually at the
// mouse) and optionally clamp it to the screen; set the click callback; show the element. The
// owner adds the menu to one of its containers, which owns it.
#pragma once

#include <vector>

#include "gui/BoundCallback.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "ui/RovaUITooltip.h"

class Rova;
class RovaUIContextMenuButton;
class RovaUIContextMenuTextbox;

// The chosen entry's text and id.
using RovaUIContextMenuClickCallback = BoundCallback<EngineString, int>;

class RovaUIContextMenu : public CBaseUIScrollView {
public:
	RovaUIContextMenu(Rova *app, float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "",
	                  CBaseUIScrollView *parentScrollView = nullptr);
	~RovaUIContextMenu() override;

	// Starts a new fill: the entries of the previous one are put aside (deleted by the next update)
	// and the click callback is dropped.
	void begin(int minimumWidth = 0, bool bigStyle = false);
	RovaUIContextMenuButton *addButton(EngineString text, int id = -1);
	RovaUIContextMenuTextbox *addTextbox(EngineString text, int id = -1);
	// Sizes the entries and opens the menu; with clamp, a menu reaching past the top or bottom of
	// the screen is cut to fit and scrolls.
	void end(bool invertAnimation = false, bool clampUnderflowAndOverflowAndEnableScrollingIfNecessary = false);

	void setClickCallback(RovaUIContextMenuClickCallback callback) { m_clickCallback = std::move(callback); }
	void setMenuVisible(bool visible);

	static void clampToBottomScreenEdge(RovaUIContextMenu *menu);
	static void clampToRightScreenEdge(RovaUIContextMenu *menu);

	bool isVisible() override { return CBaseUIScrollView::isVisible() && m_bMenuVisible; }
	bool isMenuVisible() const { return m_bMenuVisible; }
	float getAnimation() const { return m_fAnimation; }
	size_t getScheduledForDeletionCount() const { return m_scheduledForDeletion.size(); }

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	void onMouseDownOutside() override;
	void onMoved() override;
	void onResized() override;

private:
	void onClick(CBaseUIButton *button);
	// Hides the menu and reports the text box's text and id.
	void onHitEnter(RovaUIContextMenuTextbox *textbox);
	// Hides the menu first, then calls the callback (which may begin a new fill of this menu).
	void report(EngineString text, int id);
	void deleteScheduled();
	int margin() const;
	int entryHeight() const;

	Rova *m_rova;
	CBaseUIScrollView *m_parentScrollView;
	RovaUIContextMenuTextbox *m_containedTextbox = nullptr;
	RovaUIContextMenuClickCallback m_clickCallback;

	int m_iYCounter = 0;
	int m_iWidthCounter = 0;

	bool m_bMenuVisible = false;
	float m_fAnimation = 0.0f;
	bool m_bInvertAnimation = false;
	bool m_bBigStyle = false;
	bool m_bClampUnderflowAndOverflowAndEnableScrollingIfNecessary = false;

	// Entries of a previous fill; never deleted inside their own click.
	std::vector<CBaseUIElement *> m_scheduledForDeletion;
};

class RovaUIContextMenuButton : public CBaseUIButton {
public:
	RovaUIContextMenuButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name, EngineString text, int id);

	void update(bool *propagateClicks) override;

	// Lines split at "\n", shown while the button is hovered.
	void setTooltipText(const EngineString &text) { m_tooltip.setText(text); }
	int getID() const { return m_iID; }

private:
	Rova *m_rova;
	int m_iID;
	RovaUITooltip m_tooltip;
};

class RovaUIContextMenuTextbox : public CBaseUITextbox {
public:
	RovaUIContextMenuTextbox(float xPos, float yPos, float xSize, float ySize, EngineString name, int id)
	    : CBaseUITextbox(xPos, yPos, xSize, ySize, std::move(name)), m_iID(id) {}

	int getID() const { return m_iID; }

private:
	int m_iID;
};
