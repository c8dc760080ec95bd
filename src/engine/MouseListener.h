// Whatever wants to hear about mouse buttons and the wheel as they happen. Every handler does
// nothing unless overridden.
#pragma once

class MouseListener {
public:
	virtual ~MouseListener() = default;

	virtual void onLeftChange(bool down) { (void)down; }
	virtual void onMiddleChange(bool down) { (void)down; }
	virtual void onRightChange(bool down) { (void)down; }
	virtual void onButton4Change(bool down) { (void)down; }
	virtual void onButton5Change(bool down) { (void)down; }
	virtual void onWheelVertical(int delta) { (void)delta; }
	virtual void onWheelHorizontal(int delta) { (void)delta; }
};
