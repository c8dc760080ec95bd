// Names for the Windows virtual-key codes the engine and the game look at. Keys are kept as these
// numbers everywhere, configuration files included; the platform layer maps its own key
// identifiers onto them.
#pragma once

enum KeyboardKeys : int {
	KEY_LBUTTON = 1,
	KEY_RBUTTON = 2,
	KEY_MBUTTON = 4,
	KEY_XBUTTON1 = 5,
	KEY_XBUTTON2 = 6,
	KEY_BACKSPACE = 8,
	KEY_TAB = 9,
	KEY_ENTER = 13,
	KEY_SHIFT = 16,
	KEY_CONTROL = 17,
	KEY_ALT = 18,
	KEY_ESCAPE = 27,
	KEY_SPACE = 32,
	KEY_LEFT = 37,
	KEY_UP = 38,
	KEY_RIGHT = 39,
	KEY_DOWN = 40,
	KEY_DELETE = 46,
	KEY_LSUPER = 91,
	KEY_RSUPER = 92,
	KEY_F1 = 112,
	KEY_F4 = 115,
	KEY_F11 = 122,
};
