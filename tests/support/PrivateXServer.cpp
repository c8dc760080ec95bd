// Starting and stopping a private Xvfb.
#include "support/PrivateXServer.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

PrivateXServer::PrivateXServer(const char *screenGeometry) {
	int fds[2];
	if (pipe(fds) != 0) {
		failure = "pipe() failed";
		return;
	}

	// The server writes its display number to the descriptor it is given once it accepts clients.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The child needs only the write end, which it inherits under the number passed after
	// -displayfd.
	posix_spawn_file_actions_addclose(&actions, fds[0]);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	const std::string fdText = std::to_string(fds[1]);
	char *argv[] = {const_cast<char *>("Xvfb"), const_cast<char *>("-displayfd"), const_cast<char *>(fdText.c_str()),
	                const_cast<char *>("-screen"), const_cast<char *>("0"), const_cast<char *>(screenGeometry),
	                const_cast<char *>("-nolisten"), const_cast<char *>("tcp"), const_cast<char *>("-noreset"), nullptr};
	const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	// With the parent's copy closed, a server that exits early ends the pipe, and the read below
	// stops at once instead of waiting for the timeout.
	close(fds[1]);
	if (spawned != 0) {
		// The destructor signals any positive pid, so a failed spawn must not leave one behind.
		pid = -1;
		close(fds[0]);
		failure = "Xvfb could not be started";
		return;
	}

	std::string number;
	pollfd p{fds[0], POLLIN, 0};
	// The 20 seconds apply to each byte, not to the whole number. "99\n" gives the display ":99".
	while (poll(&p, 1, 20000) > 0) {
		char c;
		if (read(fds[0], &c, 1) != 1 || c == '\n') break;
		number += c;
	}
	close(fds[0]);
	// pid stays set here, so the destructor still stops the server.
	if (number.empty()) {
		failure = "Xvfb did not report a display";
		return;
	}

	display = ":" + number;
	// An unset DISPLAY is remembered apart from an empty one, so it can be unset again.
	if (const char *old = std::getenv("DISPLAY")) {
		hadDisplay = true;
		previousDisplay = old;
	}
	setenv("DISPLAY", display.c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
	if (pid > 0) {
		kill(pid, SIGTERM);
		waitpid(pid, nullptr, 0);
	}
	// An empty display means DISPLAY was never changed.
	if (display.empty()) return;
	if (hadDisplay)
		setenv("DISPLAY", previousDisplay.c_str(), 1);
	else
		unsetenv("DISPLAY");
}
