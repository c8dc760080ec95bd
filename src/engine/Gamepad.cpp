// Gamepad listener list and callbacks.
#include "Gamepad.h"

#include <algorithm>

#include "Engine.h"
#include "EngineString.h"

// Keeps an ordered list of listeners that it does not own and passes each button or connection
// event to them in turn. A listener added twice is called twice, and must be removed before it is
// destroyed.
void Gamepad::addListener(GamepadListener *listener, bool insertOnTop) {
	if (listener == nullptr) {
		Engine::showMessageError("Gamepad Error", "addListener( NULL )!");
		return;
	}
	if (insertOnTop)
		m_listeners.insert(m_listeners.begin(), listener);
	else
		m_listeners.push_back(listener);
}

void Gamepad::removeListener(GamepadListener *listener) { std::erase(m_listeners, listener); }

void Gamepad::onButtonDown(unsigned short button) {
	// Callbacks must not add or remove listeners here, as that would invalidate the running loop.
	for (GamepadListener *l : m_listeners) l->onButtonDown(button);
}

void Gamepad::onButtonUp(unsigned short button) {
	for (GamepadListener *l : m_listeners) l->onButtonUp(button);
}

void Gamepad::onConnected() {
	for (GamepadListener *l : m_listeners) l->onConnected();
}

void Gamepad::onDisconnected() {
	for (GamepadListener *l : m_listeners) l->onDisconnected();
}
