// Context creation, swap interval and buffer swap of the legacy renderer on SDL.
#include "platform/SDLGLLegacyInterface.h"

#include <SDL.h>

#include "Engine.h"
#include "platform/SDLGLContext.h"

SDLGLLegacyInterface::SDLGLLegacyInterface(SDL_Window *window) : m_window(window) {
	// Without an engine (tools, benchmarks) the window's own size is the resolution.
	if (engine == nullptr && window != nullptr) {
		int width = 0, height = 0;
		SDL_GetWindowSize(window, &width, &height);
		m_vResolution = Vector2(static_cast<float>(width), static_cast<float>(height));
	}

	m_context = SDLGLContext::createOrQuit(window, "OpenGL Error");
}

SDLGLLegacyInterface::~SDLGLLegacyInterface() { SDLGLContext::destroy(m_window, m_context); }

void SDLGLLegacyInterface::endScene() {
	OpenGLLegacyInterface::endScene();
	SDLGLContext::swap(m_window);
}

void SDLGLLegacyInterface::setVSync(bool vsync) { SDLGLContext::setSwapInterval(vsync ? 1 : 0); }
