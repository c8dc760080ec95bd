// The update server child process.
#include "support/UpdateTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

extern char **environ;

UpdateTestServer::UpdateTestServer(const std::string &workFolder, int lifetimeSeconds) : folder(workFolder) {
	std::error_code ignored;
	std::filesystem::create_directories(folder + "/www", ignored);
	int in[2], out[2];
	if (pipe2(in, O_CLOEXEC) != 0) return;
	if (pipe2(out, O_CLOEXEC) != 0) {
		close(in[0]), close(in[1]);
		return;
	}
	const std::string script = std::string(ROVA_SOURCE_DIR) + "/tests/support/update_server.py";
	const std::string lifetime = std::to_string(lifetimeSeconds);
	const char *argv[] = {"python3", script.c_str(), "--lifetime", lifetime.c_str(), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, in[0], 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	if (posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char *const *>(argv), environ) != 0) pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	close(in[0]);
	close(out[1]);
	toServer = in[1];
	std::string line;
	char c = 0;
	while (pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
	close(out[0]);
	if (line.rfind("PORT ", 0) == 0) port = std::atoi(line.c_str() + 5);
}

UpdateTestServer::~UpdateTestServer() {
	if (toServer >= 0) close(toServer);  // the server ends when its input does
	if (pid > 0) {
		int status = 0;
		for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(20000);
		if (waitpid(pid, &status, WNOHANG) == 0) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
		}
	}
}

void UpdateTestServer::serve(const std::string &name, const std::string &bytes, bool slow) {
	std::ofstream(folder + "/www/" + name, std::ios::binary) << bytes;
	if (slow) std::ofstream(folder + "/www/" + name + ".slow") << "";
}

std::vector<std::string> UpdateTestServer::requests() const {
	std::vector<std::string> out;
	std::ifstream log(folder + "/requests.log");
	for (std::string line; std::getline(log, line);) out.push_back(line);
	return out;
}
