// Starting, watching and ending the game binary.
#include "support/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char **environ;

GameProcess::GameProcess(std::string outputPath) : outputPath(std::move(outputPath)) {
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, this->outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	char *argv[] = {const_cast<char *>(BINARY), const_cast<char *>("-noime"), const_cast<char *>("-nodpi"), nullptr};
	if (posix_spawn(&pid, BINARY, &actions, nullptr, argv, environ) != 0) pid = -1;
	posix_spawn_file_actions_destroy(&actions);
}

GameProcess::~GameProcess() {
	if (pid <= 0) return;
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
}

std::string GameProcess::output() const {
	std::ifstream in(outputPath);
	return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool GameProcess::waitForOutput(const std::string &text, int milliseconds) const {
	for (int waited = 0; waited < milliseconds; waited += 50) {
		if (output().find(text) != std::string::npos) return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return false;
}

int GameProcess::terminate() {
	if (pid <= 0) return -1;
	kill(pid, SIGTERM);
	int status = 0;
	const pid_t ended = waitpid(pid, &status, 0);
	pid = -1;
	return ended > 0 ? status : -1;
}
