// What the game tells others of the player's status: the server (CHANGE_ACTION with the status
// text, the selected beatmap and the mods), the window title during a play, and the desktop
// rich-presence keys (filled, but the desktop interface of this build shows nothing).
#pragma once

#include <cstdint>

#include "EngineString.h"

class Rova;

class RovaPresenceReporter {
public:
	// Action codes of the status.
	enum ACTION : int32_t { SONG_SELECTION = 0, MAIN_MENU = 1, PLAYING = 2, IN_ROOM = 5, RESULT = 9 };

	// The main menu is shown.
	static void onMainMenu(Rova *app);
	// The start of a play: the beatmap and the playing status.
	static void onPlayStart(Rova *app);
	// The player browses the song selection.
	static void onSongBrowser(Rova *app);
	// The result of a play that was not quit.
	static void onPlayEnd(Rova *app, bool quit);
	// The rich-presence keys: only while `rova_rich_presence` is on, or forced.
	static void setRichPresence(Rova *app, const EngineString &text, bool force = false);
	// "[Velto]\n" and the text, cut to 1022 bytes at a character boundary, sent with the action.
	static void sendStatus(Rova *app, const EngineString &text, int action);
	// The chosen mods changed: the status again, and the online leaderboards (which depend on the
	// mods) are fetched anew.
	static void onModsChanged(Rova *app);
	// `rova_rich_presence` turned on or off.
	static void onRichPresenceChange(const EngineString &oldValue, const EngineString &newValue);

	// The last status sent and its action, for tests.
	static const EngineString &getLastStatus();
	static int32_t getLastAction();
	// The text cut to at most maxBytes bytes without splitting a UTF-8 character.
	static EngineString cutUtf8(const EngineString &text, size_t maxBytes);
};
