// The user configuration file ./cfg/rova.cfg: the settings screen writes it when it closes and
// when the game shuts down, and the console runs it at start-up. The writer keeps every line the
// player wrote that it does not manage itself, in order, at the top, and then writes the current
// value of every setting the screen shows. The file is replaced atomically: a crash or a full disk
// mid-save leaves the old file as it was.
#pragma once

#include <string>
#include <vector>

#include "EngineString.h"

class ConVar;

namespace RovaUserConfig {

inline constexpr const char *NAME = "rova";

// What a save writes besides the managed settings' own values: the screen's Fullscreen checkbox,
// the window's monitor and size, and the current output device.
struct State {
	bool fullscreen = false;
	int monitor = 0;
	EngineString outputDevice;  // the current device's name; "Default" writes no line
	float screenWidth = 0.0f;
	float screenHeight = 0.0f;
	// Every setting a row of the settings screen is bound to, in row order.
	std::vector<ConVar *> managed;
};

// "./cfg/rova.cfg".
std::string path();

// The old file's lines as the writer sees them: split at "\n", each without byte-order marks at
// its start and "\r" at its end (so that a carried-over line reads the same after every save).
std::vector<std::string> splitLines(const std::string &contents);

// Whether a carried-over line stays: false for an empty line, a line whose first word (after
// leading blanks) is one of `names`, and a line that sets the password in any of its ";" pieces.
bool keepsLine(const std::string &line, const std::vector<std::string> &names);

// The new file's text from the old file's text. Pure: reads only the settings, writes nothing.
std::string compose(const std::string &oldContents, const State &state);

// The whole save: honours rova_options_save_on_back, reads the old file (a missing one counts as
// empty, one that cannot be read is left alone), writes the new one atomically and shows the
// "Rova Error" box when that fails. True when the file was written.
bool save(const State &state);

}  // namespace RovaUserConfig
