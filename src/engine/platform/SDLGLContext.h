// The OpenGL context of an SDL window: the buffer attributes, creation, the swap interval and the
// buffer swap.
//
// A compatibility-profile context (the legacy renderer uses fixed function and immediate mode),
// double-buffered with 24 depth bits and a stencil buffer. An accelerated visual is not demanded:
// software GL will do. The X visual is chosen when the window is created, so the attributes must
// be set before that.
#pragma once

struct SDL_Window;
typedef void *SDL_GLContext;

namespace SDLGLContext {

// The buffer attributes for the next window created with SDL_WINDOW_OPENGL.
void setWindowAttributes();

// Whether the window was created for OpenGL at all (it then has a GL pixel format).
bool hasPixelFormat(SDL_Window *window);

// A new context made current on the window; null with one log line when it cannot be made.
SDL_GLContext create(SDL_Window *window);
void destroy(SDL_Window *window, SDL_GLContext context);

// The same for a renderer, which cannot draw anything without it: a window without a GL pixel
// format, or one on which no context can be made, shows a fatal box and ends the process with a
// failure code (a script or launcher must not read a missing GL as a clean exit).
// contextErrorTitle is the box's title when the context itself cannot be made.
SDL_GLContext createOrQuit(SDL_Window *window, const char *contextErrorTitle);

// 1 waits for the vertical blank, 0 does not. False, with one log line, where the driver refuses
// (there is no vertical blank under a virtual X server).
bool setSwapInterval(int interval);

void swap(SDL_Window *window);

}  // namespace SDLGLContext
