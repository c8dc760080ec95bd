// The legacy OpenGL renderer on an SDL window: the window's GL context, the swap interval and the
// buffer swap at the end of every frame.
#pragma once

#include "renderer/OpenGLLegacyInterface.h"

struct SDL_Window;

class SDLGLLegacyInterface : public OpenGLLegacyInterface {
public:
	// Creates the context on the window and makes it current. A window without a GL pixel format,
	// or one on which no context can be made, is fatal: the process ends with exit code 1.
	explicit SDLGLLegacyInterface(SDL_Window *window);
	~SDLGLLegacyInterface() override;

	// The frame, then the buffer swap.
	void endScene() override;
	void setVSync(bool vsync) override;

	SDL_Window *getWindow() const { return m_window; }

private:
	SDL_Window *m_window;
	void *m_context = nullptr;
};
