// The scripted mouse for widget tests.
#include "support/ScriptedMouse.h"

#include "Mouse.h"
#include "gui/CBaseUIElement.h"

ScriptedMouse::ScriptedMouse(Mouse *mouse) : m_mouse(mouse) {}

ScriptedMouse &ScriptedMouse::moveTo(float x, float y) {
	m_mouse->onPosChange(Vector2(x, y));
	return *this;
}

ScriptedMouse &ScriptedMouse::press() {
	m_mouse->onLeftChange(true);
	return *this;
}

ScriptedMouse &ScriptedMouse::release() {
	m_mouse->onLeftChange(false);
	return *this;
}

ScriptedMouse &ScriptedMouse::wheel(int delta) {
	m_mouse->onWheelVertical(delta);
	return *this;
}

bool ScriptedMouse::frame(CBaseUIElement *root) { return frame({root}); }

bool ScriptedMouse::frame(std::initializer_list<CBaseUIElement *> roots) {
	// What arrived since the last pass becomes this frame's wheel movement, as in the mouse's update.
	m_mouse->resetWheelDelta();
	bool propagateClicks = true;
	for (CBaseUIElement *root : roots) root->update(&propagateClicks);
	m_mouse->resetWheelDelta();
	return propagateClicks;
}

void ScriptedMouse::click(CBaseUIElement *root, float x, float y) {
	moveTo(x, y);
	frame(root);
	press();
	frame(root);
	release();
	frame(root);
}
