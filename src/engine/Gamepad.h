// The game-controller device: stick and trigger values, button states, and listener callbacks
// for button changes and (dis)connection.
//
// Buttons are named by the XInput button bits (GAMEPAD_* below) whatever the back end; the
// platform's controller device (platform/SDLGamepad.h) maps its own buttons onto them.
#pragma once

#include <vector>

#include "InputDevice.h"
#include "Vectors.h"

enum GamepadButtons : unsigned short {
	GAMEPAD_DPAD_UP = 0x0001,
	GAMEPAD_DPAD_DOWN = 0x0002,
	GAMEPAD_DPAD_LEFT = 0x0004,
	GAMEPAD_DPAD_RIGHT = 0x0008,
	GAMEPAD_START = 0x0010,
	GAMEPAD_BACK = 0x0020,
	GAMEPAD_LEFT_THUMB = 0x0040,
	GAMEPAD_RIGHT_THUMB = 0x0080,
	GAMEPAD_LEFT_SHOULDER = 0x0100,
	GAMEPAD_RIGHT_SHOULDER = 0x0200,
	GAMEPAD_A = 0x1000,
	GAMEPAD_B = 0x2000,
	GAMEPAD_X = 0x4000,
	GAMEPAD_Y = 0x8000,
};

class GamepadListener {
public:
	virtual ~GamepadListener() = default;

	virtual void onButtonDown(unsigned short button) = 0;
	virtual void onButtonUp(unsigned short button) = 0;
	virtual void onConnected() = 0;
	virtual void onDisconnected() = 0;
};

class Gamepad : public InputDevice {
public:
	Gamepad() = default;
	~Gamepad() override = default;

	// Sticks run -1..1 per axis with y positive upwards; triggers 0..1.
	virtual Vector2 getLeftStick() = 0;
	virtual Vector2 getRightStick() = 0;
	virtual float getLeftTrigger() = 0;
	virtual float getRightTrigger() = 0;
	virtual bool isButtonPressed(unsigned short button) = 0;
	virtual bool isConnected() = 0;
	// 1-based controller slot, 0 while none is attached.
	virtual int getPort() = 0;

	// Appends, or puts the listener first; a null listener is refused with an error box.
	void addListener(GamepadListener *listener, bool insertOnTop = false);
	// Removes every entry of the listener.
	void removeListener(GamepadListener *listener);

	// Tell every listener, in list order.
	void onButtonDown(unsigned short button);
	void onButtonUp(unsigned short button);
	void onConnected();
	void onDisconnected();

protected:
	// Per-axis dead zones, as fractions of full deflection.
	float m_fLeftStickDeadZoneX = 0.28f;
	float m_fLeftStickDeadZoneY = 0.28f;
	float m_fRightStickDeadZoneX = 0.28f;
	float m_fRightStickDeadZoneY = 0.28f;

private:
	std::vector<GamepadListener *> m_listeners; // not owned
};
