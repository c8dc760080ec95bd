// The engine object: owner of every engine service, and the home of the debug log and the
// message boxes used by the whole system.
//
// One instance exists, reached through the global `engine`. The process entry constructs it with
// an environment (which the engine then owns), loads the application in two phases, and once per
// frame calls setFrameTime, onUpdate and onPaint; window events arrive through the on...
// handlers. Everything else reaches the services through the getters. The log and the message
// boxes are static and work before the engine exists and after it is gone.
//
// Map of Engine.cpp: settings and commands; construction and destruction; loading; update and
// paint; window events and requests; log and message boxes.
#pragma once

#include <cstdarg>
#include <memory>
#include <mutex>
#include <vector>

#include "App.h"
#include "Color.h"
#include "EngineString.h"
#include "Vectors.h"

class AnimationHandler;
class CBaseUIContainer;
class Console;
class ConsoleBox;
class ContextMenu;
class DiscordInterface;
class Environment;
class Gamepad;
class Graphics;
class InputDevice;
class Keyboard;
class Mouse;
class NetworkHandler;
class OpenCLInterface;
class ResourceManager;
class SoundEngine;
class Timer;
class VisualProfiler;
class VulkanInterface;

class Engine {
public:
	// The application the engine runs after its loading screen. The game installs its factory
	// before the engine loads; without one the engine runs without an application.
	static void setAppFactory(AppFactory factory);
	static AppFactory getAppFactory();

	// Takes ownership of the environment.
	Engine(Environment *environment, const char *args = nullptr);
	~Engine();
	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;

	// ---- lifecycle (the process entry) ----------------------------------------------------------
	// First call: data folders, default fonts, loading screen. The second runs from onUpdate after
	// one frame was painted with the loading screen: engine GUI, then the application.
	void loadApp();
	// The first three frames take the measured time as it is, later ones are clamped.
	void setFrameTime(double delta);
	void onUpdate();
	void onPaint();

	// ---- window events --------------------------------------------------------------------------
	void onFocusGained();
	void onFocusLost();
	void onMinimized();
	void onMaximized();
	void onRestored();
	void onResolutionChange(Vector2 newResolution);
	// A burst of size messages becomes one change at the next update.
	void requestResolutionChange(Vector2 newResolution);
	void onDPIChange();
	// The window was closed through the system.
	void onShutdown();

	// Keys the engine takes for itself (Alt+F4, Alt+Enter, Ctrl+F11, Ctrl+Tab with the profiler
	// shown); everything else goes to the keyboard.
	void onKeyboardKeyDown(int keyCode);
	void onKeyboardKeyUp(int keyCode);
	void onKeyboardChar(int charCode);

	void onMouseRawMove(int xDelta, int yDelta, bool absolute = false, bool virtualDesktop = false);
	void onMouseWheelVertical(int delta);
	void onMouseWheelHorizontal(int delta);
	void onMouseLeftChange(bool mouseLeftDown);
	void onMouseMiddleChange(bool mouseMiddleDown);
	void onMouseRightChange(bool mouseRightDown);
	void onMouseButton4Change(bool mouse4down);
	void onMouseButton5Change(bool mouse5down);

	// ---- requests -------------------------------------------------------------------------------
	// Asks the application; quits only when it agrees.
	void shutdown();
	// Restarts whatever the application answers.
	void restart();
	void sleep(unsigned int us);
	void focus();
	void center();
	void toggleFullscreen();
	void disableFullscreen();

	void addGamepad(Gamepad *gamepad);
	void removeGamepad(Gamepad *gamepad);

	// Advances the engine timer and answers its elapsed seconds.
	double getTimeRunning();

	// ---- getters --------------------------------------------------------------------------------
	double getTime() const { return m_dTime; }
	double getTimeReal() const { return m_dTimeReal; }
	double getFrameTime() const { return m_dFrameTime; }
	unsigned int getFrameCount() const { return m_iFrameCount; }
	Vector2 getScreenSize() const { return m_vScreenSize; }
	int getScreenWidth() const { return static_cast<int>(m_vScreenSize.x); }
	int getScreenHeight() const { return static_cast<int>(m_vScreenSize.y); }
	bool hasFocus() const { return m_bHasFocus; }
	bool isMinimized() const { return m_bIsMinimized; }
	bool isDrawing() const { return m_bDrawing; }
	bool isShuttingDown() const { return m_bBlackout; }
	const EngineString &getArgs() const { return m_sArgs; }

	App *getApp() const { return m_app.get(); }
	Graphics *getGraphics() const { return m_graphics.get(); }
	SoundEngine *getSound() const { return m_sound.get(); }
	ResourceManager *getResourceManager() const { return m_resourceManager.get(); }
	Environment *getEnvironment() const { return m_environment.get(); }
	NetworkHandler *getNetworkHandler() const { return m_networkHandler.get(); }
	ContextMenu *getContextMenu() const { return m_contextMenu.get(); }
	Mouse *getMouse() const { return m_mouse; }
	Keyboard *getKeyboard() const { return m_keyboard; }
	Gamepad *getGamepad() const { return m_gamepad; }
	const std::vector<Gamepad *> &getGamepads() const { return m_gamepads; }
	CBaseUIContainer *getGUI() const { return m_guiContainer.get(); }
	VisualProfiler *getVisualProfiler() const { return m_visualProfiler; }

	// ---- log and message boxes ------------------------------------------------------------------
	// Writes the formatted text to the standard output and hands it to the console box and the
	// console window. Safe from any thread. The first form logs in white.
	static void debugLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
	static void debugLog(Color color, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

	// Log one line ("INFO: [%s] | %s\n" and so on), then show the environment's box of that kind.
	// A fatal box does not quit: callers that must stop call shutdown() next.
	static void showMessageInfo(const EngineString &title, const EngineString &message);
	static void showMessageWarning(const EngineString &title, const EngineString &message);
	static void showMessageError(const EngineString &title, const EngineString &message);
	static void showMessageErrorFatal(const EngineString &title, const EngineString &message);

	// Receivers of every log line, set while they exist. They are set and cleared only under
	// m_logReceiversMutex, which a log holds while it hands its line over: a loader thread that
	// logs while the engine shuts down never reaches a receiver that is being deleted.
	static ConsoleBox *m_consoleBox;
	static Console *m_console;
	static std::mutex m_logReceiversMutex;

private:
	static void debugLogV(Color color, const char *fmt, va_list args) __attribute__((format(printf, 2, 0)));

	// Construction and destruction follow the order in the constructor and destructor, not the
	// order of these declarations.
	std::unique_ptr<App> m_app;
	std::unique_ptr<Graphics> m_graphics;
	std::unique_ptr<SoundEngine> m_sound;
	std::unique_ptr<OpenCLInterface> m_openCL;
	std::unique_ptr<VulkanInterface> m_vulkan;
	std::unique_ptr<ContextMenu> m_contextMenu;
	std::unique_ptr<Environment> m_environment;
	std::unique_ptr<NetworkHandler> m_networkHandler;
	std::unique_ptr<ResourceManager> m_resourceManager;
	std::unique_ptr<AnimationHandler> m_animationHandler;
	std::unique_ptr<DiscordInterface> m_discord;

	// The first of each kind; the device list owns them.
	Mouse *m_mouse = nullptr;
	Keyboard *m_keyboard = nullptr;
	Gamepad *m_gamepad = nullptr;
	std::vector<Mouse *> m_mice;
	std::vector<Keyboard *> m_keyboards;
	std::vector<Gamepad *> m_gamepads;
	std::vector<std::unique_ptr<InputDevice>> m_inputDevices;

	std::unique_ptr<Timer> m_timer;
	double m_dTime = 0.0;
	double m_dTimeReal = 0.0;
	unsigned int m_iFrameCount = 0;
	double m_dFrameTime = 0.0;

	Vector2 m_vScreenSize;
	Vector2 m_vNewScreenSize;
	bool m_bResolutionChange = false;
	bool m_bHasFocus = false;
	bool m_bIsMinimized = false;

	std::unique_ptr<CBaseUIContainer> m_guiContainer;
	VisualProfiler *m_visualProfiler = nullptr;

	EngineString m_sArgs;
	// Set once a shut-down request was accepted: no more updates or paints.
	bool m_bBlackout = false;
	bool m_bDrawing = false;
	// 0 before loading, 1 after the first phase, -1 after the second.
	int m_iLoadingScreenDelay = 0;

	// Guards the left-button forward to the mouse.
	std::mutex m_mouseLeftMutex;
};

extern Engine *engine;
