// One entry of the song browser's carousel: a skinned bar drawn from the skin's
// "menu-button-background" image that slides in from the right edge, leans out while hovered,
// pushes its neighbours apart, follows the scroll speed, and reports selection and right clicks to
// the song browser. Folders, sets and difficulties derive from it.
#pragma once

#include <atomic>
#include <vector>

#include "Color.h"
#include "gui/CBaseUIButton.h"

class CBaseUIScrollView;
class ConVar;
class KlFont;
class Rova;
class RovaDatabaseBeatmap;
class RovaSongBrowser;
class RovaUIContextMenu;

// A colour from four settings of ARGB components, each read as an int clamped to 0..255.
Color argbFromSettings(const ConVar &a, const ConVar &r, const ConVar &g, const ConVar &b);

class RovaUISongBrowserButton : public CBaseUIButton {
public:
	// The transparent border of the "menu-button-background" image, in 1x image pixels: it never
	// takes the mouse, and neighbours overlap by it.
	static constexpr int marginPixelsX = 9;
	static constexpr int marginPixelsY = 9;

	RovaUISongBrowserButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view, RovaUIContextMenu *contextMenu, float xPos,
	                        float yPos, float xSize, float ySize, EngineString name);
	// No animation may write into a freed button.
	~RovaUISongBrowserButton() override;

	RovaUISongBrowserButton *setVisible(bool visible) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onMouseInside() override;
	void onMouseOutside() override;
	void onClicked() override;

	// Size from the skin, position from the carousel and the four animations.
	virtual void updateLayout();
	virtual RovaDatabaseBeatmap *getDatabaseBeatmap() const { return nullptr; }
	virtual Color getActiveBackgroundColor() const;
	virtual Color getInactiveBackgroundColor() const;
	virtual void onSelected(bool wasSelected, bool autoSelectBottomMostChild, bool wasParentSelected) {
		(void)wasSelected, (void)autoSelectBottomMostChild, (void)wasParentSelected;
	}
	virtual void onRightMouseUpInside() {}

	void select(bool fireCallbacks = true, bool autoSelectBottomMostChild = true, bool wasParentSelected = true);
	void deselect() { m_bSelected = false; }
	void resetAnimations();
	void setTargetRelPosY(float y);
	// 0 none, 1 above the hovered button, 2 below it.
	void setMoveAwayState(int state);
	// The hit area's inset from the element bounds.
	Vector2 getActualOffset() const;
	void drawMenuButtonBackground(Graphics *g);

	bool isSelected() const { return m_bSelected; }
	const std::vector<RovaUISongBrowserButton *> &getChildren() const { return m_children; }
	bool isHiddenIfSelected() const { return m_bHideIfSelected; }
	int getSortCounter() const { return m_iSortCounter; }
	bool isSearchMatch() const { return m_bIsSearchMatch.load(); }
	void setIsSearchMatch(bool match) { m_bIsSearchMatch.store(match); }
	float getScale() const { return m_fScale; }
	float getHoverOffsetAnimation() const { return m_fHoverOffsetAnimation; }
	float getHoverMoveAwayAnimation() const { return m_fHoverMoveAwayAnimation; }
	int getMoveAwayState() const { return m_iMoveAwayState; }
	float getTargetRelPosY() const { return m_fTargetRelPosY; }

	// The engine time of the last hover sound (a class-wide throttle).
	static float getLastHoverSoundTime() { return s_fLastHoverSoundTime; }
	static void setLastHoverSoundTime(float time) { s_fLastHoverSoundTime = time; }

protected:
	// Every carousel button in the content in list order gets its move-away state from where it
	// stands to this one (0 for itself, 1 before, 2 after), or 0 with reset.
	void setMoveAwayStateOfAll(bool reset);
	void stopAnimations();

	Rova *m_rova;
	CBaseUIScrollView *m_view;
	RovaSongBrowser *m_songBrowser;
	RovaUIContextMenu *m_contextMenu;
	KlFont *m_songBrowserFont;
	KlFont *m_songBrowserFontBold;

	bool m_bSelected = false;
	std::vector<RovaUISongBrowserButton *> m_children;  // not owned

	bool m_bRightClick = false;
	bool m_bRightClickCheck = false;
	float m_fTargetRelPosY;
	float m_fScale = 1.0f;
	float m_fOffsetPercent = 0.0f;
	float m_fHoverOffsetAnimation = 0.0f;
	float m_fHoverMoveAwayAnimation = 0.0f;
	float m_fCenterOffsetAnimation = 0.0f;
	float m_fCenterOffsetVelocityAnimation = 0.0f;
	int m_iSortCounter;
	std::atomic<bool> m_bIsSearchMatch{true};
	bool m_bHideIfSelected = false;
	int m_iMoveAwayState = 0;

private:
	// The scroll speed share of the layout: how far the running scroll has still to go.
	float scrollVelocityTarget() const;

	static float s_fLastHoverSoundTime;
	static int s_iNextSortCounter;
};
