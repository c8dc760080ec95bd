// Driving the game from outside through the X server of the test: xdotool, what a command printed,
// and typing into the game's drop-down console.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

inline int xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()); }

// What a command printed, without its exit status.
inline std::string outputOf(const std::string &command) {
	std::string text;
	if (FILE *pipe = popen(command.c_str(), "r")) {
		char buffer[256];
		while (fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
		pclose(pipe);
	}
	return text;
}

// The pointer over the window (without a window manager the keys go to the window under it),
// Shift+F1 opens the console, the line is typed and Enter runs it. False when xdotool failed.
inline bool typeConsoleLine(const std::string &line) {
	bool ok = xdotool("mousemove 512 384") == 0;
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	ok = xdotool("key shift+F1") == 0 && ok;
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	ok = xdotool("type --delay 30 '" + line + "'") == 0 && ok;
	return xdotool("key Return") == 0 && ok;
}

// The game window's position and size on the X server, as xdotool reports them.
inline bool windowGeometry(int &x, int &y, int &width, int &height) {
	const std::string geometry = outputOf("xdotool search --sync --name Velto getwindowgeometry");
	const size_t position = geometry.find("Position: "), size = geometry.find("Geometry: ");
	if (position == std::string::npos || size == std::string::npos) return false;
	return std::sscanf(geometry.c_str() + position, "Position: %d,%d", &x, &y) == 2 &&
	       std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &width, &height) == 2;
}
