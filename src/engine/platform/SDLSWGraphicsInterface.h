// The software renderer shown in an SDL window: at the end of every frame the back buffer is
// copied, unscaled, onto the window's surface.
//
// The window must not carry a GL context; its surface is SDL's plain framebuffer (shared memory
// on X11), never one SDL would emulate through a GL renderer of its own.
#pragma once

#include "renderer/SWGraphicsInterface.h"

struct SDL_Window;

class SDLSWGraphicsInterface : public SWGraphicsInterface {
public:
	explicit SDLSWGraphicsInterface(SDL_Window *window);
	~SDLSWGraphicsInterface() override = default;

	// The frame's steps, then the copy to the window.
	void endScene() override;
	// There is no swap interval to set for a window surface.
	void setVSync(bool) override {}

private:
	void present();

	SDL_Window *m_window;
	bool m_bSurfaceErrorLogged = false;
};
