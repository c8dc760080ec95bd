// A helper script of tests/support run as a child process: "python3 <script> --lifetime <seconds>"
// in a folder of the test's own, its standard input and output on pipes. The loopback servers
// are such scripts; each ends when its input closes, or by itself after the lifetime.
#pragma once

#include <string>

#include <sys/types.h>

struct ScriptChild {
	pid_t pid = -1;
	int toChild = -1;    // the child's standard input
	int fromChild = -1;  // the child's standard output
};

// Starts the script (a file name in tests/support) in the folder; on failure the pid is -1 and no
// pipe is left open.
ScriptChild startScript(const std::string &script, const std::string &folder, int lifetimeSeconds);

// Closes the child's input, gives it two seconds to end and kills it after that; reaps it either
// way. Its output pipe is left to the caller.
void endScript(ScriptChild &child);
