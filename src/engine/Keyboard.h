// The keyboard device: the four modifier states and an ordered list of listeners.
//
// Each event is handed to the listeners in list order until one consumes it. The engine registers
// its GUI root first and the application second. Key codes are Windows virtual-key codes (players
// bind keys in configuration files by these numbers); character events carry one UTF-16 unit.
#pragma once

#include <vector>

#include "InputDevice.h"

class KeyboardListener;

class Keyboard : public InputDevice {
public:
	Keyboard() = default;
	~Keyboard() override = default;

	// The modifier flag of the key changes before the listeners see the event, so listeners of a
	// Shift key-down already read shift as held.
	virtual void onKeyDown(int keyCode);
	virtual void onKeyUp(int keyCode);
	virtual void onChar(int charCode);

	// The same listener may be added twice and then hears every event twice. A null listener is
	// refused with an error box.
	void addListener(KeyboardListener *listener, bool insertOnTop = false);
	// Removes every entry of the listener, keeping the others in order.
	void removeListener(KeyboardListener *listener);
	// Forgets the modifiers: the key-ups of keys released outside the window never arrive, so the
	// engine calls this whenever the window loses the focus.
	void reset();

	bool isControlDown() const { return m_bControlDown; }
	bool isAltDown() const { return m_bAltDown; }
	bool isShiftDown() const { return m_bShiftDown; }
	bool isSuperDown() const { return m_bSuperDown; }

	const std::vector<KeyboardListener *> &getListeners() const { return m_listeners; }

private:
	template <typename Handler>
	void dispatch(int code, Handler handler);

	void setModifier(int keyCode, bool down);

	bool m_bControlDown = false;
	bool m_bAltDown = false;
	bool m_bShiftDown = false;
	bool m_bSuperDown = false;
	std::vector<KeyboardListener *> m_listeners; // not owned
};
