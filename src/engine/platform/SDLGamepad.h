// The controller device on SDL's game-controller layer.
//
// It attaches itself to the first of the first four controllers that opens, reads it once per
// frame, and scans again every frame while none is attached. SDL's buttons and axes are mapped
// onto the XInput conventions the rest of the engine uses: button bits as in Gamepad.h, stick y
// positive upwards, triggers 0..1.
#pragma once

#include "Gamepad.h"

struct _SDL_GameController;

class SDLGamepad : public Gamepad {
public:
	SDLGamepad();
	~SDLGamepad() override;
	SDLGamepad(const SDLGamepad &) = delete;
	SDLGamepad &operator=(const SDLGamepad &) = delete;

	void update() override;

	Vector2 getLeftStick() override { return m_vLeftStick; }
	Vector2 getRightStick() override { return m_vRightStick; }
	float getLeftTrigger() override { return m_fLeftTrigger; }
	float getRightTrigger() override { return m_fRightTrigger; }
	// The state last reported for one of the fourteen buttons; false for any other value.
	bool isButtonPressed(unsigned short button) override;
	bool isConnected() override { return m_iPort != -1; }
	int getPort() override { return m_iPort + 1; }

	// Both motors 0..1; nothing happens without a controller.
	void setVibration(float leftMotorSpeed, float rightMotorSpeed);

	// One stick axis as the device reports it (-32768..32767) after the dead zone z: -1..1,
	// exactly 0 inside the zone, full deflection 1 again.
	static float applyDeadZone(float value, float deadZone);

private:
	void scan();
	void updateButtons(unsigned int buttonBits);

	_SDL_GameController *m_controller = nullptr;
	bool m_bSubsystemReady = false;
	int m_iPort = -1;
	Vector2 m_vLeftStick;
	Vector2 m_vRightStick;
	float m_fLeftTrigger = 0.0f;
	float m_fRightTrigger = 0.0f;
	bool m_bButtons[14] = {};
};
