// HTTP requests over libcurl's easy interface.
#include "NetworkHandler.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include "ConVar.h"
#include "Engine.h"

ConVar cv_name("name", "Guest", FCVAR_NONE);

namespace {

constexpr const char *CA_BUNDLE_FILE = "curl-ca-bundle.crt";
constexpr long MAX_REDIRECTS = 5;

size_t curlWriteStringCallback(void *contents, size_t size, size_t count, void *userData) {
	const size_t bytes = size * count;
	static_cast<std::string *>(userData)->append(static_cast<const char *>(contents), bytes);
	return bytes;
}

bool bundleFileExists() {
	struct stat info;
	return ::stat(CA_BUNDLE_FILE, &info) == 0 && S_ISREG(info.st_mode);
}

// The options every request shares. Peer and host verification are libcurl's defaults; they are
// set anyway so that no build option can turn them off. Without a bundle file the system store
// is used, and a missing store fails the transfer.
void setCommonOptions(CURL *curl, const EngineString &url, int timeout, int connectTimeout, std::string *body) {
	curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8());
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
	curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout));
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteStringCallback);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
	if (bundleFileExists()) curl_easy_setopt(curl, CURLOPT_CAINFO, CA_BUNDLE_FILE);
}

long responseCode(CURL *curl) {
	long code = 0;
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
	return code;
}

}  // namespace

// libcurl counts its global initialisations, so the online client may do its own as well.
NetworkHandler::NetworkHandler() { curl_global_init(CURL_GLOBAL_DEFAULT); }

NetworkHandler::~NetworkHandler() { curl_global_cleanup(); }

EngineString NetworkHandler::httpGet(const EngineString &url, int timeout, int connectTimeout) {
	CURL *curl = curl_easy_init();
	if (curl == nullptr) {
		Engine::debugLog("NetworkHandler::httpGet() error, curl == NULL!\n");
		return EngineString();
	}

	std::string response;
	setCommonOptions(curl, url, timeout, connectTimeout, &response);

	const CURLcode result = curl_easy_perform(curl);
	if (result != CURLE_OK) {
		Engine::debugLog("Error while fetching %s: %s\n", url.toUtf8(), curl_easy_strerror(result));
	} else if (const long status = responseCode(curl); status >= 400) {
		Engine::debugLog("Error while fetching %s: HTTP status %ld\n", url.toUtf8(), status);
		response.clear();
	}

	curl_easy_cleanup(curl);
	return EngineString(response.c_str(), static_cast<int>(response.size()));
}

std::string NetworkHandler::httpDownload(const EngineString &url, int timeout, int connectTimeout) {
	CURL *curl = curl_easy_init();
	if (curl == nullptr) {
		Engine::debugLog("NetworkHandler::httpDownload() error, curl == NULL!\n");
		return std::string();
	}

	std::string body;
	setCommonOptions(curl, url, timeout, connectTimeout, &body);
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");

	const CURLcode result = curl_easy_perform(curl);
	if (result != CURLE_OK) {
		body.clear();
		Engine::debugLog("NetworkHandler::httpDownload() error, code %i!\n", static_cast<int>(result));
	} else if (const long status = responseCode(curl); status >= 400) {
		body.clear();
		Engine::debugLog("NetworkHandler::httpDownload() error, HTTP status %ld!\n", status);
	}

	curl_easy_cleanup(curl);
	return body;
}
