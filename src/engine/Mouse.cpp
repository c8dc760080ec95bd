// The placeholder pointer device.
#include "Mouse.h"

#include <algorithm>

#include "Environment.h"
#include "MouseListener.h"

Mouse::Mouse() {
	if (env != nullptr) m_vPos = env->getMousePos();
}

void Mouse::update() {
	m_iWheelDeltaVertical = m_iWheelSumVertical;
	m_iWheelDeltaHorizontal = m_iWheelSumHorizontal;
	m_iWheelSumVertical = 0;
	m_iWheelSumHorizontal = 0;
	m_vRawDelta = m_vRawDeltaSum;
	m_vRawDeltaSum.zero();

	if (env == nullptr) return;
	const Vector2 newPos = env->getMousePos() + m_vOffset;
	m_vDelta = newPos - m_vPos;
	m_vPos = newPos;
}

#define MOUSE_BUTTON_CHANGE(method, field)                    \
	void Mouse::method(bool down) {                           \
		field = down;                                         \
		for (MouseListener *l : m_listeners) l->method(down); \
	}

MOUSE_BUTTON_CHANGE(onLeftChange, m_bLeftDown)
MOUSE_BUTTON_CHANGE(onMiddleChange, m_bMiddleDown)
MOUSE_BUTTON_CHANGE(onRightChange, m_bRightDown)
MOUSE_BUTTON_CHANGE(onButton4Change, m_bButton4Down)
MOUSE_BUTTON_CHANGE(onButton5Change, m_bButton5Down)

#undef MOUSE_BUTTON_CHANGE

void Mouse::onWheelVertical(int delta) {
	m_iWheelSumVertical += delta;
	for (MouseListener *l : m_listeners) l->onWheelVertical(delta);
}

void Mouse::onWheelHorizontal(int delta) {
	m_iWheelSumHorizontal += delta;
	for (MouseListener *l : m_listeners) l->onWheelHorizontal(delta);
}

void Mouse::onRawMove(int xDelta, int yDelta, bool absolute, bool /*virtualDesktop*/) {
	if ((xDelta == 0 && yDelta == 0) || absolute) return;
	m_vRawDeltaSum += Vector2(static_cast<float>(xDelta), static_cast<float>(yDelta));
}

void Mouse::addListener(MouseListener *listener, bool insertOnTop) {
	if (listener == nullptr) return;
	if (insertOnTop)
		m_listeners.insert(m_listeners.begin(), listener);
	else
		m_listeners.push_back(listener);
}

void Mouse::removeListener(MouseListener *listener) { std::erase(m_listeners, listener); }
