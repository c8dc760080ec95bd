// The toolkit's movable, resizable window.
#include "gui/CBaseUIWindow.h"

#include <algorithm>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rect.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"

namespace {

// Builds a window out of two containers, a title bar strip holding the buttons and the content
// below it, and keeps both aligned when the window moves or changes size. A mouse press records
// the mouse point and the window's position and size, then picks a resize or a move; update
// derives the new geometry from that record each frame until the release. Opening and closing run
// through m_fAnimation: open raises it, close lowers it, and update hides the window once it reads
// 0. Drawing goes from background and content to the title bar, with the button symbols last.
ConVar ui_window_animspeed("ui_window_animspeed", 0.29f, FCVAR_NONE);
// Kept so configurations that set it still load; windows draw no shadow.
ConVar ui_window_shadow_radius("ui_window_shadow_radius", 13.0f, FCVAR_NONE);

// The title font: a bold sans face of our own font folder.
constexpr const char *TITLE_FONT_FILE = "DejaVuSans-Bold.ttf";

// Cursor shapes of the border zones (the environment's numbering).
constexpr int CURSOR_SIZE_H = 2;
constexpr int CURSOR_SIZE_V = 3;
// This diagonal serves the bottom left and top right corners; the next one serves the top left and
// bottom right.
constexpr int CURSOR_SIZE_HV = 4;
constexpr int CURSOR_SIZE_VH = 5;

// The zone thickness is in plain pixels, whatever the DPI.
constexpr float ZONE = 5.0f;

float dpiScale() { return env != nullptr ? env->getDPIScale() : 1.0f; }

// The lower bound is tested first, so a value below lo yields lo even where hi is smaller still.
float clampSize(float v, float lo, float hi) { return v < lo ? lo : std::min(v, hi); }

// A title bar button whose frame colour the window reads to draw its symbol in.
class TitleBarButton : public CBaseUIButton {
public:
	using CBaseUIButton::CBaseUIButton;
	Color getFrameColor() const { return m_frameColor; }
};

// The cast is valid just for buttons created as TitleBarButton, which the constructor does for
// both the close and the minimize button.
Color frameColorOf(CBaseUIButton *button) { return static_cast<TitleBarButton *>(button)->getFrameColor(); }

}  // namespace

CBaseUIWindow::CBaseUIWindow(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, name) {
	const float s = dpiScale();
	const int buttonSize = static_cast<int>(13.0f * s);

	m_titleFont = engine->getResourceManager()->loadFont(TITLE_FONT_FILE, "FONT_WINDOW_TITLE", 13, true, env->getDPI());

	// Without a font the bar would be 12 pixels high at scale 1, lower than the 13 pixel buttons,
	// so the next line raises it to 13 + 4 = 17.
	m_iTitleBarHeight = static_cast<int>((m_titleFont != nullptr ? m_titleFont->getHeight() : 0.0f) + 12.0f * s);
	if (m_iTitleBarHeight < buttonSize) m_iTitleBarHeight = static_cast<int>(static_cast<float>(buttonSize) + 4.0f * s);

	m_titleBarContainer = new CBaseUIContainer(xPos, yPos, xSize, static_cast<float>(m_iTitleBarHeight), "titlebarcontainer");

	const float bs = static_cast<float>(buttonSize);
	// The space above a button doubles as the margin at the right edge: a 17 pixel bar gives (17 -
	// 13) / 2 = 2, which puts the close button's left side 15 pixels from the window's right edge.
	const float inset = static_cast<float>((m_iTitleBarHeight - buttonSize) / 2);
	const float buttonY = static_cast<float>(m_iTitleBarHeight / 2 - buttonSize / 2);

	m_closeButton = new TitleBarButton(xSize - bs - inset, buttonY, bs, bs, "", "");
	m_closeButton->setDrawFrame(false);
	m_closeButton->setClickCallback(ButtonClickVoidCallback(this, &CBaseUIWindow::close));

	m_minimizeButton =
	    new TitleBarButton(xSize - 2.0f * bs - inset - static_cast<float>(static_cast<int>(6.0f * s)), buttonY, bs, bs, "", "");
	m_minimizeButton->setDrawFrame(false);
	// Stays hidden until enableCoreWindow shows it, because minimize has no effect on other
	// windows.
	m_minimizeButton->setVisible(false);
	m_minimizeButton->setClickCallback(ButtonClickVoidCallback(this, &CBaseUIWindow::minimize));

	m_titleBarContainer->addBaseUIElement(m_minimizeButton);
	m_titleBarContainer->addBaseUIElement(m_closeButton);

	const float titleBarContainerHeight = m_titleBarContainer->getSize().y;
	m_mainContainer = new CBaseUIContainer(xPos, yPos + titleBarContainerHeight, xSize, ySize - titleBarContainerHeight, "maincontainer");

	m_vMinimumSize = Vector2(100.0f * s, 90.0f * s);
	m_sTitle = name;
	// Needs the buttons, the title bar container and the title from above. It also caches the
	// title's size, which draw uses for centring.
	updateTitleBarMetrics();
	m_bVisible = false;

	// A window reaching below the screen is shortened to fit.
	const int screenHeight = static_cast<int>(engine->getScreenSize().y);
	if (yPos + ySize > static_cast<float>(screenHeight)) setSizeY(static_cast<float>(screenHeight) - 12.0f * s);
}

CBaseUIWindow::~CBaseUIWindow() {
	// The two buttons are not deleted here, since they belong to the title bar container.
	delete m_mainContainer;
	delete m_titleBarContainer;
}

// ---- open and close ------------------------------------------------------------------------------

void CBaseUIWindow::open() {
	// A window that is still closing counts as animating, so it cannot be reopened until the
	// animation has finished.
	if (anim->isAnimating(&m_fAnimation) || m_bVisible) return;

	setVisible(true);
	if (m_bCoreWindow) {
		m_fAnimation = 1.0f;
	} else {
		// Not 0: update hides a window whose animation value is 0.
		m_fAnimation = 0.001f;
		anim->moveQuadOut(&m_fAnimation, 1.0f, ui_window_animspeed.getFloat(), 0.0f, false);
	}
}

void CBaseUIWindow::close() {
	if (anim->isAnimating(&m_fAnimation)) return;

	m_fAnimation = 1.0f;
	// The window stays visible while the value falls from 1 to 0; hiding it is left to update.
	// onClosed therefore runs at the start of the closing animation, not at its end.
	anim->moveQuadInOut(&m_fAnimation, 0.0f, ui_window_animspeed.getFloat(), 0.0f, false);
	onClosed();
}

void CBaseUIWindow::minimize() {
	if (m_bCoreWindow && env != nullptr) env->minimize();
}

void CBaseUIWindow::onClosed() {
	if (m_bCoreWindow) engine->shutdown();
}

void CBaseUIWindow::onResolutionChange(Vector2 newResolution) {
	// One pixel less than the screen, because draw fills width + 1 by height + 1: a 1920 pixel
	// screen gives a width of 1919 and a fill of 1920.
	if (m_bCoreWindow) setSize(newResolution.x - 1.0f, newResolution.y - 1.0f);
}

// ---- setters -------------------------------------------------------------------------------------

CBaseUIWindow *CBaseUIWindow::setTitle(EngineString title) {
	m_sTitle = std::move(title);
	// The title's width is cached, so a new text has to be measured again or draw would centre it
	// by the old width.
	updateTitleBarMetrics();
	return this;
}

CBaseUIWindow *CBaseUIWindow::enableCoreWindow() {
	m_bCoreWindow = true;
	m_minimizeButton->setVisible(true);
	setPos(0, 0);
	const Vector2 screen = engine->getScreenSize();
	setSize(static_cast<float>(static_cast<int>(screen.x) - 1), static_cast<float>(static_cast<int>(screen.y) - 1));
	return this;
}

CBaseUIWindow *CBaseUIWindow::setSizeToContent(int horizontalBorder, int verticalBorder) {
	const auto &elements = m_mainContainer->getElements();
	if (elements.empty()) return this;

	int width = horizontalBorder;
	int height = verticalBorder;
	for (CBaseUIElement *element : elements) {
		// Relative positions make the result independent of where the window stands. The border is
		// added on the right and bottom alone: a child at x 10 with width 100 and border 1 asks
		// for 111 pixels.
		width = std::max(width, static_cast<int>(element->getRelPos().x + element->getSize().x + static_cast<float>(horizontalBorder)));
		height = std::max(height, static_cast<int>(element->getRelPos().y + element->getSize().y + static_cast<float>(verticalBorder)));
	}
	// The children are measured inside the content container, so the title bar's height comes on
	// top.
	setSize(static_cast<float>(width), static_cast<float>(height) + m_titleBarContainer->getSize().y);
	return this;
}

// ---- layout --------------------------------------------------------------------------------------

void CBaseUIWindow::updateTitleBarMetrics() {
	const float width = m_vSize.x;
	const float titleBarHeight = static_cast<float>(m_iTitleBarHeight);

	const Vector2 closeSize = m_closeButton->getSize();
	// Centres the button vertically and repeats that gap at the right: with a 17 pixel bar and a
	// 13 pixel button, x is width - 13 - 2 and y is 2.
	m_closeButton->setRelPos(width - closeSize.x - (titleBarHeight - closeSize.x) / 2.0f, titleBarHeight / 2.0f - closeSize.y / 2.0f);
	const Vector2 minimizeSize = m_minimizeButton->getSize();
	m_minimizeButton->setRelPos(width - 2.0f * minimizeSize.x - (titleBarHeight - minimizeSize.x) / 2.0f - 6.0f,
	                            titleBarHeight / 2.0f - minimizeSize.y / 2.0f);

	m_fTitleWidth = m_titleFont != nullptr ? m_titleFont->getStringWidth(m_sTitle) : 0.0f;
	m_fTitleHeight = m_titleFont != nullptr ? m_titleFont->getHeight() : 0.0f;

	m_titleBarContainer->setSize(width, titleBarHeight);
}

void CBaseUIWindow::onMoved() {
	m_titleBarContainer->setPos(m_vPos);
	// The content starts directly below the title bar, so its y is offset by the bar's height.
	m_mainContainer->setPos(m_vPos.x, m_vPos.y + m_titleBarContainer->getSize().y);
	updateTitleBarMetrics();
}

void CBaseUIWindow::onResized() {
	updateTitleBarMetrics();
	// The content gets the height the title bar leaves: a 400 pixel window with a 28 pixel bar has
	// 372 pixels of content.
	m_mainContainer->setSize(m_vSize.x, m_vSize.y - m_titleBarContainer->getSize().y);
}

void CBaseUIWindow::onEnabled() {
	m_mainContainer->setEnabled(true);
	m_titleBarContainer->setEnabled(true);
}

void CBaseUIWindow::onDisabled() {
	// A press still held is dropped, so the window's own flag no longer makes isBusy true while it
	// is disabled.
	m_bBusy = false;
	m_mainContainer->setEnabled(false);
	m_titleBarContainer->setEnabled(false);
}

// ---- input ---------------------------------------------------------------------------------------

void CBaseUIWindow::onKeyDown(KeyboardEvent &e) {
	// Keys go to the content and not to the title bar. The visibility test matters because the
	// window manager passes key events to hidden windows too.
	if (m_bVisible) m_mainContainer->onKeyDown(e);
}

void CBaseUIWindow::onKeyUp(KeyboardEvent &e) {
	if (m_bVisible) m_mainContainer->onKeyUp(e);
}

void CBaseUIWindow::onChar(KeyboardEvent &e) {
	if (m_bVisible) m_mainContainer->onChar(e);
}

bool CBaseUIWindow::isActive() { return (m_titleBarContainer->isActive() || m_mainContainer->isActive()) && m_bVisible; }

// The window manager reads this to leave the stack alone during a drag and to raise a window
// behind the front one; a hidden window reports false whatever its flags say.
bool CBaseUIWindow::isBusy() {
	return (m_bBusy || m_titleBarContainer->isBusy() || m_mainContainer->isBusy()) && m_bVisible;
}

void CBaseUIWindow::onMouseDownInside() {
	m_bBusy = true;
	// A press on a title bar button is seen in this same frame.
	bool propagateClicks = true;
	// The local flag keeps this extra update from changing the caller's propagation state. If a
	// button takes the press, the container turns busy and no drag starts below.
	m_titleBarContainer->update(&propagateClicks);
	if (!m_titleBarContainer->isBusy()) updateWindowLogicUnlessCore(true);
}

void CBaseUIWindow::onMouseUpInside() {
	m_bBusy = false;
	m_bMoving = false;
	m_bResizing = false;
}

void CBaseUIWindow::onMouseUpOutside() { onMouseUpInside(); }

void CBaseUIWindow::updateWindowLogicUnlessCore(bool mouseDown) {
	if (!m_bCoreWindow) updateWindowLogic(mouseDown);
}

void CBaseUIWindow::updateWindowLogic(bool mouseDown) {
	Mouse *mouse = engine->getMouse();
	const Vector2 mousePos = mouse->getPos();
	// The record is refreshed on hover calls as well. During a drag update does not call this
	// method, so the values stay fixed and the drag is measured from its starting point.
	m_vSizeAtPress = m_vSize;
	m_vMousePosAtPress = mousePos;
	m_vPosAtPress = m_vPos;
	m_iResizeType = 0;

	if (m_bResizable) {
		const float x = m_vPos.x;
		const float y = m_vPos.y;
		const float w = m_vSize.x;
		const float h = m_vSize.y;
		const struct {
			Rect zone;
			int cursor;
			int type;
		} zones[] = {
		    {Rect(x, y, ZONE, ZONE), CURSOR_SIZE_VH, 1},                  // top left
		    {Rect(x, y + h - ZONE, ZONE, ZONE), CURSOR_SIZE_HV, 3},       // bottom left
		    {Rect(x + w - ZONE, y + h - ZONE, ZONE, ZONE), CURSOR_SIZE_VH, 5},  // bottom right
		    {Rect(x + w - ZONE, y, ZONE, ZONE), CURSOR_SIZE_HV, 7},       // top right
		    {Rect(x, y, ZONE, h), CURSOR_SIZE_H, 2},                      // left
		    {Rect(x + w - ZONE, y, ZONE, h), CURSOR_SIZE_H, 6},           // right
		    {Rect(x, y + h - ZONE, w, ZONE), CURSOR_SIZE_V, 4},           // bottom
		    {Rect(x, y, w, ZONE), CURSOR_SIZE_V, 8},                      // top
		};
		// The first match wins, which is why the corners stand before the edges they overlap. In a
		// window at (100, 100) a press at (102, 102) lies in the top left, left and top zones and
		// gets type 1.
		for (const auto &zone : zones) {
			if (!zone.zone.contains(mousePos)) continue;
			mouse->setCursorType(zone.cursor);
			// Hovering changes the cursor but leaves the type at 0, so no resize begins.
			if (mouseDown) m_iResizeType = zone.type;
			break;
		}
	}

	if (m_iResizeType == 0) {
		// Reached when no border zone took the press, so on a resizable window the top five pixels
		// of the title bar resize and the rest moves. A hover call returns on the next line
		// without taking focus from the content.
		if (mouseDown && Rect(m_vPos.x, m_vPos.y, m_vSize.x, static_cast<float>(m_iTitleBarHeight)).contains(mousePos)) m_bMoving = true;
		if (!m_bMoving) return;
	} else {
		m_bResizing = true;
	}

	// A starting drag takes the press away from the content.
	m_mainContainer->stealFocus();
}

// ---- frame ---------------------------------------------------------------------------------------

void CBaseUIWindow::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	CBaseUIElement::update(propagateClicks);

	// The close animation has ended.
	if (m_fAnimation == 0.0f) {
		// The value is also 0 before the first open, so a window shown through setVisible alone is
		// hidden again here; use open.
		setVisible(false);
		return;
	}

	Mouse *mouse = engine->getMouse();
	const bool containersBusy = m_titleBarContainer->isBusy() || m_mainContainer->isBusy();
	if (!containersBusy && m_bMouseInside && m_bEnabled) {
		// Ends a drag whose release did not reach the mouse-up handlers, as soon as the mouse is
		// inside with the button up.
		if (!mouse->isLeftDown()) {
			m_bMoving = false;
			m_bResizing = false;
		}
		// The resize cursor of the zone under the mouse.
		if (!m_bMoving && !m_bResizing && !mouse->isLeftDown() && !m_bCoreWindow) updateWindowLogic(false);
	}

	m_titleBarContainer->update(propagateClicks);
	m_mainContainer->update(propagateClicks);

	// Uses the total travel since the press, so nothing accumulates between frames: pressed at
	// (210, 105) on a window at (200, 100), a mouse now at (260, 125) puts it at (250, 120).
	if (m_bMoving) setPos(mouse->getPos() - m_vMousePosAtPress + m_vPosAtPress);
	if (m_bResizing) resizeFromZones();
}

// Types: 1 top left, 2 left, 3 bottom left, 4 bottom, 5 bottom right, 6 right, 7 top right, 8 top.
// The opposite edges stay where they were, and no drag makes the window smaller than its minimum.
void CBaseUIWindow::resizeFromZones() {
	const Vector2 d = engine->getMouse()->getPos() - m_vMousePosAtPress;
	const Vector2 screen = engine->getScreenSize();
	const float screenWidth = static_cast<float>(static_cast<int>(screen.x));
	const float screenHeight = static_cast<float>(static_cast<int>(screen.y));

	// Position and width are limited together so that the right edge holds. From x 100, width 300
	// and minimum 100, a drag of +250 gives x 350 cut to 300 and width 50 raised to 100, and the
	// right edge stays at 400.
	const float leftX = clampSize(m_vPosAtPress.x + d.x, -m_vSize.x, m_vPosAtPress.x + m_vSizeAtPress.x - m_vMinimumSize.x);
	const float leftWidth = clampSize(m_vSizeAtPress.x - d.x, m_vMinimumSize.x, screenWidth);
	const float rightWidth = clampSize(m_vSizeAtPress.x + d.x, m_vMinimumSize.x, screenWidth);
	const float topY = clampSize(m_vPosAtPress.y + d.y, -m_vSize.y, m_vPosAtPress.y + m_vSizeAtPress.y - m_vMinimumSize.y);
	const float topHeight = clampSize(m_vSizeAtPress.y - d.y, m_vMinimumSize.y, screenHeight);
	const float bottomHeight = clampSize(m_vSizeAtPress.y + d.y, m_vMinimumSize.y, screenHeight);

	// Types that touch the left or top edge change position and size together; types 4, 5 and 6
	// leave the position alone.
	switch (m_iResizeType) {
	case 1:
		setPos(leftX, topY);
		setSize(leftWidth, topHeight);
		break;
	case 2:
		setPosX(leftX);
		setSizeX(leftWidth);
		break;
	case 3:
		setPosX(leftX);
		setSizeX(leftWidth);
		setSizeY(bottomHeight);
		break;
	case 4:
		setSizeY(bottomHeight);
		break;
	case 5:
		setSize(rightWidth, bottomHeight);
		break;
	case 6:
		setSizeX(rightWidth);
		break;
	case 7:
		setPosY(topY);
		setSizeY(topHeight);
		setSizeX(rightWidth);
		break;
	case 8:
		setPosY(topY);
		setSizeY(topHeight);
		break;
	default:
		break;
	}
}

void CBaseUIWindow::draw(Graphics *g) {
	if (!m_bVisible) return;

	const int x = static_cast<int>(m_vPos.x);
	const int y = static_cast<int>(m_vPos.y);
	const int width = static_cast<int>(m_vSize.x);
	const int height = static_cast<int>(m_vSize.y);

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		if (m_bRoundedRectangle)
			g->fillRoundedRect(x, y, width + 1, height + 1, 6);
		else
			g->fillRect(x, y, width + 1, height + 1);
	}

	if (m_bDrawFrame) {
		// One nonzero colour of the pair is enough to select the two-tone frame; with both at
		// their default 0 the plain frame colour is used.
		if (m_frameBrightColor != 0 || m_frameDarkColor != 0) {
			g->drawRect(x, y, width, height, m_frameDarkColor, m_frameBrightColor, m_frameBrightColor, m_frameDarkColor);
		} else {
			g->setColor(m_frameColor);
			g->drawRect(x, y, width, height);
		}
	}

	// The window clip is pushed twice: the content's is popped after the custom content, the
	// other one after the title bar.
	const Rect windowClip(m_vPos.x + 1, m_vPos.y + 2, m_vSize.x - 1, m_vSize.y - 1);
	g->pushClipRect(windowClip);
	g->pushClipRect(windowClip);
	{
		m_mainContainer->draw(g);
		drawCustomContent(g);
	}
	g->popClipRect();

	if (m_bDrawBackground && !m_bRoundedRectangle) {
		// Painted after the content, so it covers whatever reaches up into the title bar. A
		// rounded window skips it, as a plain rectangle would square off its top corners.
		g->setColor(m_backgroundColor);
		g->fillRect(x, y, width, m_iTitleBarHeight);
	}

	if (m_bDrawTitleBarLine) {
		g->setColor(m_frameColor);
		g->drawLine(x, y + m_iTitleBarHeight, x + width, y + m_iTitleBarHeight);
	}

	g->setColor(m_titleColor);
	// Centred with the cached size: a window at x 100, 400 wide, with an 80 pixel title starts the
	// text at 100 + 200 - 40 = 260.
	g->pushTransform();
	{
		// Whole pixels: a font without antialiasing loses columns at fractional positions.
		g->translate(static_cast<float>(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - m_fTitleWidth / 2.0f)),
		             static_cast<float>(static_cast<int>(m_vPos.y + m_fTitleHeight / 2.0f + static_cast<float>(m_iTitleBarHeight) / 2.0f)));
		g->drawString(m_titleFont, m_sTitle);
	}
	g->popTransform();

	g->pushClipRect(Rect(m_vPos.x + 1, m_vPos.y + 2, m_vSize.x - 1, static_cast<float>(m_iTitleBarHeight)));
	m_titleBarContainer->draw(g);
	g->popClipRect();

	// The symbols on the title bar buttons.
	{
		const int bx = static_cast<int>(m_closeButton->getPos().x);
		const int by = static_cast<int>(m_closeButton->getPos().y);
		const int bw = static_cast<int>(m_closeButton->getSize().x);
		const int bh = static_cast<int>(m_closeButton->getSize().y);
		// The buttons have no text and no frame of their own, so their symbols are drawn here,
		// after the container, where the buttons cannot paint over them.
		g->setColor(frameColorOf(m_closeButton));
		g->drawLine(bx + 1, by + 1, bx + bw, by + bh);
		g->drawLine(bx + 1, by + bh - 1, bx + bw, by);
	}
	if (m_minimizeButton->isVisible()) {
		const int bx = static_cast<int>(m_minimizeButton->getPos().x);
		const int by = static_cast<int>(m_minimizeButton->getPos().y);
		const int bw = static_cast<int>(m_minimizeButton->getSize().x);
		const int bh = static_cast<int>(m_minimizeButton->getSize().y);
		g->setColor(frameColorOf(m_minimizeButton));
		// A short bar near the bottom: a 13 pixel button at (10, 10) gets a line from (12, 21) to
		// (22, 21).
		g->drawLine(bx + 2, by + bh - 2, bx + bw - 1, by + bh - 2);
	}

	// Removes the outer window clip; the three pushes in this method are now matched by three
	// pops.
	g->popClipRect();
}
