// The toolkit's window: a movable, resizable frame with a title bar (title, close and minimize
// buttons) above a content container that holds the window's widgets.
//
// A window opens and closes with a timed animation value, is dragged by its title bar and resized
// from eight five-pixel border zones with the matching cursor shape. A "core" window fills the
// screen, follows resolution changes, cannot be dragged or resized by its own zones, and shuts the
// engine down when closed. Subclasses draw extra content in drawCustomContent and react to
// onClosed. Main thread only.
#pragma once

#include "Color.h"
#include "gui/CBaseUIElement.h"

class CBaseUIButton;
class CBaseUIContainer;
class KlFont;

class CBaseUIWindow : public CBaseUIElement {
public:
	CBaseUIWindow(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	~CBaseUIWindow() override;

	CBASE_UI_SETTER_FAMILY(CBaseUIWindow)

	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	bool isActive() override;
	bool isBusy() override;

	void onResized() override;
	void onMoved() override;
	void onEnabled() override;
	void onDisabled() override;
	void onMouseDownInside() override;
	void onMouseUpInside() override;
	void onMouseUpOutside() override;

	// Drawn after the content, inside the window's clip rectangle.
	virtual void drawCustomContent(Graphics *g) { (void)g; }
	// A core window takes the new screen size; others ignore it.
	virtual void onResolutionChange(Vector2 newResolution);
	// A core window shuts the engine down; others do nothing.
	virtual void onClosed();

	// Both are ignored while the open or close animation runs.
	void open();
	void close();
	// Not for a core window: it only minimizes the application.
	void minimize();

	CBaseUIWindow *setTitle(EngineString title);
	CBaseUIWindow *enableCoreWindow();
	// Sizes the window around the content's children with the given borders; nothing when empty.
	CBaseUIWindow *setSizeToContent(int horizontalBorder = 1, int verticalBorder = 1);

	CBaseUIWindow *setFrameColor(Color frameColor) { m_frameColor = frameColor; return this; }
	CBaseUIWindow *setFrameBrightColor(Color frameBrightColor) { m_frameBrightColor = frameBrightColor; return this; }
	CBaseUIWindow *setFrameDarkColor(Color frameDarkColor) { m_frameDarkColor = frameDarkColor; return this; }
	CBaseUIWindow *setBackgroundColor(Color backgroundColor) { m_backgroundColor = backgroundColor; return this; }
	CBaseUIWindow *setTitleColor(Color titleColor) { m_titleColor = titleColor; return this; }
	CBaseUIWindow *setDrawFrame(bool drawFrame) { m_bDrawFrame = drawFrame; return this; }
	CBaseUIWindow *setDrawBackground(bool drawBackground) { m_bDrawBackground = drawBackground; return this; }
	CBaseUIWindow *setRoundedRectangle(bool roundedRectangle) { m_bRoundedRectangle = roundedRectangle; return this; }
	CBaseUIWindow *setDrawTitleBarLine(bool drawTitleBarLine) { m_bDrawTitleBarLine = drawTitleBarLine; return this; }
	CBaseUIWindow *setResizable(bool resizable) { m_bResizable = resizable; return this; }
	// The smallest size the border zones resize the window to.
	CBaseUIWindow *setMinimumSize(Vector2 minimumSize) { m_vMinimumSize = minimumSize; return this; }

	// Owners add their widgets here.
	CBaseUIContainer *getMainContainer() const { return m_mainContainer; }
	CBaseUIContainer *getTitleBarContainer() const { return m_titleBarContainer; }
	CBaseUIButton *getCloseButton() const { return m_closeButton; }
	CBaseUIButton *getMinimizeButton() const { return m_minimizeButton; }
	int getTitleBarHeight() const { return m_iTitleBarHeight; }
	const EngineString &getTitle() const { return m_sTitle; }
	Vector2 getMinimumSize() const { return m_vMinimumSize; }
	float getAnimation() const { return m_fAnimation; }
	bool isCoreWindow() const { return m_bCoreWindow; }
	bool isMoving() const { return m_bMoving; }
	bool isResizing() const { return m_bResizing; }
	int getResizeType() const { return m_iResizeType; }

protected:
	// Places the buttons, measures the title and sizes the title bar container.
	void updateTitleBarMetrics();
	// Border zones, their cursor, and (with mouseDown) the start of a move or resize.
	void updateWindowLogic(bool mouseDown);
	// The same for windows that can be dragged at all.
	void updateWindowLogicUnlessCore(bool mouseDown);

	KlFont *m_titleFont;  // belongs to the resource manager

private:
	// The running border drag follows the mouse.
	void resizeFromZones();

	Color m_frameColor = 0xffffffff;
	Color m_frameBrightColor = 0;
	Color m_frameDarkColor = 0;
	Color m_backgroundColor = 0xff000000;
	Color m_titleColor = 0xffffffff;

	bool m_bResizable = true;
	bool m_bCoreWindow = false;
	float m_fAnimation = 0.0f;
	bool m_bDrawFrame = true;
	bool m_bDrawBackground = true;
	bool m_bRoundedRectangle = false;
	bool m_bDrawTitleBarLine = true;

	CBaseUIContainer *m_titleBarContainer = nullptr;

protected:
	float m_fTitleWidth = 0.0f;
	float m_fTitleHeight = 0.0f;
	int m_iTitleBarHeight = 0;
	EngineString m_sTitle;

private:
	CBaseUIButton *m_closeButton = nullptr;     // owned by the title bar container
	CBaseUIButton *m_minimizeButton = nullptr;  // owned by the title bar container
	CBaseUIContainer *m_mainContainer = nullptr;

	bool m_bMoving = false;
	Vector2 m_vMousePosAtPress;
	Vector2 m_vPosAtPress;
	Vector2 m_vMinimumSize;
	bool m_bResizing = false;
	int m_iResizeType = 0;
	Vector2 m_vSizeAtPress;
};
