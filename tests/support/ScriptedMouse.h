// Drives the engine's mouse by hand for widget tests: the position, the left button and the wheel
// as the window would set them, and GUI passes as the engine runs them (propagateClicks starts
// true for every pass). The mouse is not updated from the environment in between, so what the
// script sets is what the widgets see.
#pragma once

#include <initializer_list>

#include "Vectors.h"

class CBaseUIElement;
class Mouse;

class ScriptedMouse {
public:
	explicit ScriptedMouse(Mouse *mouse);

	ScriptedMouse &moveTo(float x, float y);
	ScriptedMouse &moveTo(Vector2 pos) { return moveTo(pos.x, pos.y); }
	ScriptedMouse &press();
	ScriptedMouse &release();
	// Wheel movement (120 a notch) that the next pass sees, and only that one.
	ScriptedMouse &wheel(int delta);

	// One pass: every root updated in order with one shared propagateClicks flag. Returns the
	// flag as the pass left it.
	bool frame(CBaseUIElement *root);
	bool frame(std::initializer_list<CBaseUIElement *> roots);

	// Move there and pass, press and pass, release and pass.
	void click(CBaseUIElement *root, float x, float y);

	Mouse *get() const { return m_mouse; }

private:
	Mouse *m_mouse;
};
