// Presenting the software renderer's back buffer through the SDL window surface.
#include "platform/SDLSWGraphicsInterface.h"

#include <SDL.h>

#include "Engine.h"

SDLSWGraphicsInterface::SDLSWGraphicsInterface(SDL_Window *window) : m_window(window) {
	// Without this SDL backs the window surface with a texture of an accelerated renderer, which
	// would put a GL context on our window after all.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void SDLSWGraphicsInterface::endScene() {
	SWGraphicsInterface::endScene();
	if (!getBackBuffer().empty()) present();
}

// The back buffer is already in the surface's ARGB layout: one plain copy from (0, 0), cut to
// whatever part of the window the surface covers.
void SDLSWGraphicsInterface::present() {
	const Vector2 resolution = getResolution();
	const int width = static_cast<int>(resolution.x);
	const int height = static_cast<int>(resolution.y);
	if (width != getBackBufferWidth() || height != getBackBufferHeight()) return;

	SDL_Surface *target = m_window != nullptr ? SDL_GetWindowSurface(m_window) : nullptr;
	if (target == nullptr) {
		if (!m_bSurfaceErrorLogged) Engine::debugLog("SDLSWGraphicsInterface: No window surface: %s\n", SDL_GetError());
		m_bSurfaceErrorLogged = true;
		return;
	}

	SDL_Surface *source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t *>(getBackBuffer().data()), width, height,
	                                                         32, width * 4, SDL_PIXELFORMAT_ARGB8888);
	if (source == nullptr) return;
	SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);

	SDL_Rect area = {0, 0, width, height};
	SDL_Rect destination = area;
	SDL_BlitSurface(source, &area, target, &destination);
	SDL_FreeSurface(source);
	SDL_UpdateWindowSurface(m_window);
}
