// The helper script child process and its pipes.
#include "support/ScriptChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a Python helper script with its standard input and output on two pipes. startScript hands
// the caller the outer pipe ends in a ScriptChild; endScript closes the input end, waits for the
// process and reaps it.
extern char **environ;

ScriptChild startScript(const std::string &script, const std::string &folder, int lifetimeSeconds) {
	ScriptChild child;
	int in[2], out[2];
	// Close-on-exec keeps the parent's ends out of the child: its own copy of the write end would
	// keep its input from ever ending.
	if (pipe2(in, O_CLOEXEC) != 0) return child;
	if (pipe2(out, O_CLOEXEC) != 0) {
		close(in[0]), close(in[1]);
		return child;
	}
	const std::string path = std::string(ROVA_SOURCE_DIR) + "/tests/support/" + script;
	const std::string lifetime = std::to_string(lifetimeSeconds);
	const char *argv[] = {"python3", path.c_str(), "--lifetime", lifetime.c_str(), nullptr};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, in[0], 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	if (posix_spawnp(&child.pid, "python3", &actions, nullptr, const_cast<char *const *>(argv), environ) != 0) child.pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	// A copy of out[1] kept here would stop reads on out[0] from ever seeing end of file.
	close(in[0]);
	close(out[1]);
	if (child.pid <= 0) {
		close(in[1]);
		close(out[0]);
		child.pid = -1;
		return child;
	}
	child.toChild = in[1];
	child.fromChild = out[0];
	return child;
}

void endScript(ScriptChild &child) {
	if (child.toChild >= 0) close(child.toChild);
	child.toChild = -1;
	if (child.pid > 0) {
		int status = 0;
		for (int i = 0; i < 100 && waitpid(child.pid, &status, WNOHANG) == 0; i++) usleep(20000);
		// If the loop already reaped the child, this returns -1, not 0, so no signal goes to a pid
		// that may be reused.
		if (waitpid(child.pid, &status, WNOHANG) == 0) {
			kill(child.pid, SIGKILL);
			waitpid(child.pid, &status, 0);
		}
	}
	child.pid = -1;
}
