// From SDL's keyboard and mouse identifiers to the engine's key codes.
//
// Keys stay Windows virtual-key codes inside the engine: players bind them by number in their
// configuration files. The window's event handling maps every SDL key event with toVirtualKey,
// splits typed text into UTF-16 units with utf16Units (one character event per unit), and turns
// mouse buttons and wheel turns into the engine's codes and units with the remaining helpers.
#pragma once

#include <SDL.h>

#include <string>

namespace SDLKeyMap {

// The virtual-key code of a key, or 0 for a key without one. The key's meaning in the current
// layout (the keycode) decides, as it does for virtual keys; a key whose layout symbol has no
// virtual key (a Cyrillic letter, an accented letter) falls back to its position (the scancode)
// on a US keyboard. Left and right modifiers give the generic codes 16, 17 and 18; the system
// keys stay apart (91 left, 92 right).
int toVirtualKey(SDL_Keycode key, SDL_Scancode scancode);
int toVirtualKey(const SDL_Keysym &keysym);

// The UTF-16 units of typed UTF-8 text: a character outside the BMP gives a surrogate pair, a
// malformed byte gives U+FFFD. Zero units never appear.
std::u16string utf16Units(const char *utf8);

// The key code a mouse button also sends down the keyboard path: left 1, right 2, middle 4, the
// extra buttons 5 and 6; 0 for any other button.
int mouseButtonKeyCode(Uint8 sdlButton);

// Wheel movement in the engine's units, 120 per notch, from an SDL wheel event (y up is
// positive; x right is positive). A flipped wheel is turned back.
int wheelDeltaVertical(const SDL_MouseWheelEvent &e);
int wheelDeltaHorizontal(const SDL_MouseWheelEvent &e);

} // namespace SDLKeyMap
