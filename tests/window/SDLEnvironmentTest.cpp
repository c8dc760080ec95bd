// The desktop environment on a real window under the test display: the main window, the window
// procedure's close, key, size and state handling, window modes with their saved geometry,
// monitors, cursor, clipboard and DPI.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "gui/Console.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "support/HeadlessEngine.h"
#include "support/LogCapture.h"
#include "support/PrivateXServer.h"
#include "support/ScopedConVar.h"

namespace {

// Tests share one display, so another test's window can take the X focus at any moment. Focus
// events from the server are dropped; a test drives the focus with events carrying this mark.
constexpr Sint32 kTestFocusMark = 0x7e57;

// SDL asks this filter before it queues an event: 0 drops the event, 1 keeps it. Events sent with
// SDL_PushEvent pass through it too, so the tests' own focus events need the mark. Other event
// types return early because the union's window member means nothing for them.
int dropServerFocusEvents(void *, SDL_Event *event) {
	if (event->type != SDL_WINDOWEVENT) return 1;
	const Uint8 kind = event->window.event;
	const bool focus = kind == SDL_WINDOWEVENT_FOCUS_GAINED || kind == SDL_WINDOWEVENT_FOCUS_LOST ||
	                   kind == SDL_WINDOWEVENT_TAKE_FOCUS;
	// SDL gives data2 no meaning in focus events, so it is free to carry the mark. Other window
	// events, such as a resize, which uses data2 for the height, pass whatever they hold.
	return !focus || event->window.data2 == kTestFocusMark;
}

// The main window, the SDL environment on it and the engine on that, with the test application
// loaded, as the process entry leaves them before its first loop iteration.
class SDLWindow : public ::testing::Test {
protected:
	// The order matters: SDL first, then the window, then the environment built on it, then the
	// engine built on that. The application factory must be in place before loadApp().
	void SetUp() override {
		const char *driver = std::getenv("SDL_VIDEODRIVER");
		ASSERT_TRUE(driver != nullptr && std::string(driver) == "x11") << "window tests run under scripts/with-xvfb.sh";
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		// Installed before the window exists, so the focus events that creating and showing it
		// bring about never reach the queue.
		SDL_SetEventFilter(dropServerFocusEvents, nullptr);
		window = SDLMain::createWindow();
		ASSERT_NE(window, nullptr);
		SDL_ShowWindow(window);
		SDLMain::resetWindowState();
		// The event list is static and outlives a test, so entries from the previous one would
		// upset the counts below.
		TestApp::events.clear();
		Engine::setAppFactory(TestApp::create);
		// noDPI is read here, so a derived fixture has to set it before it calls this SetUp.
		environment = new SDLEnvironment(window, noDPI);
		new Engine(environment, "");
		engine->loadApp();
		frame();
		frame();
		ASSERT_NE(TestApp::instance, nullptr);
		// Handles what creating and showing the window queued, so a test's first own event is not
		// mixed with leftovers.
		pump();
	}

	// Tears down in reverse: the engine while its window still exists, then the window, then SDL.
	// The factory, command queue, message boxes and window state are static and would otherwise
	// leak into the next test. The window is null if SetUp stopped before creating it.
	void TearDown() override {
		delete engine;
		Engine::setAppFactory(nullptr);
		Console::commandQueue.clear();
		MessageBoxSink::clear();
		if (window != nullptr) SDL_DestroyWindow(window);
		SDLMain::resetWindowState();
		SDL_Quit();
	}

	// One engine step without SDLMain::FrameLoop: no events are polled and no frame limit applies.
	// The frame time is fixed at 1/60 s rather than measured.
	void frame() {
		engine->setFrameTime(1.0 / 60.0);
		engine->onUpdate();
		engine->onPaint();
	}
	// Everything queued goes through the window procedure.
	void pump() {
		// SDL_PollEvent also collects what the X server has sent, so real events of the window can
		// be handled here along with the pushed ones.
		SDL_Event event;
		while (SDL_PollEvent(&event)) SDLMain::handleEvent(event);
	}
	// Sends one event and handles it before returning, so a test can check the effect on its next
	// line. SDL_PushEvent takes a non-const pointer, hence the copy, which also lets a caller push
	// the same event twice. It returns 0 for a filtered event, so an unmarked focus event fails
	// here.
	void push(const SDL_Event &event) {
		SDL_Event copy = event;
		ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
		pump();
	}
	void windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
		SDL_Event event{};
		event.type = SDL_WINDOWEVENT;
		event.window.windowID = SDL_GetWindowID(window);
		event.window.event = kind;
		event.window.data1 = data1;
		// For the two focus events the mark replaces the caller's data2, otherwise
		// dropServerFocusEvents would discard them.
		event.window.data2 = (kind == SDL_WINDOWEVENT_FOCUS_GAINED || kind == SDL_WINDOWEVENT_FOCUS_LOST) ? kTestFocusMark : data2;
		push(event);
	}
	// The event starts zeroed, so its repeat count is 0 and it counts as a fresh press, not as
	// auto-repeat.
	void key(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
		SDL_Event event{};
		event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		event.key.windowID = SDL_GetWindowID(window);
		event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		event.key.keysym.sym = sym;
		event.key.keysym.scancode = scancode;
		event.key.keysym.mod = mod;
		push(event);
	}
	// Each of the four events is handled before the next is pushed, so Alt is already down when F4
	// arrives. The final release carries no modifier, as Alt is up by then.
	void altF4() {
		key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
		key(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
		key(false, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
		key(false, SDLK_LALT, SDL_SCANCODE_LALT);
	}
	// Asks SDL rather than the environment, so the tests compare with the window itself and not
	// with the environment's own record of it.
	Vector2 position() {
		int x = 0, y = 0;
		SDL_GetWindowPosition(window, &x, &y);
		return Vector2(static_cast<float>(x), static_cast<float>(y));
	}
	Vector2 size() {
		int w = 0, h = 0;
		SDL_GetWindowSize(window, &w, &h);
		return Vector2(static_cast<float>(w), static_cast<float>(h));
	}

	// Must have its final value before SDLWindow::SetUp runs; changing it in a test body has no
	// effect on the environment already built.
	bool noDPI = false;
	SDL_Window *window = nullptr;
	SDLEnvironment *environment = nullptr;
};

TEST_F(SDLWindow, MainWindowIsKelbrinAt1280x720CentredOnThePrimaryDisplay) {
	EXPECT_STREQ(SDL_GetWindowTitle(window), "Kelbrin");
	EXPECT_EQ(env, environment);
	EXPECT_EQ(env->getOS(), 2);
	EXPECT_EQ(env->getWindowSize(), Vector2(1280, 720));
	EXPECT_EQ(engine->getScreenSize(), Vector2(1280, 720));
	// Centred: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
	EXPECT_EQ(env->getWindowPos(), Vector2(320, 180));  // the test display is 1920 x 1080
	EXPECT_TRUE(env->isWindowResizable());
	EXPECT_FALSE(env->isFullscreen());
	EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
}

// The application is asked, and its refusal is recorded as "onShutdown:no", but a close from the
// window system ends the loop anyway. Alt+F4 in the next test does respect the refusal.
TEST_F(SDLWindow, CloseRequestEndsTheLoopEvenWhenTheApplicationRefuses) {
	TestApp::instance->allowShutdown = false;
	windowEvent(SDL_WINDOWEVENT_CLOSE);
	EXPECT_FALSE(g_bRunning);
	EXPECT_EQ(std::count(TestApp::events.begin(), TestApp::events.end(), "onShutdown:no"), 1);

	// A second close while not running asks nobody.
	windowEvent(SDL_WINDOWEVENT_CLOSE);
	EXPECT_EQ(std::count(TestApp::events.begin(), TestApp::events.end(), "onShutdown:no"), 1);
}

// Key code 115 is F4, three after F1 at 112. It must not show up in keysDown, because the engine
// consumes the combination itself.
TEST_F(SDLWindow, AltF4GoesThroughEngineShutdownAndARefusalKeepsTheWindow) {
	TestApp::instance->allowShutdown = false;
	altF4();
	EXPECT_TRUE(g_bRunning);
	EXPECT_FALSE(engine->isShuttingDown());
	EXPECT_EQ(std::count(TestApp::events.begin(), TestApp::events.end(), "onShutdown:no"), 1);
	// The key went no further than the engine.
	EXPECT_EQ(std::count(TestApp::instance->keysDown.begin(), TestApp::instance->keysDown.end(), 115), 0);

	TestApp::instance->allowShutdown = true;
	altF4();
	EXPECT_TRUE(engine->isShuttingDown());
	EXPECT_FALSE(g_bRunning);  // the environment closed the window synchronously
}

TEST_F(SDLWindow, RestartClosesTheWindowAndSchedulesTheRestartWhateverTheAnswer) {
	TestApp::instance->allowShutdown = false;
	engine->restart();
	EXPECT_TRUE(environment->isRestartScheduled());
	EXPECT_FALSE(g_bRunning);
}

// SDL's codes are translated on the way: SDLK_a is 97 but arrives as 65, and SDL's right button is
// 3 but arrives as 2. Keys and mouse buttons land in the same list, and releases add nothing to
// it.
TEST_F(SDLWindow, KeysTextAndMouseButtonsReachTheEngineAsVirtualKeys) {
	key(true, SDLK_a, SDL_SCANCODE_A);
	key(false, SDLK_a, SDL_SCANCODE_A);
	SDL_Event press{};
	press.type = SDL_MOUSEBUTTONDOWN;
	press.button.windowID = SDL_GetWindowID(window);
	press.button.button = SDL_BUTTON_RIGHT;
	press.button.state = SDL_PRESSED;
	push(press);
	SDL_Event release = press;
	release.type = SDL_MOUSEBUTTONUP;
	release.button.state = SDL_RELEASED;
	push(release);
	EXPECT_EQ(TestApp::instance->keysDown, (std::vector<int>{65, 2}));
}

TEST_F(SDLWindow, PenClicksAreDroppedWhileTheStylusSettingIsOn) {
	ConVar *stylus = convar->getConVarByName("win_realtimestylus");
	ASSERT_NE(stylus, nullptr);
	SDL_Event press{};
	press.type = SDL_MOUSEBUTTONDOWN;
	press.button.windowID = SDL_GetWindowID(window);
	// SDL puts this id on mouse events it makes from touch input; it is what sets this click apart
	// from one of a real mouse.
	press.button.which = SDL_TOUCH_MOUSEID;
	press.button.button = SDL_BUTTON_LEFT;
	press.button.state = SDL_PRESSED;
	SDL_Event release = press;
	release.type = SDL_MOUSEBUTTONUP;
	release.button.state = SDL_RELEASED;

	stylus->setValue(1.0f);
	push(press);
	push(release);
	EXPECT_TRUE(TestApp::instance->keysDown.empty());

	stylus->setValue(0.0f);
	push(press);
	push(release);
	EXPECT_EQ(TestApp::instance->keysDown, (std::vector<int>{1}));
}

// Codes with a key behind them give SDL's name for it, such as "Return" for 13. For 255, and for
// 4000, which is beyond a byte, the number itself comes back as text.
TEST_F(SDLWindow, KeyNamesComeFromTheLayoutAndUnknownCodesAsDigits) {
	EXPECT_EQ(env->keyCodeToString(65), EngineString("A"));
	EXPECT_EQ(env->keyCodeToString(112), EngineString("F1"));
	EXPECT_EQ(env->keyCodeToString(13), EngineString("Return"));
	EXPECT_EQ(env->keyCodeToString(255), EngineString("255"));
	EXPECT_EQ(env->keyCodeToString(4000), EngineString("4000"));
}

TEST_F(SDLWindow, LoopPaintsEveryThirdBackgroundIterationWithInterleaving) {
	ScopedConVar interleaved("fps_max_background_interleaved", 3.0f);
	// A high limit keeps each background wait near a millisecond while still counting as limited,
	// which the loop below expects of every iteration.
	ScopedConVar background("fps_max_background", 1000.0f);
	SDLMain::FrameLoop loop(window, false);
	loop.iterate();
	windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
	ASSERT_FALSE(SDLMain::isFocused());

	std::vector<uint32_t> painted;
	for (int i = 0; i < 7; i++) {
		// Read before iterate(), which advances the counter. Iterations whose counter is a
		// multiple of 3 paint: 3 and 6 fall within the seven, 9 does not.
		const uint32_t counter = loop.getFrameCounter();
		const size_t before = std::count(TestApp::events.begin(), TestApp::events.end(), "draw");
		const FrameLimiter::Result waited = loop.iterate();
		EXPECT_TRUE(waited.limited);
		if (static_cast<size_t>(std::count(TestApp::events.begin(), TestApp::events.end(), "draw")) > before)
			painted.push_back(counter);
	}
	EXPECT_EQ(painted, (std::vector<uint32_t>{3, 6}));

	// In the foreground every iteration paints.
	windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
	// The interleaving setting is still 3 here, so four draws in four iterations show that it
	// applies only without focus.
	const size_t before = std::count(TestApp::events.begin(), TestApp::events.end(), "draw");
	for (int i = 0; i < 4; i++) loop.iterate();
	EXPECT_EQ(static_cast<size_t>(std::count(TestApp::events.begin(), TestApp::events.end(), "draw")), before + 4);
}

TEST_F(SDLWindow, LoopLimitsOnlyWithAUsableFrameTarget) {
	SDLMain::FrameLoop loop(window, false);
	// With focus, fps_max is the limit that counts; without it, fps_max_background takes over, as
	// the last part of the test shows.
	windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
	{
		ScopedConVar fpsMax("fps_max", 0.0f);
		EXPECT_FALSE(loop.iterate().limited);
	}
	{
		ScopedConVar fpsMax("fps_max", 1000.0f);
		EXPECT_TRUE(loop.iterate().limited);
		// fps_max is still 1000 at this point, so this shows that fps_unlimited overrides a valid
		// target.
		ScopedConVar unlimited("fps_unlimited", 1.0f);
		EXPECT_FALSE(loop.iterate().limited);
	}

	// A background limit of 0 would divide into an endless sleep: no limit instead.
	windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
	ScopedConVar background("fps_max_background", 0.0f);
	const FrameLimiter::Result waited = loop.iterate();
	EXPECT_FALSE(waited.limited);
	EXPECT_EQ(waited.sleeps, 0);
}

TEST_F(SDLWindow, LoopEndsInTheIterationTheCloseArrivesIn) {
	SDLMain::FrameLoop loop(window, false);
	// Pushed directly rather than through windowEvent(), which would handle the close before the
	// loop had a chance to see it.
	SDL_Event close{};
	close.type = SDL_WINDOWEVENT;
	close.window.windowID = SDL_GetWindowID(window);
	close.window.event = SDL_WINDOWEVENT_CLOSE;
	ASSERT_EQ(SDL_PushEvent(&close), 1);
	int iterations = 0;
	// The bound of 100 turns a close that is never noticed into a failed check instead of an
	// endless loop.
	while (g_bRunning && iterations < 100) {
		loop.iterate();
		iterations++;
	}
	EXPECT_EQ(iterations, 1);
}

// The handler only notes the new size; the engine takes it over in its next update. The second
// message replaces the first, so 1000x700 is never announced.
TEST_F(SDLWindow, SizeMessagesBecomeOneResolutionChangeAtTheNextUpdate) {
	windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 700);
	windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768);
	EXPECT_EQ(engine->getScreenSize(), Vector2(1280, 720));
	TestApp::events.clear();
	frame();
	EXPECT_EQ(engine->getScreenSize(), Vector2(1024, 768));
	EXPECT_EQ(std::count(TestApp::events.begin(), TestApp::events.end(), "resolution:1024x768"), 1);
	// Counts entries that begin with "resolution:", whatever the size, so an extra announcement of
	// 1000x700 would be caught.
	EXPECT_EQ(std::count_if(TestApp::events.begin(), TestApp::events.end(),
	                        [](const std::string &e) { return e.rfind("resolution:", 0) == 0; }),
	          1);
}

// The events are synthetic and the real window is not minimized, so this tests how the window
// procedure reacts, not the window manager. Minimizing takes the engine's focus even before a
// focus-lost event arrives.
TEST_F(SDLWindow, MinimizeStopsDrawingUntilRestoreAndFocusFollowsTheWindow) {
	windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
	EXPECT_TRUE(SDLMain::isFocused());
	EXPECT_TRUE(engine->hasFocus());

	windowEvent(SDL_WINDOWEVENT_MINIMIZED);
	EXPECT_FALSE(SDLMain::isDrawingEnabled());
	EXPECT_TRUE(SDLMain::isMinimized());
	EXPECT_TRUE(engine->isMinimized());
	EXPECT_FALSE(engine->hasFocus());

	windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
	EXPECT_FALSE(SDLMain::isFocused());

	windowEvent(SDL_WINDOWEVENT_RESTORED);
	EXPECT_TRUE(SDLMain::isDrawingEnabled());
	EXPECT_FALSE(SDLMain::isMinimized());
	EXPECT_FALSE(engine->isMinimized());
}

TEST_F(SDLWindow, FullscreenCoversTheMonitorAndKeepsTheFirstSavedGeometry) {
	env->setWindowSize(1000, 600);
	env->setWindowPos(100, 50);
	env->enableFullscreen();
	EXPECT_TRUE(env->isFullscreen());
	EXPECT_EQ(position(), Vector2(0, 0));
	EXPECT_EQ(size(), Vector2(1920, 1080));
	EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, static_cast<Uint32>(SDL_WINDOW_BORDERLESS));

	// Entering again changes nothing, so the windowed geometry saved first survives.
	env->enableFullscreen();
	// One leave undoes both entries. Had the second entry saved the geometry again, this would
	// bring back 1920x1080 at (0, 0) instead of 1000x600 at (100, 50).
	env->disableFullscreen();
	EXPECT_FALSE(env->isFullscreen());
	EXPECT_EQ(position(), Vector2(100, 50));
	EXPECT_EQ(size(), Vector2(1000, 600));
	EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0u);
	EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);

	env->disableFullscreen();  // not fullscreen: nothing
	EXPECT_EQ(size(), Vector2(1000, 600));
}

// The borderless variant is 1080 + 1 = 1081 pixels high. Changing the flag in fullscreen resizes
// the window at once, with no need to leave and enter again.
TEST_F(SDLWindow, BorderlessFullscreenIsOnePixelTallerAndChangingItReentersAtOnce) {
	env->enableFullscreen();
	env->setFullscreenWindowedBorderless(true);
	EXPECT_TRUE(env->isFullscreen());
	EXPECT_EQ(size(), Vector2(1920, 1081));
	env->setFullscreenWindowedBorderless(false);
	EXPECT_EQ(size(), Vector2(1920, 1080));

	env->disableFullscreen();
	env->setFullscreenWindowedBorderless(true);  // windowed: only the flag changes
	EXPECT_FALSE(env->isFullscreen());
	EXPECT_EQ(size(), Vector2(1280, 720));
	EXPECT_TRUE(env->isFullscreenWindowedBorderless());
}

// Each side is limited to the monitor: 2500 becomes 1920 and 1400 becomes 1080.
TEST_F(SDLWindow, ASavedSizeLargerThanTheMonitorShrinksOnLeavingFullscreen) {
	env->setWindowSize(2500, 1400);
	env->enableFullscreen();
	env->disableFullscreen();
	EXPECT_EQ(size(), Vector2(1920, 1080));
}

TEST_F(SDLWindow, CentreAndTheWindowedCommand) {
	env->setWindowSize(800, 600);
	env->center();
	// (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
	EXPECT_EQ(position(), Vector2(560, 240));

	env->enableFullscreen();
	// The command leaves fullscreen, applies the given size rather than the saved 800x600, and
	// centres the window: (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156.
	convar->getConVarByName("windowed")->execArgs("1024x768");
	EXPECT_FALSE(env->isFullscreen());
	EXPECT_EQ(size(), Vector2(1024, 768));
	EXPECT_EQ(position(), Vector2(448, 156));
}

TEST_F(SDLWindow, ResizableFollowsTheSetting) {
	env->setWindowResizable(false);
	EXPECT_FALSE(env->isWindowResizable());
	EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
	// Fullscreen and back keeps the fixed frame.
	env->enableFullscreen();
	env->disableFullscreen();
	// Leaving fullscreen gives the border back but must not make the window resizable again when
	// the setting is off.
	EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
	env->setWindowResizable(true);
	EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
}

TEST_F(SDLWindow, MonitorsAndMonitorChoice) {
	const std::vector<Rect> monitors = env->getMonitors();
	ASSERT_EQ(monitors.size(), 1u);
	EXPECT_EQ(monitors[0].minX, 0.0f);
	EXPECT_EQ(monitors[0].getWidth(), 1920.0f);
	EXPECT_EQ(monitors[0].getHeight(), 1080.0f);
	EXPECT_EQ(env->getMonitor(), 0);
	EXPECT_EQ(env->getNativeScreenSize(), Vector2(1920, 1080));
	const Rect desktop = env->getDesktopRect();
	EXPECT_EQ(desktop.getWidth(), 1920.0f);
	const Rect virtualScreen = env->getVirtualScreenRect();
	EXPECT_EQ(virtualScreen.getWidth(), 1920.0f);
	EXPECT_EQ(virtualScreen.getHeight(), 1080.0f);

	// Out-of-range choices clamp to the one monitor, which is the current one: nothing moves.
	env->setWindowPos(10, 20);
	// (10, 20) is neither centred nor at the monitor's origin, so any repositioning would show.
	for (const int index : {-5, 0, 99}) {
		env->setMonitor(index);
		EXPECT_EQ(position(), Vector2(10, 20));
	}
}

TEST_F(SDLWindow, CursorShapeHoldsForTheFrameItWasSetIn) {
	env->setCursor(6);
	EXPECT_EQ(env->getCursor(), 6);
	SDL_Cursor *beam = SDL_GetCursor();
	EXPECT_NE(beam, SDL_GetDefaultCursor());
	env->update();  // set this frame: stays
	EXPECT_EQ(env->getCursor(), 6);
	env->update();  // not set again: back to the arrow
	EXPECT_EQ(env->getCursor(), 0);
	EXPECT_NE(SDL_GetCursor(), beam);

	env->setCursor(42);  // unknown shapes show the arrow
	// getCursor() reports the number that was asked for, not the arrow shown in its place.
	EXPECT_EQ(env->getCursor(), 42);
}

TEST_F(SDLWindow, CursorVisibilityAndClip) {
	env->setCursorVisible(false);
	EXPECT_FALSE(env->isCursorVisible());
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
	env->setCursorVisible(true);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

	// An empty rectangle with clipping on means the whole window, hence the 1280 x 720 below.
	env->setCursorClip(true, Rect());
	EXPECT_TRUE(env->isCursorClipped());
	const Rect clip = env->getCursorClip();
	EXPECT_EQ(clip.minX, 0.0f);
	EXPECT_EQ(clip.getWidth(), 1280.0f);
	EXPECT_EQ(clip.getHeight(), 720.0f);

	env->setCursorClip(true, Rect(10, 20, 100, 50));
	ASSERT_NE(SDL_GetWindowMouseRect(window), nullptr);
	EXPECT_EQ(SDL_GetWindowMouseRect(window)->w, 100);

	// Switching the clip off has to remove both the rectangle and the mouse grab; either one left
	// behind would still confine the pointer.
	env->setCursorClip(false, Rect());
	EXPECT_FALSE(env->isCursorClipped());
	EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);
	EXPECT_EQ(SDL_GetWindowMouseGrab(window), SDL_FALSE);
}

TEST_F(SDLWindow, ClipboardRoundTripKeepsNonAsciiText) {
	// The characters take two or three bytes in UTF-8, so a conversion through a one-byte
	// character set would lose some of them.
	const EngineString text("Ünïcödé ♪ 日本語 ĳ");
	env->setClipBoardText(text);
	EXPECT_EQ(env->getClipBoardText(), text);
	env->setClipBoardText(EngineString());  // empty: the clipboard keeps what it had
	EXPECT_EQ(env->getClipBoardText(), text);
}

TEST_F(SDLWindow, UserFilesAndFoldersThroughTheEnvironment) {
	EXPECT_GT(env->getUsername().length(), 0);
	EXPECT_FALSE(env->getUserDataPath().empty());
	EXPECT_EQ(env->getLogicalDrives().size(), 1u);
	EXPECT_FALSE(env->getExecutablePath().empty());
	// The data folders the engine made at start, sorted, beside "." and "..".
	const std::vector<std::string> folders = env->getFoldersInFolder("./");
	for (const char *name : {"avatars", "cfg", "maps", "replays", "screenshots"})
		EXPECT_NE(std::find(folders.begin(), folders.end(), name), folders.end()) << name;
	EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end()));
	EXPECT_EQ(env->getFileNameFromFilePath("maps/a.rova"), "a.rova");
}

// Only the state after the call can be seen here: fullscreen again at the full size. Nobody is
// there to click a box, so its kind and texts are read from MessageBoxSink.
TEST_F(SDLWindow, MessageBoxInFullscreenStepsAsideAndReturns) {
	env->enableFullscreen();
	Engine::showMessageError("Error Test", "Ünïcödé");
	EXPECT_TRUE(env->isFullscreen());
	EXPECT_EQ(size(), Vector2(1920, 1080));
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].kind, MessageBoxSink::Kind::Error);
	EXPECT_EQ(boxes[0].title, "Error Test");
	EXPECT_EQ(boxes[0].message, "Ünïcödé");
}

TEST_F(SDLWindow, DPIOverrideIsClampedAndAnnouncedAsADPIChange) {
	ConVar *override = convar->getConVarByName("env_dpi_override");
	ASSERT_NE(override, nullptr);
	struct Case {
		int value, dpi;
	};
	// The override is kept within 96 to 384: 144 passes unchanged, 500 drops to 384 and 50 rises
	// to 96.
	for (const Case c : {Case{144, 144}, Case{500, 384}, Case{50, 96}}) {
		// A new capture for each value, so the message of an earlier case cannot satisfy this one.
		LogCapture log;
		override->setValue(static_cast<float>(c.value));
		EXPECT_EQ(env->getDPI(), c.dpi);
		EXPECT_TRUE(log.contains("Engine: DPI changed to " + std::to_string(c.dpi))) << log.text();
	}
	// 0 switches the override off. The DPI then depends on the display, so the scale is compared
	// with whatever getDPI() returns; 144, for instance, would give 1.5.
	override->setValue(0.0f);
	EXPECT_FLOAT_EQ(env->getDPIScale(), static_cast<float>(env->getDPI()) / 96.0f);
}

TEST_F(SDLWindow, WindowsKeySettingGrabsOnlyThisWindowsKeyboard) {
	ConVar *setting = convar->getConVarByName("win_disable_windows_key");
	ASSERT_NE(setting, nullptr);
	setting->setValue(1.0f);
	setting->setValue(0.0f);
	EXPECT_EQ(SDL_GetWindowKeyboardGrab(window), SDL_FALSE);
}

// The desktop's DPI through the X resources, with an Xft.dpi the test puts on its own display, so
// that no other test running beside it on the shared display sees it.
class SDLWindowXftDPI : public SDLWindow {
protected:
	// The resource has to be on the root window before the base SetUp creates the SDL environment,
	// which takes the desktop's DPI from it.
	void SetUp() override {
		ASSERT_TRUE(server.isRunning()) << server.error();
		ASSERT_EQ(std::system("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t500\n'"), 0);
		SDLWindow::SetUp();
	}

	// As a member, the server starts before SetUp and stops after TearDown, so the display
	// outlives the window on it. Its size matches the shared display's.
	PrivateXServer server{"1920x1080x24"};
};

// getDesktopDPI() returns the raw 500; only the DPI in effect is limited to 384.
TEST_F(SDLWindowXftDPI, DesktopDPIIsReadAndClamped) {
	EXPECT_EQ(environment->getDesktopDPI(), 500);
	EXPECT_EQ(env->getDPI(), 384);
}

class SDLWindowNoDPI : public SDLWindowXftDPI {
protected:
	void SetUp() override {
		// Set first, because the base SetUp passes it to the environment's constructor.
		noDPI = true;
		SDLWindowXftDPI::SetUp();
	}
};

TEST_F(SDLWindowNoDPI, NoDPISwitchSkipsTheDesktopDPI) {
	// Xft.dpi is still 500 on this display, so 0 shows that the value was skipped rather than
	// absent. The DPI in effect is then 96, a scale of 1.
	EXPECT_EQ(environment->getDesktopDPI(), 0);
	EXPECT_EQ(env->getDPI(), 96);
}

}  // namespace
