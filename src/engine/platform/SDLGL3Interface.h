// The OpenGL 3 renderer on an SDL window: a 3.0 compatibility context on the window, the swap
// interval and the buffer swap at the end of every frame.
//
// Compatibility, not forward-compatible: ready vertex arrays may draw quads, and the alpha test
// and one-channel images are fixed-function state a forward-compatible context rejects.
#pragma once

#include "renderer/OpenGL3Interface.h"

struct SDL_Window;

class SDLGL3Interface : public OpenGL3Interface {
public:
	// Creates the context on the window and makes it current. A window without a GL pixel format,
	// or one on which no such context can be made, is fatal: the process ends with exit code 1.
	explicit SDLGL3Interface(SDL_Window *window);
	~SDLGL3Interface() override;

	// The frame, then the buffer swap.
	void endScene() override;
	void setVSync(bool vsync) override;

	SDL_Window *getWindow() const { return m_window; }

private:
	SDL_Window *m_window;
	void *m_context = nullptr;
};
