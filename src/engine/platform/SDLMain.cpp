// The process entry, the window procedure and the frame loop on SDL2.
//
// Map: settings and window state; window creation; the window procedure (handleEvent); run():
// start-up, the frame loop, shut-down and restart.
#include "SDLMain.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "FrameLimiter.h"
#include "Profiler.h"
#include "SDLDisplay.h"
#include "SDLEnvironment.h"
#include "SDLInputEvents.h"
#include "SDLProcess.h"
#include "platform/SDLGLContext.h"
#include "Timer.h"
#include "platform/MessageBoxSink.h"

// ---- settings and window state ----------------------------------------------------------------

namespace {

ConVar fps_max("fps_max", 60.0f, FCVAR_NONE, "framerate limiter, foreground");
ConVar fps_max_yield("fps_max_yield", false, FCVAR_NONE,
                     "always release rest of timeslice once per frame (call scheduler via sleep(0))");
ConVar fps_max_background("fps_max_background", 30.0f, FCVAR_NONE, "framerate limiter, background");
ConVar fps_max_background_interleaved("fps_max_background_interleaved", 1, FCVAR_NONE,
                                      "experimental, update normally but only draw every n-th frame");
ConVar fps_unlimited("fps_unlimited", false, FCVAR_NONE);
ConVar fps_unlimited_yield("fps_unlimited_yield", false, FCVAR_NONE,
                           "always release rest of timeslice once per frame (call scheduler via sleep(0)), even if "
                           "unlimited fps are enabled");
// SDL already drains its event queue in one go; the setting is kept for configuration files.
ConVar win_mouse_raw_input_buffer("win_mouse_raw_input_buffer", false, FCVAR_NONE,
                                  "use GetRawInputBuffer() to reduce wndproc event queue overflow stalls on insane mouse "
                                  "usb polling rates above 1000 Hz");

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

bool g_bDrawing = true;
bool g_bMinimized = false;
bool g_bHasFocus = false;

const ConVarRef win_realtimestylus("win_realtimestylus");

void showFatalBox(const char *message) {
	if (MessageBoxSink::isActive() ||
	    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Fatal Error", message, nullptr) != 0)
		MessageBoxSink::record(MessageBoxSink::Kind::Warning, "Fatal Error", message);
}

SDL_Window *mainWindow() {
	auto *sdl = dynamic_cast<SDLEnvironment *>(env);
	return sdl != nullptr ? sdl->getWindow() : nullptr;
}

void requestClientSize() {
	SDL_Window *window = mainWindow();
	if (window == nullptr || engine == nullptr) return;
	int width = 0, height = 0;
	SDL_GetWindowSize(window, &width, &height);
	engine->requestResolutionChange(Vector2(static_cast<float>(width), static_cast<float>(height)));
}

std::string joinArguments(int argc, char **argv) {
	std::string args;
	for (int i = 1; i < argc; i++) {
		if (i > 1) args += ' ';
		args += argv[i];
	}
	return args;
}

}  // namespace

namespace SDLMain {

bool isFocused() { return g_bHasFocus; }
bool isMinimized() { return g_bMinimized; }
bool isDrawingEnabled() { return g_bDrawing; }

void resetWindowState() {
	g_bRunning = true;
	g_bDrawing = true;
	g_bMinimized = false;
	g_bHasFocus = false;
}

// ---- window creation --------------------------------------------------------------------------

// A compatibility-profile GL window (the legacy renderer draws in immediate mode); an accelerated
// visual is not required, software GL will do.
SDL_Window *createWindow() {
	SDLGLContext::setWindowAttributes();

	SDL_Rect primary{0, 0, kWindowWidth, kWindowHeight};
	SDL_GetDisplayBounds(0, &primary);
	const int left = primary.x + primary.w / 2 - kWindowWidth / 2;
	const int top = primary.y + primary.h / 2 - kWindowHeight / 2;

	SDL_Window *window = SDL_CreateWindow("Kelbrin", left, top, kWindowWidth, kWindowHeight,
	                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
	if (window == nullptr) {
		Engine::debugLog("SDL_CreateWindow failed: %s\n", SDL_GetError());
		showFatalBox("Couldn't SDL_CreateWindow()!");
		return nullptr;
	}
	SDL_SetWindowMinimumSize(window, 100, 100);
	return window;
}

int applyRefreshRate(SDL_Window *window) {
	const int refreshRate = SDLDisplay::getRefreshRate(SDL_GetWindowDisplayIndex(window));
	if (refreshRate > 0) {
		fps_max.setValue(static_cast<float>(refreshRate));
		fps_max.setDefaultFloat(static_cast<float>(refreshRate));
	}
	return refreshRate;
}

// ---- the window procedure ---------------------------------------------------------------------

void onCloseRequest() {
	if (!g_bRunning) return;
	g_bRunning = false;
	if (engine != nullptr) engine->onShutdown();
}

namespace {

void onFocusGained() {
	// Activation while not minimized enables drawing again.
	g_bDrawing = true;
	g_bHasFocus = true;
	if (g_bRunning && engine != nullptr && !engine->hasFocus()) engine->onFocusGained();
}

void onFocusLost() {
	g_bHasFocus = false;
	if (g_bRunning && engine != nullptr && engine->hasFocus()) engine->onFocusLost();
}

void onWindowEvent(const SDL_WindowEvent &event) {
	switch (event.event) {
	case SDL_WINDOWEVENT_CLOSE:
		onCloseRequest();
		break;
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		if (engine != nullptr)
			engine->requestResolutionChange(Vector2(static_cast<float>(event.data1), static_cast<float>(event.data2)));
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED:
		onFocusGained();
		break;
	case SDL_WINDOWEVENT_FOCUS_LOST:
		onFocusLost();
		break;
	case SDL_WINDOWEVENT_MINIMIZED:
		// Deactivated by minimizing: no drawing and no focus until the window comes back.
		g_bDrawing = false;
		g_bHasFocus = false;
		g_bMinimized = true;
		if (engine != nullptr) engine->onMinimized();
		break;
	case SDL_WINDOWEVENT_MAXIMIZED:
		g_bMinimized = false;
		if (engine != nullptr) {
			if (SDL_Window *window = SDL_GetWindowFromID(event.windowID)) {
				int width = 0, height = 0;
				SDL_GetWindowSize(window, &width, &height);
				engine->onResolutionChange(Vector2(static_cast<float>(width), static_cast<float>(height)));
			}
			engine->onMaximized();
		}
		break;
	case SDL_WINDOWEVENT_RESTORED:
		g_bDrawing = true;
		g_bMinimized = false;
		if (engine != nullptr) engine->onRestored();
		break;
	default:
		break;
	}
}

// Keys, typed text, buttons, the wheel and raw motion go to the engine's input entry points.
void dispatchInput(const SDL_Event &event) {
	if (engine == nullptr) return;
	const bool filterPenClicks = win_realtimestylus.getBool(false);
	SDLInputEvents::dispatch(event, *engine, filterPenClicks);
}

}  // namespace

void handleEvent(const SDL_Event &event) {
	switch (event.type) {
	case SDL_QUIT:  // the last window closed, or the process was asked to end (SIGINT, SIGTERM)
		onCloseRequest();
		break;
	case SDL_WINDOWEVENT:
		onWindowEvent(event.window);
		break;
	case SDL_DISPLAYEVENT:
		requestClientSize();
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		// Captured while a button is held, so a release outside the window still arrives.
		SDL_CaptureMouse(event.type == SDL_MOUSEBUTTONDOWN ? SDL_TRUE : SDL_FALSE);
		dispatchInput(event);
		break;
	default:
		dispatchInput(event);
		break;
	}
}

// ---- the process ------------------------------------------------------------------------------

namespace {

bool hasSwitch(const std::string &args, const char *name) { return args.find(name) != std::string::npos; }

bool isForeground(SDL_Window *window) {
	return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0 || SDL_GetKeyboardFocus() == window;
}

FrameLimiterSettings limiterSettings() {
	FrameLimiterSettings settings;
	settings.fpsMax = fps_max.getFloat();
	settings.fpsMaxYield = fps_max_yield.getBool();
	settings.fpsMaxBackground = fps_max_background.getFloat();
	settings.fpsUnlimited = fps_unlimited.getBool();
	settings.fpsUnlimitedYield = fps_unlimited_yield.getBool();
	return settings;
}

}  // namespace

FrameLoop::FrameLoop(SDL_Window *window, bool watchFirstFocus)
    : window(window), frameTimer(std::make_unique<Timer>()), firstFocusPending(watchFirstFocus) {
	frameTimer->start();
	frameTimer->update();

	// A focus event may have arrived while the engine started; it counts once the window really is
	// the foreground window.
	if (firstFocusPending && g_bHasFocus && isForeground(window)) {
		if (!engine->hasFocus()) engine->onFocusGained();
		firstFocusPending = false;
	} else if (firstFocusPending && g_bHasFocus) {
		g_bHasFocus = false;
	}

	limiter.reset();
	frameTimer->update();
}

FrameLoop::~FrameLoop() = default;

FrameLimiter::Result FrameLoop::iterate() {
	profiler->beginFrame();
	profiler->enterScope("Main", "Root");

	// The profiler overlay files event handling under its window-message group.
	profiler->enterScope("Windows", "WndProc");
	SDL_Event event;
	while (SDL_PollEvent(&event)) handleEvent(event);
	SDLInputEvents::updateRelativeMode(engine->hasFocus(), env->isCursorVisible());
	profiler->exitScope();

	if (firstFocusPending && isForeground(window)) {
		g_bHasFocus = true;
		if (!engine->hasFocus()) engine->onFocusGained();
		firstFocusPending = false;
	}

	frameTimer->update();
	engine->setFrameTime(frameTimer->getDelta());
	engine->onUpdate();

	const bool foreground = !g_bMinimized && g_bHasFocus;
	if (FrameLimiter::shouldPaint(g_bDrawing, foreground, frameCounter,
	                              static_cast<uint32_t>(fps_max_background_interleaved.getInt())))
		engine->onPaint();
	frameCounter++;

	profiler->enterScope("FPSLimiter", "Sleep");
	const FrameLimiter::Result waited = limiter.limit(!foreground, limiterSettings());
	profiler->exitScope();
	profiler->exitScope();
	return waited;
}

int run(int argc, char **argv) {
	const std::string args = joinArguments(argc, argv);
	SDLProcess::getExecutablePath();  // recorded now, before anything can rename the file

	if (hasSwitch(args, "-noime")) SDLProcess::disableInputMethod();
	const bool noDPI = hasSwitch(args, "-nodpi");

	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
		Engine::debugLog("SDL_Init failed: %s\n", SDL_GetError());
		showFatalBox("Couldn't SDL_Init()!");
		return -1;
	}
	SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
	SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);

	SDL_Window *window = createWindow();
	if (window == nullptr) {
		std::printf("FATAL ERROR: window == NULL!!!\n");
		showFatalBox("Couldn't createWindow()!");
		SDL_Quit();
		return -1;
	}

	applyRefreshRate(window);

	SDL_ShowWindow(window);
	// Typed text arrives as text events from the start; the text boxes read the character events.
	SDL_StartTextInput();

	resetWindowState();
	auto *environment = new SDLEnvironment(window, noDPI);
	new Engine(environment, args.c_str());  // sets `engine`, owns the environment
	engine->loadApp();

	FrameLoop loop(window);
	while (g_bRunning) loop.iterate();

	const bool restart = environment->isRestartScheduled();
	delete engine;  // also deletes the environment
	SDL_DestroyWindow(window);
	SDL_Quit();

	if (restart) SDLProcess::restartExecutable();
	return 0;
}

}  // namespace SDLMain
