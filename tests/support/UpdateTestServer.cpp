// The update server child process.
#include "support/UpdateTestServer.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

// Starts the script and blocks until its first output line, "PORT <number>", has come or the pipe
// ends; without that line port stays 0 and running() is false. After that, parent and child share
// only the folder: serve() writes files into it and requests() reads the log back.
UpdateTestServer::UpdateTestServer(const std::string &workFolder, int lifetimeSeconds) : folder(workFolder) {
	std::error_code ignored;
	std::filesystem::create_directories(folder + "/www", ignored);
	child = startScript("update_server.py", folder, lifetimeSeconds);
	std::string line;
	char c = 0;
	while (child.pid > 0 && read(child.fromChild, &c, 1) == 1 && c != '\n') line += c;
	if (child.fromChild >= 0) close(child.fromChild);
	child.fromChild = -1;
	if (line.rfind("PORT ", 0) == 0) port = std::atoi(line.c_str() + 5);
}

UpdateTestServer::~UpdateTestServer() { endScript(child); }

void UpdateTestServer::serve(const std::string &name, const std::string &bytes, bool slow) {
	// The temporary stream closes with the statement, so the bytes are written before serve()
	// returns.
	std::ofstream(folder + "/www/" + name, std::ios::binary) << bytes;
	if (slow) std::ofstream(folder + "/www/" + name + ".slow") << "";
}

std::vector<std::string> UpdateTestServer::requests() const {
	std::vector<std::string> out;
	std::ifstream log(folder + "/requests.log");
	for (std::string line; std::getline(log, line);) out.push_back(line);
	return out;
}
