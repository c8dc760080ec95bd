// The process entry of the desktop game and its frame loop, on SDL2.
//
// run() prepares the process, creates the main window ("Kelbrin", a 1280 x 720 client area centred
// on the primary display), takes fps_max from the display's refresh rate, constructs the
// environment and the engine, and runs the frame loop until the running flag falls: pump events,
// forward focus changes, update, paint, limit the frame rate. When the loop ends it deletes the
// engine, destroys the window and, when a restart was requested, starts the executable again.
//
// handleEvent() is the window procedure: every SDL event becomes the engine calls that belong to
// it (focus, size, minimize, close, input), and updates the window state the loop reads.
#pragma once

#include <cstdint>
#include <memory>

#include "FrameLimiter.h"

class Timer;
union SDL_Event;
struct SDL_Window;

namespace SDLMain {

// The whole process; returns the exit code (-1 when the window cannot be made).
int run(int argc, char **argv);

// Pieces of run(), also driven by the window tests.
// Creates the hidden main window, with its own message box on failure; null then.
SDL_Window *createWindow();
// The display's refresh rate becomes the value and the default of fps_max; a display that reports
// none (0) leaves 60. Returns the rate.
int applyRefreshRate(SDL_Window *window);
// One event, as the window procedure handles its message.
void handleEvent(const SDL_Event &event);
// A close request through the system (the window's close button, Environment::shutdown): the
// running flag falls first, then the engine asks the application, whose answer cannot keep the
// window open.
void onCloseRequest();

// The frame loop over the engine that `engine` points at. Each iteration pumps the events,
// forwards a pending first focus, updates, paints (in the background only every
// fps_max_background_interleaved-th iteration) and waits as fps_max and fps_max_background say;
// it answers how it waited. run() iterates while the running flag is set.
class FrameLoop {
public:
	// watchFirstFocus: until the window is once found to be the foreground window, each iteration
	// checks and then forwards the focus. Tests that drive the focus with events turn it off.
	explicit FrameLoop(SDL_Window *window, bool watchFirstFocus = true);
	~FrameLoop();
	FrameLoop(const FrameLoop &) = delete;
	FrameLoop &operator=(const FrameLoop &) = delete;

	FrameLimiter::Result iterate();
	uint32_t getFrameCounter() const { return frameCounter; }

private:
	SDL_Window *window;
	FrameLimiter limiter;
	std::unique_ptr<Timer> frameTimer;
	uint32_t frameCounter = 0;
	bool firstFocusPending = true;
};

// The loop's window state.
bool isFocused();
bool isMinimized();
bool isDrawingEnabled();
// Forgets the state of a previous run (tests start several).
void resetWindowState();

}  // namespace SDLMain
