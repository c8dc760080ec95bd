// Context creation, swap interval and buffer swap of the legacy renderer on SDL.
#include "platform/SDLGLLegacyInterface.h"

#include <SDL.h>

#include <cstdlib>

#include "Engine.h"
#include "platform/SDLGLContext.h"

namespace {

// Nothing can be drawn without a context, so the process ends here. It ends with a failure code:
// a script or launcher watching the exit status must not read a missing GL as a clean exit.
[[noreturn]] void quitWithoutOpenGL(const char *title, const char *message) {
	Engine::showMessageErrorFatal(title, message);
	std::exit(EXIT_FAILURE);
}

}  // namespace

SDLGLLegacyInterface::SDLGLLegacyInterface(SDL_Window *window) : m_window(window) {
	// Without an engine (tools, benchmarks) the window's own size is the resolution.
	if (engine == nullptr && window != nullptr) {
		int width = 0, height = 0;
		SDL_GetWindowSize(window, &width, &height);
		m_vResolution = Vector2(static_cast<float>(width), static_cast<float>(height));
	}

	if (!SDLGLContext::hasPixelFormat(window))
		quitWithoutOpenGL("Fatal Engine Error", "No OpenGL pixel format available!\nThe engine will quit now.");

	m_context = SDLGLContext::create(window);
	if (m_context == nullptr)
		quitWithoutOpenGL("OpenGL Error", "Couldn't SDL_GL_CreateContext()!\nThe engine will quit now.");
}

SDLGLLegacyInterface::~SDLGLLegacyInterface() { SDLGLContext::destroy(m_window, m_context); }

void SDLGLLegacyInterface::endScene() {
	OpenGLLegacyInterface::endScene();
	SDLGLContext::swap(m_window);
}

void SDLGLLegacyInterface::setVSync(bool vsync) { SDLGLContext::setSwapInterval(vsync ? 1 : 0); }
