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

// The game window's place and size on the screen, read from xdotool's "Position: X,Y" and
// "Geometry: WxH" lines; `printed` keeps what xdotool printed, for a failure's message.
struct WindowGeometry {
	int x = 0, y = 0, w = 0, h = 0;
	std::string printed;
};

// Waits for the game's window. False when its place or size could not be read.
inline bool gameWindowGeometry(WindowGeometry &window) {
	window.printed = outputOf("xdotool search --sync --name Velto getwindowgeometry");
	const size_t position = window.printed.find("Position: "), size = window.printed.find("Geometry: ");
	if (position == std::string::npos || size == std::string::npos) return false;
	return std::sscanf(window.printed.c_str() + position, "Position: %d,%d", &window.x, &window.y) == 2 &&
	       std::sscanf(window.printed.c_str() + size, "Geometry: %dx%d", &window.w, &window.h) == 2;
}

// From the main menu's start to the song browser: the pointer over the window's middle (without
// a window manager the keys go to the window under it), P opens the menu and P again, once its
// buttons are out, the song browser. False when xdotool failed.
inline bool openSongBrowser(const WindowGeometry &window) {
	bool ok = xdotool("mousemove " + std::to_string(window.x + window.w / 2) + " " + std::to_string(window.y + window.h / 2)) == 0;
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	ok = xdotool("key p") == 0 && ok;
	std::this_thread::sleep_for(std::chrono::milliseconds(600));
	return xdotool("key p") == 0 && ok;
}

// Where the main menu's button `index` of `count` (top to bottom) lies on the screen once the
// buttons have slid out to the right of the cube: the menu's own layout, for the window's size.
inline void mainMenuButtonCentre(const WindowGeometry &window, int index, int count, int &x, int &y) {
	// The cube's edge is 324 pixels of the 640 x 480 base area, scaled to the 4:3 part of the window.
	const float baseWidth = 4 * window.h < 3 * window.w ? static_cast<float>(4 * window.h / 3) : static_cast<float>(window.w);
	const float size = 324.0f * baseWidth / 640.0f;
	const int spacing = count <= 3 ? static_cast<int>(size * 0.075f) : static_cast<int>(size * 0.04f);
	const int buttonHeight = static_cast<int>(size / static_cast<float>(count)) - (count - 1) * spacing;
	const float cubeTop = window.h / 2.0f - size / 2.0f;
	const int top = static_cast<int>((size - static_cast<float>(count * buttonHeight) - static_cast<float>((count - 1) * spacing)) / 2.0f + cubeTop);
	x = window.x + static_cast<int>(window.w / 2.0f + size / 2.0f);
	y = window.y + top + index * (buttonHeight + spacing) + buttonHeight / 2;
}
