// One blocking HTTP transfer over libcurl's easy interface: the platform half of NetworkHandler
// and of the online client.
//
// Every transfer checks certificates and host names, against "curl-ca-bundle.crt" in the working
// directory when it exists, else against the system's store, and has a connect and a total
// timeout. Each call keeps its data to itself, so calls may run on several threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CurlTransfer {

// libcurl's process-wide set-up and tear-down. libcurl counts them, so other users may pair their
// own calls as well.
void globalInit();
void globalCleanup();

struct Result {
	bool started = false;    // false when no transfer handle could be created
	int code = 0;            // libcurl's result code; 0 is success
	std::string error;       // libcurl's text for `code`
	long status = 0;         // the HTTP status of the response, 0 without one
	std::string body;        // what arrived, also when the transfer failed halfway
	bool tooLarge = false;   // the reply passed the request's maxBytes and was aborted
	bool cancelled = false;  // the request's cancel flag stopped the transfer
	// Reply header fields in arrival order, names in lower case, values trimmed.
	std::vector<std::pair<std::string, std::string>> headers;

	// The first value of the named header (lower case), or null.
	const std::string *header(const std::string &name) const;
};

// One part of a multipart form body: a text field, or a file with its file name.
struct FormPart {
	std::string name;
	std::string data;
	bool isFile = false;
	std::string fileName;  // only for a file part
};

struct Request {
	std::string url;
	bool httpsOnly = false;
	bool followRedirects = false;  // at most a few, to HTTPS only
	// With post set, the body's exact bytes go out as the request body.
	bool post = false;
	std::string body;
	// Non-empty: the request is a multipart form POST of these parts, in order (post and body
	// are then not used).
	std::vector<FormPart> form;
	// Whole header lines ("name: value"), sent in this order.
	std::vector<std::string> headers;
	std::string userAgent;  // empty: none
	int timeout = 30;
	int connectTimeout = 10;
	size_t maxBytes = 0;  // reply body limit; 0 for none
	// Polled during the transfer; true aborts it.
	const std::atomic<bool> *cancel = nullptr;
	// Called during the transfer with the announced body size (0 while unknown) and the bytes
	// received so far.
	std::function<void(size_t total, size_t received)> onProgress;
	// A transfer slower than lowSpeedBytes per second for lowSpeedSeconds is abandoned; 0: never.
	long lowSpeedBytes = 0;
	long lowSpeedSeconds = 0;
};

Result perform(const Request &request);

// The text with every byte but letters, digits, "-", ".", "_" and "~" as %XX, for a query value;
// false when libcurl could not be set up or escape it.
bool escape(const std::string &text, std::string &out);

// A GET. Timeouts in seconds. With followRedirects, at most a few redirects are followed, to HTTPS
// only; without it none are.
Result perform(const std::string &url, int timeout, int connectTimeout, bool followRedirects);

}  // namespace CurlTransfer
