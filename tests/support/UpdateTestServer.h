// The self-updater's loopback HTTPS file server: tests/support/update_server.py run as a child in
// a folder of the test's own. It serves the files put in its "www" folder, writes its CA as
// curl-ca-bundle.crt beside them and logs the paths asked for.
#pragma once

#include <string>
#include <vector>

#include "support/ScriptChild.h"

class UpdateTestServer {
public:
	explicit UpdateTestServer(const std::string &workFolder, int lifetimeSeconds = 120);
	~UpdateTestServer();
	UpdateTestServer(const UpdateTestServer &) = delete;
	UpdateTestServer &operator=(const UpdateTestServer &) = delete;

	bool running() const { return port > 0; }
	// "https://127.0.0.1:<port>/".
	std::string root() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }
	// Puts a file at the server's root; slow ones go out a kilobyte every 100 ms.
	void serve(const std::string &name, const std::string &bytes, bool slow = false);
	// The paths asked for so far.
	std::vector<std::string> requests() const;

private:
	std::string folder;
	ScriptChild child;
	int port = 0;
};
