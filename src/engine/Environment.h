// The platform layer: process, files and folders, clipboard, message boxes, file dialogs, the
// window, monitors and the cursor.
//
// The engine and the game reach the platform only through this interface and the global `env`.
// Two back ends implement it: the SDL environment of a real desktop session and the null
// environment (platform/NullEnvironment.h), which answers every call with a fixed value so the
// engine can run without a window. Paths are narrow UTF-8 strings; names and texts are
// EngineStrings.
#pragma once

#include <string>
#include <vector>

#include "EngineString.h"
#include "Rect.h"
#include "Vectors.h"

class Graphics;
class ContextMenu;

class Environment {
public:
	Environment();
	virtual ~Environment() = default;

	// Once per frame, last in the engine's update.
	virtual void update() {}

	// ---- engine services the platform makes ---------------------------------------------------
	virtual Graphics *createRenderer() = 0;
	virtual ContextMenu *createContextMenu() = 0;

	// ---- process ------------------------------------------------------------------------------
	// 0 null, 1 Windows, 2 Linux (the game compares it with 1 and 4).
	virtual int getOS() = 0;
	// End the frame loop (the window closes); restart also has the process start itself again.
	virtual void shutdown() = 0;
	virtual void restart() = 0;
	virtual void sleep(unsigned int us) = 0;
	virtual std::string getExecutablePath() = 0;
	virtual void openURLInDefaultBrowser(EngineString url) = 0;
	virtual void openDirectory(std::string path) = 0;
	virtual EngineString getUsername() = 0;
	virtual std::string getUserDataPath() = 0;

	// ---- files and folders --------------------------------------------------------------------
	virtual bool fileExists(std::string filename) = 0;
	virtual bool directoryExists(std::string directoryName) = 0;
	virtual bool createDirectory(std::string directoryName) = 0;
	virtual bool renameFile(std::string oldFileName, std::string newFileName) = 0;
	virtual bool deleteFile(std::string filePath) = 0;
	virtual std::vector<std::string> getFilesInFolder(std::string folder) = 0;
	virtual std::vector<std::string> getFoldersInFolder(std::string folder) = 0;
	virtual std::vector<EngineString> getLogicalDrives() = 0;
	virtual std::string getFolderFromFilePath(std::string filepath) = 0;
	virtual std::string getFileExtensionFromFilePath(std::string filepath) = 0;
	virtual std::string getFileNameFromFilePath(std::string filePath) = 0;

	// ---- clipboard ----------------------------------------------------------------------------
	virtual EngineString getClipBoardText() = 0;
	virtual void setClipBoardText(EngineString text) = 0;

	// ---- dialogs (they block until closed) ------------------------------------------------------
	virtual void showMessageInfo(EngineString title, EngineString message) = 0;
	virtual void showMessageWarning(EngineString title, EngineString message) = 0;
	virtual void showMessageError(EngineString title, EngineString message) = 0;
	virtual void showMessageErrorFatal(EngineString title, EngineString message) = 0;
	virtual EngineString openFileWindow(const char *filetypefilters, EngineString title, EngineString initialpath) = 0;
	virtual EngineString openFolderWindow(EngineString title, EngineString initialpath) = 0;

	// ---- window -------------------------------------------------------------------------------
	virtual void focus() = 0;
	virtual void center() = 0;
	virtual void minimize() = 0;
	virtual void maximize() = 0;
	virtual void enableFullscreen() = 0;
	virtual void disableFullscreen() = 0;
	virtual void setWindowTitle(EngineString title) = 0;
	virtual void setWindowPos(int x, int y) = 0;
	virtual void setWindowSize(int width, int height) = 0;
	virtual void setWindowResizable(bool resizable) = 0;
	virtual void setWindowClickable(bool clickable) = 0;
	virtual void setMonitor(int monitor) = 0;
	virtual Vector2 getWindowPos() = 0;
	virtual Vector2 getWindowSize() = 0;
	virtual int getMonitor() = 0;
	virtual std::vector<Rect> getMonitors() = 0;
	virtual Vector2 getNativeScreenSize() = 0;
	virtual Rect getVirtualScreenRect() = 0;
	virtual Rect getDesktopRect() = 0;
	virtual int getDPI() = 0;
	virtual bool isFullscreen() = 0;
	virtual bool isWindowResizable() = 0;

	// ---- mouse and cursor ---------------------------------------------------------------------
	virtual bool isCursorInWindow() = 0;
	virtual bool isCursorVisible() = 0;
	virtual bool isCursorClipped() = 0;
	virtual Vector2 getMousePos() = 0;
	virtual Rect getCursorClip() = 0;
	// 0 normal ... 6 text beam.
	virtual int getCursor() = 0;
	virtual void setCursor(int cursor) = 0;
	virtual void setCursorVisible(bool visible) = 0;
	virtual void setMousePos(int x, int y) = 0;
	virtual void setCursorClip(bool clip, Rect rect) = 0;
	// Whether setMousePos really moves the system cursor and setCursorClip really confines it. The
	// mouse integrates motion itself (sensitivity, raw input) and honours the clip rectangle only
	// where both work; a platform that cannot warp the pointer answers false.
	virtual bool canWarpAndConfineCursor() { return true; }

	// ---- keyboard -----------------------------------------------------------------------------
	virtual EngineString keyCodeToString(unsigned int keyCode) = 0;

	// ---- shared behaviour ---------------------------------------------------------------------
	// Stores the kind of fullscreen; when already fullscreen, leaves and re-enters it so the new
	// kind applies at once.
	virtual void setFullscreenWindowedBorderless(bool fullscreenWindowedBorderless);
	virtual bool isFullscreenWindowedBorderless() { return m_bFullscreenWindowedBorderless; }
	virtual float getDPIScale() { return static_cast<float>(getDPI()) / 96.0f; }

protected:
	bool m_bFullscreenWindowedBorderless;
};

extern Environment *env;

// The process entry's running flag: the frame loop runs while it is set. The window-close path
// and the null environment's shutdown clear it. Main thread only.
extern bool g_bRunning;
