// The headless environment: every operation answers a fixed value or does nothing, the renderer is
// the null renderer and the context menu shows nothing. It lets the engine run without a window:
// a 1280 x 720 window on a 1920 x 1080 screen at 96 DPI, no files, no clipboard. Its message boxes
// go to the message-box sink, since nobody could close them.
#pragma once

#include "Environment.h"

class NullEnvironment : public Environment {
public:
	NullEnvironment() = default;
	~NullEnvironment() override = default;

	Graphics *createRenderer() override;
	ContextMenu *createContextMenu() override;

	int getOS() override { return 0; }
	// Ends the frame loop at the end of this iteration; a restart is only a shutdown here.
	void shutdown() override { g_bRunning = false; }
	void restart() override { shutdown(); }
	void sleep(unsigned int) override {}
	std::string getExecutablePath() override { return ""; }
	void openURLInDefaultBrowser(EngineString) override {}
	void openDirectory(std::string) override {}
	EngineString getUsername() override { return "<NULL>"; }
	std::string getUserDataPath() override { return "<NULL>"; }

	bool fileExists(std::string) override { return false; }
	bool directoryExists(std::string) override { return false; }
	bool createDirectory(std::string) override { return false; }
	bool renameFile(std::string, std::string) override { return false; }
	bool deleteFile(std::string) override { return false; }
	std::vector<std::string> getFilesInFolder(std::string) override { return {}; }
	std::vector<std::string> getFoldersInFolder(std::string) override { return {}; }
	std::vector<EngineString> getLogicalDrives() override { return {}; }
	std::string getFolderFromFilePath(std::string) override { return ""; }
	std::string getFileExtensionFromFilePath(std::string) override { return ""; }
	std::string getFileNameFromFilePath(std::string) override { return ""; }

	EngineString getClipBoardText() override { return ""; }
	void setClipBoardText(EngineString) override {}

	void showMessageInfo(EngineString title, EngineString message) override;
	void showMessageWarning(EngineString title, EngineString message) override;
	void showMessageError(EngineString title, EngineString message) override;
	void showMessageErrorFatal(EngineString title, EngineString message) override;
	EngineString openFileWindow(const char *, EngineString, EngineString) override { return ""; }
	EngineString openFolderWindow(EngineString, EngineString) override { return ""; }

	void focus() override {}
	void center() override {}
	void minimize() override {}
	void maximize() override {}
	void enableFullscreen() override {}
	void disableFullscreen() override {}
	void setWindowTitle(EngineString) override {}
	void setWindowPos(int, int) override {}
	void setWindowSize(int, int) override {}
	void setWindowResizable(bool) override {}
	void setWindowClickable(bool) override {}
	void setMonitor(int) override {}
	Vector2 getWindowPos() override { return Vector2(0, 0); }
	Vector2 getWindowSize() override { return Vector2(1280, 720); }
	int getMonitor() override { return 0; }
	std::vector<Rect> getMonitors() override { return {}; }
	Vector2 getNativeScreenSize() override { return Vector2(1920, 1080); }
	Rect getVirtualScreenRect() override { return Rect(0, 0, 1920, 1080); }
	Rect getDesktopRect() override { return Rect(0, 0, 1920, 1080); }
	int getDPI() override { return 96; }
	bool isFullscreen() override { return false; }
	bool isWindowResizable() override { return true; }

	bool isCursorInWindow() override { return true; }
	bool isCursorVisible() override { return true; }
	bool isCursorClipped() override { return false; }
	Vector2 getMousePos() override { return Vector2(0, 0); }
	Rect getCursorClip() override { return Rect(); }
	int getCursor() override { return 0; }
	void setCursor(int) override {}
	void setCursorVisible(bool) override {}
	void setMousePos(int, int) override {}
	void setCursorClip(bool, Rect) override {}

	EngineString keyCodeToString(unsigned int keyCode) override;
};
