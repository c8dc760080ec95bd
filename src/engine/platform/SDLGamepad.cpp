// SDL game-controller back end of the gamepad device.
#include "platform/SDLGamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "Engine.h"

namespace {

constexpr int kMaxPorts = 4;
constexpr Color kLogColor = 0xffffff00;

struct ButtonMapping {
	SDL_GameControllerButton sdl;
	unsigned short bit;
};

// The fourteen buttons in the order their states are stored.
constexpr ButtonMapping kButtonMap[14] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GAMEPAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, GAMEPAD_Y},
};

// Indices into kButtonMap in the order changes are reported within one frame: the right shoulder
// is reported before the left one.
constexpr int kReportOrder[14] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 10, 11, 12, 13};

float axis(SDL_GameController *c, SDL_GameControllerAxis a) {
	return static_cast<float>(SDL_GameControllerGetAxis(c, a));
}

} // namespace

SDLGamepad::SDLGamepad() {
	m_bSubsystemReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
	if (!m_bSubsystemReady) Engine::debugLog("SDLGamepad: SDL_InitSubSystem() failed: %s\n", SDL_GetError());
}

SDLGamepad::~SDLGamepad() {
	if (m_controller != nullptr) SDL_GameControllerClose(m_controller);
	if (m_bSubsystemReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

float SDLGamepad::applyDeadZone(float value, float deadZone) {
	float a = std::clamp(value / 32767.0f, -1.0f, 1.0f);
	const float magnitude = std::fabs(a);
	if (magnitude <= deadZone) return 0.0f;
	a = std::copysign(magnitude - deadZone, a);
	if (deadZone > 0.0f) a *= 1.0f / (1.0f - deadZone);
	return a;
}

// Attaches to the first of the first four devices that opens as a controller. Values are read
// from the next frame on.
void SDLGamepad::scan() {
	const int count = std::min(SDL_NumJoysticks(), kMaxPorts);
	for (int i = 0; i < count; i++) {
		if (!SDL_IsGameController(i)) continue;
		SDL_GameController *c = SDL_GameControllerOpen(i);
		if (c == nullptr) continue;
		m_controller = c;
		m_iPort = i;
		Engine::debugLog(kLogColor, "XINPUTGAMEPAD: #%i connected\n", m_iPort);
		onConnected();
		return;
	}
}

void SDLGamepad::update() {
	if (!m_bSubsystemReady) return;

	// Reads every device's state and notices devices plugged in or pulled, also when nobody
	// pumps events.
	SDL_GameControllerUpdate();

	if (m_iPort == -1) {
		scan();
		return;
	}

	if (!SDL_GameControllerGetAttached(m_controller)) {
		// The values and button states keep what they last read.
		Engine::debugLog(kLogColor, "XINPUTGAMEPAD: #%i disconnected\n", m_iPort);
		onDisconnected();
		SDL_GameControllerClose(m_controller);
		m_controller = nullptr;
		m_iPort = -1;
		return;
	}

	// SDL's stick y grows downwards; ours grows upwards.
	m_vLeftStick.x = applyDeadZone(axis(m_controller, SDL_CONTROLLER_AXIS_LEFTX), m_fLeftStickDeadZoneX);
	m_vLeftStick.y = applyDeadZone(-axis(m_controller, SDL_CONTROLLER_AXIS_LEFTY), m_fLeftStickDeadZoneY);
	m_vRightStick.x = applyDeadZone(axis(m_controller, SDL_CONTROLLER_AXIS_RIGHTX), m_fRightStickDeadZoneX);
	m_vRightStick.y = applyDeadZone(-axis(m_controller, SDL_CONTROLLER_AXIS_RIGHTY), m_fRightStickDeadZoneY);

	// Triggers run 0..32767.
	m_fLeftTrigger = std::clamp(axis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f, 0.0f, 1.0f);
	m_fRightTrigger = std::clamp(axis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f, 0.0f, 1.0f);

	unsigned int bits = 0;
	for (const ButtonMapping &m : kButtonMap)
		if (SDL_GameControllerGetButton(m_controller, m.sdl) != 0) bits |= m.bit;
	updateButtons(bits);
}

void SDLGamepad::updateButtons(unsigned int buttonBits) {
	for (int index : kReportOrder) {
		const unsigned short button = kButtonMap[index].bit;
		const bool pressed = (buttonBits & button) != 0;
		if (pressed == m_bButtons[index]) continue;
		m_bButtons[index] = pressed;
		if (pressed)
			onButtonDown(button);
		else
			onButtonUp(button);
	}
}

bool SDLGamepad::isButtonPressed(unsigned short button) {
	for (int i = 0; i < 14; i++)
		if (kButtonMap[i].bit == button) return m_bButtons[i];
	return false;
}

// Motor speeds map to 0..65535 (1 gives 65535); the rumble lasts until the next call, as long as
// SDL allows one rumble to run.
void SDLGamepad::setVibration(float leftMotorSpeed, float rightMotorSpeed) {
	if (m_iPort == -1 || m_controller == nullptr) return;
	const auto scale = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
	SDL_GameControllerRumble(m_controller, scale(leftMotorSpeed), scale(rightMotorSpeed), 0xFFFF);
}
