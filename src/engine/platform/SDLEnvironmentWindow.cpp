// The desktop environment's window side: modes, size and position, monitors, DPI, the cursor and
// its per-frame tracking, key names, and the system-key grab.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "SDLDisplay.h"
#include "SDLEnvironment.h"
#include "SDLKeyMap.h"
#include "SDLProcess.h"

namespace {

// X has no DPI change message; changing the override is this platform's DPI change.
ConVar env_dpi_override("env_dpi_override", 0, FCVAR_NONE,
                        "DPI to use instead of the desktop's (Xft.dpi); 0 = the desktop's, else clamped to 96..384",
                        [](EngineString, EngineString) {
	                        if (engine != nullptr) engine->onDPIChange();
                        });

const ConVarRef debug_env("debug_env");

// The system cursor of each shape; 0 and every unknown shape is the arrow.
constexpr SDL_SystemCursor kCursorShapes[] = {
    SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_SIZENS,  SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_IBEAM,
};
constexpr int kNumCursorShapes = static_cast<int>(sizeof(kCursorShapes) / sizeof(kCursorShapes[0]));

}  // namespace

// ---- per frame --------------------------------------------------------------------------------

// A widget that wants a special cursor sets it every frame; otherwise the arrow comes back here.
void SDLEnvironment::update() {
	const Vector2 mouse = getMousePos();
	const Vector2 screen = engine != nullptr ? engine->getScreenSize() : getWindowSize();
	const int mx = static_cast<int>(mouse.x), my = static_cast<int>(mouse.y);
	m_bIsCursorInsideWindow = mx >= 0 && my >= 0 && mx <= static_cast<int>(screen.x) && my <= static_cast<int>(screen.y);

	if (!m_bCursorRequest && m_iCursorType != 0) {
		m_iCursorType = -1;
		setCursor(0);
	}
	m_bCursorRequest = false;

	SDLProcess::reapChildren();
}

// ---- window state -----------------------------------------------------------------------------

Vector2 SDLEnvironment::clientSize() {
	int width = 0, height = 0;
	SDL_GetWindowSize(m_window, &width, &height);
	return Vector2(static_cast<float>(width), static_cast<float>(height));
}

void SDLEnvironment::moveWindow(int x, int y, int width, int height) {
	SDL_SetWindowPosition(m_window, x, y);
	SDL_SetWindowSize(m_window, width, height);
}

void SDLEnvironment::focus() {
	SDL_RaiseWindow(m_window);
	SDL_SetWindowInputFocus(m_window);
}

void SDLEnvironment::minimize() { SDL_MinimizeWindow(m_window); }

void SDLEnvironment::maximize() { SDL_MaximizeWindow(m_window); }

// Fullscreen is a borderless window over the monitor the window is on; entering it twice keeps
// the windowed geometry saved the first time.
void SDLEnvironment::enableFullscreen() {
	if (m_bFullscreen) return;

	int x = 0, y = 0;
	SDL_GetWindowPosition(m_window, &x, &y);
	m_vLastWindowPos = Vector2(static_cast<float>(x), static_cast<float>(y));
	m_vLastWindowSize = clientSize();

	const Rect monitor = getDesktopRect();
	SDL_SetWindowResizable(m_window, SDL_FALSE);
	SDL_SetWindowBordered(m_window, SDL_FALSE);
	moveWindow(static_cast<int>(monitor.minX), static_cast<int>(monitor.minY), static_cast<int>(monitor.getWidth()),
	           static_cast<int>(monitor.getHeight()) + (m_bFullscreenWindowedBorderless ? 1 : 0));
	m_bFullscreen = true;
}

// Back to the saved windowed geometry, shrunk to the monitor where it was saved on a larger one.
void SDLEnvironment::disableFullscreen() {
	if (!m_bFullscreen) return;

	const Rect monitor = getDesktopRect();
	m_vLastWindowSize.x = std::min(m_vLastWindowSize.x, monitor.getWidth());
	m_vLastWindowSize.y = std::min(m_vLastWindowSize.y, monitor.getHeight());
	m_vWindowSize = Vector2(std::trunc(m_vLastWindowSize.x), std::trunc(m_vLastWindowSize.y));

	SDL_SetWindowBordered(m_window, SDL_TRUE);
	SDL_SetWindowResizable(m_window, s_bResizable ? SDL_TRUE : SDL_FALSE);
	moveWindow(static_cast<int>(m_vLastWindowPos.x), static_cast<int>(m_vLastWindowPos.y),
	           static_cast<int>(m_vWindowSize.x), static_cast<int>(m_vWindowSize.y));
	m_bFullscreen = false;
}

void SDLEnvironment::center() {
	const Vector2 size = clientSize();
	const Rect monitor = getDesktopRect();
	const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
	const int left = static_cast<int>(monitor.minX + monitor.getWidth() * 0.5f - static_cast<float>(width / 2));
	const int top = static_cast<int>(monitor.minY + monitor.getHeight() * 0.5f - static_cast<float>(height / 2));
	m_vLastWindowPos = Vector2(static_cast<float>(left), static_cast<float>(top));
	moveWindow(left, top, width, height);
}

void SDLEnvironment::setWindowTitle(EngineString title) { SDL_SetWindowTitle(m_window, title.toUtf8()); }

void SDLEnvironment::setWindowPos(int x, int y) { SDL_SetWindowPosition(m_window, x, y); }

// The size is the client size; the position stays.
void SDLEnvironment::setWindowSize(int width, int height) {
	int x = 0, y = 0;
	SDL_GetWindowPosition(m_window, &x, &y);
	m_vLastWindowPos = Vector2(static_cast<float>(x), static_cast<float>(y));
	m_vLastWindowSize = Vector2(static_cast<float>(width), static_cast<float>(height));
	m_vWindowSize = m_vLastWindowSize;
	moveWindow(x, y, width, height);
}

// Applies the windowed frame at once, also in fullscreen.
void SDLEnvironment::setWindowResizable(bool resizable) {
	s_bResizable = resizable;
	SDL_SetWindowBordered(m_window, SDL_TRUE);
	SDL_SetWindowResizable(m_window, resizable ? SDL_TRUE : SDL_FALSE);
}

// X offers no click-through through SDL: a "ghost" window only stays on top of the others.
void SDLEnvironment::setWindowClickable(bool clickable) {
	SDL_SetWindowAlwaysOnTop(m_window, clickable ? SDL_FALSE : SDL_TRUE);
}

Vector2 SDLEnvironment::getWindowPos() {
	int x = 0, y = 0;
	SDL_GetWindowPosition(m_window, &x, &y);
	return Vector2(static_cast<float>(x), static_cast<float>(y));
}

Vector2 SDLEnvironment::getWindowSize() { return clientSize(); }

// ---- monitors ---------------------------------------------------------------------------------

void SDLEnvironment::enumerateMonitors() {
	s_monitors = SDLDisplay::enumerateMonitors(debug_env.getBool(false));
}

// The whole display the window is on (SDL's choice: the one holding most of it).
Rect SDLEnvironment::getDesktopRect() {
	const int display = SDL_GetWindowDisplayIndex(m_window);
	SDL_Rect bounds;
	if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
		if (!s_monitors.empty()) return s_monitors[0];
		const Vector2 size = clientSize();
		return Rect(0.0f, 0.0f, size.x, size.y);
	}
	return Rect(static_cast<float>(bounds.x), static_cast<float>(bounds.y), static_cast<float>(bounds.w),
	            static_cast<float>(bounds.h));
}

Vector2 SDLEnvironment::getNativeScreenSize() {
	const Rect desktop = getDesktopRect();
	return Vector2(desktop.getWidth(), desktop.getHeight());
}

Rect SDLEnvironment::getVirtualScreenRect() {
	Rect all;
	const int count = SDL_GetNumVideoDisplays();
	for (int i = 0; i < count; i++) {
		SDL_Rect bounds;
		if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
		const Rect rect(static_cast<float>(bounds.x), static_cast<float>(bounds.y), static_cast<float>(bounds.w),
		                static_cast<float>(bounds.h));
		all = (i == 0) ? rect : all.Union(rect);
	}
	return all;
}

int SDLEnvironment::getMonitor() {
	const Rect desktop = getDesktopRect();
	for (size_t i = 0; i < s_monitors.size(); i++) {
		if (static_cast<int>(s_monitors[i].minX) == static_cast<int>(desktop.minX) &&
		    static_cast<int>(s_monitors[i].minY) == static_cast<int>(desktop.minY))
			return static_cast<int>(i);
	}
	Engine::debugLog("WARNING: Environment::getMonitor() found no matching monitor, returning default monitor ...\n");
	return 0;
}

void SDLEnvironment::setMonitor(int monitor) {
	if (s_monitors.empty()) return;
	monitor = std::clamp(monitor, 0, static_cast<int>(s_monitors.size()) - 1);
	if (monitor == getMonitor()) return;

	const bool wasFullscreen = m_bFullscreen;
	if (wasFullscreen) disableFullscreen();

	const Rect &target = s_monitors[static_cast<size_t>(monitor)];
	const Vector2 size = clientSize();
	moveWindow(static_cast<int>(target.minX), static_cast<int>(target.minY),
	           static_cast<int>(std::min(target.getWidth(), size.x)), static_cast<int>(std::min(target.getHeight(), size.y)));
	center();

	if (wasFullscreen) enableFullscreen();
}

// ---- DPI --------------------------------------------------------------------------------------

// The override wins; then a DPI the system reported for the window; then the desktop's Xft.dpi;
// 96 when nothing says otherwise (and always with -nodpi).
int SDLEnvironment::getDPI() {
	if (env_dpi_override.getInt() > 0) return SDLDisplay::clampDPI(env_dpi_override.getInt());
	if (m_iDPI > 0) return m_iDPI;
	if (m_bNoDPI || m_iDesktopDPI <= 0) return SDLDisplay::kDefaultDPI;
	return SDLDisplay::clampDPI(m_iDesktopDPI);
}

// ---- cursor -----------------------------------------------------------------------------------

// In client coordinates, also while the cursor is outside the window.
Vector2 SDLEnvironment::getMousePos() {
	int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
	SDL_GetGlobalMouseState(&globalX, &globalY);
	SDL_GetWindowPosition(m_window, &windowX, &windowY);
	return Vector2(static_cast<float>(globalX - windowX), static_cast<float>(globalY - windowY));
}

void SDLEnvironment::setMousePos(int x, int y) { SDL_WarpMouseInWindow(m_window, x, y); }

void SDLEnvironment::setCursor(int cursor) {
	m_bCursorRequest = true;
	if (cursor == m_iCursorType) return;
	m_iCursorType = cursor;

	const int shape = (cursor >= 0 && cursor < kNumCursorShapes) ? cursor : 0;
	if (m_cursors.empty()) m_cursors.assign(kNumCursorShapes, nullptr);
	if (m_cursors[static_cast<size_t>(shape)] == nullptr)
		m_cursors[static_cast<size_t>(shape)] = SDL_CreateSystemCursor(kCursorShapes[shape]);
	if (m_cursors[static_cast<size_t>(shape)] != nullptr) SDL_SetCursor(m_cursors[static_cast<size_t>(shape)]);
}

// SDL hides the cursor only over our window: hidden over the client area, shown outside it.
void SDLEnvironment::setCursorVisible(bool visible) {
	s_bCursorVisible = visible;
	SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// An empty rectangle confines the cursor to the client area; any other is taken in client
// coordinates.
void SDLEnvironment::setCursorClip(bool clip, Rect rect) {
	m_bCursorClipped = clip;
	m_cursorClip = rect;
	if (!clip) {
		SDL_SetWindowMouseRect(m_window, nullptr);
		SDL_SetWindowMouseGrab(m_window, SDL_FALSE);
		return;
	}
	if (rect.getWidth() == 0.0f && rect.getHeight() == 0.0f) {
		const Vector2 size = clientSize();
		m_cursorClip = Rect(0.0f, 0.0f, size.x, size.y);
		SDL_SetWindowMouseRect(m_window, nullptr);
	} else {
		const SDL_Rect area{static_cast<int>(rect.minX), static_cast<int>(rect.minY), static_cast<int>(rect.getWidth()),
		                    static_cast<int>(rect.getHeight())};
		SDL_SetWindowMouseRect(m_window, &area);
	}
	SDL_SetWindowMouseGrab(m_window, SDL_TRUE);
}

// ---- keys -------------------------------------------------------------------------------------

// The name of the key that produces this virtual key in the current layout; the code as digits
// for a code no key produces.
EngineString SDLEnvironment::keyCodeToString(unsigned int keyCode) {
	if (keyCode > 0 && keyCode < 256) {
		for (int scancode = SDL_SCANCODE_UNKNOWN + 1; scancode < SDL_NUM_SCANCODES; scancode++) {
			const auto sc = static_cast<SDL_Scancode>(scancode);
			const SDL_Keycode key = SDL_GetKeyFromScancode(sc);
			if (key == SDLK_UNKNOWN || SDLKeyMap::toVirtualKey(key, sc) != static_cast<int>(keyCode)) continue;
			const char *name = SDL_GetKeyName(key);
			if (name != nullptr && name[0] != '\0') return EngineString(name);
		}
	}
	return EngineString::format("%lu", static_cast<unsigned long>(keyCode));
}

// While set, SDL grabs the keyboard for this window whenever it has the focus and lets go when it
// loses it, so the system keys reach the game and nothing outside the window is touched.
void SDLEnvironment::disableWindowsKey() {
	if (m_bWindowsKeyDisabled) return;
	m_bWindowsKeyDisabled = true;
	SDL_SetWindowKeyboardGrab(m_window, SDL_TRUE);
}

void SDLEnvironment::enableWindowsKey() {
	if (!m_bWindowsKeyDisabled) return;
	m_bWindowsKeyDisabled = false;
	SDL_SetWindowKeyboardGrab(m_window, SDL_FALSE);
}
