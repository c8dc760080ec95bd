// What the game tells others of the player's status: window title and rich presence.
// Stand-in until issue 58 builds it: nothing is reported.
#pragma once

class Rova;

class RovaPresenceReporter {
public:
	// The main menu is shown.
	static void onMainMenu(Rova *app) { (void)app; }
	// The start of a play: the beatmap and the playing status.
	static void onPlayStart(Rova *app) { (void)app; }
	// The status after a play.
	static void onPlayEnd(Rova *app, bool quit) { (void)app, (void)quit; }
};
