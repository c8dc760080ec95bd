// The pointer device.
//
// Once per frame it works out the cursor position the whole system uses: normally the system
// cursor's position; with a hidden cursor and a sensitivity other than 1, or with raw input, a
// position the engine integrates itself from relative motion and then puts the system cursor
// under; with a tablet or pen (absolute raw input), a position mapped from the device's range.
// It adds an offset (the game letterboxes its playfield with it), can delay all movement by a
// fixed time (mouse_fakelag), honours the cursor clip rectangle, and keeps button states and
// wheel movement. Button and wheel changes are also pushed to MouseListeners; widgets poll.
#pragma once

#include <deque>
#include <vector>

#include "InputDevice.h"
#include "Rect.h"
#include "Vectors.h"

class MouseListener;

class Mouse : public InputDevice {
public:
	// Where the fake lag reads the time from; null means the engine's time.
	using Clock = double (*)();

	Mouse();
	~Mouse() override = default;

	void update() override;
	void draw(Graphics *g) override;
	// The crosshair and the position text of debug_mouse.
	void drawDebug(Graphics *g);

	// ---- fed by the engine from the window's events -------------------------------------------
	// Store the state, then tell every listener in list order; no listener can stop the others.
	void onLeftChange(bool down);
	void onMiddleChange(bool down);
	void onRightChange(bool down);
	void onButton4Change(bool down);
	void onButton5Change(bool down);
	// Add to this frame's wheel sum (120 per notch), then tell every listener.
	void onWheelVertical(int delta);
	void onWheelHorizontal(int delta);
	// Relative motion is scaled by mouse_sensitivity once, here; absolute motion (a tablet) is a
	// position in the device's range. Both flags are kept even for an event without motion.
	void onRawMove(int xDelta, int yDelta, bool absolute = false, bool virtualDesktop = false);

	// ---- for the game and the widgets ---------------------------------------------------------
	// Places the cursor (the game's first-person mode drives it this way); the offset is added.
	void onPosChange(Vector2 pos);
	// Puts pos and the system cursor at the given place for this frame.
	void setPos(Vector2 pos);
	// Makes this frame's wheel movement vanish for every later reader.
	void resetWheelDelta();

	void setOffset(Vector2 offset) { m_vOffset = offset; }
	void setScale(Vector2 scale) { m_vScale = scale; }
	void setCursorType(int cursorType);
	void setCursorVisible(bool visible);
	bool isCursorVisible();

	// Appends, or puts the listener first; a null listener is refused with an error box.
	void addListener(MouseListener *listener, bool insertOnTop = false);
	// Removes every entry of the listener.
	void removeListener(MouseListener *listener);

	Vector2 getPos() const { return m_vPos; }
	Vector2 getDelta() const { return m_vDelta; }
	Vector2 getRawDelta() const { return m_vRawDelta; }
	Vector2 getOffset() const { return m_vOffset; }
	Vector2 getScale() const { return m_vScale; }
	bool isLeftDown() const { return m_bLeftDown; }
	bool isMiddleDown() const { return m_bMiddleDown; }
	bool isRightDown() const { return m_bRightDown; }
	bool isButton4Down() const { return m_bButton4Down; }
	bool isButton5Down() const { return m_bButton5Down; }
	int getWheelDeltaVertical() const { return m_iWheelDeltaVertical; }
	int getWheelDeltaHorizontal() const { return m_iWheelDeltaHorizontal; }

	// Tests drive the fake lag with a clock of their own.
	void setClock(Clock clock) { m_clock = clock; }

private:
	struct FakelagPos {
		float time;
		float x;
		float y;
	};

	void applyFakelag(Vector2 pos);
	double now() const;

	Vector2 m_vPos;
	Vector2 m_vPosWithoutOffset;
	Vector2 m_vPrevOsMousePos;
	Vector2 m_vDelta;
	Vector2 m_vRawDelta;
	Vector2 m_vRawDeltaSum;
	Vector2 m_vRawDeltaAbsolute;
	Vector2 m_vRawDeltaAbsoluteActual;

	bool m_bLeftDown = false;
	bool m_bMiddleDown = false;
	bool m_bRightDown = false;
	bool m_bButton4Down = false;
	bool m_bButton5Down = false;

	int m_iWheelDeltaVertical = 0;
	int m_iWheelDeltaHorizontal = 0;
	int m_iWheelDeltaVerticalActual = 0;
	int m_iWheelDeltaHorizontalActual = 0;

	std::vector<MouseListener *> m_listeners; // not owned

	bool m_bSetPosWasCalledLastFrame = false;
	bool m_bAbsolute = false;
	bool m_bVirtualDesktop = false;
	Vector2 m_vPosWithoutFakelag;
	Vector2 m_vOffset;
	Vector2 m_vScale{1.0f, 1.0f};
	Rect m_desktopRect;

	std::deque<FakelagPos> m_fakelagBuffer;
	Vector2 m_vFakelagPos;

	Clock m_clock = nullptr;
};
