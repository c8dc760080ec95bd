// The console interpreter: turns one line of text into an action on one ConVar, and runs
// configuration files ("./cfg/<name>.cfg") line by line.
//
// Line syntax: one optional leading space; "name" runs a command or echoes a variable, "name
// argument" sets a variable or hands the argument to a command. A line with ";" and no "echo" in
// it is a list of lines. In configuration files everything from "//" on is a comment. Lines come
// from the console box, configuration files and the command queue the engine drains once per
// frame. Main thread only.
//
// The same class is also the console window (ConsoleWindow.cpp): a toolkit window with a scrolling
// log of every debug-log line and a command line whose lines go to processCommand. While one
// exists it receives the engine's debug log and takes over the `clear` command.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "gui/CBaseUIWindow.h"

class CBaseUIScrollView;
class CBaseUITextbox;
class KlFont;

class Console : public CBaseUIWindow {
public:
	// Configuration files that run each other through `exec` stop at this depth.
	static constexpr int MAX_EXEC_DEPTH = 16;

	static void processCommand(EngineString command);
	// The name without folder, with or without ".cfg"; names with "..", "/" or "\" are refused, and
	// so is a file that is already running (one that runs itself, directly or through others).
	static void execConfigFile(std::string filename);
	// Where a configuration-file line's comment starts, npos when it has none: a "//" at the line's
	// start or right after a blank or tab, so that "http://host/path" and "/mnt//songs/" read whole.
	static size_t commentStart(const std::string &line);

	// Lines waiting to run; the engine runs and empties it once per frame.
	static std::vector<EngineString> commandQueue;

	// ---- the console window (main thread unless said otherwise) ---------------------------------
	// Registers itself with the engine and runs "autoexec.cfg".
	Console();
	~Console() override;

	void update(bool *propagateClicks) override;
	void onResized() override;

	// Appends a line to the log; any thread. The line is queued under logMutex and becomes a
	// label at the window's next update on the main thread.
	void log(EngineString text, Color textColor = 0xffffffff);
	// Empties the log; the `clear` command while a window exists.
	void clear();

	CBaseUIScrollView *getLogView() const { return m_log; }
	CBaseUITextbox *getTextbox() const { return m_textbox; }

	// Guards the queue of logged lines. Not recursive: nothing inside log logs.
	static std::mutex logMutex;

private:
	struct PENDING_LINE {
		EngineString text;
		Color color;
	};

	// Turns the queued lines into labels under the log.
	void addPendingLines();

	KlFont *m_logFont = nullptr;  // fonts belong to the resource manager
	CBaseUIScrollView *m_log = nullptr;       // owned by the window's content
	CBaseUITextbox *m_textbox = nullptr;      // owned by the window's content
	std::vector<PENDING_LINE> m_pendingLines;  // guarded by logMutex
};
