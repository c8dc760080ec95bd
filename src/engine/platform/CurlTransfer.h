// One blocking HTTP transfer over libcurl's easy interface: the platform half of NetworkHandler.
//
// Every transfer checks certificates and host names, against "curl-ca-bundle.crt" in the working
// directory when it exists, else against the system's store, and has a connect and a total
// timeout. Each call keeps its data to itself, so calls may run on several threads at once.
#pragma once

#include <string>

namespace CurlTransfer {

// libcurl's process-wide set-up and tear-down. libcurl counts them, so other users may pair their
// own calls as well.
void globalInit();
void globalCleanup();

struct Result {
	bool started = false;  // false when no transfer handle could be created
	int code = 0;          // libcurl's result code; 0 is success
	std::string error;     // libcurl's text for `code`
	long status = 0;       // the HTTP status of the response, 0 without one
	std::string body;      // what arrived, also when the transfer failed halfway
};

// Timeouts in seconds. With followRedirects, at most a few redirects are followed, to HTTPS only;
// without it none are.
Result perform(const std::string &url, int timeout, int connectTimeout, bool followRedirects);

}  // namespace CurlTransfer
