// An X server of the test's own, for tests that drive the pointer and the keyboard.
//
// The window tests share one Xvfb, and ctest runs them in parallel: another test's window over the
// pointer would take its clicks and keys. A test that moves the pointer or types therefore starts
// its own Xvfb and points DISPLAY at it (for SDL and for xdotool) while the object lives. The
// server picks a free display number itself, so any number of them can run at once. It keeps its
// state when its last client disconnects, so what one client set on the root window (resources,
// properties) is still there for the next.
#pragma once

#include <string>

#include <sys/types.h>

class PrivateXServer {
public:
	// One screen of the given width x height x depth.
	explicit PrivateXServer(const char *screenGeometry = "1024x768x24");
	~PrivateXServer();
	PrivateXServer(const PrivateXServer &) = delete;
	PrivateXServer &operator=(const PrivateXServer &) = delete;

	// Whether the server came up (DISPLAY then names it); error() says why not.
	bool isRunning() const { return pid > 0 && !display.empty(); }
	const std::string &error() const { return failure; }

private:
	pid_t pid = -1;
	std::string display;
	std::string previousDisplay;
	bool hadDisplay = false;
	std::string failure;
};
