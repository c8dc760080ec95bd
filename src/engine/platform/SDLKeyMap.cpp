// The SDL key table and the text, button and wheel conversions of the window's input events.
#include "platform/SDLKeyMap.h"

#include <cmath>

namespace SDLKeyMap {

namespace {

// By meaning: what the key produces in the current layout.
int fromKeycode(SDL_Keycode key) {
	// Letters and digits rely on SDL's keycodes being the ASCII values of the unshifted
	// characters. SDLK_c is 2 past SDLK_a and gives 'A' + 2 = 67, the uppercase code, whatever the
	// Shift state.
	if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
	if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
	// SDL keeps F1 to F12 and F13 to F24 in two separate runs, so each needs its own range. The
	// results still join up: F12 gives 112 + 11 = 123 and F13 gives 124.
	if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
	if (key >= SDLK_F13 && key <= SDLK_F24) return 124 + (key - SDLK_F13);

	switch (key) {
	// Editing and control keys.
	case SDLK_BACKSPACE: return 8;
	case SDLK_TAB: return 9;
	case SDLK_CLEAR: return 12;
	case SDLK_RETURN: return 13;
	case SDLK_RETURN2: return 13;
	case SDLK_KP_ENTER: return 13;
	// Left and right modifiers share one code, so the engine cannot tell the sides apart.
	case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
	case SDLK_LCTRL: case SDLK_RCTRL: return 17;
	case SDLK_LALT: case SDLK_RALT: case SDLK_MODE: return 18;
	case SDLK_PAUSE: return 19;
	case SDLK_CAPSLOCK: return 20;
	case SDLK_ESCAPE: return 27;
	case SDLK_SPACE: return 32;

	// Navigation.
	case SDLK_PAGEUP: return 33;
	case SDLK_PAGEDOWN: return 34;
	case SDLK_END: return 35;
	case SDLK_HOME: return 36;
	case SDLK_LEFT: return 37;
	case SDLK_UP: return 38;
	case SDLK_RIGHT: return 39;
	case SDLK_DOWN: return 40;
	case SDLK_SELECT: return 41;
	case SDLK_EXECUTE: return 43;
	case SDLK_PRINTSCREEN: return 44;
	case SDLK_INSERT: return 45;
	case SDLK_DELETE: return 46;
	case SDLK_HELP: return 47;

	// System keys.
	case SDLK_LGUI: return 91;
	case SDLK_RGUI: return 92;
	case SDLK_APPLICATION: return 93;
	case SDLK_MENU: return 93;
	case SDLK_SLEEP: return 95;

	// Numeric keypad.
	case SDLK_KP_0: return 96;
	// SDL numbers the keypad digits 1 to 9 and then 0, so an offset from SDLK_KP_0 would not work
	// as it does for the top row.
	case SDLK_KP_1: return 97;
	case SDLK_KP_2: return 98;
	case SDLK_KP_3: return 99;
	case SDLK_KP_4: return 100;
	case SDLK_KP_5: return 101;
	case SDLK_KP_6: return 102;
	case SDLK_KP_7: return 103;
	case SDLK_KP_8: return 104;
	case SDLK_KP_9: return 105;
	case SDLK_KP_MULTIPLY: return 106;
	case SDLK_KP_PLUS: return 107;
	case SDLK_KP_COMMA: return 108;
	case SDLK_KP_MINUS: return 109;
	case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return 110;
	case SDLK_KP_DIVIDE: return 111;

	case SDLK_NUMLOCKCLEAR: return 144;
	case SDLK_SCROLLLOCK: return 145;

	// Browser, volume and media keys.
	case SDLK_AC_BACK: return 166;
	case SDLK_AC_FORWARD: return 167;
	case SDLK_AC_REFRESH: return 168;
	case SDLK_AC_STOP: return 169;
	case SDLK_AC_SEARCH: return 170;
	case SDLK_AC_BOOKMARKS: return 171;
	case SDLK_AC_HOME: return 172;
	case SDLK_AUDIOMUTE: case SDLK_MUTE: return 173;
	case SDLK_VOLUMEDOWN: return 174;
	case SDLK_VOLUMEUP: return 175;
	case SDLK_AUDIONEXT: return 176;
	case SDLK_AUDIOPREV: return 177;
	case SDLK_AUDIOSTOP: return 178;
	case SDLK_AUDIOPLAY: return 179;
	case SDLK_MAIL: return 180;
	case SDLK_MEDIASELECT: return 181;
	case SDLK_COMPUTER: return 182;
	case SDLK_CALCULATOR: return 183;

	// Punctuation (the US layout's OEM keys). Shifted symbols never arrive as keycodes, but a
	// layout may put one on a key of its own, and it then means the same key.
	case SDLK_SEMICOLON: case SDLK_COLON: return 186;
	case SDLK_EQUALS: case SDLK_PLUS: return 187;
	case SDLK_COMMA: case SDLK_LESS: return 188;
	case SDLK_MINUS: case SDLK_UNDERSCORE: return 189;
	case SDLK_PERIOD: case SDLK_GREATER: return 190;
	case SDLK_SLASH: case SDLK_QUESTION: return 191;
	case SDLK_BACKQUOTE: return 192;
	case SDLK_LEFTBRACKET: return 219;
	case SDLK_BACKSLASH: return 220;
	case SDLK_RIGHTBRACKET: return 221;
	case SDLK_QUOTE: case SDLK_QUOTEDBL: return 222;
	// Zero means "no virtual key" and sends toVirtualKey() on to the scancode table.
	default: return 0;
	}
}

// By position, for keys whose layout symbol has no virtual key.
int fromScancode(SDL_Scancode sc) {
	if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
	// Scancodes run 1 to 9 and then 0, unlike ASCII, so zero has its own case below. A French
	// layout's first digit key produces '&', which the keycode table lacks; its position gives '1'
	// here.
	if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
	switch (sc) {
	case SDL_SCANCODE_0: return '0';
	case SDL_SCANCODE_SEMICOLON: return 186;
	case SDL_SCANCODE_EQUALS: return 187;
	case SDL_SCANCODE_COMMA: return 188;
	case SDL_SCANCODE_MINUS: return 189;
	case SDL_SCANCODE_PERIOD: return 190;
	case SDL_SCANCODE_SLASH: return 191;
	case SDL_SCANCODE_GRAVE: return 192;
	case SDL_SCANCODE_LEFTBRACKET: return 219;
	case SDL_SCANCODE_BACKSLASH: return 220;
	case SDL_SCANCODE_NONUSHASH: return 220;
	case SDL_SCANCODE_RIGHTBRACKET: return 221;
	case SDL_SCANCODE_APOSTROPHE: return 222;
	// Reached only when the key's symbol is not in the keycode table: a layout that puts '<' on
	// this key gets 188 from there instead.
	case SDL_SCANCODE_NONUSBACKSLASH: return 226;
	default: return 0;
	}
}

} // namespace

int toVirtualKey(SDL_Keycode key, SDL_Scancode scancode) {
	// The layout's meaning wins over the position. On an AZERTY keyboard the key at the US Q
	// position produces 'a' and gives 65, not 81. If both tables give 0, dispatch() reports no key
	// event.
	const int vk = fromKeycode(key);
	return vk != 0 ? vk : fromScancode(scancode);
}

int toVirtualKey(const SDL_Keysym &keysym) { return toVirtualKey(keysym.sym, keysym.scancode); }

// Decodes up to the terminating zero byte, and null gives an empty string. Malformed input never
// stops the decoding: each bad piece becomes one U+FFFD and reading goes on after it.
std::u16string utf16Units(const char *utf8) {
	std::u16string units;
	if (utf8 == nullptr) return units;

	const auto *s = reinterpret_cast<const unsigned char *>(utf8);
	while (*s != 0) {
		const unsigned char lead = *s;
		int continuation;
		uint32_t cp;
		uint32_t minimum;
		if (lead < 0x80) {
			units.push_back(static_cast<char16_t>(lead));
			s++;
			continue;
		} else if ((lead & 0xE0) == 0xC0) {
			// The lead byte fixes how many continuation bytes follow and supplies the top bits.
			// minimum is the smallest code point that needs this length, which exposes overlong
			// forms: C0 80 decodes to 0, below 0x80, and is rejected.
			continuation = 1, cp = lead & 0x1F, minimum = 0x80;
		} else if ((lead & 0xF0) == 0xE0) {
			continuation = 2, cp = lead & 0x0F, minimum = 0x800;
		} else if ((lead & 0xF8) == 0xF0) {
			continuation = 3, cp = lead & 0x07, minimum = 0x10000;
		} else {
			// A stray continuation byte or an impossible lead byte uses up one byte only, so the
			// next byte is tried as a new start.
			units.push_back(u'\uFFFD');
			s++;
			continue;
		}

		int taken = 0;
		// The terminating zero is not a continuation byte, so a sequence cut off by the end of the
		// string stops here and is not read past it.
		while (taken < continuation && (s[1 + taken] & 0xC0) == 0x80) {
			cp = (cp << 6) | (s[1 + taken] & 0x3F);
			taken++;
		}
		// Skips only the bytes accepted. The byte that broke a sequence is read again as a lead:
		// E2 82 41 gives U+FFFD and then 'A'.
		s += 1 + taken;
		// Cut-short and overlong sequences, surrogates and values past U+10FFFF are not text.
		if (taken < continuation || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
			units.push_back(u'\uFFFD');
		} else if (cp >= 0x10000) {
			// Splits the 20 bits left after the subtraction into a surrogate pair. U+1F600 becomes
			// 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
			cp -= 0x10000;
			units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
			units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
		} else {
			units.push_back(static_cast<char16_t>(cp));
		}
	}
	return units;
}

// The codes skip 3. dispatch() returns before calling this for any button outside these five, so
// it never sends the 0.
int mouseButtonKeyCode(Uint8 sdlButton) {
	switch (sdlButton) {
	case SDL_BUTTON_LEFT: return 1;
	case SDL_BUTTON_RIGHT: return 2;
	case SDL_BUTTON_MIDDLE: return 4;
	case SDL_BUTTON_X1: return 5;
	case SDL_BUTTON_X2: return 6;
	default: return 0;
	}
}

namespace {

// High-resolution wheels report fractions of a notch; they become fractions of the 120 units a
// notch is worth.
int wheelUnits(float precise, Sint32 notches, Uint32 direction) {
	// Rounds to the nearest unit: half a notch, 0.5, gives 60.
	int delta = static_cast<int>(std::lround(precise * 120.0f));
	// Falls back to whole notches when the precise value is zero or rounds to zero, so a reported
	// notch is not lost.
	if (delta == 0 && notches != 0) delta = notches * 120;
	// With a flipped direction SDL reports opposite signs, so negating restores the usual sense:
	// -1 notch flipped gives 120.
	return direction == SDL_MOUSEWHEEL_FLIPPED ? -delta : delta;
}

} // namespace

int wheelDeltaVertical(const SDL_MouseWheelEvent &e) { return wheelUnits(e.preciseY, e.y, e.direction); }

int wheelDeltaHorizontal(const SDL_MouseWheelEvent &e) { return wheelUnits(e.preciseX, e.x, e.direction); }

} // namespace SDLKeyMap
