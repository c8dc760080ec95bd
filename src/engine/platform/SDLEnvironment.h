// The environment of a desktop session: the main SDL window, its modes and monitors, the cursor,
// files and folders, the clipboard, message boxes, and the process.
//
// The process entry (SDLMain) creates the window and this environment on it; the engine owns and
// deletes it last of its services. Fullscreen is a borderless window covering one monitor (one
// pixel taller with `fullscreen_windowed_borderless`), left and entered again with the windowed
// position and client size it saved. Positions and sizes are SDL's: the client area's top-left in
// desktop coordinates and the client size.
//
// Map: SDLEnvironment.cpp holds construction, the process, files, clipboard and message boxes;
// SDLEnvironmentWindow.cpp the window, monitors, cursor, DPI and key names.
#pragma once

#include <string>
#include <vector>

#include "Environment.h"
#include "platform/MessageBoxSink.h"

struct SDL_Window;
struct SDL_Cursor;

class SDLEnvironment : public Environment {
public:
	// noDPI: the "-nodpi" switch; the desktop's DPI is not read and 96 stands.
	explicit SDLEnvironment(SDL_Window *window, bool noDPI = false);
	~SDLEnvironment() override;

	void update() override;

	Graphics *createRenderer() override;
	ContextMenu *createContextMenu() override;

	// ---- process ------------------------------------------------------------------------------
	int getOS() override { return 2; }
	void shutdown() override;
	void restart() override;
	void sleep(unsigned int us) override;
	std::string getExecutablePath() override;
	void openURLInDefaultBrowser(EngineString url) override;
	void openDirectory(std::string path) override;
	EngineString getUsername() override;
	std::string getUserDataPath() override;

	// ---- files and folders --------------------------------------------------------------------
	bool fileExists(std::string filename) override;
	bool directoryExists(std::string directoryName) override;
	bool createDirectory(std::string directoryName) override;
	bool renameFile(std::string oldFileName, std::string newFileName) override;
	bool deleteFile(std::string filePath) override;
	std::vector<std::string> getFilesInFolder(std::string folder) override;
	std::vector<std::string> getFoldersInFolder(std::string folder) override;
	std::vector<EngineString> getLogicalDrives() override;
	std::string getFolderFromFilePath(std::string filepath) override;
	std::string getFileExtensionFromFilePath(std::string filepath) override;
	std::string getFileNameFromFilePath(std::string filePath) override;

	// ---- clipboard ----------------------------------------------------------------------------
	EngineString getClipBoardText() override;
	void setClipBoardText(EngineString text) override;

	// ---- dialogs ------------------------------------------------------------------------------
	void showMessageInfo(EngineString title, EngineString message) override;
	void showMessageWarning(EngineString title, EngineString message) override;
	void showMessageError(EngineString title, EngineString message) override;
	void showMessageErrorFatal(EngineString title, EngineString message) override;
	EngineString openFileWindow(const char *filetypefilters, EngineString title, EngineString initialpath) override;
	EngineString openFolderWindow(EngineString title, EngineString initialpath) override;

	// ---- window -------------------------------------------------------------------------------
	void focus() override;
	void center() override;
	void minimize() override;
	void maximize() override;
	void enableFullscreen() override;
	void disableFullscreen() override;
	void setWindowTitle(EngineString title) override;
	void setWindowPos(int x, int y) override;
	void setWindowSize(int width, int height) override;
	void setWindowResizable(bool resizable) override;
	void setWindowClickable(bool clickable) override;
	void setMonitor(int monitor) override;
	Vector2 getWindowPos() override;
	Vector2 getWindowSize() override;
	int getMonitor() override;
	std::vector<Rect> getMonitors() override { return s_monitors; }
	Vector2 getNativeScreenSize() override;
	Rect getVirtualScreenRect() override;
	Rect getDesktopRect() override;
	int getDPI() override;
	bool isFullscreen() override { return m_bFullscreen; }
	bool isWindowResizable() override { return s_bResizable; }

	// ---- mouse and cursor ---------------------------------------------------------------------
	bool isCursorInWindow() override { return m_bIsCursorInsideWindow; }
	bool isCursorVisible() override { return s_bCursorVisible; }
	bool isCursorClipped() override { return m_bCursorClipped; }
	Vector2 getMousePos() override;
	Rect getCursorClip() override { return m_cursorClip; }
	int getCursor() override { return m_iCursorType; }
	void setCursor(int cursor) override;
	void setCursorVisible(bool visible) override;
	void setMousePos(int x, int y) override;
	void setCursorClip(bool clip, Rect rect) override;

	// ---- keyboard -----------------------------------------------------------------------------
	EngineString keyCodeToString(unsigned int keyCode) override;

	// ---- the process entry and the platform ---------------------------------------------------
	SDL_Window *getWindow() const { return m_window; }
	// Set by restart(); the entry starts the executable again once the engine is gone.
	bool isRestartScheduled() const { return m_bRestartRequested; }
	// The desktop's DPI as read at construction (Xft.dpi, 0 when unset or skipped).
	int getDesktopDPI() const { return m_iDesktopDPI; }

	// `win_processpriority`: normal for 0 or below, raised (where the system lets us) above.
	bool setProcessPriority(int priority);
	// `win_disable_windows_key`: the system keys reach the game instead of the desktop while the
	// window has the focus, through a keyboard grab of this window (never a system-wide hook).
	void disableWindowsKey();
	void enableWindowsKey();
	// The first half of what a message box does in fullscreen: leave it, minimize and focus.
	void handleShowMessageFullscreen();
	void enumerateMonitors();

private:
	void showMessageBox(MessageBoxSink::Kind kind, const EngineString &title, const EngineString &message);
	// The client size; the saved windowed state and the fullscreen rectangle are client sizes.
	Vector2 clientSize();
	void moveWindow(int x, int y, int width, int height);

	SDL_Window *m_window;
	bool m_bFullscreen = false;
	Vector2 m_vWindowSize;
	Vector2 m_vLastWindowPos;
	Vector2 m_vLastWindowSize;
	bool m_bCursorClipped = false;
	Rect m_cursorClip;
	bool m_bIsCursorInsideWindow = false;
	bool m_bCursorRequest = false;
	int m_iCursorType = 0;
	int m_iDPI = -1;
	bool m_bRestartRequested = false;
	bool m_bNoDPI = false;
	int m_iDesktopDPI = 0;
	bool m_bWindowsKeyDisabled = false;
	std::vector<SDL_Cursor *> m_cursors;  // one system cursor per shape, made once

	// One process, one window: these are process state and outlive a single environment.
	static std::vector<Rect> s_monitors;
	static bool s_bCursorVisible;
	static bool s_bResizable;
};
