// One key-down, key-up or character event on its way through the keyboard's listeners; the first
// listener that consumes it ends the journey.
#pragma once

class KeyboardEvent {
public:
	explicit KeyboardEvent(int keyCode) : m_iKeyCode(keyCode) {}

	void consume() { m_bConsumed = true; }

	// The virtual-key code, or the typed UTF-16 unit for a character event.
	int getKeyCode() const { return m_iKeyCode; }
	int getCharCode() const { return m_iKeyCode; }
	bool isConsumed() const { return m_bConsumed; }

	bool operator==(int keyCode) const { return m_iKeyCode == keyCode; }
	bool operator!=(int keyCode) const { return m_iKeyCode != keyCode; }

private:
	int m_iKeyCode;
	bool m_bConsumed = false;
};
