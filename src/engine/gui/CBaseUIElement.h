// Base of every widget, screen and overlay: a rectangle on screen with a name, a parent and state
// flags, that turns the engine mouse into per-element callbacks by polling it once per frame.
//
// There is no mouse event dispatch: every element compares the mouse with its own rectangle in
// update(). Keyboard input arrives through KeyboardListener. All geometry goes through one family
// of chainable setters with two rules subclasses rely on: the plain setters compensate for the
// anchor, and a setter whose value equals the stored one does nothing. Position and size changes
// end in onMoved and onResized. Main thread only.
#pragma once

#include <utility>

#include "EngineString.h"
#include "KeyboardListener.h"
#include "Vectors.h"

class Graphics;
class KlFont;

// The setter family with the subclass's own return type, so that chained calls keep the type.
// Every toolkit class puts this in its public section; the copies store the same fields and call
// the same callbacks as the element's (through the subclass's own overrides).
#define CBASE_UI_SETTER_FAMILY(T)                                                                          \
	T *setPos(float xPos, float yPos) override { CBaseUIElement::setPos(xPos, yPos); return this; }       \
	T *setPosX(float xPos) override { CBaseUIElement::setPosX(xPos); return this; }                      \
	T *setPosY(float yPos) override { CBaseUIElement::setPosY(yPos); return this; }                      \
	T *setPos(Vector2 position) override { CBaseUIElement::setPos(position); return this; }              \
	T *setPosAbsolute(float xPos, float yPos) override { CBaseUIElement::setPosAbsolute(xPos, yPos); return this; } \
	T *setPosAbsoluteX(float xPos) override { CBaseUIElement::setPosAbsoluteX(xPos); return this; }      \
	T *setPosAbsoluteY(float yPos) override { CBaseUIElement::setPosAbsoluteY(yPos); return this; }      \
	T *setPosAbsolute(Vector2 position) override { CBaseUIElement::setPosAbsolute(position); return this; } \
	T *setRelPos(float xPos, float yPos) override { CBaseUIElement::setRelPos(xPos, yPos); return this; } \
	T *setRelPosX(float xPos) override { CBaseUIElement::setRelPosX(xPos); return this; }                \
	T *setRelPosY(float yPos) override { CBaseUIElement::setRelPosY(yPos); return this; }                \
	T *setRelPos(Vector2 position) override { CBaseUIElement::setRelPos(position); return this; }        \
	T *setRelPosAbsolute(float xPos, float yPos) override { CBaseUIElement::setRelPosAbsolute(xPos, yPos); return this; } \
	T *setRelPosAbsoluteX(float xPos) override { CBaseUIElement::setRelPosAbsoluteX(xPos); return this; } \
	T *setRelPosAbsoluteY(float yPos) override { CBaseUIElement::setRelPosAbsoluteY(yPos); return this; } \
	T *setRelPosAbsolute(Vector2 position) override { CBaseUIElement::setRelPosAbsolute(position); return this; } \
	T *setSize(float xSize, float ySize) override { CBaseUIElement::setSize(xSize, ySize); return this; } \
	T *setSizeX(float xSize) override { CBaseUIElement::setSizeX(xSize); return this; }                  \
	T *setSizeY(float ySize) override { CBaseUIElement::setSizeY(ySize); return this; }                  \
	T *setSize(Vector2 newSize) override { CBaseUIElement::setSize(newSize); return this; }              \
	T *setSizeAbsolute(float xSize, float ySize) override { CBaseUIElement::setSizeAbsolute(xSize, ySize); return this; } \
	T *setSizeAbsoluteX(float xSize) override { CBaseUIElement::setSizeAbsoluteX(xSize); return this; }  \
	T *setSizeAbsoluteY(float ySize) override { CBaseUIElement::setSizeAbsoluteY(ySize); return this; }  \
	T *setSizeAbsolute(Vector2 newSize) override { CBaseUIElement::setSizeAbsolute(newSize); return this; } \
	T *setRelSize(float xSize, float ySize) override { CBaseUIElement::setRelSize(xSize, ySize); return this; } \
	T *setRelSizeX(float xSize) override { CBaseUIElement::setRelSizeX(xSize); return this; }            \
	T *setRelSizeY(float ySize) override { CBaseUIElement::setRelSizeY(ySize); return this; }            \
	T *setRelSize(Vector2 newSize) override { CBaseUIElement::setRelSize(newSize); return this; }        \
	T *setRelSizeAbsolute(float xSize, float ySize) override { CBaseUIElement::setRelSizeAbsolute(xSize, ySize); return this; } \
	T *setRelSizeAbsoluteX(float xSize) override { CBaseUIElement::setRelSizeAbsoluteX(xSize); return this; } \
	T *setRelSizeAbsoluteY(float ySize) override { CBaseUIElement::setRelSizeAbsoluteY(ySize); return this; } \
	T *setRelSizeAbsolute(Vector2 newSize) override { CBaseUIElement::setRelSizeAbsolute(newSize); return this; } \
	T *setAnchor(float xAnchor, float yAnchor) override { CBaseUIElement::setAnchor(xAnchor, yAnchor); return this; } \
	T *setAnchorX(float xAnchor) override { CBaseUIElement::setAnchorX(xAnchor); return this; }          \
	T *setAnchorY(float yAnchor) override { CBaseUIElement::setAnchorY(yAnchor); return this; }          \
	T *setAnchor(Vector2 newAnchor) override { CBaseUIElement::setAnchor(newAnchor); return this; }      \
	T *setAnchorAbsolute(float xAnchor, float yAnchor) override { CBaseUIElement::setAnchorAbsolute(xAnchor, yAnchor); return this; } \
	T *setAnchorAbsoluteX(float xAnchor) override { CBaseUIElement::setAnchorAbsoluteX(xAnchor); return this; } \
	T *setAnchorAbsoluteY(float yAnchor) override { CBaseUIElement::setAnchorAbsoluteY(yAnchor); return this; } \
	T *setAnchorAbsolute(Vector2 newAnchor) override { CBaseUIElement::setAnchorAbsolute(newAnchor); return this; } \
	T *setVisible(bool visible) override { CBaseUIElement::setVisible(visible); return this; }           \
	T *setActive(bool active) override { CBaseUIElement::setActive(active); return this; }               \
	T *setKeepActive(bool keepActive) override { CBaseUIElement::setKeepActive(keepActive); return this; } \
	T *setDrawManually(bool drawManually) override { CBaseUIElement::setDrawManually(drawManually); return this; } \
	T *setPositionManually(bool positionManually) override { CBaseUIElement::setPositionManually(positionManually); return this; } \
	T *setEnabled(bool enabled) override { CBaseUIElement::setEnabled(enabled); return this; }           \
	T *setBusy(bool busy) override { CBaseUIElement::setBusy(busy); return this; }                       \
	T *setName(EngineString name) override { CBaseUIElement::setName(std::move(name)); return this; }    \
	T *setParent(CBaseUIElement *parent) override { CBaseUIElement::setParent(parent); return this; }    \
	T *setReservedFlag(bool reservedFlag) override { CBaseUIElement::setReservedFlag(reservedFlag); return this; }

class CBaseUIElement : public KeyboardListener {
public:
	CBaseUIElement(float xPos = 0, float yPos = 0, float xSize = 0, float ySize = 0, EngineString name = "");
	~CBaseUIElement() override = default;

	void onKeyDown(KeyboardEvent &) override {}
	void onKeyUp(KeyboardEvent &) override {}
	void onChar(KeyboardEvent &) override {}

	// ---- geometry -------------------------------------------------------------------------------
	// Each member compares its argument with the stored value (before any anchor compensation)
	// and does nothing when they are equal. The plain members place the anchor point at the given
	// coordinates; the Absolute ones store the value as it is.
	virtual CBaseUIElement *setPos(float xPos, float yPos);
	virtual CBaseUIElement *setPosX(float xPos);
	virtual CBaseUIElement *setPosY(float yPos);
	virtual CBaseUIElement *setPos(Vector2 position) { return setPos(position.x, position.y); }
	virtual CBaseUIElement *setPosAbsolute(float xPos, float yPos);
	virtual CBaseUIElement *setPosAbsoluteX(float xPos);
	virtual CBaseUIElement *setPosAbsoluteY(float yPos);
	virtual CBaseUIElement *setPosAbsolute(Vector2 position) { return setPosAbsolute(position.x, position.y); }

	// Relative to the parent container's position; no callback.
	virtual CBaseUIElement *setRelPos(float xPos, float yPos);
	virtual CBaseUIElement *setRelPosX(float xPos);
	virtual CBaseUIElement *setRelPosY(float yPos);
	virtual CBaseUIElement *setRelPos(Vector2 position) { return setRelPos(position.x, position.y); }
	virtual CBaseUIElement *setRelPosAbsolute(float xPos, float yPos);
	virtual CBaseUIElement *setRelPosAbsoluteX(float xPos);
	virtual CBaseUIElement *setRelPosAbsoluteY(float yPos);
	virtual CBaseUIElement *setRelPosAbsolute(Vector2 position) { return setRelPosAbsolute(position.x, position.y); }

	// The plain members keep the anchor point in place, then call onResized and onMoved.
	virtual CBaseUIElement *setSize(float xSize, float ySize);
	virtual CBaseUIElement *setSizeX(float xSize);
	virtual CBaseUIElement *setSizeY(float ySize);
	virtual CBaseUIElement *setSize(Vector2 newSize) { return setSize(newSize.x, newSize.y); }
	virtual CBaseUIElement *setSizeAbsolute(float xSize, float ySize);
	virtual CBaseUIElement *setSizeAbsoluteX(float xSize);
	virtual CBaseUIElement *setSizeAbsoluteY(float ySize);
	virtual CBaseUIElement *setSizeAbsolute(Vector2 newSize) { return setSizeAbsolute(newSize.x, newSize.y); }

	// A second size kept beside the real one; no callback.
	virtual CBaseUIElement *setRelSize(float xSize, float ySize);
	virtual CBaseUIElement *setRelSizeX(float xSize);
	virtual CBaseUIElement *setRelSizeY(float ySize);
	virtual CBaseUIElement *setRelSize(Vector2 newSize) { return setRelSize(newSize.x, newSize.y); }
	virtual CBaseUIElement *setRelSizeAbsolute(float xSize, float ySize);
	virtual CBaseUIElement *setRelSizeAbsoluteX(float xSize);
	virtual CBaseUIElement *setRelSizeAbsoluteY(float ySize);
	virtual CBaseUIElement *setRelSizeAbsolute(Vector2 newSize) { return setRelSizeAbsolute(newSize.x, newSize.y); }

	// The plain members move the element so that the old anchor point stays where it was.
	virtual CBaseUIElement *setAnchor(float xAnchor, float yAnchor);
	virtual CBaseUIElement *setAnchorX(float xAnchor);
	virtual CBaseUIElement *setAnchorY(float yAnchor);
	virtual CBaseUIElement *setAnchor(Vector2 newAnchor) { return setAnchor(newAnchor.x, newAnchor.y); }
	virtual CBaseUIElement *setAnchorAbsolute(float xAnchor, float yAnchor);
	virtual CBaseUIElement *setAnchorAbsoluteX(float xAnchor);
	virtual CBaseUIElement *setAnchorAbsoluteY(float yAnchor);
	virtual CBaseUIElement *setAnchorAbsolute(Vector2 newAnchor) { return setAnchorAbsolute(newAnchor.x, newAnchor.y); }

	// ---- flags (stored without comparing; only setEnabled calls back, and only on a change) --------
	virtual CBaseUIElement *setVisible(bool visible) { m_bVisible = visible; return this; }
	virtual CBaseUIElement *setActive(bool active) { m_bActive = active; return this; }
	virtual CBaseUIElement *setKeepActive(bool keepActive) { m_bKeepActive = keepActive; return this; }
	virtual CBaseUIElement *setDrawManually(bool drawManually) { m_bDrawManually = drawManually; return this; }
	virtual CBaseUIElement *setPositionManually(bool positionManually) { m_bPositionManually = positionManually; return this; }
	virtual CBaseUIElement *setEnabled(bool enabled);
	virtual CBaseUIElement *setBusy(bool busy) { m_bBusy = busy; return this; }
	virtual CBaseUIElement *setName(EngineString name) { m_sName = std::move(name); return this; }
	virtual CBaseUIElement *setParent(CBaseUIElement *parent) { m_parent = parent; return this; }
	virtual CBaseUIElement *setReservedFlag(bool reservedFlag) { m_bReservedFlag = reservedFlag; return this; }

	// ---- frame ----------------------------------------------------------------------------------
	virtual void draw(Graphics *g) = 0;
	// Polls the mouse. propagateClicks is shared by every element updated in the same pass: while
	// it is false the left button counts as released; a grabbing element clears it while it holds
	// a press with the mouse inside.
	virtual void update(bool *propagateClicks);

	// ---- queries --------------------------------------------------------------------------------
	virtual bool isActive() { return m_bActive || isBusy(); }
	virtual bool isVisible() { return m_bVisible; }
	virtual bool isEnabled() { return m_bEnabled; }
	virtual bool isBusy() { return m_bBusy && isVisible(); }
	virtual bool isDrawnManually() { return m_bDrawManually; }
	virtual bool isPositionedManually() { return m_bPositionManually; }
	virtual bool isMouseInside() { return m_bMouseInside && isVisible(); }
	virtual bool isReservedFlag() { return m_bReservedFlag; }

	// ---- callbacks ------------------------------------------------------------------------------
	virtual void onResized() {}
	virtual void onMoved() {}
	virtual void onFocusStolen() {}
	virtual void onEnabled() {}
	virtual void onDisabled() {}
	virtual void onMouseInside() {}
	virtual void onMouseOutside() {}
	virtual void onMouseDownInside() {}
	virtual void onMouseDownOutside() {}
	virtual void onMouseUpInside() {}
	virtual void onMouseUpOutside() {}

	// Takes the current press away: no further press callbacks until the button is released, and
	// no release callback either (unless something sets active again).
	void stealFocus() {
		m_bMouseDownHandled = true;
		m_bActive = false;
		onFocusStolen();
	}

	Vector2 getPos() const { return m_vPos; }
	Vector2 getSize() const { return m_vSize; }
	Vector2 getRelPos() const { return m_vRelPos; }
	Vector2 getRelSize() const { return m_vRelSize; }
	Vector2 getAnchor() const { return m_vAnchor; }
	const EngineString &getName() const { return m_sName; }
	CBaseUIElement *getParent() const { return m_parent; }

protected:
	// The engine's default font; null before the engine and its resource manager exist.
	static KlFont *defaultFont();

	bool m_bGrabsClicks = false;
	EngineString m_sName;
	CBaseUIElement *m_parent = nullptr; // not owned

	bool m_bVisible = true;
	bool m_bActive = false;
	bool m_bBusy = false;
	bool m_bEnabled = true;
	bool m_bKeepActive = false;
	bool m_bDrawManually = false;
	bool m_bPositionManually = false;
	bool m_bMouseInside = false;
	bool m_bReservedFlag = false;

	Vector2 m_vPos;
	Vector2 m_vRelPos;
	Vector2 m_vSize;
	Vector2 m_vRelSize;
	Vector2 m_vAnchor;

private:
	bool m_bMouseDownHandled = false;
	bool m_bMouseWasDown = false;
};
