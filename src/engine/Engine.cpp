// The engine object.
//
//   1. settings and commands
//   2. construction and destruction
//   3. loading the application
//   4. update and paint
//   5. window events and requests
//   6. log and message boxes
#include "Engine.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "ContextMenu.h"
#include "DiscordInterface.h"
#include "EngineLoadingScreenApp.h"
#include "Environment.h"
#include "Gamepad.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "NetworkHandler.h"
#include "OpenCLInterface.h"
#include "Profiler.h"
#include "SaturatingCast.h"
#include "Timer.h"
#include "VulkanInterface.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUIContainer.h"
#include "gui/Console.h"
#include "gui/ConsoleBox.h"
#include "gui/VisualProfiler.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLGamepad.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"

// Runs the engine from construction to teardown and routes window and input events into its
// subsystems and the application. The constructor publishes the globals, then builds the
// subsystems; loadApp runs in two passes, first fonts and a loading screen, later the GUI and the
// real application. For each frame the code expects setFrameTime, then onUpdate, then onPaint, and
// the frame counter that onPaint advances decides when the second loading pass starts. A
// successful shutdown sets a blackout flag that stops updating and painting. Log lines go to
// standard output and to the two static consoles, whose pointers are guarded by a mutex.
Engine *engine = nullptr;
ConsoleBox *Engine::m_consoleBox = nullptr;
Console *Engine::m_console = nullptr;
std::mutex Engine::m_logReceiversMutex;

namespace {

AppFactory appFactory = nullptr;

// Stand-ins for the two default fonts; any font may take their place.
constexpr const char *DEFAULT_FONT_FILE = "DejaVuSans-Bold.ttf";
constexpr const char *CONSOLE_FONT_FILE = "DejaVuSans.ttf";

// The data folders the game writes into, created at start when missing.
constexpr const char *DATA_FOLDERS[] = {"./avatars", "./cfg", "./maps", "./replays", "./screenshots"};

// ---- 1. settings and commands -------------------------------------------------------------------

ConVar host_timescale("host_timescale", 1.0f, FCVAR_CHEAT,
                      "Scale by which the engine measures elapsed time, affects engine->getTime()",
                      [](EngineString /*oldValue*/, EngineString newValue) {
	                      // The new value is already stored when this callback runs, so a rejected
	                      // one has to be overwritten. Setting 0.005, for example, logs the
	                      // message and calls setValue(1.0f), which enters this callback once
	                      // more; 1 passes the test and the recursion ends there.
	                      if (newValue.toFloat() < 0.01f) {
		                      Engine::debugLog(0xffff4444, "Value must be >= 0.01!\n");
		                      host_timescale.setValue(1.0f);
	                      }
                      });
ConVar epilepsy("epilepsy", false, FCVAR_NONE);
ConVar debug_engine("debug_engine", false, FCVAR_NONE);
ConVar minimize_on_focus_lost_if_fullscreen("minimize_on_focus_lost_if_fullscreen", true, FCVAR_NONE);
ConVar minimize_on_focus_lost_if_borderless_windowed_fullscreen("minimize_on_focus_lost_if_borderless_windowed_fullscreen",
                                                                false, FCVAR_NONE);
ConVar win_realtimestylus("win_realtimestylus", false, FCVAR_NONE,
                          "if compiled on Windows, enables native RealTimeStylus support for tablet clicks");
ConVar win_processpriority("win_processpriority", 1, FCVAR_NONE,
                           "if compiled on Windows, sets the main process priority (0 = normal, 1 = high)");
ConVar win_disable_windows_key("win_disable_windows_key", false, FCVAR_NONE,
                               "if compiled on Windows, set to 0/1 to disable/enable all windows keys via low level keyboard hook");

// Commands are registered during static initialisation, before an Engine or Environment exists, so
// the handlers that need one of those globals test it for null first.
ConVar exit_command("exit", FCVAR_NONE, [] {
	if (engine != nullptr) engine->shutdown();
});
ConVar shutdown_command("shutdown", FCVAR_NONE, [] {
	if (engine != nullptr) engine->shutdown();
});
ConVar restart_command("restart", FCVAR_NONE, [] {
	if (engine != nullptr) engine->restart();
});
ConVar printsize_command("printsize", FCVAR_NONE, [] {
	if (engine == nullptr) return;
	Engine::debugLog("Engine: screenSize = (%f, %f)\n", static_cast<double>(engine->getScreenSize().x),
	                 static_cast<double>(engine->getScreenSize().y));
});
ConVar fullscreen_command("fullscreen", FCVAR_NONE, [] {
	if (engine != nullptr) engine->toggleFullscreen();
});
ConVar borderless_command("borderless", FCVAR_NONE, [] {
	if (env == nullptr) return;
	// Resolved by name on the first run of the command and kept afterwards. If no such setting is
	// registered, the command does nothing.
	static const ConVarRef fullscreen_windowed_borderless("fullscreen_windowed_borderless");
	ConVar *borderless = fullscreen_windowed_borderless.get();
	if (borderless == nullptr) return;
	if (borderless->getBool()) {
		// The setting changes before the fullscreen state in both branches, so the environment
		// already sees the new value when it enters or leaves fullscreen. A window already in the
		// wanted state is left alone.
		borderless->setValue(0.0f);
		if (env->isFullscreen()) env->disableFullscreen();
	} else {
		borderless->setValue(1.0f);
		if (!env->isFullscreen()) env->enableFullscreen();
	}
});
// "windowed 1280x720": leaves fullscreen and sets the client size.
ConVar windowed_command("windowed", FCVAR_NONE, [](EngineString args) {
	if (env == nullptr) return;
	env->disableFullscreen();
	// Seven characters is the shortest size that can pass the checks below, "300x240". Anything
	// shorter, including no argument, only leaves fullscreen and prints no error.
	if (args.length() < 7) return;

	const std::vector<EngineString> resolution = args.split("x");
	if (resolution.size() != 2) {
		Engine::debugLog("Error: Invalid parameter count for command 'windowed'! (Usage: e.g. \"windowed 1280x720\")\n");
		return;
	}
	// Each half is read as a float and then saturated to int, so a width of 99999999999 becomes
	// the largest int and is refused below instead of overflowing in the conversion.
	const int width = saturatingCast<int>(resolution[0].toFloat());
	const int height = saturatingCast<int>(resolution[1].toFloat());
	// A size beyond the int range (saturated) is as unusable as one that is too small.
	constexpr int TOO_LARGE = std::numeric_limits<int>::max();
	if (width < 300 || height < 240 || width == TOO_LARGE || height == TOO_LARGE) {
		Engine::debugLog("Error: Invalid values for resolution for command 'windowed'!\n");
		return;
	}
	// The size is set before centring, because the centred position depends on the window's
	// dimensions.
	env->setWindowSize(width, height);
	env->center();
});
ConVar minimize_command("minimize", FCVAR_NONE, [] {
	if (env != nullptr) env->minimize();
});
ConVar maximize_command("maximize", FCVAR_NONE, [] {
	if (env != nullptr) env->maximize();
});
ConVar resizable_toggle_command("resizable_toggle", FCVAR_NONE, [] {
	if (env != nullptr) env->setWindowResizable(!env->isWindowResizable());
});
ConVar focus_command("focus", FCVAR_NONE, [] {
	if (env != nullptr) env->focus();
});
ConVar center_command("center", FCVAR_NONE, [] {
	if (env != nullptr) env->center();
});
// A positive value makes the window a click-through overlay.
ConVar debug_ghost("debug_ghost", 0, FCVAR_NONE, [](EngineString /*oldValue*/, EngineString newValue) {
	// The setting and the window property are opposites: debug_ghost 1 gives clickable 0, so
	// clicks pass through, while 0 or a negative value makes the window clickable again.
	const int clickable = newValue.toFloat() > 0.0f ? 0 : 1;
	Engine::debugLog("setting it to %i\n", clickable);
	if (env != nullptr) env->setWindowClickable(clickable != 0);
});
ConVar errortest_command("errortest", FCVAR_NONE, [] {
	Engine::showMessageError("Error Test",
	                         "This is an error message, fullscreen mode should be disabled and you should be able to read this");
});
// Deliberately crashing the process is no tool a player needs; the command stays harmless.
ConVar crash_command("crash", FCVAR_NONE, [] { Engine::debugLog("Engine: crash is disabled in this build.\n"); });
ConVar dpiinfo_command("dpiinfo", FCVAR_NONE, [] {
	if (env == nullptr) return;
	Engine::debugLog("env->getDPI() = %i, env->getDPIScale() = %f\n", env->getDPI(), static_cast<double>(env->getDPIScale()));
});

// Passed as a plain function pointer to the sound engine and the animation handler, so both follow
// the engine's clock. It answers 0 while no Engine exists.
double engineTime() { return engine != nullptr ? engine->getTime() : 0.0; }

// The profiler's switch, defined with the profiler.
const ConVarRef vprof("vprof");

}  // namespace

// ---- 2. construction and destruction ------------------------------------------------------------

void Engine::setAppFactory(AppFactory factory) { appFactory = factory; }

AppFactory Engine::getAppFactory() { return appFactory; }

// Takes ownership of the environment. The order of the steps matters: the globals come first
// because the code below already uses env, and the subsystems follow in an order that the
// destructor mostly unwinds in reverse.
Engine::Engine(Environment *environment, const char *args) {
	m_environment.reset(environment);
	engine = this;
	env = environment;
	m_sArgs = EngineString(args);

	// Unbuffered output makes each log line appear at once, so the last lines before a crash are
	// not lost in a buffer.
	std::setvbuf(stdout, nullptr, _IONBF, 0);
	std::setvbuf(stderr, nullptr, _IONBF, 0);

	debugLog("-= Engine Startup =-\n");
	debugLog("Engine: args = %s\n", m_sArgs.toUtf8());

	m_timer = std::make_unique<Timer>();
	// A provisional frame length, used until setFrameTime supplies a measured one.
	m_dFrameTime = static_cast<double>(0.016f);

	m_vScreenSize = env->getWindowSize();
	// Both sizes start equal, so a resize request for the size the window already has is ignored
	// by requestResolutionChange.
	m_vNewScreenSize = m_vScreenSize;
	debugLog("Engine: ScreenSize = (%ix%i)\n", getScreenWidth(), getScreenHeight());

	debugLog("\nEngine: Initializing subsystems ...\n");

	m_inputDevices.push_back(std::make_unique<Mouse>());
	// The vector owns the device and this pointer only borrows it. It stays valid when later
	// push_backs reallocate the vector, since only the unique_ptr moves and not the object it
	// holds.
	m_mouse = static_cast<Mouse *>(m_inputDevices.back().get());
	m_mice.push_back(m_mouse);

	m_inputDevices.push_back(std::make_unique<Keyboard>());
	m_keyboard = static_cast<Keyboard *>(m_inputDevices.back().get());
	m_keyboards.push_back(m_keyboard);

	m_inputDevices.push_back(std::make_unique<SDLGamepad>());
	m_gamepad = static_cast<Gamepad *>(m_inputDevices.back().get());
	m_gamepads.push_back(m_gamepad);

	m_vulkan = std::make_unique<VulkanInterface>();

	// The environment chooses the renderer and the engine takes ownership. It is initialised
	// before the resource manager is created, and the destructor keeps the same dependency by
	// freeing resources before graphics.
	m_graphics.reset(env->createRenderer());
	m_graphics->init();

	m_contextMenu.reset(env->createContextMenu());

	m_resourceManager = std::make_unique<ResourceManager>();
	// The clock is installed before the sound engine is constructed, and the destructor removes it
	// only after the sound engine is gone, so the time source covers the object's whole life.
	SoundEngine::setTimeSource(&engineTime);
	m_sound = std::make_unique<SoundEngine>();
	m_animationHandler = std::make_unique<AnimationHandler>(&engineTime);
	m_openCL = std::make_unique<OpenCLInterface>();
	m_networkHandler = std::make_unique<NetworkHandler>();
	m_discord = std::make_unique<DiscordInterface>();

	m_graphics->setVSync(false);
	m_timer->start();

	debugLog("Engine: Initializing subsystems done.\n\n");
}

// Tears down from the most dependent object to the least. The application goes first, while the
// subsystems it may use in its destructor still exist; the environment goes last, because message
// boxes and the graphics teardown can still need it.
Engine::~Engine() {
	debugLog("\n-= Engine Shutdown =-\n");

	debugLog("Engine: Freeing app...\n");
	m_app.reset();

	// Whoever set the static console pointer has to clear it before the engine is destroyed. A
	// leftover pointer is reported here and then dropped below.
	if (m_console != nullptr) showMessageErrorFatal("Engine Error", "m_console not set to NULL before shutdown!");

	debugLog("Engine: Freeing engine GUI...\n");
	{
		// Clearing the pointers under the lock keeps a logging thread from calling a console box
		// that is about to be destroyed. The lock ends before the container is freed, because a
		// destructor that logs would otherwise wait forever on this non-recursive mutex.
		std::lock_guard<std::mutex> lock(m_logReceiversMutex);
		m_console = nullptr;
		m_consoleBox = nullptr;
	}
	m_visualProfiler = nullptr;
	m_guiContainer.reset();

	debugLog("Engine: Freeing resource manager...\n");
	m_resourceManager.reset();

	debugLog("Engine: Freeing OpenCL...\n");
	m_openCL.reset();

	debugLog("Engine: Freeing Sound...\n");
	m_sound.reset();
	SoundEngine::setTimeSource(nullptr);

	debugLog("Engine: Freeing context menu...\n");
	m_contextMenu.reset();

	debugLog("Engine: Freeing animation handler...\n");
	m_animationHandler.reset();

	debugLog("Engine: Freeing network handler...\n");
	m_networkHandler.reset();

	debugLog("Engine: Freeing Discord...\n");
	m_discord.reset();

	debugLog("Engine: Freeing input devices...\n");
	// These are borrowed pointers into m_inputDevices, so they and the lists are cleared before
	// the vector destroys the devices.
	m_mouse = nullptr;
	m_keyboard = nullptr;
	m_gamepad = nullptr;
	m_mice.clear();
	m_keyboards.clear();
	m_gamepads.clear();
	m_inputDevices.clear();

	debugLog("Engine: Freeing timer...\n");
	m_timer.reset();

	debugLog("Engine: Freeing graphics...\n");
	m_graphics.reset();

	debugLog("Engine: Freeing Vulkan...\n");
	m_vulkan.reset();

	debugLog("Engine: Freeing environment...\n");
	m_environment.reset();
	env = nullptr;

	// Logging needs neither the environment nor an instance, so this line still reaches standard
	// output; the console pointers were cleared long before.
	debugLog("Engine: Goodbye.");
	engine = nullptr;
}

// ---- 3. loading the application ------------------------------------------------------------------

void Engine::loadApp() {
	// Runs in both loading passes, but the second finds the folders already present and creates
	// nothing.
	for (const char *folder : DATA_FOLDERS) {
		if (!env->directoryExists(folder)) env->createDirectory(folder);
	}

	// First pass: a delay of 0 or -2 loads only the fonts and the loading screen, then returns.
	// The second pass arrives from onUpdate with the delay at -1 and skips this block.
	if (m_iLoadingScreenDelay == 0 || m_iLoadingScreenDelay == -2) {
		debugLog("Engine: Loading default resources ...\n");
		m_resourceManager->loadFont(DEFAULT_FONT_FILE, "FONT_DEFAULT", 15, true, env->getDPI());
		m_resourceManager->loadFont(CONSOLE_FONT_FILE, "FONT_CONSOLE", 8, false, 96);
		debugLog("Engine: Loading default resources done.\n");

		// A delay of 1 makes onUpdate wait until one frame has been painted, so the loading screen
		// is visible before the long second pass blocks the loop.
		m_iLoadingScreenDelay = 1;
		m_app = std::make_unique<EngineLoadingScreenApp>();
		return;
	}

	// The loading screen is destroyed before the real application is created, so the two never
	// exist together.
	m_app.reset();

	// The stand-in for every texture that fails to load: magenta and black squares of 64 pixels.
	if (Image *missingTexture = m_resourceManager->createImage(512, 512)) {
		missingTexture->setName("MISSING_TEXTURE");
		for (int x = 0; x < 512; x++) {
			for (int y = 0; y < 512; y++) {
				// Integer division numbers the squares and the parity of the sum picks the colour:
				// pixel (70, 10) gives 1 + 0 = 1 and is black, pixel (70, 70) gives 1 + 1 = 2 and
				// is magenta.
				const bool magenta = (x / 64 + y / 64) % 2 == 0;
				missingTexture->setPixel(x, y, magenta ? 0xffff00dd : 0xff000000);
			}
		}
		// Comes after the pixel loop so that the finished pattern is what gets loaded.
		missingTexture->load();
	}

	m_guiContainer = std::make_unique<CBaseUIContainer>(0.0f, 0.0f, static_cast<float>(getScreenWidth()),
	                                                    static_cast<float>(getScreenHeight()), "");
	// Constructed and added before the lock is taken, so a constructor that logs cannot deadlock.
	// Other threads see the pointer only once the box is complete.
	auto *consoleBox = new ConsoleBox();
	m_guiContainer->addBaseUIElement(consoleBox);
	{
		std::lock_guard<std::mutex> lock(m_logReceiversMutex);
		m_consoleBox = consoleBox;
	}
	m_visualProfiler = new VisualProfiler();
	m_guiContainer->addBaseUIElement(m_visualProfiler);
	m_keyboard->addListener(m_guiContainer.get(), true);

	debugLog("\nEngine: Loading app ...\n");
	// Without a factory, or when it returns null, m_app stays empty and the engine keeps running;
	// the frame and event code tests m_app before each use.
	if (appFactory != nullptr) {
		m_app.reset(appFactory());
		if (m_app != nullptr) m_keyboard->addListener(m_app.get());
	}
	debugLog("Engine: Loading app done.\n\n");
}

// ---- 4. update and paint -------------------------------------------------------------------------

void Engine::setFrameTime(double delta) {
	// The first frames include all of start-up and are taken as they are.
	if (m_iFrameCount < 3)
		m_dFrameTime = delta;
	else
		m_dFrameTime = delta < 0.0001 ? 0.0001 : (delta > 1.0 ? 1.0 : delta);
}

void Engine::onUpdate() {
	VPROF_BUDGET("Engine::onUpdate", "Update");

	// With the delay at 1 this is false while the frame count is 0 and true once it reaches 1.
	// Setting the delay to -1 makes the condition false from then on, so the second pass starts
	// only once.
	if (m_iLoadingScreenDelay > 0 && static_cast<unsigned int>(m_iLoadingScreenDelay) <= m_iFrameCount) {
		m_iLoadingScreenDelay = -1;
		loadApp();
	}

	if (m_bBlackout) return;

	m_timer->update();
	m_dTimeReal = m_timer->getElapsedTime();
	// Scales in place, so setFrameTime must supply a fresh value before each update or the factor
	// would compound. A frame of 0.016 s at timescale 0.5 advances m_dTime by 0.008 s, while
	// m_dTimeReal is unaffected. The limits of 0.0001 and 1 second apply before this scaling.
	m_dFrameTime *= static_cast<double>(host_timescale.getFloat());
	m_dTime += m_dFrameTime;

	// Applied here, between frames and ahead of input and GUI, so everything later in the update
	// sees one consistent size.
	if (m_bResolutionChange) {
		m_bResolutionChange = false;
		if (debug_engine.getBool())
			debugLog("Engine: executing pending queued resolution change to (%i, %i)\n", static_cast<int>(m_vNewScreenSize.x),
			         static_cast<int>(m_vNewScreenSize.y));
		onResolutionChange(m_vNewScreenSize);
	}

	// Devices update before the GUI and the application, which therefore work with this frame's
	// input.
	for (const auto &device : m_inputDevices) device->update();

	{
		VPROF_BUDGET("AnimationHandler::update", "Update");
		m_animationHandler->update();
	}
	{
		VPROF_BUDGET("SoundEngine::update", "Update");
		m_sound->update();
	}
	{
		VPROF_BUDGET("ResourceManager::update", "Update");
		m_resourceManager->update();
	}

	if (m_guiContainer != nullptr) {
		bool propagateClicks = true;
		m_guiContainer->update(&propagateClicks);
	}

	// Lines queued during this run wait for the next frame.
	std::vector<EngineString> queued;
	// The swap also means the loop walks a vector that no command can change, so a command that
	// queues further lines cannot invalidate the iteration.
	queued.swap(Console::commandQueue);
	for (const EngineString &command : queued) Console::processCommand(command);

	if (m_app != nullptr) {
		VPROF_BUDGET("App::update", "Update");
		m_app->update();
	}

	{
		VPROF_BUDGET("Environment::update", "Update");
		env->update();
	}
}

void Engine::onPaint() {
	VPROF_BUDGET("Engine::onPaint", "Draw");
	// Returning here also leaves the frame counter unchanged, so a pending second loading pass
	// waits while the window is minimised.
	if (m_bBlackout || m_bIsMinimized) return;

	m_bDrawing = true;
	{
		VPROF_BUDGET("Graphics::beginScene", "Draw");
		m_graphics->beginScene();
	}

	if (m_app != nullptr) {
		VPROF_BUDGET("App::draw", "Draw");
		m_app->draw(m_graphics.get());
	}

	// Drawing order is stacking order: application, engine GUI, input devices, then the
	// full-screen colour fill if it is enabled.
	if (m_guiContainer != nullptr) m_guiContainer->draw(m_graphics.get());

	for (const auto &device : m_inputDevices) device->draw(m_graphics.get());

	if (epilepsy.getBool()) {
		const int r = std::rand() % 256;
		const int g = std::rand() % 256;
		const int b = std::rand() % 256;
		m_graphics->setColor(COLOR(255, r, g, b));
		m_graphics->fillRect(0, 0, getScreenWidth(), getScreenHeight());
	}

	{
		VPROF_BUDGET("Graphics::endScene", "SwapBuffers");
		m_graphics->endScene();
	}

	m_iFrameCount++;
	m_bDrawing = false;
}

// ---- 5. window events and requests ---------------------------------------------------------------

void Engine::onFocusGained() {
	m_bHasFocus = true;
	if (debug_engine.getBool()) debugLog("Engine: got focus\n");
	if (m_app != nullptr) m_app->onFocusGained();
}

void Engine::onFocusLost() {
	m_bHasFocus = false;
	if (debug_engine.getBool()) debugLog("Engine: lost focus\n");

	// Key-ups of keys released outside the window never arrive.
	for (Keyboard *keyboard : m_keyboards) keyboard->reset();

	if (m_app != nullptr) m_app->onFocusLost();

	if (env->isFullscreen() || env->isFullscreenWindowedBorderless()) {
		// Exclusive and borderless fullscreen each follow their own setting. By default losing
		// focus minimises the first and leaves the second on screen.
		const bool borderless = env->isFullscreenWindowedBorderless();
		if ((!borderless && minimize_on_focus_lost_if_fullscreen.getBool()) ||
		    (borderless && minimize_on_focus_lost_if_borderless_windowed_fullscreen.getBool()))
			env->minimize();
	}
}

void Engine::onMinimized() {
	m_bHasFocus = false;
	m_bIsMinimized = true;
	if (debug_engine.getBool()) debugLog("Engine: window minimized\n");
	if (m_app != nullptr) m_app->onMinimized();
}

void Engine::onMaximized() {
	m_bIsMinimized = false;
	if (debug_engine.getBool()) debugLog("Engine: window maximized\n");
}

void Engine::onRestored() {
	m_bIsMinimized = false;
	if (debug_engine.getBool()) debugLog("Engine: window restored\n");
	if (m_app != nullptr) m_app->onRestored();
}

void Engine::onResolutionChange(Vector2 newResolution) {
	// Logged first because getScreenWidth and getScreenHeight still report the old size at this
	// point.
	debugLog(0xff00ff00, "Engine: onResolutionChange() (%i, %i) -> (%i, %i)\n", getScreenWidth(), getScreenHeight(),
	         static_cast<int>(newResolution.x), static_cast<int>(newResolution.y));

	// Minimizing by size: keep a usable 2 x 2 and stop painting.
	if (newResolution.x < 2 || newResolution.y < 2) {
		m_bIsMinimized = true;
		newResolution = Vector2(2, 2);
	}

	m_vNewScreenSize = newResolution;
	// A direct call replaces any queued request, so an older size is not applied again on the next
	// update.
	m_bResolutionChange = false;

	if (m_guiContainer != nullptr) m_guiContainer->setSize(newResolution);
	if (m_consoleBox != nullptr) m_consoleBox->onResolutionChange(newResolution);

	m_vScreenSize = newResolution;
	m_graphics->onResolutionChange(newResolution);
	// The application is told last, when the GUI, the stored screen size and the renderer already
	// have the new size.
	if (m_app != nullptr) m_app->onResolutionChanged(newResolution);
}

void Engine::requestResolutionChange(Vector2 newResolution) {
	// Compared with the last requested size and not the current one, so repeats of a pending
	// request are dropped. Several different requests within one frame collapse into the latest.
	if (newResolution == m_vNewScreenSize) return;
	m_vNewScreenSize = newResolution;
	m_bResolutionChange = true;
}

void Engine::onDPIChange() {
	debugLog(0xff00ff00, "Engine: DPI changed to %i\n", env->getDPI());
	if (m_app != nullptr) m_app->onDPIChanged();
}

// The system already ended the frame loop; the application's answer only decides whether it
// gets to clean up as for a normal quit.
void Engine::onShutdown() { shutdown(); }

// Safe to call repeatedly, since the blackout flag turns later calls into no-ops. The application
// may veto by returning false, in which case nothing changes and the engine keeps running.
void Engine::shutdown() {
	if (m_bBlackout) return;
	if (m_app != nullptr && !m_app->onShutdown()) return;
	m_bBlackout = true;
	env->shutdown();
}

void Engine::restart() {
	shutdown();
	env->restart();
}

// Engine shortcuts are tested first and return early, so neither the keyboard object nor its
// listeners receive those key presses.
void Engine::onKeyboardKeyDown(int keyCode) {
	if (m_keyboard->isAltDown() && keyCode == KEY_F4) {
		shutdown();
		return;
	}
	if (m_keyboard->isAltDown() && keyCode == KEY_ENTER) {
		toggleFullscreen();
		return;
	}
	if (m_keyboard->isControlDown() && keyCode == KEY_F11) {
		if (ConVar *setting = vprof.get()) setting->setValue(setting->getBool() ? 0.0f : 1.0f);
		return;
	}
	if (m_keyboard->isControlDown() && keyCode == KEY_TAB) {
		// Ctrl+Tab is consumed only while the profiler is on; otherwise it falls through to the
		// keyboard like an ordinary key.
		if (vprof.getBool(false)) {
			if (m_keyboard->isShiftDown())
				VisualProfiler::decrementDisplayMode();
			else
				VisualProfiler::incrementDisplayMode();
			return;
		}
	}
	m_keyboard->onKeyDown(keyCode);
}

void Engine::onKeyboardKeyUp(int keyCode) { m_keyboard->onKeyUp(keyCode); }

void Engine::onKeyboardChar(int charCode) { m_keyboard->onChar(charCode); }

void Engine::onMouseRawMove(int xDelta, int yDelta, bool absolute, bool virtualDesktop) {
	m_mouse->onRawMove(xDelta, yDelta, absolute, virtualDesktop);
}

void Engine::onMouseWheelVertical(int delta) { m_mouse->onWheelVertical(delta); }

void Engine::onMouseWheelHorizontal(int delta) { m_mouse->onWheelHorizontal(delta); }

void Engine::onMouseLeftChange(bool mouseLeftDown) {
	// The lock makes the comparison and the change a single step, so two threads reporting the
	// same press cannot both pass the test. Repeated reports of an unchanged state are dropped.
	std::lock_guard<std::mutex> lock(m_mouseLeftMutex);
	if (m_mouse->isLeftDown() != mouseLeftDown) m_mouse->onLeftChange(mouseLeftDown);
}

void Engine::onMouseMiddleChange(bool mouseMiddleDown) { m_mouse->onMiddleChange(mouseMiddleDown); }

void Engine::onMouseRightChange(bool mouseRightDown) {
	if (m_mouse->isRightDown() != mouseRightDown) m_mouse->onRightChange(mouseRightDown);
}

void Engine::onMouseButton4Change(bool mouse4down) { m_mouse->onButton4Change(mouse4down); }

void Engine::onMouseButton5Change(bool mouse5down) { m_mouse->onButton5Change(mouse5down); }

void Engine::sleep(unsigned int us) { env->sleep(us); }

void Engine::focus() { env->focus(); }

void Engine::center() { env->center(); }

void Engine::toggleFullscreen() {
	if (env->isFullscreen())
		env->disableFullscreen();
	else
		env->enableFullscreen();
}

void Engine::disableFullscreen() { env->disableFullscreen(); }

void Engine::addGamepad(Gamepad *gamepad) {
	if (gamepad == nullptr) {
		showMessageError("Engine Error", "addGamepad(NULL)!");
		return;
	}
	// The list only borrows the pointer: the destructor clears the list without deleting, so the
	// caller keeps ownership and should remove the gamepad before freeing it.
	m_gamepads.push_back(gamepad);
}

void Engine::removeGamepad(Gamepad *gamepad) {
	if (gamepad == nullptr) {
		showMessageError("Engine Error", "removeGamepad(NULL)!");
		return;
	}
	for (auto it = m_gamepads.begin(); it != m_gamepads.end(); ++it) {
		if (*it == gamepad) {
			// Erasing invalidates the iterator, so the loop has to stop here. Only the first match
			// goes; a gamepad added twice needs two removals, and an unknown one changes nothing.
			m_gamepads.erase(it);
			break;
		}
	}
}

double Engine::getTimeRunning() {
	// Refreshes the timer first, so the answer is real time at the moment of the call, unaffected
	// by host_timescale and possibly later than the m_dTimeReal stored for this frame.
	m_timer->update();
	return m_timer->getElapsedTime();
}

// ---- 6. log and message boxes --------------------------------------------------------------------

void Engine::debugLog(const char *fmt, ...) {
	va_list args;
	va_start(args, fmt);
	debugLogV(0xffffffff, fmt, args);
	va_end(args);
}

void Engine::debugLog(Color color, const char *fmt, ...) {
	va_list args;
	va_start(args, fmt);
	debugLogV(color, fmt, args);
	va_end(args);
}

// Any thread may log: the standard output is written without a lock of ours, and the consoles
// that receive the line guard themselves.
void Engine::debugLogV(Color color, const char *fmt, va_list args) {
	if (fmt == nullptr) return;

	va_list again;
	// The first print consumes args, so the second formatting pass needs its own copy, which must
	// be ended on each way out.
	va_copy(again, args);

	const int length = std::vprintf(fmt, args);
	std::fflush(stdout);

	// A negative length is a formatting error and 0 is an empty line. Neither reaches the
	// consoles, nor does text above 65534 characters, though standard output has already received
	// it.
	if (length < 1 || length > 65534) {
		va_end(again);
		return;
	}

	// One extra byte holds the terminating null: a 5-character line needs a buffer of 6.
	std::vector<char> buffer(static_cast<size_t>(length) + 1);
	std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
	va_end(again);

	const EngineString text(buffer.data());
	// Held while both consoles take the line, so neither can be destroyed in the middle of it. A
	// console's log() must not call debugLog itself, or it would block on this same mutex.
	std::lock_guard<std::mutex> lock(m_logReceiversMutex);
	if (m_consoleBox != nullptr) m_consoleBox->log(text, color);
	if (m_console != nullptr) m_console->log(text, color);
}

// Without an environment (before the engine exists, after it is gone) nothing can show a box:
// it goes to the sink like every box under test.
void Engine::showMessageInfo(const EngineString &title, const EngineString &message) {
	// Logged before the box is shown, so the text is on record even while the box waits for the
	// user. The three functions below do the same.
	debugLog("INFO: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	if (env != nullptr)
		env->showMessageInfo(title, message);
	else
		MessageBoxSink::record(MessageBoxSink::Kind::Info, title.toUtf8(), message.toUtf8());
}

void Engine::showMessageWarning(const EngineString &title, const EngineString &message) {
	debugLog("WARNING: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	if (env != nullptr)
		env->showMessageWarning(title, message);
	else
		MessageBoxSink::record(MessageBoxSink::Kind::Warning, title.toUtf8(), message.toUtf8());
}

void Engine::showMessageError(const EngineString &title, const EngineString &message) {
	debugLog("ERROR: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	if (env != nullptr)
		env->showMessageError(title, message);
	else
		MessageBoxSink::record(MessageBoxSink::Kind::Error, title.toUtf8(), message.toUtf8());
}

void Engine::showMessageErrorFatal(const EngineString &title, const EngineString &message) {
	debugLog("FATAL ERROR: [%s] | %s\n", title.toUtf8(), message.toUtf8());
	if (env != nullptr)
		env->showMessageErrorFatal(title, message);
	else
		MessageBoxSink::record(MessageBoxSink::Kind::Fatal, title.toUtf8(), message.toUtf8());
}
