// Where message boxes go when nobody can click them away.
//
// A system message box blocks until the user closes it. Under test (the environment variable
// ROVA_MESSAGEBOX_SINK is set) and whenever no display can show one, the platform layer hands the
// box to this sink instead: it is recorded and the call returns at once. The engine has already
// written the box's log line ("ERROR: [%s] | %s\n", ...) before the platform sees the box.
#pragma once

#include <string>
#include <vector>

namespace MessageBoxSink {

enum class Kind { Info, Warning, Error, Fatal };

struct Box {
	Kind kind;
	std::string title;    // UTF-8
	std::string message;  // UTF-8
};

// True when boxes must not block: ROVA_MESSAGEBOX_SINK is set to anything but "0".
bool isActive();

// Records one box. Safe from any thread.
void record(Kind kind, const std::string &title, const std::string &message);

// The boxes recorded so far, oldest first, and forgetting them.
std::vector<Box> boxes();
void clear();

}  // namespace MessageBoxSink
