// Carousel buttons: the size from the skin's bar image, the hit area inside its transparent
// border, the slide-in position with its four animations, hover, push-away, right click and select.
#include "songbrowser/RovaUISongBrowserButton.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "songbrowser/RovaSongBrowser.h"

// Places, animates and draws a carousel bar and turns mouse input into hover, selection and
// right-click events. While the button is visible, update() handles the input first and then calls
// updateLayout(), which blends the animated values into one position. Hovering reaches beyond the
// button itself: it walks the scroll view's container and gives the neighbours their push
// direction. The hover sound time and the sort counter are shared by all buttons. The animation
// handler keeps pointers to four float fields, so these must be released before the button dies or
// its values are set by hand.
ConVar rova_songbrowser_button_active_color_a("rova_songbrowser_button_active_color_a", 230, FCVAR_NONE);
ConVar rova_songbrowser_button_active_color_r("rova_songbrowser_button_active_color_r", 255, FCVAR_NONE);
ConVar rova_songbrowser_button_active_color_g("rova_songbrowser_button_active_color_g", 255, FCVAR_NONE);
ConVar rova_songbrowser_button_active_color_b("rova_songbrowser_button_active_color_b", 255, FCVAR_NONE);
ConVar rova_songbrowser_button_inactive_color_a("rova_songbrowser_button_inactive_color_a", 240, FCVAR_NONE);
ConVar rova_songbrowser_button_inactive_color_r("rova_songbrowser_button_inactive_color_r", 235, FCVAR_NONE);
ConVar rova_songbrowser_button_inactive_color_g("rova_songbrowser_button_inactive_color_g", 73, FCVAR_NONE);
ConVar rova_songbrowser_button_inactive_color_b("rova_songbrowser_button_inactive_color_b", 153, FCVAR_NONE);

namespace {

const ConVarRef rova_ui_scale("rova_ui_scale");
const ConVarRef rova_debug("rova_debug");

// Settings out of range are pulled to the nearest limit: 300 counts as 255 and -20 as 0.
int component(const ConVar &cv) { return std::clamp(cv.getInt(), 0, 255); }

}  // namespace

Color argbFromSettings(const ConVar &a, const ConVar &r, const ConVar &g, const ConVar &b) {
	return COLOR(component(a), component(r), component(g), component(b));
}

float RovaUISongBrowserButton::s_fLastHoverSoundTime = 0.0f;
// Counts up with each constructed button and is never set back, so the sort counters follow the
// order of creation.
int RovaUISongBrowserButton::s_iNextSortCounter = 0;

RovaUISongBrowserButton::RovaUISongBrowserButton(Rova *app, RovaSongBrowser *songBrowser, CBaseUIScrollView *view,
                                                 RovaUIContextMenu *contextMenu, float xPos, float yPos, float xSize, float ySize,
                                                 EngineString name)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), ""),
      m_rova(app),
      m_view(view),
      m_songBrowser(songBrowser),
      m_contextMenu(contextMenu),
      m_songBrowserFont(app != nullptr ? app->getSongBrowserFont() : nullptr),
      m_songBrowserFontBold(app != nullptr ? app->getSongBrowserFontBold() : nullptr),
      m_fTargetRelPosY(yPos),
      m_iSortCounter(s_iNextSortCounter++) {
	// A new button starts hidden and is skipped by update() and draw() until setVisible(true)
	// seeds its animations and layout.
	m_bVisible = false;
}

RovaUISongBrowserButton::~RovaUISongBrowserButton() { stopAnimations(); }

// Any further field handed to the animation handler has to be added here, as the destructor and
// setVisible() rely on this list.
void RovaUISongBrowserButton::stopAnimations() {
	if (anim == nullptr) return;
	anim->deleteExistingAnimation(&m_fCenterOffsetAnimation);
	anim->deleteExistingAnimation(&m_fCenterOffsetVelocityAnimation);
	anim->deleteExistingAnimation(&m_fHoverOffsetAnimation);
	anim->deleteExistingAnimation(&m_fHoverMoveAwayAnimation);
}

// ---- layout ---------------------------------------------------------------------------------------

void RovaUISongBrowserButton::updateLayout() {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	Image *img = skin != nullptr ? skin->menuButtonBackground : nullptr;
	if (img == nullptr || m_view == nullptr) return;

	// The image fitted into a 699 x 103 box (doubled for a 2x file), scaled to cover 64 base pixels.
	const float f = skin->isMenuButtonBackground2x ? 2.0f : 1.0f;
	const Vector2 imageSize(static_cast<float>(img->getWidth()), static_cast<float>(img->getHeight()));
	const float fit = Rova::getImageScaleToFitResolution(imageSize, Vector2(699.0f * f, 103.0f * f));
	m_fScale = rova_ui_scale.getFloat(1.0f) * Rova::getImageScale(m_rova, imageSize * fit, 64.0f);
	setSize(static_cast<float>(static_cast<int>(imageSize.x * m_fScale)), static_cast<float>(static_cast<int>(imageSize.y * m_fScale)));

	// From here on the new scale and size are needed: getActualOffset() multiplies by m_fScale, so
	// calling it earlier would return the margin of the previous layout.
	const float viewWidth = m_view->getSize().x;
	const float w = m_vSize.x, h = m_vSize.y;
	const float m = getActualOffset().x;

	if (m_bVisible) {
		const float viewHalf = m_view->getSize().y / 2.0f;
		// Distance of the button's centre from the view's centre, in half view heights. For a view
		// at y 100 with height 800, a centre at 700 gives (700 - 100 - 400) / 400 = 0.5; the
		// centre animation then heads for 0.5, and for 0 outside the view.
		const float d = viewHalf != 0.0f ? std::fabs((m_vPos.y + h / 2.0f - m_view->getPos().y - viewHalf) / viewHalf) : 0.0f;
		anim->moveQuadOut(&m_fCenterOffsetAnimation, d > 1.0f ? 0.0f : 1.0f - d, 0.5f, 0.0f, true);
		if (m_view->isScrolling())
			anim->moveQuadOut(&m_fCenterOffsetVelocityAnimation, 0.0f, 1.0f, 0.0f, true);
		else
			anim->moveQuadOut(&m_fCenterOffsetVelocityAnimation, scrollVelocityTarget(), 1.25f, 0.0f, true);
	}

	// The share of the view width by which the bar moves left. Hover adds up to 0.075 and
	// closeness to the centre up to 0.035, while a fast scroll fades out the centre part and
	// pushes the bar right by up to 0.35.
	const float percent = m_fOffsetPercent + 0.075f * m_fHoverOffsetAnimation +
	                      0.035f * m_fCenterOffsetAnimation * (1.0f - m_fCenterOffsetVelocityAnimation) - 0.35f * m_fCenterOffsetVelocityAnimation;
	// With a view 1000 wide and a bar 800 wide inside its margins, the resting place is 110 +
	// (1000 - 680) = 430; a full hover alone moves it to 355. The limits below keep the left edge
	// at 0 or more and at most at 880, so that 15% of the inner width stays in view.
	const float x = 0.11f * viewWidth + std::max(0.0f, viewWidth - 0.85f * (w - 2.0f * m)) - percent * viewWidth;
	setRelPosX(x < 0.0f ? 0.0f : std::min(x, viewWidth - 0.15f * (w - 2.0f * m)));
	// The push is an eighth of the height: a bar 120 high moves 15 up at -1 and 15 down at 1. It
	// is added to the stored target, so repeated layouts don't accumulate it.
	setRelPosY(m_fTargetRelPosY + 0.125f * h * m_fHoverMoveAwayAnimation);
}

// The view is used without a null test, so callers check it first. A remaining distance of 1750
// gives 0.5, and 3500 or more gives 1; right-click scrolling counts as standing still.
float RovaUISongBrowserButton::scrollVelocityTarget() const {
	if (m_songBrowser != nullptr && m_songBrowser->isRightClickScrolling()) return 0.0f;
	return std::min(std::fabs(m_view->getScrollPos().y - m_view->getScrollTarget().y) / 3500.0f, 1.0f);
}

Vector2 RovaUISongBrowserButton::getActualOffset() const {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	Image *img = skin != nullptr ? skin->menuButtonBackground : nullptr;
	if (img == nullptr) return Vector2();
	// The margins are defined in 1x pixels, so a 2x file doubles them. A 1x image 103 high gets a
	// vertical margin of (103 + 18 - 103) / 2 = 9 before scaling, one 123 high gets 19.
	const float f = skin->isMenuButtonBackground2x ? 2.0f : 1.0f;
	const float imageHeight = static_cast<float>(img->getHeight());
	// A taller image grows the vertical margin so that 85 image pixels stay inside.
	return Vector2(static_cast<float>(static_cast<int>(f * m_fScale * marginPixelsX)),
	               static_cast<float>(static_cast<int>(f * m_fScale * ((imageHeight / f + 2.0f * marginPixelsY - 103.0f) * 0.5f))));
}

void RovaUISongBrowserButton::setTargetRelPosY(float y) {
	// The target is kept because each layout starts from it; the direct move also places hidden
	// buttons, which update() leaves out.
	m_fTargetRelPosY = y;
	setRelPosY(y);
}

// ---- frame ----------------------------------------------------------------------------------------

void RovaUISongBrowserButton::update(bool *propagateClicks) {
	if (!m_bVisible) return;

	// The mouse tests run on the area inside the image's transparent border.
	const Vector2 offset = getActualOffset();
	// The bounds are shrunk just for the base class call and must be put back before the layout
	// and drawing code, which work with the full image size.
	const Vector2 pos = m_vPos, size = m_vSize;
	m_vPos = pos + offset;
	m_vSize = size - offset * 2.0f;
	CBaseUIButton::update(propagateClicks);
	m_vPos = pos;
	m_vSize = size;

	// Handlers run by the base update could have changed the visibility, so it is tested again.
	if (!m_bVisible) return;
	Mouse *mouse = engine->getMouse();
	// The first frame of a press decides whether it began on this button, and later frames don't
	// change that. A press that starts elsewhere and is dragged here therefore triggers nothing on
	// release, nor does one that starts here and is released outside.
	if (mouse->isRightDown()) {
		if (!m_bRightClickCheck) {
			m_bRightClickCheck = true;
			m_bRightClick = isMouseInside();
		}
	} else {
		if (m_bRightClick && isMouseInside()) onRightMouseUpInside();
		m_bRightClickCheck = false;
		m_bRightClick = false;
	}
	updateLayout();
}

void RovaUISongBrowserButton::draw(Graphics *g) {
	if (!m_bVisible) return;
	drawMenuButtonBackground(g);

	// Debug outlines: magenta for the area that takes the mouse, red for the full bounds.
	if (rova_debug.getBool(false)) {
		const Vector2 offset = getActualOffset();
		const int x = static_cast<int>(m_vPos.x), y = static_cast<int>(m_vPos.y);
		const int w = static_cast<int>(m_vSize.x), h = static_cast<int>(m_vSize.y);
		const int mx = static_cast<int>(offset.x), my = static_cast<int>(offset.y);
		g->setColor(0xffff00ff);
		g->drawLine(x + mx, y + my, x + w - mx, y + my);
		g->drawLine(x + mx, y + h - my, x + w - mx, y + h - my);
		g->drawLine(x + mx, y + my, x + mx, y + h - my);
		g->drawLine(x + w - mx, y + my, x + w - mx, y + h - my);
		g->setColor(0xffff0000);
		g->drawLine(x, y, x + w, y);
		g->drawLine(x, y + h, x + w, y + h);
		g->drawLine(x, y, x, y + h);
		g->drawLine(x + w, y, x + w, y + h);
	}
}

void RovaUISongBrowserButton::drawMenuButtonBackground(Graphics *g) {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin == nullptr || skin->menuButtonBackground == nullptr) return;
	g->setColor(m_bSelected ? getActiveBackgroundColor() : getInactiveBackgroundColor());
	g->pushTransform();
	// Scaling comes before the move, so the move to the centre of the bounds is in unscaled screen
	// pixels.
	g->scale(m_fScale, m_fScale);
	g->translate(m_vPos.x + m_vSize.x / 2.0f, m_vPos.y + m_vSize.y / 2.0f);
	g->drawImage(skin->menuButtonBackground);
	g->popTransform();
}

Color RovaUISongBrowserButton::getActiveBackgroundColor() const {
	return argbFromSettings(rova_songbrowser_button_active_color_a, rova_songbrowser_button_active_color_r,
	                        rova_songbrowser_button_active_color_g, rova_songbrowser_button_active_color_b);
}

Color RovaUISongBrowserButton::getInactiveBackgroundColor() const {
	return argbFromSettings(rova_songbrowser_button_inactive_color_a, rova_songbrowser_button_inactive_color_r,
	                        rova_songbrowser_button_inactive_color_g, rova_songbrowser_button_inactive_color_b);
}

// ---- visibility, hover, selection -----------------------------------------------------------------

RovaUISongBrowserButton *RovaUISongBrowserButton::setVisible(bool visible) {
	CBaseUIButton::setVisible(visible);
	// Running animations have to go first, or they would overwrite the values set below.
	stopAnimations();
	if (visible) {
		m_fCenterOffsetAnimation = 1.0f;
		m_fHoverOffsetAnimation = 0.0f;
		// A button that appears in the middle of a scroll starts with the push that fits the
		// scroll, instead of easing into it from rest.
		m_fCenterOffsetVelocityAnimation = m_view != nullptr ? scrollVelocityTarget() : 0.0f;
		updateLayout();
	}
	return this;
}

// Sweeping the mouse across the carousel plays at most one click every 0.05 s.
void RovaUISongBrowserButton::onMouseInside() {
	const float now = static_cast<float>(engine->getTime());
	if (now > s_fLastHoverSoundTime + 0.05f) {
		RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
		if (engine->hasFocus() && skin != nullptr && skin->menuClick != nullptr) engine->getSound()->play(skin->menuClick);
		// The time is also taken when no sound was played, for instance without focus.
		s_fLastHoverSoundTime = now;
	}
	// The duration is the distance left: from 0.4 the hover takes 0.6 s, and a full lean takes one
	// second. Leaving works the same way in reverse.
	anim->moveQuadOut(&m_fHoverOffsetAnimation, 1.0f, 1.0f - m_fHoverOffsetAnimation, 0.0f, true);
	setMoveAwayStateOfAll(false);
}

void RovaUISongBrowserButton::onMouseOutside() {
	anim->moveQuadOut(&m_fHoverOffsetAnimation, 0.0f, m_fHoverOffsetAnimation, 0.0f, true);
	// If another button was entered first, it has already given this one state 1 or 2, and a reset
	// now would undo that button's push.
	if (m_iMoveAwayState == 0) setMoveAwayStateOfAll(true);
}

void RovaUISongBrowserButton::setMoveAwayStateOfAll(bool reset) {
	if (m_view == nullptr) return;
	bool foundThis = false;
	// The container's order decides the direction: with A, B, C, D and the mouse on C, A and B get
	// 1, C gets 0 and D gets 2. Other elements are passed over.
	for (CBaseUIElement *element : m_view->getContainer()->getElements()) {
		auto *button = dynamic_cast<RovaUISongBrowserButton *>(element);
		if (button == nullptr) continue;
		if (button == this) {
			foundThis = true;
			button->setMoveAwayState(0);
		} else {
			button->setMoveAwayState(reset ? 0 : (foundThis ? 2 : 1));
		}
	}
}

void RovaUISongBrowserButton::setMoveAwayState(int state) {
	m_iMoveAwayState = state;
	if (state < 0 || state > 2) return;
	const float target = state == 1 ? -1.0f : (state == 2 ? 1.0f : 0.0f);
	// Hidden buttons get no layout from update(), so the end value is written at once and is in
	// place when they are shown.
	if (!m_bVisible) {
		anim->deleteExistingAnimation(&m_fHoverMoveAwayAnimation);
		m_fHoverMoveAwayAnimation = target;
		return;
	}
	// Falling back to rest waits a moment when the mouse is elsewhere, so a neighbour entered
	// meanwhile can replace the return before it begins.
	const float delay = state == 0 && !isMouseInside() ? 0.05f : 0.0f;
	anim->moveQuartOut(&m_fHoverMoveAwayAnimation, target, 0.7f, delay, true);
}

// Clears the push-away part alone; hover, centre and scroll values are left as they are.
void RovaUISongBrowserButton::resetAnimations() {
	m_iMoveAwayState = 0;
	anim->deleteExistingAnimation(&m_fHoverMoveAwayAnimation);
	m_fHoverMoveAwayAnimation = 0.0f;
}

void RovaUISongBrowserButton::onClicked() {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr && skin->menuClick != nullptr) engine->getSound()->play(skin->menuClick);
	CBaseUIButton::onClicked();
	select(true, true, true);
}

// The flag is set before the callback, so the handler already sees a selected button and learns
// from wasSelected whether it was one before. Other buttons are not deselected here, and without
// fireCallbacks nothing but the flag changes.
void RovaUISongBrowserButton::select(bool fireCallbacks, bool autoSelectBottomMostChild, bool wasParentSelected) {
	const bool wasSelected = m_bSelected;
	m_bSelected = true;
	if (fireCallbacks) onSelected(wasSelected, autoSelectBottomMostChild, wasParentSelected);
}
