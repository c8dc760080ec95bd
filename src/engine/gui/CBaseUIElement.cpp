// The widget base: the setter family with its anchor rules and the per-frame mouse polling.
#include "gui/CBaseUIElement.h"

#include "Engine.h"
#include "Mouse.h"
#include "Rect.h"
#include "resources/ResourceManager.h"

// Holds a widget's rectangle, its anchor and its mouse state, and tells derived classes about
// changes through callbacks. Position and size exist twice: the real pair is used for hit testing,
// the relative pair is stored for a container to place the element by. Plain setters apply the
// anchor, a fraction of the size, while the Absolute ones store values as given. The setters for
// the real pair fire onMoved or onResized after storing, which is how containers carry their
// children along. Once per frame, update compares the mouse with the rectangle and turns button
// state into single press and release callbacks.
CBaseUIElement::CBaseUIElement(float xPos, float yPos, float xSize, float ySize, EngineString name)
    : m_sName(std::move(name)),
      m_vPos(xPos, yPos),
      m_vRelPos(xPos, yPos),
      m_vSize(xSize, ySize),
      m_vRelSize(xSize, ySize) {}

// Null when there is no engine or resource manager yet, so callers have to cope with a missing
// font.
KlFont *CBaseUIElement::defaultFont() {
	if (engine == nullptr || engine->getResourceManager() == nullptr) return nullptr;
	return engine->getResourceManager()->getFont("FONT_DEFAULT");
}

// ---- position -----------------------------------------------------------------------------------

CBaseUIElement *CBaseUIElement::setPos(float xPos, float yPos) {
	if (m_vPos.x == xPos && m_vPos.y == yPos) return this;
	// The stored position is the top left corner; the argument says where the anchor point goes.
	// With x 100, width 50 and anchor 0.5 the corner is stored as 75.
	m_vPos.x = xPos - m_vSize.x * m_vAnchor.x;
	m_vPos.y = yPos - m_vSize.y * m_vAnchor.y;
	// Fired after both axes are stored, because a container places its children from the new
	// position inside this call.
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setPosX(float xPos) {
	if (m_vPos.x == xPos) return this;
	m_vPos.x = xPos - m_vSize.x * m_vAnchor.x;
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setPosY(float yPos) {
	if (m_vPos.y == yPos) return this;
	m_vPos.y = yPos - m_vSize.y * m_vAnchor.y;
	onMoved();
	return this;
}

// Takes the top left corner itself, whatever the anchor.
CBaseUIElement *CBaseUIElement::setPosAbsolute(float xPos, float yPos) {
	if (m_vPos.x == xPos && m_vPos.y == yPos) return this;
	m_vPos = Vector2(xPos, yPos);
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setPosAbsoluteX(float xPos) {
	if (m_vPos.x == xPos) return this;
	m_vPos.x = xPos;
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setPosAbsoluteY(float yPos) {
	if (m_vPos.y == yPos) return this;
	m_vPos.y = yPos;
	onMoved();
	return this;
}

// Fires no callback and moves nothing on screen: the value takes effect when a container next adds
// it to its own position and calls setPos.
CBaseUIElement *CBaseUIElement::setRelPos(float xPos, float yPos) {
	if (m_vRelPos.x == xPos && m_vRelPos.y == yPos) return this;
	m_vRelPos.x = xPos - m_vSize.x * m_vAnchor.x;
	m_vRelPos.y = yPos - m_vSize.y * m_vAnchor.y;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelPosX(float xPos) {
	if (m_vRelPos.x == xPos) return this;
	m_vRelPos.x = xPos - m_vSize.x * m_vAnchor.x;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelPosY(float yPos) {
	if (m_vRelPos.y == yPos) return this;
	m_vRelPos.y = yPos - m_vSize.y * m_vAnchor.y;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelPosAbsolute(float xPos, float yPos) {
	if (m_vRelPos.x == xPos && m_vRelPos.y == yPos) return this;
	m_vRelPos = Vector2(xPos, yPos);
	return this;
}

CBaseUIElement *CBaseUIElement::setRelPosAbsoluteX(float xPos) {
	if (m_vRelPos.x == xPos) return this;
	m_vRelPos.x = xPos;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelPosAbsoluteY(float yPos) {
	if (m_vRelPos.y == yPos) return this;
	m_vRelPos.y = yPos;
	return this;
}

// ---- size ---------------------------------------------------------------------------------------

CBaseUIElement *CBaseUIElement::setSize(float xSize, float ySize) {
	if (m_vSize.x == xSize && m_vSize.y == ySize) return this;
	// Keeps the anchor point in place, and needs the old size, so it runs before the size is
	// stored. With x 75 and anchor 0.5, growing from 50 to 80 wide moves x by -15 to 60; the
	// centre stays at 100.
	m_vPos.x += (m_vSize.x - xSize) * m_vAnchor.x;
	m_vPos.y += (m_vSize.y - ySize) * m_vAnchor.y;
	m_vSize = Vector2(xSize, ySize);
	onResized();
	// Follows onResized even with a zero anchor, where the position has not changed.
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setSizeX(float xSize) {
	if (m_vSize.x == xSize) return this;
	m_vPos.x += (m_vSize.x - xSize) * m_vAnchor.x;
	m_vSize.x = xSize;
	onResized();
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setSizeY(float ySize) {
	if (m_vSize.y == ySize) return this;
	m_vPos.y += (m_vSize.y - ySize) * m_vAnchor.y;
	m_vSize.y = ySize;
	onResized();
	onMoved();
	return this;
}

// Leaves the top left corner where it is, so onMoved is not fired.
CBaseUIElement *CBaseUIElement::setSizeAbsolute(float xSize, float ySize) {
	if (m_vSize.x == xSize && m_vSize.y == ySize) return this;
	m_vSize = Vector2(xSize, ySize);
	onResized();
	return this;
}

CBaseUIElement *CBaseUIElement::setSizeAbsoluteX(float xSize) {
	if (m_vSize.x == xSize) return this;
	m_vSize.x = xSize;
	onResized();
	return this;
}

CBaseUIElement *CBaseUIElement::setSizeAbsoluteY(float ySize) {
	if (m_vSize.y == ySize) return this;
	m_vSize.y = ySize;
	onResized();
	return this;
}

// The relative twin of setSize: it shifts the relative position to hold the anchor point and
// leaves the real rectangle alone, so no callback follows.
CBaseUIElement *CBaseUIElement::setRelSize(float xSize, float ySize) {
	if (m_vRelSize.x == xSize && m_vRelSize.y == ySize) return this;
	m_vRelPos.x += (m_vRelSize.x - xSize) * m_vAnchor.x;
	m_vRelPos.y += (m_vRelSize.y - ySize) * m_vAnchor.y;
	m_vRelSize = Vector2(xSize, ySize);
	return this;
}

CBaseUIElement *CBaseUIElement::setRelSizeX(float xSize) {
	if (m_vRelSize.x == xSize) return this;
	m_vRelPos.x += (m_vRelSize.x - xSize) * m_vAnchor.x;
	m_vRelSize.x = xSize;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelSizeY(float ySize) {
	if (m_vRelSize.y == ySize) return this;
	m_vRelPos.y += (m_vRelSize.y - ySize) * m_vAnchor.y;
	m_vRelSize.y = ySize;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelSizeAbsolute(float xSize, float ySize) {
	if (m_vRelSize.x == xSize && m_vRelSize.y == ySize) return this;
	m_vRelSize = Vector2(xSize, ySize);
	return this;
}

CBaseUIElement *CBaseUIElement::setRelSizeAbsoluteX(float xSize) {
	if (m_vRelSize.x == xSize) return this;
	m_vRelSize.x = xSize;
	return this;
}

CBaseUIElement *CBaseUIElement::setRelSizeAbsoluteY(float ySize) {
	if (m_vRelSize.y == ySize) return this;
	m_vRelSize.y = ySize;
	return this;
}

// ---- anchor -------------------------------------------------------------------------------------

CBaseUIElement *CBaseUIElement::setAnchor(float xAnchor, float yAnchor) {
	if (m_vAnchor.x == xAnchor && m_vAnchor.y == yAnchor) return this;
	// The difference to the old anchor, so it must be taken before the anchor is overwritten.
	// Going from 0 to 0.5 with x 100 and width 50 moves x to 75: the point that was the left edge
	// is now the centre.
	const Vector2 delta = Vector2(xAnchor, yAnchor) - m_vAnchor;
	m_vRelPos -= delta * m_vRelSize;
	m_vPos -= delta * m_vSize;
	m_vAnchor = Vector2(xAnchor, yAnchor);
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setAnchorX(float xAnchor) {
	if (m_vAnchor.x == xAnchor) return this;
	const float delta = xAnchor - m_vAnchor.x;
	m_vRelPos.x -= delta * m_vRelSize.x;
	m_vPos.x -= delta * m_vSize.x;
	m_vAnchor.x = xAnchor;
	onMoved();
	return this;
}

CBaseUIElement *CBaseUIElement::setAnchorY(float yAnchor) {
	if (m_vAnchor.y == yAnchor) return this;
	const float delta = yAnchor - m_vAnchor.y;
	m_vRelPos.y -= delta * m_vRelSize.y;
	m_vPos.y -= delta * m_vSize.y;
	m_vAnchor.y = yAnchor;
	onMoved();
	return this;
}

// Changes the anchor without shifting the element or firing onMoved; it shows in later calls of
// the setters that use the anchor.
CBaseUIElement *CBaseUIElement::setAnchorAbsolute(float xAnchor, float yAnchor) {
	if (m_vAnchor.x == xAnchor && m_vAnchor.y == yAnchor) return this;
	m_vAnchor = Vector2(xAnchor, yAnchor);
	return this;
}

CBaseUIElement *CBaseUIElement::setAnchorAbsoluteX(float xAnchor) {
	if (m_vAnchor.x == xAnchor) return this;
	m_vAnchor.x = xAnchor;
	return this;
}

CBaseUIElement *CBaseUIElement::setAnchorAbsoluteY(float yAnchor) {
	if (m_vAnchor.y == yAnchor) return this;
	m_vAnchor.y = yAnchor;
	return this;
}

// ---- flags --------------------------------------------------------------------------------------

CBaseUIElement *CBaseUIElement::setEnabled(bool enabled) {
	// Stops repeated calls from firing the callbacks again; a container relies on them to pass the
	// change to its children.
	if (m_bEnabled == enabled) return this;
	m_bEnabled = enabled;
	if (m_bEnabled)
		onEnabled();
	else
		onDisabled();
	return this;
}

// ---- mouse polling ------------------------------------------------------------------------------

void CBaseUIElement::update(bool *propagateClicks) {
	Mouse *mouse = engine != nullptr ? engine->getMouse() : nullptr;
	// Without a mouse or a click flag the whole frame is skipped, and the stored mouse state stays
	// as it is.
	if (mouse == nullptr || propagateClicks == nullptr) return;

	// The hit rectangle leaves out the top and left edge and includes the bottom and right one.
	const Rect hit(m_vPos.x + 1, m_vPos.y + 1, m_vSize.x - 1, m_vSize.y - 1);
	const bool inside = hit.contains(mouse->getPos());

	// The flag follows the mouse even while hidden or disabled; only the callbacks wait.
	if (inside && !m_bMouseInside) {
		// Stored before the callback, so code called from there already sees the new state.
		m_bMouseInside = true;
		if (m_bVisible && m_bEnabled) onMouseInside();
	} else if (!inside && m_bMouseInside) {
		m_bMouseInside = false;
		if (m_bVisible && m_bEnabled) onMouseOutside();
	}

	// While hidden or disabled the press flags below stay frozen, and neither press nor release is
	// reported.
	if (!m_bVisible || !m_bEnabled) return;

	// A press hidden by an element updated earlier counts as no press and takes the release
	// branch. Example: button down inside gives one onMouseDownInside, holding it gives nothing
	// more, and letting go after dragging out gives onMouseUpOutside.
	if (mouse->isLeftDown() && *propagateClicks) {
		m_bMouseWasDown = true;
		if (m_bMouseInside) {
			// Every frame of the press: a grabbing element hides it from those updated after it.
			*propagateClicks = !m_bGrabsClicks;
			// Limits the callback to the first frame of a press. It is also set by a press that
			// began outside, so dragging into the element with the button held does not count as
			// pressing it.
			if (!m_bMouseDownHandled) {
				// Set before the callback, so that the callback can still clear it.
				m_bActive = true;
				m_bMouseDownHandled = true;
				onMouseDownInside();
			}
		} else if (!m_bMouseDownHandled) {
			m_bMouseDownHandled = true;
			onMouseDownOutside();
		}
	} else {
		// Both flags are needed: active alone can outlast the release and would report one each
		// idle frame, while a press that began outside sets the first without making the element
		// active.
		if (m_bMouseWasDown && m_bActive) {
			if (m_bMouseInside)
				onMouseUpInside();
			else
				onMouseUpOutside();
			// Cleared after the callback, which therefore still sees the element as active. With
			// m_bKeepActive it stays active after the button is up.
			if (!m_bKeepActive) m_bActive = false;
		}
		// Readies the element for the next press; until this runs, no further down callback can
		// fire.
		m_bMouseDownHandled = false;
		m_bMouseWasDown = false;
	}
}
