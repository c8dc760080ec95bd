// What the game tells others of the player's status: window title and rich presence.
// Stand-in until issue 58 builds it: nothing is reported.
#pragma once

#include "EngineString.h"

class Rova;

class RovaPresenceReporter {
public:
	// The main menu is shown.
	static void onMainMenu(Rova *app) { (void)app; }
	// The start of a play: the beatmap and the playing status.
	static void onPlayStart(Rova *app) { (void)app; }
	// The player browses the song selection.
	static void onSongBrowser(Rova *app) { (void)app; }
	// The status after a play.
	static void onPlayEnd(Rova *app, bool quit) { (void)app, (void)quit; }
	// The rich-presence text, and the status sent to the server with its action number.
	static void setRichPresence(Rova *app, const EngineString &text, bool force = false) { (void)app, (void)text, (void)force; }
	static void sendStatus(Rova *app, const EngineString &text, int action) { (void)app, (void)text, (void)action; }
	// The chosen mods changed.
	static void onModsChanged(Rova *app) { (void)app; }
};
