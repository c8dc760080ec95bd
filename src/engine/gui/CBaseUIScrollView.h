// A viewport onto a larger area of content: the content lives in a container that the view moves
// relative to itself.
//
// The player scrolls by dragging anywhere in the view (past a resistance distance when the press
// began on a child that holds it), by the mouse wheel or by dragging a scrollbar; a drag leaves a
// kinetic after-scroll, and content pulled past either end springs back. Code scrolls with the
// scrollTo... members and the relative scrollX/scrollY, and fits the scrolled area to the children
// with setScrollSizeToContent. Every frame the view hides the children outside it and shows those
// inside.
//
// The scroll offset is the content's position relative to the view: 1 at rest at the top or left
// (the content starts one pixel inside), falling through 0 to negative values as the view shows
// content further down or right; at rest it stays within [min(view - content, 1), 1] per axis.
// Main thread only.
#pragma once

#include "Color.h"
#include "Rect.h"
#include "gui/CBaseUIElement.h"

class CBaseUIContainer;

class CBaseUIScrollView : public CBaseUIElement {
public:
	CBaseUIScrollView(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	~CBaseUIScrollView() override;

	// Key events go to the content.
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	CBASE_UI_SETTER_FAMILY(CBaseUIScrollView)

	// Deletes every scrolled child and forgets the scroll state until the next
	// setScrollSizeToContent.
	void clear();

	// Relative scrolling (the wheel uses these).
	void scrollY(int delta, bool animated = true);
	void scrollX(int delta, bool animated = true);
	// Absolute scrolling, clamped into the allowed range; slow animations take 0.15 s, fast ones
	// 0.035 s.
	void scrollToY(int y, bool animated = true) { scrollToY(y, animated, true); }
	void scrollToX(int x, bool animated = true) { scrollToX(x, animated, true); }
	void scrollToY(int y, bool animated, bool slow);
	void scrollToX(int x, bool animated, bool slow);
	// Scrolls a direct child of the content so that it ends up relativeOffsetY pixels below the
	// view's top (as far as the range allows).
	void scrollToElement(CBaseUIElement *element, int relativeOffsetY = 0, bool animated = true);
	void scrollToTop();
	void scrollToBottom();
	void scrollToLeft();
	void scrollToRight();

	// The scrolled area becomes the children's bounding box plus the border.
	CBaseUIScrollView *setScrollSizeToContent(int border = 5);

	void updateScrollbars();
	void updateClipping();

	// ---- settings ---------------------------------------------------------------------------------
	CBaseUIScrollView *setStickToBottom(bool stickToBottom) { m_bStickToBottom = stickToBottom; return this; }
	CBaseUIScrollView *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUIScrollView *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	CBaseUIScrollView *setDrawScrollbars(bool drawScrollbars) { m_bDrawScrollbars = drawScrollbars; return this; }
	CBaseUIScrollView *setClipping(bool clipping) { m_bClipping = clipping; return this; }
	CBaseUIScrollView *setBackgroundColor(Color color) { m_backgroundColor = color; return this; }
	CBaseUIScrollView *setFrameColor(Color color) { m_frameColor = color; return this; }
	CBaseUIScrollView *setFrameBrightColor(Color color) { m_frameBrightColor = color; return this; }
	CBaseUIScrollView *setFrameDarkColor(Color color) { m_frameDarkColor = color; return this; }
	CBaseUIScrollView *setScrollbarColor(Color color) { m_scrollbarColor = color; return this; }
	CBaseUIScrollView *setScrollMouseWheelMultiplier(float multiplier) { m_fScrollMouseWheelMultiplier = multiplier; return this; }
	CBaseUIScrollView *setScrollbarSizeMultiplier(float multiplier) { m_fScrollbarSizeMultiplier = multiplier; return this; }
	CBaseUIScrollView *setBlockScrolling(bool block) { m_bBlockScrolling = block; return this; }
	CBaseUIScrollView *setHorizontalScrolling(bool horizontal) { m_bHorizontalScrolling = horizontal; return this; }
	CBaseUIScrollView *setVerticalScrolling(bool vertical) { m_bVerticalScrolling = vertical; return this; }
	CBaseUIScrollView *setScrollResistance(int resistance) { m_iScrollResistance = resistance; return this; }

	CBaseUIContainer *getContainer() const { return m_container; }
	Vector2 getScrollPos() const { return m_vScrollPos; }
	Vector2 getScrollSize() const { return m_vScrollSize; }
	Vector2 getScrollTarget() const { return m_vScrollTarget; }
	Rect getVerticalScrollbar() const { return m_verticalScrollbar; }
	Rect getHorizontalScrollbar() const { return m_horizontalScrollbar; }
	int getScrollResistance() const { return m_iScrollResistance; }
	bool isScrolling() const { return m_bScrolling; }
	bool isScrollbarScrolling() const { return m_bScrollbarScrolling; }

	// ---- frame ----------------------------------------------------------------------------------
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	bool isBusy() override;

	void onResized() override;
	void onMoved() override;
	void onFocusStolen() override;
	void onEnabled() override;
	void onDisabled() override;
	void onMouseDownInside() override;
	void onMouseDownOutside() override;
	void onMouseUpInside() override { m_bBusy = false; }
	void onMouseUpOutside() override { m_bBusy = false; }

private:
	// The range an axis may rest in: [min(view - content, 1), 1].
	static float clampToRange(float value, float viewSize, float scrollSize);
	// Springs one axis back into range and follows a remaining target.
	void bounceAndKinetic(float *scrollPos, float *scrollTarget, float viewSize, float scrollSize);
	// A content area smaller than the view slides back to the rest position 1.
	void returnToRestIfSmaller();
	void stopScrollAnimations();
	void moveContentToScrollPos();

	bool m_bStickToBottom = false;
	CBaseUIContainer *m_container = nullptr; // owned

	bool m_bDrawFrame = true;
	bool m_bDrawBackground = true;
	bool m_bDrawScrollbars = true;
	bool m_bClipping = true;

	Color m_backgroundColor = 0xff000000;
	Color m_frameColor = 0xffffffff;
	Color m_frameBrightColor = 0;
	Color m_frameDarkColor = 0;
	Color m_scrollbarColor = 0xaaffffff;

	Vector2 m_vScrollPos{1.0f, 1.0f};
	Vector2 m_vScrollPosAtDragStart;
	Vector2 m_vDragAnchor;
	float m_fScrollMouseWheelMultiplier = 1.0f;
	float m_fScrollbarSizeMultiplier = 1.0f;
	Rect m_verticalScrollbar;
	Rect m_horizontalScrollbar;

	bool m_bScrolling = false;
	bool m_bScrollbarScrolling = false;
	bool m_bScrollbarIsVertical = false;
	bool m_bBlockScrolling = false;
	bool m_bHorizontalScrolling = true;
	bool m_bVerticalScrolling = true;
	bool m_bFirstScrollSizeToContent = true;

	Vector2 m_vScrollSize{1.0f, 1.0f};
	Vector2 m_vLastMousePos;
	Vector2 m_vPressStartPos;
	Vector2 m_vScrollTarget;
	Vector2 m_vKineticVelocity;
	bool m_bAutoScrollingX = false;
	bool m_bAutoScrollingY = false;
	int m_iPrevScrollDeltaX = 0;
	bool m_bPressStartValid = false;
	int m_iScrollResistance;
};
