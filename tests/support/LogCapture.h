// Captures what the process writes to its standard output while the object lives.
//
// The engine's debug log and its direct warnings ("FATAL: Duplicate ConVar name ...",
// "WARNING: Potential vswprintf ...") all end on the standard output, so one capture of file
// descriptor 1 sees every line in the order it was written, from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class LogCapture {
public:
	LogCapture();
	~LogCapture();
	LogCapture(const LogCapture &) = delete;
	LogCapture &operator=(const LogCapture &) = delete;

	// Everything written since construction (or the last clear()).
	std::string text();
	// The same, split at line feeds; a last line without a line feed is included.
	std::vector<std::string> lines();
	bool contains(std::string_view needle) { return text().find(needle) != std::string::npos; }
	// Forgets what was captured so far.
	void clear();

private:
	int savedStdout = -1;
	int captureFd = -1;
	long long readOffset = 0;
};
