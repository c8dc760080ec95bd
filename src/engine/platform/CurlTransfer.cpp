// HTTP transfers over libcurl's easy interface.
#include "CurlTransfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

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
void setCommonOptions(CURL *curl, const std::string &url, int timeout, int connectTimeout, std::string *body) {
	curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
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

}  // namespace

namespace CurlTransfer {

void globalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }

void globalCleanup() { curl_global_cleanup(); }

Result perform(const std::string &url, int timeout, int connectTimeout, bool followRedirects) {
	Result result;
	CURL *curl = curl_easy_init();
	if (curl == nullptr) return result;
	result.started = true;

	setCommonOptions(curl, url, timeout, connectTimeout, &result.body);
	if (followRedirects) {
		curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
		curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
		curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
	}

	const CURLcode code = curl_easy_perform(curl);
	result.code = static_cast<int>(code);
	if (code != CURLE_OK) result.error = curl_easy_strerror(code);
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);

	curl_easy_cleanup(curl);
	return result;
}

}  // namespace CurlTransfer
