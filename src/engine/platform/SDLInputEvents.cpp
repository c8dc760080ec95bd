// Switching SDL's relative mouse mode for raw input.
#include "platform/SDLInputEvents.h"

#include "ConVar.h"
#include "EngineString.h"

namespace SDLInputEvents {

void updateRelativeMode(bool engineHasFocus, bool cursorVisible) {
	static const ConVarRef rawInput("mouse_raw_input");
	const bool wanted = rawInput.getBool(false) && engineHasFocus && !cursorVisible;
	if (static_cast<bool>(SDL_GetRelativeMouseMode()) != wanted) SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
}

} // namespace SDLInputEvents
