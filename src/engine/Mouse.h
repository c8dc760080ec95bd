// The pointer device.
//
// Placeholder until the mouse is built in full: it keeps the button states and this frame's wheel
// movement, tells its listeners about both, and takes the cursor position from the environment
// every frame. Sensitivity, raw input, tablets, the offset and fake lag come with the real device.
#pragma once

#include <vector>

#include "InputDevice.h"
#include "Vectors.h"

class MouseListener;

class Mouse : public InputDevice {
public:
	Mouse();
	~Mouse() override = default;

	void update() override;

	void onLeftChange(bool down);
	void onMiddleChange(bool down);
	void onRightChange(bool down);
	void onButton4Change(bool down);
	void onButton5Change(bool down);
	void onWheelVertical(int delta);
	void onWheelHorizontal(int delta);
	void onRawMove(int xDelta, int yDelta, bool absolute = false, bool virtualDesktop = false);

	void addListener(MouseListener *listener, bool insertOnTop = false);
	void removeListener(MouseListener *listener);

	Vector2 getPos() const { return m_vPos; }
	Vector2 getDelta() const { return m_vDelta; }
	Vector2 getRawDelta() const { return m_vRawDelta; }
	bool isLeftDown() const { return m_bLeftDown; }
	bool isMiddleDown() const { return m_bMiddleDown; }
	bool isRightDown() const { return m_bRightDown; }
	bool isButton4Down() const { return m_bButton4Down; }
	bool isButton5Down() const { return m_bButton5Down; }
	int getWheelDeltaVertical() const { return m_iWheelDeltaVertical; }
	int getWheelDeltaHorizontal() const { return m_iWheelDeltaHorizontal; }

	void setOffset(Vector2 offset) { m_vOffset = offset; }
	void setScale(Vector2 scale) { m_vScale = scale; }

private:
	Vector2 m_vPos;
	Vector2 m_vDelta;
	Vector2 m_vRawDelta;
	Vector2 m_vRawDeltaSum;
	Vector2 m_vOffset;
	Vector2 m_vScale{1.0f, 1.0f};
	bool m_bLeftDown = false;
	bool m_bMiddleDown = false;
	bool m_bRightDown = false;
	bool m_bButton4Down = false;
	bool m_bButton5Down = false;
	int m_iWheelDeltaVertical = 0;
	int m_iWheelDeltaHorizontal = 0;
	int m_iWheelSumVertical = 0;
	int m_iWheelSumHorizontal = 0;
	std::vector<MouseListener *> m_listeners;
};
