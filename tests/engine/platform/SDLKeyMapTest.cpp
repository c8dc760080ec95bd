// The SDL key table and the conversions of typed text, mouse buttons and wheel turns.
#include <gtest/gtest.h>

#include "platform/SDLKeyMap.h"

namespace {

struct KeyCase {
	SDL_Keycode key;
	SDL_Scancode scancode;
	int virtualKey;
};

// Every group of the table, with its first and last member where it is a range.
const KeyCase kKeys[] = {
    // letters and digits
    {SDLK_a, SDL_SCANCODE_A, 65},
    {SDLK_q, SDL_SCANCODE_Q, 81},
    {SDLK_z, SDL_SCANCODE_Z, 90},
    {SDLK_0, SDL_SCANCODE_0, 48},
    {SDLK_1, SDL_SCANCODE_1, 49},
    {SDLK_9, SDL_SCANCODE_9, 57},
    // function keys
    {SDLK_F1, SDL_SCANCODE_F1, 112},
    {SDLK_F4, SDL_SCANCODE_F4, 115},
    {SDLK_F11, SDL_SCANCODE_F11, 122},
    {SDLK_F12, SDL_SCANCODE_F12, 123},
    {SDLK_F13, SDL_SCANCODE_F13, 124},
    {SDLK_F24, SDL_SCANCODE_F24, 135},
    // numeric keypad
    {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
    {SDLK_KP_5, SDL_SCANCODE_KP_5, 101},
    {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
    {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
    {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
    {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
    {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 144},
    // arrows and navigation
    {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
    {SDLK_UP, SDL_SCANCODE_UP, 38},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
    {SDLK_END, SDL_SCANCODE_END, 35},
    {SDLK_HOME, SDL_SCANCODE_HOME, 36},
    {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
    {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
    // editing and control
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
    {SDLK_TAB, SDL_SCANCODE_TAB, 9},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
    {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 19},
    {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
    {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
    {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 44},
    {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 145},
    // both sides of a modifier give the generic code; the system keys stay apart
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
    {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
    {SDLK_LALT, SDL_SCANCODE_LALT, 18},
    {SDLK_RALT, SDL_SCANCODE_RALT, 18},
    {SDLK_LGUI, SDL_SCANCODE_LGUI, 91},
    {SDLK_RGUI, SDL_SCANCODE_RGUI, 92},
    {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 93},
    // punctuation
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, 188},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190},
    {SDLK_SLASH, SDL_SCANCODE_SLASH, 191},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222},
    // a layout that moves keys: the symbol decides (AZERTY's A key sits where Q is)
    {SDLK_a, SDL_SCANCODE_Q, 65},
    {SDLK_SEMICOLON, SDL_SCANCODE_COMMA, 186},
    // a symbol without a virtual key falls back to the key's position
    {0x0444 /* Cyrillic ef */, SDL_SCANCODE_A, 65},
    {0x00FC /* u with diaeresis */, SDL_SCANCODE_LEFTBRACKET, 219},
    {0x00E9 /* e with acute */, SDL_SCANCODE_2, 50},
    {SDLK_UNKNOWN, SDL_SCANCODE_NONUSBACKSLASH, 226},
    // nothing to map
    {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    {0x0444, SDL_SCANCODE_UNKNOWN, 0},
};

} // namespace

TEST(SDLKeyMap, MapsEveryKeyGroupToItsVirtualKeyCode) {
	for (const KeyCase &c : kKeys) {
		SCOPED_TRACE(testing::Message() << "keycode " << c.key << " scancode " << c.scancode);
		EXPECT_EQ(SDLKeyMap::toVirtualKey(c.key, c.scancode), c.virtualKey);
		SDL_Keysym keysym{};
		keysym.sym = c.key;
		keysym.scancode = c.scancode;
		EXPECT_EQ(SDLKeyMap::toVirtualKey(keysym), c.virtualKey);
	}
}

TEST(SDLKeyMap, EveryLetterDigitAndFunctionKeyIsInTheTable) {
	for (int i = 0; i < 26; i++)
		EXPECT_EQ(SDLKeyMap::toVirtualKey(SDLK_a + i, SDL_SCANCODE_UNKNOWN), 'A' + i);
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(SDLKeyMap::toVirtualKey(SDLK_0 + i, SDL_SCANCODE_UNKNOWN), '0' + i);
	const SDL_Keycode functionKeys[24] = {SDLK_F1,  SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,  SDLK_F6,  SDLK_F7,  SDLK_F8,
	                                      SDLK_F9,  SDLK_F10, SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15, SDLK_F16,
	                                      SDLK_F17, SDLK_F18, SDLK_F19, SDLK_F20, SDLK_F21, SDLK_F22, SDLK_F23, SDLK_F24};
	for (int i = 0; i < 24; i++) EXPECT_EQ(SDLKeyMap::toVirtualKey(functionKeys[i], SDL_SCANCODE_UNKNOWN), 112 + i);
}

TEST(SDLKeyMap, TypedTextBecomesOneUnitPerCharacterAndPairsOutsideTheBmp) {
	struct Case {
		const char *utf8;
		std::u16string units;
	};
	const Case cases[] = {
	    {"", u""},
	    {"a", u"a"},
	    {"\xC3\xA9", u"\u00E9"},                 // e with acute, two bytes
	    {"\xE2\x82\xAC", u"\u20AC"},             // euro sign, three bytes
	    {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},   // an emoji: a surrogate pair
	    {"x\xF0\x9D\x84\x9Ey", u"x\xD834\xDD1Ey"}, // musical G clef between two letters
	    {"\xFF", u"\uFFFD"},                     // never valid
	    {"\x80z", u"\uFFFDz"},                   // stray continuation byte
	    {"\xE2\x82", u"\uFFFD"},                 // cut short at the end
	    {"\xC0\x80", u"\uFFFD"},                 // overlong zero: never a terminator
	    {"\xED\xA0\x80", u"\uFFFD"},             // an encoded surrogate
	    {"\xF4\x90\x80\x80", u"\uFFFD"},         // past U+10FFFF
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.utf8);
		EXPECT_EQ(SDLKeyMap::utf16Units(c.utf8), c.units);
	}
	EXPECT_EQ(SDLKeyMap::utf16Units(nullptr), u"");
}

TEST(SDLKeyMap, MouseButtonsHaveTheirKeyCodes) {
	EXPECT_EQ(SDLKeyMap::mouseButtonKeyCode(SDL_BUTTON_LEFT), 1);
	EXPECT_EQ(SDLKeyMap::mouseButtonKeyCode(SDL_BUTTON_RIGHT), 2);
	EXPECT_EQ(SDLKeyMap::mouseButtonKeyCode(SDL_BUTTON_MIDDLE), 4);
	EXPECT_EQ(SDLKeyMap::mouseButtonKeyCode(SDL_BUTTON_X1), 5);
	EXPECT_EQ(SDLKeyMap::mouseButtonKeyCode(SDL_BUTTON_X2), 6);
	EXPECT_EQ(SDLKeyMap::mouseButtonKeyCode(8), 0);
}

TEST(SDLKeyMap, WheelTurnsBecome120PerNotch) {
	struct Case {
		int x, y;
		float preciseX, preciseY;
		Uint32 direction;
		int vertical, horizontal;
	};
	const Case cases[] = {
	    {0, 1, 0.0f, 1.0f, SDL_MOUSEWHEEL_NORMAL, 120, 0},
	    {0, -2, 0.0f, -2.0f, SDL_MOUSEWHEEL_NORMAL, -240, 0},
	    {1, 0, 1.0f, 0.0f, SDL_MOUSEWHEEL_NORMAL, 0, 120},
	    {-1, 0, -1.0f, 0.0f, SDL_MOUSEWHEEL_NORMAL, 0, -120},
	    {0, 1, 0.0f, 1.0f, SDL_MOUSEWHEEL_FLIPPED, -120, 0},
	    {0, 0, 0.0f, 0.25f, SDL_MOUSEWHEEL_NORMAL, 30, 0}, // a high-resolution wheel's part notch
	    {0, 1, 0.0f, 0.0f, SDL_MOUSEWHEEL_NORMAL, 120, 0}, // a driver that reports notches only
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.y << " " << c.preciseY << " " << c.direction);
		SDL_MouseWheelEvent e{};
		e.type = SDL_MOUSEWHEEL;
		e.x = c.x;
		e.y = c.y;
		e.preciseX = c.preciseX;
		e.preciseY = c.preciseY;
		e.direction = c.direction;
		EXPECT_EQ(SDLKeyMap::wheelDeltaVertical(e), c.vertical);
		EXPECT_EQ(SDLKeyMap::wheelDeltaHorizontal(e), c.horizontal);
	}
}
