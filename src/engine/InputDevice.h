// Base of the keyboard, mouse and gamepad devices: the engine updates each once per frame, before
// the rest of the frame's work, and lets it draw debug information after the GUI.
#pragma once

class Graphics;

class InputDevice {
public:
	virtual ~InputDevice() = default;

	virtual void update() {}
	virtual void draw(Graphics *g) { (void)g; }
};
