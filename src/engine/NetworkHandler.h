// The engine's small HTTP client: blocking GET requests into text and downloads into memory.
//
// Certificates and host names are always checked, against "curl-ca-bundle.crt" in the working
// directory when it exists, else against the system's store. A response with an HTTP error
// status gives an empty result and a log line, never the error page. Each call keeps its data to
// itself, so both calls may run on several threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "EngineString.h"

class NetworkHandler {
public:
	NetworkHandler();
	~NetworkHandler();
	NetworkHandler(const NetworkHandler &) = delete;
	NetworkHandler &operator=(const NetworkHandler &) = delete;

	// Timeouts in seconds: `timeout` for the whole transfer, `connectTimeout` for connecting.
	// Redirects are not followed. A transfer that fails halfway returns what had arrived.
	EngineString httpGet(const EngineString &url, int timeout = 5, int connectTimeout = 5);
	// The body as bytes, following at most a few redirects (HTTPS only); empty on any failure,
	// never a partial file.
	std::string httpDownload(const EngineString &url, int timeout = 60, int connectTimeout = 5);
	// The same over HTTPS only, refusing a body above maxBytes (0: no limit) and ending the
	// transfer as soon as *cancel becomes true (null: never).
	std::string httpDownload(const EngineString &url, int timeout, int connectTimeout, size_t maxBytes, const std::atomic<bool> *cancel);
};
