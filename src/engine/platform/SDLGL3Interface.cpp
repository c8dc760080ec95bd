// Context creation, swap interval and buffer swap of the OpenGL 3 renderer on SDL.
#include "platform/SDLGL3Interface.h"

#include <SDL.h>

#include "Engine.h"
#include "platform/SDLGLContext.h"

namespace {

// Asks for version 3.0 without the forward-compatible flag for the next context, and gives the
// attributes back afterwards so later contexts get what they asked for.
class ContextVersionRequest {
public:
	ContextVersionRequest() {
		SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
		SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
		SDL_GL_GetAttribute(SDL_GL_CONTEXT_FLAGS, &flags);
		SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	}
	~ContextVersionRequest() {
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, flags);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
	}

private:
	int major = 0, minor = 0, flags = 0, profile = 0;
};

}  // namespace

SDLGL3Interface::SDLGL3Interface(SDL_Window *window) : m_window(window) {
	{
		ContextVersionRequest request;
		m_context = SDLGLContext::createOrQuit(window, "Fatal OpenGL Error");
	}

	// Without an engine (tools, benchmarks) the window's own size is the resolution.
	if (engine == nullptr) {
		int width = 0, height = 0;
		SDL_GetWindowSize(window, &width, &height);
		onResolutionChange(Vector2(static_cast<float>(width), static_cast<float>(height)));
	}
}

// The renderer's GL objects go while their context is still current.
SDLGL3Interface::~SDLGL3Interface() {
	destroyGLObjects();
	SDLGLContext::destroy(m_window, m_context);
}

void SDLGL3Interface::endScene() {
	OpenGL3Interface::endScene();
	SDLGLContext::swap(m_window);
}

void SDLGL3Interface::setVSync(bool vsync) { SDLGLContext::setSwapInterval(vsync ? 1 : 0); }
