// Creating and driving the GL context of an SDL window.
#include "platform/SDLGLContext.h"

#include <SDL.h>

#include <cstdlib>

#include "Engine.h"

namespace SDLGLContext {

// Only records requests in SDL's global attribute state; nothing is checked here. The depth and
// stencil sizes are minimums, so create() later reads back what was really granted.
void setWindowAttributes() {
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

bool hasPixelFormat(SDL_Window *window) {
	// The null test comes first, so a missing window takes the same fatal path in createOrQuit()
	// as one created without SDL_WINDOW_OPENGL.
	return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
}

SDL_GLContext create(SDL_Window *window) {
	SDL_GLContext context = SDL_GL_CreateContext(window);
	if (context == nullptr) {
		Engine::debugLog("OpenGL: SDL_GL_CreateContext() failed: %s\n", SDL_GetError());
		return nullptr;
	}
	// A context that cannot be made current is deleted here, since the caller gets null and could
	// not release it. The error text is logged before the delete, because further SDL calls may
	// overwrite it.
	if (SDL_GL_MakeCurrent(window, context) != 0) {
		Engine::debugLog("OpenGL: SDL_GL_MakeCurrent() failed: %s\n", SDL_GetError());
		SDL_GL_DeleteContext(context);
		return nullptr;
	}

	int depth = 0, stencil = 0, doubleBuffer = 0;
	SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
	SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
	SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
	Engine::debugLog("OpenGL: Context with %i depth bits, %i stencil bits, double buffer = %i\n", depth, stencil,
	                 doubleBuffer);
	return context;
}

void destroy(SDL_Window *window, SDL_GLContext context) {
	if (context == nullptr) return;
	// Unbinds only when this context is the current one, so destroying it leaves another context's
	// binding alone.
	if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(window, nullptr);
	SDL_GL_DeleteContext(context);
}

// Returns only a non-null context, so the renderer constructors store it unchecked. std::exit()
// does not unwind the stack: destructors of the callers' local objects are skipped.
SDL_GLContext createOrQuit(SDL_Window *window, const char *contextErrorTitle) {
	if (!hasPixelFormat(window)) {
		Engine::showMessageErrorFatal("Fatal Engine Error", "No OpenGL pixel format available!\nThe engine will quit now.");
		std::exit(EXIT_FAILURE);
	}
	SDL_GLContext context = create(window);
	if (context == nullptr) {
		Engine::showMessageErrorFatal(contextErrorTitle, "Couldn't SDL_GL_CreateContext()!\nThe engine will quit now.");
		std::exit(EXIT_FAILURE);
	}
	return context;
}

bool setSwapInterval(int interval) {
	if (SDL_GL_SetSwapInterval(interval) != 0) {
		Engine::debugLog("OpenGL: Can't set VSync, SDL_GL_SetSwapInterval(%i) failed: %s\n", interval, SDL_GetError());
		return false;
	}
	return true;
}

void swap(SDL_Window *window) { SDL_GL_SwapWindow(window); }

}  // namespace SDLGLContext
