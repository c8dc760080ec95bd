// The window's input events, handed to the engine's input entry points.
//
// dispatch() takes one SDL event and calls the engine's input entry points on the target (the
// Engine itself, or anything with the same methods): keys as virtual-key codes, typed text one
// UTF-16 unit per character event, mouse buttons both as button changes and as the key codes 1, 2,
// 4, 5 and 6, wheel turns at 120 per notch, and relative motion as raw input. The event loop calls
// it for every event it pumps and updateRelativeMode() once per frame.
#pragma once

#include <SDL.h>

#include "platform/SDLKeyMap.h"

namespace SDLInputEvents {

// Raw mouse input is SDL's relative mode. It is on while `mouse_raw_input` is on, the engine has
// the focus and the cursor is hidden (relative mode hides and confines the cursor, so it is never
// on while the player sees the system cursor). Only in relative mode do motion events count as
// raw motion: outside it, SDL's relative values also contain the engine's own cursor warps.
void updateRelativeMode(bool engineHasFocus, bool cursorVisible);

// Whether presses that SDL synthesises from touch input are dropped: the pen-click filter of
// `win_realtimestylus`. Releases always pass.
inline bool isSynthesisedTouchPress(const SDL_MouseButtonEvent &e, bool filterTouchPresses) {
	return filterTouchPresses && e.which == SDL_TOUCH_MOUSEID;
}

// Returns whether the event was an input event (and so has been handled).
template <typename Target>
bool dispatch(const SDL_Event &e, Target &target, bool filterTouchPresses = false) {
	switch (e.type) {
	case SDL_KEYDOWN: {
		const int key = SDLKeyMap::toVirtualKey(e.key.keysym);
		if (key != 0) target.onKeyboardKeyDown(key);
		return true;
	}
	case SDL_KEYUP: {
		const int key = SDLKeyMap::toVirtualKey(e.key.keysym);
		if (key != 0) target.onKeyboardKeyUp(key);
		return true;
	}
	case SDL_TEXTINPUT:
		for (char16_t unit : SDLKeyMap::utf16Units(e.text.text)) target.onKeyboardChar(static_cast<int>(unit));
		return true;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP: {
		const bool down = e.type == SDL_MOUSEBUTTONDOWN;
		if (down && (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) &&
		    isSynthesisedTouchPress(e.button, filterTouchPresses))
			return true;
		switch (e.button.button) {
		case SDL_BUTTON_LEFT: target.onMouseLeftChange(down); break;
		case SDL_BUTTON_RIGHT: target.onMouseRightChange(down); break;
		case SDL_BUTTON_MIDDLE: target.onMouseMiddleChange(down); break;
		case SDL_BUTTON_X1: target.onMouseButton4Change(down); break;
		case SDL_BUTTON_X2: target.onMouseButton5Change(down); break;
		default: return true;
		}
		const int key = SDLKeyMap::mouseButtonKeyCode(e.button.button);
		if (down)
			target.onKeyboardKeyDown(key);
		else
			target.onKeyboardKeyUp(key);
		return true;
	}
	case SDL_MOUSEWHEEL: {
		const int vertical = SDLKeyMap::wheelDeltaVertical(e.wheel);
		const int horizontal = SDLKeyMap::wheelDeltaHorizontal(e.wheel);
		if (vertical != 0) target.onMouseWheelVertical(vertical);
		if (horizontal != 0) target.onMouseWheelHorizontal(horizontal);
		return true;
	}
	case SDL_MOUSEMOTION:
		if (SDL_GetRelativeMouseMode() && (e.motion.xrel != 0 || e.motion.yrel != 0))
			target.onMouseRawMove(e.motion.xrel, e.motion.yrel, false, false);
		return true;
	default: return false;
	}
}

} // namespace SDLInputEvents
