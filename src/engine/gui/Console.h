// The console interpreter: turns one line of text into an action on one ConVar, and runs
// configuration files ("./cfg/<name>.cfg") line by line.
//
// Line syntax: one optional leading space; "name" runs a command or echoes a variable, "name
// argument" sets a variable or hands the argument to a command. A line with ";" and no "echo" in
// it is a list of lines. In configuration files everything from "//" on is a comment. Lines come
// from the console box, configuration files and the command queue the engine drains once per
// frame. Main thread only.
//
// The same class becomes the console window later; for now only its log entry point exists.
#pragma once

#include <string>
#include <vector>

#include "Color.h"
#include "EngineString.h"

class Console {
public:
	// Configuration files that run each other through `exec` stop at this depth.
	static constexpr int MAX_EXEC_DEPTH = 16;

	static void processCommand(EngineString command);
	// The name without folder, with or without ".cfg"; names with "..", "/" or "\" are refused.
	static void execConfigFile(std::string filename);

	// Lines waiting to run; the engine runs and empties it once per frame.
	static std::vector<EngineString> commandQueue;

	virtual ~Console() = default;

	// A registered console window receives every debug-log line; any thread.
	virtual void log(EngineString text, Color textColor = 0xffffffff) {
		(void)text;
		(void)textColor;
	}
};
