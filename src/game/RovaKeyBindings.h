// The configurable keys of the game. Each is an int setting holding a Windows virtual-key code
// (0 means unbound); handlers compare a key event's code with the binding's current value each
// time a key arrives, so a changed binding takes effect at once.
#pragma once

#include <vector>

#include "ConVar.h"

class RovaKeyBindings {
public:
	static ConVar LEFT_CLICK;
	static ConVar RIGHT_CLICK;
	static ConVar LEFT_CLICK_2;
	static ConVar RIGHT_CLICK_2;
	static ConVar FPROVA_ZOOM;
	static ConVar INCREASE_VOLUME;
	static ConVar DECREASE_VOLUME;
	static ConVar INCREASE_LOCAL_OFFSET;
	static ConVar DECREASE_LOCAL_OFFSET;
	static ConVar GAME_PAUSE;
	static ConVar SKIP_CUTSCENE;
	static ConVar TOGGLE_SCOREBOARD;
	static ConVar SEEK_TIME;
	static ConVar SEEK_TIME_BACKWARD;
	static ConVar SEEK_TIME_FORWARD;
	static ConVar QUICK_RETRY;
	static ConVar QUICK_SAVE;
	static ConVar QUICK_LOAD;
	static ConVar INSTANT_REPLAY;
	static ConVar TOGGLE_CHAT;
	static ConVar SAVE_SCREENSHOT;
	static ConVar DISABLE_MOUSE_BUTTONS;
	static ConVar BOSS_KEY;
	static ConVar TOGGLE_MODSELECT;
	static ConVar RANDOM_BEATMAP;
	static ConVar MOD_EASY;
	static ConVar MOD_NOFAIL;
	static ConVar MOD_HALFTIME;
	static ConVar MOD_HARDROCK;
	static ConVar MOD_SUDDENDEATH;
	static ConVar MOD_DOUBLETIME;
	static ConVar MOD_HIDDEN;
	static ConVar MOD_FLASHLIGHT;
	static ConVar MOD_RELAX;
	static ConVar MOD_AUTOPILOT;
	static ConVar MOD_SPUNOUT;
	static ConVar MOD_AUTO;
	static ConVar MOD_SCOREV2;

	// All of them in definition order, for the settings screen's list and its reset.
	static std::vector<ConVar *> ALL;
};
