// Keyboard modifier state and listener dispatch.
#include "Keyboard.h"

#include <algorithm>

#include "Engine.h"
#include "EngineString.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "KeyboardListener.h"

// Only the left system key counts as super; the right one (92) changes no flag.
void Keyboard::setModifier(int keyCode, bool down) {
	switch (keyCode) {
	case KEY_SHIFT: m_bShiftDown = down; break;
	case KEY_CONTROL: m_bControlDown = down; break;
	case KEY_ALT: m_bAltDown = down; break;
	case KEY_LSUPER: m_bSuperDown = down; break;
	default: break;
	}
}

// Walks the list by index and reads its size again after every listener, so a listener appended
// during the dispatch still hears this event.
template <typename Handler>
void Keyboard::dispatch(int code, Handler handler) {
	KeyboardEvent e(code);
	for (size_t i = 0; i < m_listeners.size(); i++) {
		handler(m_listeners[i], e);
		if (e.isConsumed()) break;
	}
}

void Keyboard::onKeyDown(int keyCode) {
	setModifier(keyCode, true);
	dispatch(keyCode, [](KeyboardListener *l, KeyboardEvent &e) { l->onKeyDown(e); });
}

void Keyboard::onKeyUp(int keyCode) {
	setModifier(keyCode, false);
	dispatch(keyCode, [](KeyboardListener *l, KeyboardEvent &e) { l->onKeyUp(e); });
}

void Keyboard::onChar(int charCode) {
	dispatch(charCode, [](KeyboardListener *l, KeyboardEvent &e) { l->onChar(e); });
}

void Keyboard::addListener(KeyboardListener *listener, bool insertOnTop) {
	if (listener == nullptr) {
		Engine::showMessageError("Keyboard Error", "addListener(NULL)!");
		return;
	}
	if (insertOnTop)
		m_listeners.insert(m_listeners.begin(), listener);
	else
		m_listeners.push_back(listener);
}

void Keyboard::removeListener(KeyboardListener *listener) { std::erase(m_listeners, listener); }

void Keyboard::reset() {
	m_bControlDown = false;
	m_bAltDown = false;
	m_bShiftDown = false;
	m_bSuperDown = false;
}
