// The desktop environment: construction, the process, files and folders, clipboard, message
// boxes and file dialogs. The window side is in SDLEnvironmentWindow.cpp.
#include "SDLEnvironment.h"

#include <SDL.h>
#include <sys/resource.h>

#include <cstdlib>

#include "ConVar.h"
#include "Engine.h"
#include "SDLContextMenu.h"
#include "SDLDisplay.h"
#include "SDLFiles.h"
#include "SDLMain.h"
#include "SDLProcess.h"
#include "SaturatingCast.h"
#include "platform/MessageBoxSink.h"
#include "platform/SDLGL3Interface.h"
#include "platform/SDLGLLegacyInterface.h"
#include "platform/SDLSWGraphicsInterface.h"

std::vector<Rect> SDLEnvironment::s_monitors;
bool SDLEnvironment::s_bCursorVisible = true;
bool SDLEnvironment::s_bResizable = true;

SDLEnvironment::SDLEnvironment(SDL_Window *window, bool noDPI) : m_window(window), m_bNoDPI(noDPI) {
	m_vWindowSize = clientSize();

	enumerateMonitors();
	if (s_monitors.empty()) {
		Engine::debugLog("WARNING: No monitors found! Adding default monitor ...\n");
		s_monitors.emplace_back(0.0f, 0.0f, m_vWindowSize.x, m_vWindowSize.y);
	}

	if (!m_bNoDPI) m_iDesktopDPI = SDLDisplay::readXftDPI();

	ConVar *priority = convar->getConVarByName("win_processpriority");
	ConVar *windowsKey = convar->getConVarByName("win_disable_windows_key");
	if (priority != nullptr) {
		priority->setCallback(ConVarChangeCallback([this](EngineString, EngineString newValue) {
			setProcessPriority(saturatingCast<int>(newValue.toFloat()));
		}));
		setProcessPriority(priority->getInt());
	}
	if (windowsKey != nullptr) {
		windowsKey->setCallback(ConVarChangeCallback([this](EngineString, EngineString newValue) {
			if (saturatingCast<int>(newValue.toFloat()) != 0)
				disableWindowsKey();
			else
				enableWindowsKey();
		}));
	}
}

SDLEnvironment::~SDLEnvironment() {
	// The settings outlive us; their callbacks must not reach a dead environment.
	for (const char *name : {"win_processpriority", "win_disable_windows_key"})
		if (ConVar *setting = convar->getConVarByName(name, false)) setting->setCallback(ConVarChangeCallback());
	enableWindowsKey();
	if (m_bCursorClipped) setCursorClip(false, Rect());
	SDL_SetCursor(SDL_GetDefaultCursor());
	for (SDL_Cursor *cursor : m_cursors)
		if (cursor != nullptr) SDL_FreeCursor(cursor);
	SDLProcess::reapChildren();
}

// ---- services ---------------------------------------------------------------------------------

// The legacy OpenGL renderer on this window's GL context, unless the environment variable
// ROVA_RENDERER names another back end: "opengl3" (the shader renderer on a 3.0 context) or
// "software" (the memory rasteriser on the window surface, no GL context at all).
Graphics *SDLEnvironment::createRenderer() {
	const char *choice = std::getenv("ROVA_RENDERER");
	const std::string renderer = choice != nullptr ? choice : "";
	if (renderer == "opengl3") return new SDLGL3Interface(m_window);
	if (renderer == "software") return new SDLSWGraphicsInterface(m_window);
	return new SDLGLLegacyInterface(m_window);
}

ContextMenu *SDLEnvironment::createContextMenu() { return new SDLContextMenu(); }

// ---- process ----------------------------------------------------------------------------------

// Synchronous, as the close message of the window procedure: the running flag has fallen when
// this returns.
void SDLEnvironment::shutdown() { SDLMain::onCloseRequest(); }

void SDLEnvironment::restart() {
	m_bRestartRequested = true;
	shutdown();
}

void SDLEnvironment::sleep(unsigned int us) { SDLProcess::sleepMicroseconds(us); }

std::string SDLEnvironment::getExecutablePath() { return SDLProcess::getExecutablePath(); }

void SDLEnvironment::openURLInDefaultBrowser(EngineString url) { SDLProcess::openURL(url.toUtf8()); }

void SDLEnvironment::openDirectory(std::string path) { SDLProcess::openDirectory(path); }

EngineString SDLEnvironment::getUsername() { return EngineString(SDLProcess::getUsername().c_str()); }

std::string SDLEnvironment::getUserDataPath() { return SDLProcess::getUserDataPath(); }

// Raising the priority needs a privilege most players lack; the system's answer decides.
bool SDLEnvironment::setProcessPriority(int priority) {
	return setpriority(PRIO_PROCESS, 0, priority <= 0 ? 0 : -5) == 0;
}

// ---- files and folders ------------------------------------------------------------------------

bool SDLEnvironment::fileExists(std::string filename) { return SDLFiles::fileExists(filename); }
bool SDLEnvironment::directoryExists(std::string directoryName) { return SDLFiles::directoryExists(directoryName); }
bool SDLEnvironment::createDirectory(std::string directoryName) { return SDLFiles::createDirectory(directoryName); }
bool SDLEnvironment::renameFile(std::string oldFileName, std::string newFileName) {
	return SDLFiles::renameFile(oldFileName, newFileName);
}
bool SDLEnvironment::deleteFile(std::string filePath) { return SDLFiles::deleteFile(filePath); }
std::vector<std::string> SDLEnvironment::getFilesInFolder(std::string folder) { return SDLFiles::getFilesInFolder(folder); }
std::vector<std::string> SDLEnvironment::getFoldersInFolder(std::string folder) {
	return SDLFiles::getFoldersInFolder(folder);
}

// Linux has one root where Windows has drive letters.
std::vector<EngineString> SDLEnvironment::getLogicalDrives() { return {EngineString("/")}; }

std::string SDLEnvironment::getFolderFromFilePath(std::string filepath) { return SDLFiles::getFolderFromFilePath(filepath); }
std::string SDLEnvironment::getFileExtensionFromFilePath(std::string filepath) {
	return SDLFiles::getFileExtensionFromFilePath(filepath);
}
std::string SDLEnvironment::getFileNameFromFilePath(std::string filePath) {
	return SDLFiles::getFileNameFromFilePath(filePath);
}

// ---- clipboard --------------------------------------------------------------------------------

EngineString SDLEnvironment::getClipBoardText() {
	if (SDL_HasClipboardText() != SDL_TRUE) return EngineString();
	char *text = SDL_GetClipboardText();
	EngineString result(text);
	SDL_free(text);
	return result;
}

void SDLEnvironment::setClipBoardText(EngineString text) {
	if (text.length() < 1) return;
	if (SDL_SetClipboardText(text.toUtf8()) != 0) Engine::debugLog("ERROR: hglbCopy == NULL!\n");
}

// ---- message boxes and file dialogs -----------------------------------------------------------

void SDLEnvironment::handleShowMessageFullscreen() {
	if (!m_bFullscreen) return;
	disableFullscreen();
	minimize();
	focus();
}

// A box blocks until it is closed, so in fullscreen the window steps aside while it shows and
// comes back afterwards. Under test, and without a display to show it on, the box goes to the
// sink instead.
void SDLEnvironment::showMessageBox(MessageBoxSink::Kind kind, const EngineString &title, const EngineString &message) {
	const bool wasFullscreen = m_bFullscreen;
	if (wasFullscreen) handleShowMessageFullscreen();

	// Indexed by MessageBoxSink::Kind.
	static const Uint32 flags[] = {SDL_MESSAGEBOX_INFORMATION, SDL_MESSAGEBOX_WARNING, SDL_MESSAGEBOX_ERROR,
	                               SDL_MESSAGEBOX_ERROR};
	if (MessageBoxSink::isActive() || SDL_GetNumVideoDisplays() < 1 ||
	    SDL_ShowSimpleMessageBox(flags[static_cast<int>(kind)], title.toUtf8(), message.toUtf8(), m_window) != 0)
		MessageBoxSink::record(kind, title.toUtf8(), message.toUtf8());

	if (wasFullscreen) {
		maximize();
		enableFullscreen();
	}
}

void SDLEnvironment::showMessageInfo(EngineString title, EngineString message) {
	showMessageBox(MessageBoxSink::Kind::Info, title, message);
}
void SDLEnvironment::showMessageWarning(EngineString title, EngineString message) {
	showMessageBox(MessageBoxSink::Kind::Warning, title, message);
}
void SDLEnvironment::showMessageError(EngineString title, EngineString message) {
	showMessageBox(MessageBoxSink::Kind::Error, title, message);
}
void SDLEnvironment::showMessageErrorFatal(EngineString title, EngineString message) {
	showMessageBox(MessageBoxSink::Kind::Fatal, title, message);
}

// SDL has no file dialogs; the desktop's own dialog helper (zenity) is used when it is installed.
EngineString SDLEnvironment::openFileWindow(const char *filetypefilters, EngineString title, EngineString initialpath) {
	if (m_bFullscreen) disableFullscreen();
	std::string chosen;
	SDLProcess::chooseFile(false, filetypefilters != nullptr ? filetypefilters : "", title.length() >= 2 ? title.toUtf8() : "",
	                       initialpath.length() >= 2 ? initialpath.toUtf8() : "", chosen);
	return EngineString(chosen.c_str());
}

EngineString SDLEnvironment::openFolderWindow(EngineString title, EngineString initialpath) {
	if (m_bFullscreen) disableFullscreen();
	std::string chosen;
	SDLProcess::chooseFile(true, "", title.length() >= 2 ? title.toUtf8() : "",
	                       initialpath.length() >= 2 ? initialpath.toUtf8() : "", chosen);
	return EngineString(chosen.c_str());
}
