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

// Where the game's window stands on the X server, from xdotool.
struct GameWindow {
	int x = 0, y = 0, width = 0, height = 0;
};

// Waits for the game's window and reads its position and size; false when it cannot.
inline bool findGameWindow(GameWindow &window) {
	const std::string geometry = outputOf("xdotool search --sync --name Velto getwindowgeometry");
	const size_t position = geometry.find("Position: "), size = geometry.find("Geometry: ");
	if (position == std::string::npos || size == std::string::npos) return false;
	return std::sscanf(geometry.c_str() + position, "Position: %d,%d", &window.x, &window.y) == 2 &&
	       std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &window.width, &window.height) == 2;
}

// The pointer over the middle of the window (without a window manager the keys go to the window
// under it); the first P opens the main menu, the second one, once its buttons are out, the song
// browser. False when xdotool failed.
inline bool openSongBrowser(const GameWindow &window) {
	bool ok = xdotool("mousemove " + std::to_string(window.x + window.width / 2) + " " + std::to_string(window.y + window.height / 2)) == 0;
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	ok = xdotool("key p") == 0 && ok;
	std::this_thread::sleep_for(std::chrono::milliseconds(600));
	return xdotool("key p") == 0 && ok;
}
