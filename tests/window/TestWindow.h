// The game's window for a test that makes its own: SDL with video and events started, the window
// made and shown as the process entry makes it, and the platform's remembered window state
// cleared; closed again with SDL stopped.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/MessageBoxSink.h"
#include "platform/SDLMain.h"

inline void openTestWindow(SDL_Window *&window) {
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	window = SDLMain::createWindow();
	ASSERT_NE(window, nullptr);
	SDL_ShowWindow(window);
	SDLMain::resetWindowState();
	MessageBoxSink::clear();
}

inline void closeTestWindow(SDL_Window *&window) {
	if (window != nullptr) SDL_DestroyWindow(window);
	window = nullptr;
	SDLMain::resetWindowState();
	SDL_Quit();
}
