// The scroll view: drag, wheel and scrollbar scrolling with resistance, kinetic after-scroll and
// the spring back from either end.
//
// Index: settings | construction | frame (update) | scrolling calls | layout | drawing.
#include "gui/CBaseUIScrollView.h"

#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "gui/CBaseUIContainer.h"

// ---- settings -----------------------------------------------------------------------------------

namespace {
// The constructor copies this into m_iScrollResistance, and update compares drags with that copy.
ConVar ui_scrollview_resistance("ui_scrollview_resistance", 5.0f, FCVAR_NONE,
                                "how many pixels you have to pull before you start scrolling");
// Serves as the bar's thickness, as its minimum length and as the gap left free at both ends of
// the track.
ConVar ui_scrollview_scrollbarwidth("ui_scrollview_scrollbarwidth", 15.0f, FCVAR_NONE);
ConVar ui_scrollview_kinetic_energy_multiplier("ui_scrollview_kinetic_energy_multiplier", 24.0f, FCVAR_NONE,
                                               "afterscroll delta multiplier");
ConVar ui_scrollview_kinetic_approach_time("ui_scrollview_kinetic_approach_time", 0.075f, FCVAR_NONE,
                                           "approach target afterscroll delta over this duration");
ConVar ui_scrollview_mousewheel_multiplier("ui_scrollview_mousewheel_multiplier", 3.5f, FCVAR_NONE);
ConVar ui_scrollview_mousewheel_overscrollbounce("ui_scrollview_mousewheel_overscrollbounce", true, FCVAR_NONE);

// Wheel, scroll-to and spring-back movements all ease out.
void moveTo(float *value, float target, float duration) {
	// Without an animation handler nothing happens: the value stays where it is and does not jump
	// to the target.
	if (anim != nullptr) anim->moveQuadOut(value, target, duration, 0.0f, true);
}

// Needed before a value is written directly, because an animation still running on it would
// overwrite the new value.
void stopAnimation(float *value) {
	if (anim != nullptr) anim->deleteExistingAnimation(value);
}

bool isAnimating(const float *value) { return anim != nullptr && anim->isAnimating(value); }

Vector2 mousePos() {
	// With no mouse the origin stands in, so the drag arithmetic still has a point to work with.
	Mouse *mouse = engine != nullptr ? engine->getMouse() : nullptr;
	return mouse != nullptr ? mouse->getPos() : Vector2();
}

// Half away from zero.
float rounded(float v) { return std::round(v); }
int toInt(float v) { return static_cast<int>(v); }
}  // namespace

// ---- construction -------------------------------------------------------------------------------

CBaseUIScrollView::CBaseUIScrollView(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : CBaseUIElement(xPos, yPos, xSize, ySize, name), m_iScrollResistance(ui_scrollview_resistance.getInt()) {
	// Makes the base update clear propagateClicks while the view holds a press with the mouse
	// inside.
	m_bGrabsClicks = true;
	m_container = new CBaseUIContainer(xPos, yPos, xSize, ySize, name);
}

CBaseUIScrollView::~CBaseUIScrollView() {
	// The animation handler is given the addresses of this object's own floats, so clear must stop
	// those animations before the memory goes away.
	clear();
	delete m_container;
	m_container = nullptr;
}

void CBaseUIScrollView::onKeyDown(KeyboardEvent &e) { m_container->onKeyDown(e); }
void CBaseUIScrollView::onKeyUp(KeyboardEvent &e) { m_container->onKeyUp(e); }
void CBaseUIScrollView::onChar(KeyboardEvent &e) { m_container->onChar(e); }

void CBaseUIScrollView::clear() {
	m_container->clear();
	// Animations are stopped before the values are zeroed; otherwise the next animation step would
	// bring the old offset back.
	stopScrollAnimations();
	stopAnimation(&m_vKineticVelocity.x);
	stopAnimation(&m_vKineticVelocity.y);
	m_vScrollSize.zero();
	m_vScrollPos.zero();
	m_vScrollTarget.zero();
	m_container->setPos(m_vPos);
}

// The kinetic velocity is left out on purpose of use: a starting drag calls this while its
// velocity is still being smoothed, and clear stops that one separately.
void CBaseUIScrollView::stopScrollAnimations() {
	stopAnimation(&m_vScrollPos.x);
	stopAnimation(&m_vScrollPos.y);
	stopAnimation(&m_vScrollTarget.x);
	stopAnimation(&m_vScrollTarget.y);
}

// ---- frame --------------------------------------------------------------------------------------

void CBaseUIScrollView::update(bool *propagateClicks) {
	// A hidden view polls neither its children nor the mouse, so its scroll state stays frozen
	// until it is shown again.
	if (!m_bVisible) return;

	// The scrolled children see a press before the view does.
	m_container->update(propagateClicks);
	CBaseUIElement::update(propagateClicks);

	const Vector2 mouse = mousePos();
	// Sampled before any focus is stolen below, so the scrollbar checks judge the content as this
	// frame found it.
	const bool contentBusy = m_container->isBusy();

	// Smoothed mouse movement per frame, for the throw at the end of a drag.
	if (m_bBusy) {
		const Vector2 d = mouse - m_vLastMousePos;
		if (anim != nullptr) {
			const float approach = ui_scrollview_kinetic_approach_time.getFloat();
			// The velocity eases toward the latest per-frame movement, so holding the mouse still
			// before letting go lets the throw fade toward zero.
			anim->moveQuadOut(&m_vKineticVelocity.x, d.x, approach, 0.0f, true);
			anim->moveQuadOut(&m_vKineticVelocity.y, d.y, approach, 0.0f, true);
		}
		m_vLastMousePos = mouse;
	}

	const bool anyAxis = m_bVerticalScrolling || m_bHorizontalScrolling;
	if (m_bActive && !m_bBlockScrolling && anyAxis && m_bEnabled) {
		// The start point is taken once per press and stays until an idle frame invalidates it, so
		// the resistance is measured from the press and not from the previous frame.
		if (!m_bPressStartValid) {
			m_vPressStartPos = mouse;
			m_bPressStartValid = true;
		}

		// Past the resistance a child that holds the press loses it (and will not click).
		const int dist = std::max(toInt(std::fabs(mouse.x - m_vPressStartPos.x)), toInt(std::fabs(mouse.y - m_vPressStartPos.y)));
		// The distance is the larger axis, truncated: with a resistance of 5, a pull of 5.9 counts
		// as 5 and only 6 takes the press away. Busy content is never interrupted here. When no
		// child holds the press, the drag below starts at once without any resistance.
		if (m_container->isActive() && dist > m_iScrollResistance && !m_container->isBusy()) m_container->stealFocus();

		// The vertical bar is tested first, so it wins where the two bars overlap.
		if (m_verticalScrollbar.contains(mouse) && !m_bScrollbarScrolling) {
			if (!m_bScrolling && !contentBusy) {
				m_container->stealFocus();
				m_bScrollbarScrolling = true;
				m_bScrollbarIsVertical = true;
				// Remembers the grab point relative to the bar's lower edge, so the bar does not
				// jump to the mouse when the drag begins.
				m_vDragAnchor.y = mouse.y - m_verticalScrollbar.getMaxY();
			}
		} else if (m_horizontalScrollbar.contains(mouse)) {
			if (!m_bScrollbarScrolling && !m_bScrolling && !contentBusy) {
				m_container->stealFocus();
				m_bScrollbarScrolling = true;
				m_bScrollbarIsVertical = false;
				m_vDragAnchor.x = mouse.x - m_horizontalScrollbar.getMaxX();
			}
		} else if (!m_bScrolling && !m_bScrollbarScrolling && !m_container->isBusy() && !m_container->isActive()) {
			// The content keeps following the whole movement since the press, resistance included.
			m_bScrollbarIsVertical = false;
			m_vDragAnchor = mouse;
			// Pressed at y = 300 with the offset at -100, a drag that starts at 294 stores -106,
			// so the content catches up those 6 pixels in its first frame.
			m_vScrollPosAtDragStart = (mouse - m_vPressStartPos) + m_vScrollPos;
			m_bScrolling = true;
			// Clearing both flags lets the spring and the throw take over once the drag ends.
			m_bAutoScrollingX = false;
			m_bAutoScrollingY = false;
			// A wheel or scroll-to animation still running would pull against the drag.
			stopScrollAnimations();
		}
	} else if (m_bScrolling) {
		// Reached once when the press ends, or when scrolling is blocked or disabled in mid-drag.
		m_bScrolling = false;
		m_bActive = false;
		if (!m_bScrollbarScrolling) {
			// The throw: the smoothed per-frame movement, scaled to the frame rate.
			const double frameTime = engine != nullptr ? engine->getFrameTime() : 0.0;
			// A frame time of zero falls back to 60 frames per second, which makes the rate factor
			// below 1.
			const float fps = frameTime > 0.0 ? static_cast<float>(1.0 / frameTime) : 60.0f;
			// The factor makes the throw independent of the frame rate: 10 pixels per frame at 60
			// fps gives 10 * 24 = 240, and the same hand speed at 120 fps gives 5 * 24 * 2 = 240.
			// This must run before the velocity is zeroed further down.
			m_vScrollTarget =
			    m_vScrollPos + m_vKineticVelocity * (ui_scrollview_kinetic_energy_multiplier.getFloat() * fps / 60.0f);
		}
		m_bScrollbarScrolling = false;
	} else if (m_bScrollbarScrolling) {
		m_bActive = false;
		m_bScrollbarScrolling = false;
	} else {
		// Only a frame with neither a press nor a drag ending gets here; it makes the next press
		// record a fresh start point.
		m_bPressStartValid = false;
	}

	// Mouse wheel.
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	Mouse *mouseDevice = engine != nullptr ? engine->getMouse() : nullptr;
	if (mouseDevice != nullptr && (keyboard == nullptr || !keyboard->isAltDown()) && m_bMouseInside && m_bEnabled) {
		const float multiplier = m_fScrollMouseWheelMultiplier * ui_scrollview_mousewheel_multiplier.getFloat();
		const int vertical = mouseDevice->getWheelDeltaVertical();
		// A positive delta moves toward the start. With a view multiplier of 1, a delta of 120
		// becomes 120 * 3.5 = 420 pixels.
		if (vertical != 0) scrollY(toInt(static_cast<float>(vertical) * multiplier), true);
		const int horizontal = mouseDevice->getWheelDeltaHorizontal();
		// The sign is flipped, so a positive horizontal delta moves toward the right end.
		if (horizontal != 0) scrollX(toInt(static_cast<float>(-horizontal) * multiplier), true);
	}

	if (m_bScrolling && m_bActive) {
		// The offset is not clamped, so content can be pulled past either end; the spring step
		// returns it after release.
		if (m_bVerticalScrolling) m_vScrollPos.y = (mouse.y - m_vDragAnchor.y) + m_vScrollPosAtDragStart.y;
		if (m_bHorizontalScrolling) m_vScrollPos.x = (mouse.x - m_vDragAnchor.x) + m_vScrollPosAtDragStart.x;
		m_container->setPos(m_vPos + m_vScrollPos);
	} else {
		m_vKineticVelocity.zero();
		// While the auto-scroll flag is set, an animation owns the offset, and the spring and
		// throw must leave that axis alone.
		if (!m_bAutoScrollingY && m_bVerticalScrolling)
			bounceAndKinetic(&m_vScrollPos.y, &m_vScrollTarget.y, m_vSize.y, m_vScrollSize.y);
		if (!m_bAutoScrollingX && m_bHorizontalScrolling)
			bounceAndKinetic(&m_vScrollPos.x, &m_vScrollTarget.x, m_vSize.x, m_vScrollSize.x);
	}

	// Scrollbar drag: the bar's position picks the offset.
	if (m_bScrollbarScrolling) {
		// A target of 0 counts as none, so a leftover throw cannot resume after the bar is
		// released.
		m_vScrollTarget.zero();
		if (m_bScrollbarIsVertical) {
			const float bw = m_verticalScrollbar.getWidth();
			const float bh = m_verticalScrollbar.getHeight();
			// Turns the mouse back into the bar's top edge and divides its offset in the track by
			// the track length. For a view 400 high at y = 0, bar width 15 and bar length 100, a
			// top edge at 90 gives (90 - 15 - 1) / 370 = 0.2.
			const float p = std::clamp((mouse.y - m_vPos.y - bw - bh - m_vDragAnchor.y - 1.0f) / (m_vSize.y - 2.0f * bw), 0.0f, 1.0f);
			if (m_bVerticalScrolling && !m_bScrolling) {
				// With content 1480 high, p = 0.2 gives -296, for which updateScrollbars places
				// the bar's top at 90 again, so bar and mouse stay together.
				const float target = clampToRange(static_cast<float>(toInt(-m_vScrollSize.y * p)), m_vSize.y, m_vScrollSize.y);
				m_vScrollTarget.y = target;
				m_bAutoScrollingY = true;
				moveTo(&m_vScrollPos.y, target, 0.035f);
			}
		} else {
			// The roles are swapped against the vertical case: the height is the bar's thickness
			// and the width its length.
			const float bh = m_horizontalScrollbar.getHeight();
			const float bw = m_horizontalScrollbar.getWidth();
			const float p = std::clamp((mouse.x - m_vPos.x - bh - bw - m_vDragAnchor.x - 1.0f) / (m_vSize.x - 2.0f * bh), 0.0f, 1.0f);
			if (m_bHorizontalScrolling && !m_bScrolling) {
				const float target = clampToRange(static_cast<float>(toInt(-m_vScrollSize.x * p)), m_vSize.x, m_vScrollSize.x);
				m_vScrollTarget.x = target;
				m_bAutoScrollingX = true;
				moveTo(&m_vScrollPos.x, target, 0.035f);
			}
		}
	}

	const bool animating = isAnimating(&m_vScrollPos.y) || isAnimating(&m_vScrollPos.x);
	if (animating) m_container->setPos(m_vPos.x + rounded(m_vScrollPos.x), m_vPos.y + rounded(m_vScrollPos.y));
	if (animating || m_bScrolling || m_bScrollbarScrolling) updateScrollbars();

	const Vector2 wanted(m_vPos.x + rounded(m_vScrollPos.x), m_vPos.y + rounded(m_vScrollPos.y));
	// Catches offsets written without an animation, so the scrolling calls need only change
	// m_vScrollPos and leave the container to this step. Rounding keeps the content on whole
	// pixels.
	if (m_container->getPos() != wanted) {
		m_container->setPos(wanted);
		updateScrollbars();
	}
	// Comes last because visibility is judged by the children's final positions in this frame.
	updateClipping();
}

// Runs every frame while no drag scroll runs, so its animations restart from the current values.
void CBaseUIScrollView::bounceAndKinetic(float *scrollPos, float *scrollTarget, float viewSize, float scrollSize) {
	const float v = *scrollPos;
	// The resting offset at the start is 1, not 0, so only values that round to 2 or more count as
	// pulled too far.
	if (rounded(v) > 1.0f) {
		// Pulled past the start.
		moveTo(scrollTarget, 1.0f, 0.05f);
		// The position chases the target's current value, which is itself moving to 1; repeated
		// each frame, the two blend into one spring movement.
		moveTo(scrollPos, *scrollTarget, 0.2f);
	} else if (rounded(std::fabs(v) + viewSize) > scrollSize && rounded(v) < 1.0f) {
		// Pulled past the end.
		const float end = scrollSize > viewSize ? viewSize - scrollSize : 1.0f;
		// With a view of 400 and content of 1000 the end is -600, so an offset of -650 eases back
		// by 50. Content that fits in the view returns to 1.
		moveTo(scrollTarget, end, 0.05f);
		moveTo(scrollPos, *scrollTarget, 0.2f);
	} else if (rounded(*scrollTarget) != 0.0f && rounded(*scrollTarget) != rounded(v)) {
		// A kinetic or scroll target remains; one that rounds to 0 counts as none.
		moveTo(scrollPos, *scrollTarget, 0.35f);
	}
}

// The base isActive asks this too, so a view counts as active while its content is busy or being
// dragged.
bool CBaseUIScrollView::isBusy() { return isVisible() && (m_container->isBusy() || m_bScrolling || m_bBusy); }

void CBaseUIScrollView::onFocusStolen() {
	// Clearing the drag flags here keeps update out of its release branch, so a stolen drag ends
	// without a throw.
	m_bScrolling = false;
	m_bScrollbarScrolling = false;
	m_bActive = false;
	m_bBusy = false;
	// Children may hold the same press, so it is taken from them as well.
	m_container->stealFocus();
}

void CBaseUIScrollView::onEnabled() { m_container->setEnabled(true); }

void CBaseUIScrollView::onDisabled() {
	// As with stolen focus, a drag cut short by disabling leaves no throw behind.
	m_bScrolling = false;
	m_bScrollbarScrolling = false;
	m_bActive = false;
	m_bBusy = false;
	m_container->setEnabled(false);
}

void CBaseUIScrollView::onMouseDownInside() {
	m_bBusy = true;
	// Without this the first movement of the new press would include all the distance since the
	// last one.
	m_vLastMousePos = mousePos();
}

void CBaseUIScrollView::onMouseDownOutside() { m_container->stealFocus(); }

// ---- scrolling calls ----------------------------------------------------------------------------

float CBaseUIScrollView::clampToRange(float value, float viewSize, float scrollSize) {
	// View 400 and content 1000 allow -600 to 1. For content of 300 the lower bound would be 100,
	// above the upper one, which std::clamp does not permit; the min collapses the range to 1.
	const float low = std::min(viewSize - scrollSize, 1.0f);
	return std::clamp(value, low, 1.0f);
}

void CBaseUIScrollView::scrollY(int delta, bool animated) {
	// Calls are ignored when the content fits, during a drag and while a child is busy.
	if (!m_bVerticalScrolling || delta == 0 || m_bScrolling || m_vSize.y >= m_vScrollSize.y || m_container->isBusy()) return;

	const bool bounce = ui_scrollview_mousewheel_overscrollbounce.getBool();
	// At -100 on the way to -300, 200 remains; a step of -100 then becomes -300, and the new goal
	// is -400, one full step beyond the old one.
	const float remaining = m_vScrollPos.y - m_vScrollTarget.y;

	// A wheel step during a running wheel animation adds to what is left of it.
	if (animated && m_bAutoScrollingY) delta = toInt(static_cast<float>(delta) - remaining);

	float y = m_vScrollPos.y + static_cast<float>(delta);
	if (y > 1.0f) {
		// With the bounce, y stays beyond the start and the cleared flag lets update spring it
		// back; without it, the step stops at 1.
		if (bounce) {
			m_bAutoScrollingY = false;
		} else {
			y = 1.0f;
			m_bAutoScrollingY = true;
		}
	} else {
		m_bAutoScrollingY = animated;
	}
	if (std::fabs(y) + m_vSize.y > m_vScrollSize.y) {
		// Past the end: with the bounce the spring step of update brings it back.
		if (bounce) {
			m_bAutoScrollingY = false;
		} else {
			y = m_vSize.y - m_vScrollSize.y;
			m_bAutoScrollingY = true;
		}
	}

	// A spring-back may still be animating the target and would overwrite the one stored below.
	stopAnimation(&m_vScrollTarget.y);
	if (animated) {
		moveTo(&m_vScrollPos.y, y, 0.15f);
		m_vScrollTarget.y = y;
	} else {
		stopAnimation(&m_vScrollPos.y);
		m_vScrollPos.y = y;
		// Shifts the target along with the position, so an unfinished movement keeps its remaining
		// distance: from -100 heading to -300, a step of 50 gives -50 heading to -250.
		m_vScrollTarget.y = y - remaining;
	}
}

void CBaseUIScrollView::scrollX(int delta, bool animated) {
	if (!m_bHorizontalScrolling || delta == 0 || m_bScrolling || m_vSize.x >= m_vScrollSize.x || m_container->isBusy()) return;

	const float remaining = m_vScrollPos.x - m_vScrollTarget.x;
	if (animated) {
		// Unlike scrollY, the horizontal step keeps no target and builds on the previous step's
		// size.
		m_vScrollTarget.x = 0.0f;
		if (m_bAutoScrollingX) {
			// A step in the same direction as a running one is enlarged.
			const int prev = m_iPrevScrollDeltaX;
			// The step grows by its difference from the previous one: 120 after 100 becomes 140,
			// and -120 after -100 becomes -140. Equal steps stay as they are.
			if (delta > 0 && prev >= 0)
				delta += std::abs(delta - prev);
			else if (delta <= 0 && prev <= 0)
				delta -= std::abs(delta - prev);
		}
	}

	const float x = m_vScrollPos.x + static_cast<float>(delta);
	float clamped = std::min(x, 1.0f);
	if (std::fabs(clamped) + m_vSize.x > m_vScrollSize.x) clamped = m_vSize.x - m_vScrollSize.x;

	m_bAutoScrollingX = animated;
	// Stores the step after any enlargement, so the next comparison uses the enlarged value.
	m_iPrevScrollDeltaX = delta;

	if (animated) {
		moveTo(&m_vScrollPos.x, clamped, 0.15f);
	} else {
		// The direct step uses the unclamped value; with the flag now off, update eases it back
		// from beyond an end.
		m_vScrollPos.x = x;
		m_vScrollTarget.x = x - remaining;
		stopAnimation(&m_vScrollPos.x);
	}
}

void CBaseUIScrollView::scrollToY(int y, bool animated, bool slow) {
	if (!m_bVerticalScrolling || m_bScrolling) return;

	// Offsets are negative going down: -300 shows the content from 300 pixels on. With a view of
	// 400 and content of 1000, -800 is limited to -600.
	const float target = clampToRange(static_cast<float>(y), m_vSize.y, m_vScrollSize.y);
	m_vScrollTarget.y = target;
	if (animated) {
		// Keeps the spring and throw step from replacing this animation on the next frame.
		m_bAutoScrollingY = true;
		moveTo(&m_vScrollPos.y, target, slow ? 0.15f : 0.035f);
	} else {
		stopAnimation(&m_vScrollTarget.y);
		stopAnimation(&m_vScrollPos.y);
		m_vScrollPos.y = target;
	}
}

void CBaseUIScrollView::scrollToX(int x, bool animated, bool slow) {
	if (!m_bHorizontalScrolling || m_bScrolling) return;

	const float target = clampToRange(static_cast<float>(x), m_vSize.x, m_vScrollSize.x);
	m_vScrollTarget.x = target;
	if (animated) {
		m_bAutoScrollingX = true;
		moveTo(&m_vScrollPos.x, target, slow ? 0.15f : 0.035f);
	} else {
		stopAnimation(&m_vScrollPos.x);
		m_vScrollPos.x = target;
	}
}

void CBaseUIScrollView::scrollToElement(CBaseUIElement *element, int relativeOffsetY, bool animated) {
	const auto &children = m_container->getElements();
	// Only direct children are accepted, and the pointer is compared by address before anything is
	// read through it.
	if (element == nullptr || std::find(children.begin(), children.end(), element) == children.end()) return;
	if (!m_bVerticalScrolling || m_bScrolling) return;
	// An element at relative y 500 with an offset of 20 gives -480, which puts it 20 pixels below
	// the view's top edge.
	scrollToY(toInt(static_cast<float>(relativeOffsetY) - element->getRelPos().y), animated);
}

void CBaseUIScrollView::scrollToTop() { scrollToY(0, true, true); }
// Asks for more than the range allows and relies on the clamp: with content of 1000 in a view of
// 400, -1000 becomes -600.
void CBaseUIScrollView::scrollToBottom() { scrollToY(toInt(-m_vScrollSize.y), true, true); }
void CBaseUIScrollView::scrollToLeft() { scrollToX(0, true, true); }
void CBaseUIScrollView::scrollToRight() { scrollToX(toInt(-m_vScrollSize.x), true, true); }

// ---- layout -------------------------------------------------------------------------------------

void CBaseUIScrollView::returnToRestIfSmaller() {
	// Content shorter than the view has a single resting place, 1. Checking for it first avoids
	// restarting the animation on every layout.
	if (m_bVerticalScrolling && m_vScrollSize.y < m_vSize.y && m_vScrollPos.y != 1.0f && !m_bScrolling) {
		m_vScrollTarget.y = 1.0f;
		m_bAutoScrollingY = true;
		moveTo(&m_vScrollPos.y, 1.0f, 0.15f);
	}
	if (m_bHorizontalScrolling && m_vScrollSize.x < m_vSize.x && m_vScrollPos.x != 1.0f && !m_bScrolling) {
		m_vScrollTarget.x = 1.0f;
		m_bAutoScrollingX = true;
		moveTo(&m_vScrollPos.x, 1.0f, 0.15f);
	}
}

CBaseUIScrollView *CBaseUIScrollView::setScrollSizeToContent(int border) {
	// Taken before the layout changes them, because the stick-to-bottom test needs the old
	// geometry.
	const float oldScrollPosY = m_vScrollPos.y;
	const float oldScrollSizeY = m_vScrollSize.y;

	Vector2 extent;
	for (CBaseUIElement *child : m_container->getElements()) {
		if (child == nullptr) continue;
		// The extent is the farthest right and lower edge: a child at relative y 90 with height 30
		// and a border of 5 gives a content height of 125.
		extent.x = std::max(extent.x, child->getRelPos().x + child->getSize().x);
		extent.y = std::max(extent.y, child->getRelPos().y + child->getSize().y);
	}
	m_vScrollSize = extent + Vector2(static_cast<float>(border), static_cast<float>(border));

	m_container->setSize(m_vScrollSize);
	returnToRestIfSmaller();
	updateScrollbars();

	// A view that showed the end of its content keeps showing the end.
	if (m_bStickToBottom && !m_bFirstScrollSizeToContent && m_vSize.y - oldScrollPosY >= oldScrollSizeY) {
		if (m_bVerticalScrolling && !m_bScrolling) {
			// A view of 400 at -600 over content of 1000 was at its end, since 400 + 600 reaches
			// 1000. If the content grows to 1200, the offset becomes -800.
			const float y = clampToRange(static_cast<float>(toInt(-std::max(m_vScrollSize.y, oldScrollPosY))), m_vSize.y, m_vScrollSize.y);
			m_vScrollTarget.y = y;
			stopAnimation(&m_vScrollTarget.y);
			stopAnimation(&m_vScrollPos.y);
			m_vScrollPos.y = y;
		}
	}

	// The first layout has no earlier end to hold on to, so only later calls can stick to the
	// bottom.
	m_bFirstScrollSizeToContent = false;
	return this;
}

void CBaseUIScrollView::onResized() {
	if (m_container == nullptr) return;
	// The container spans the whole content, not the visible rectangle.
	m_container->setSize(m_vScrollSize);
	returnToRestIfSmaller();
	updateScrollbars();
}

void CBaseUIScrollView::onMoved() {
	if (m_container == nullptr) return;
	m_container->setPos(m_vPos + m_vScrollPos);
	m_vLastMousePos = mousePos();
	// The bar rectangles are in screen coordinates, so they must be rebuilt whenever the view
	// moves.
	updateScrollbars();
}

void CBaseUIScrollView::updateScrollbars() {
	const float w = static_cast<float>(ui_scrollview_scrollbarwidth.getInt());

	if (m_bVerticalScrolling && m_vScrollSize.y > m_vSize.y) {
		// 0 is the start and 1 the end; values outside that range mean overscroll.
		const float r = -m_vScrollPos.y / (m_vScrollSize.y - m_vSize.y);
		// In overscroll the bar shrinks.
		float shrink = 1.0f;
		// With a view of 400 and content of 1000, an offset of -630 gives r = 1.05 and a factor of
		// 1 - 0.05 * 0.95 = 0.9525.
		if (r > 1.0f)
			shrink = 1.0f - (r - 1.0f) * 0.95f;
		else if (r < 0.0f)
			shrink = 1.0f - std::fabs(r) * 0.95f;
		const float rc = std::clamp(r, 0.0f, 1.0f);
		// The bar takes the visible share of the track: with w = 15 that is 400 * 370 / 1000 =
		// 148. The limits below keep it between w and the view's height even when it shrinks.
		float length = std::max(m_vSize.y * (m_vSize.y - 2.0f * w) / m_vScrollSize.y, w) * shrink;
		if (length < w) length = w;
		if (length > m_vSize.y) length = m_vSize.y;
		const float barWidth = m_fScrollbarSizeMultiplier * w;
		m_verticalScrollbar = Rect(m_vPos.x + m_vSize.x - barWidth, m_vPos.y + w + rc * (m_vSize.y - 2.0f * w - length) + 1.0f,
		                           barWidth, length);
	}

	if (m_bHorizontalScrolling && m_vScrollSize.x > m_vSize.x) {
		const float r = std::clamp(-m_vScrollPos.x / (m_vScrollSize.x - m_vSize.x), 0.0f, 1.0f);
		const float length = std::max(m_vSize.x * (m_vSize.x - 2.0f * w) / m_vScrollSize.x, w);
		m_horizontalScrollbar = Rect(m_vPos.x + w + r * (m_vSize.x - 2.0f * w - length) + 1.0f, m_vPos.y + m_vSize.y - w, length, w);
	}
}

// Children outside the view are hidden (neither drawn nor hit-tested); those inside are shown,
// also when their owner had hidden them.
void CBaseUIScrollView::updateClipping() {
	const Rect view(m_vPos, m_vSize);
	const auto &children = m_container->getElements();
	for (size_t i = 0; i < children.size(); i++) {
		CBaseUIElement *child = children[i];
		if (child == nullptr) continue;
		// setVisible is called only when the state changes, so an override does not run for each
		// child in every frame.
		if (view.intersects(Rect(child->getPos(), child->getSize()))) {
			if (!child->isVisible()) child->setVisible(true);
		} else if (child->isVisible()) {
			child->setVisible(false);
		}
	}
}

// ---- drawing ------------------------------------------------------------------------------------

void CBaseUIScrollView::draw(Graphics *g) {
	if (!m_bVisible) return;

	const int x = toInt(m_vPos.x);
	const int y = toInt(m_vPos.y);
	const int width = toInt(m_vSize.x);
	const int height = toInt(m_vSize.y);

	if (m_bDrawBackground) {
		g->setColor(m_backgroundColor);
		g->fillRect(x, y, width, height);
	}

	if (m_bDrawFrame) {
		// One nonzero bevel colour is enough to select the two-tone frame; only when both are 0 is
		// the single frame colour used.
		if (m_frameBrightColor != 0 || m_frameDarkColor != 0) {
			g->drawRect(x, y, width, height, m_frameDarkColor, m_frameBrightColor, m_frameBrightColor, m_frameDarkColor);
		} else {
			g->setColor(m_frameColor);
			g->drawRect(x, y, width, height);
		}
	}

	// The clip starts inside the left and top edges so that content does not paint over the frame
	// there. It cuts children that are partly visible, while those wholly outside are already
	// hidden.
	if (m_bClipping) g->pushClipRect(Rect(static_cast<float>(x + 1), static_cast<float>(y + 2), static_cast<float>(width - 1), static_cast<float>(height - 1)));

	m_container->draw(g);

	if (m_bDrawScrollbars) {
		const Vector2 mouse = mousePos();
		auto drawBar = [&](const Rect &bar, bool dragged) {
			g->setColor(m_scrollbarColor);
			// The bar becomes opaque while dragged or under the mouse, but not while the content
			// itself is being dragged.
			if ((dragged || bar.contains(mouse)) && !m_bScrolling) g->setAlpha(1.0f);
			g->fillRect(toInt(bar.getX()), toInt(bar.getY()), toInt(bar.getWidth()), toInt(bar.getHeight()));
		};
		// Repeats the condition of updateScrollbars, so a rectangle left from longer content is
		// not drawn.
		if (m_bVerticalScrolling && m_vScrollSize.y > m_vSize.y)
			drawBar(m_verticalScrollbar, m_bScrollbarScrolling && m_bScrollbarIsVertical);
		if (m_bHorizontalScrolling && m_vScrollSize.x > m_vSize.x)
			drawBar(m_horizontalScrollbar, m_bScrollbarScrolling && !m_bScrollbarIsVertical);
	}

	// Must pair with the push above; m_bClipping therefore may not change while the children draw.
	if (m_bClipping) g->popClipRect();
}
