// HTTP requests: the engine's results and log lines over the platform's transfers.
#include "NetworkHandler.h"

#include "ConVar.h"
#include "Engine.h"
#include "platform/CurlTransfer.h"

// Turns blocking transfers by CurlTransfer into plain results plus log lines. httpGet applies its
// own failure rules, while both httpDownload overloads pass their result through downloadBody,
// which empties it on failure. Callers get no error code, so an empty result can mean either a
// failure or an empty response.
ConVar cv_name("name", "Guest", FCVAR_NONE);

namespace {

// The body of a finished download; empty after any failure.
std::string downloadBody(CurlTransfer::Result &result) {
	if (!result.started) {
		Engine::debugLog("NetworkHandler::httpDownload() error, curl == NULL!\n");
		return std::string();
	}

	// The transfer code is tested before the status, because a transfer can break off after a 200
	// header and leave part of a body behind.
	if (result.code != 0) {
		result.body.clear();
		Engine::debugLog("NetworkHandler::httpDownload() error, code %i!\n", result.code);
	} else if (result.status >= 400) {
		result.body.clear();
		Engine::debugLog("NetworkHandler::httpDownload() error, HTTP status %ld!\n", result.status);
	}
	return result.body;
}

}  // namespace

NetworkHandler::NetworkHandler() { CurlTransfer::globalInit(); }

NetworkHandler::~NetworkHandler() { CurlTransfer::globalCleanup(); }

EngineString NetworkHandler::httpGet(const EngineString &url, int timeout, int connectTimeout) {
	CurlTransfer::Result result = CurlTransfer::perform(url.toUtf8(), timeout, connectTimeout, false);
	if (!result.started) {
		Engine::debugLog("NetworkHandler::httpGet() error, curl == NULL!\n");
		return EngineString();
	}

	// Unlike a download, a broken transfer keeps the text received so far; only an HTTP error
	// status, such as 404, clears it.
	if (result.code != 0) {
		Engine::debugLog("Error while fetching %s: %s\n", url.toUtf8(), result.error.c_str());
	} else if (result.status >= 400) {
		Engine::debugLog("Error while fetching %s: HTTP status %ld\n", url.toUtf8(), result.status);
		result.body.clear();
	}
	return EngineString(result.body.c_str(), static_cast<int>(result.body.size()));
}

std::string NetworkHandler::httpDownload(const EngineString &url, int timeout, int connectTimeout) {
	CurlTransfer::Result result = CurlTransfer::perform(url.toUtf8(), timeout, connectTimeout, true);
	return downloadBody(result);
}

std::string NetworkHandler::httpDownload(const EngineString &url, int timeout, int connectTimeout, size_t maxBytes,
                                         const std::atomic<bool> *cancel) {
	CurlTransfer::Request request;
	request.url = url.toUtf8();
	request.httpsOnly = true;
	request.followRedirects = true;
	request.timeout = timeout;
	request.connectTimeout = connectTimeout;
	request.maxBytes = maxBytes;
	// Only the pointer is handed over, so the flag must stay alive until this blocking call
	// returns.
	request.cancel = cancel;
	CurlTransfer::Result result = CurlTransfer::perform(request);
	// These two flags only add a log line. downloadBody does not look at them and empties the body
	// by code or status.
	if (result.tooLarge) Engine::debugLog("NetworkHandler::httpDownload() error, more than %zu bytes!\n", maxBytes);
	if (result.cancelled) Engine::debugLog("NetworkHandler::httpDownload() cancelled\n");
	return downloadBody(result);
}

