// HTTP transfers over libcurl's easy interface.
#include "CurlTransfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace {

// Runs each HTTP request as one blocking call on its own libcurl easy handle and gathers the
// outcome in a Result. A Transfer on the stack of perform ties the Request to that Result, and
// libcurl hands its address to the body, header and progress callbacks while curl_easy_perform
// runs. A callback stops the transfer through its return value and leaves the reason as a flag in
// the Result, because libcurl's code alone would not tell. globalInit belongs before the first
// transfer and globalCleanup after the last.
constexpr const char *CA_BUNDLE_FILE = "curl-ca-bundle.crt";
constexpr long MAX_REDIRECTS = 5;

struct Transfer {
	const CurlTransfer::Request *request;
	CurlTransfer::Result *result;
};

size_t curlWriteCallback(void *contents, size_t size, size_t count, void *userData) {
	Transfer *transfer = static_cast<Transfer *>(userData);
	const size_t bytes = size * count;
	const size_t limit = transfer->request->maxBytes;
	// The check comes before the append, so the body never grows past the limit: with maxBytes 100
	// and 90 bytes held, a chunk of 10 is kept, while one of 11 is dropped whole.
	if (limit > 0 && transfer->result->body.size() + bytes > limit) {
		transfer->result->tooLarge = true;
		return 0;  // aborts the transfer
	}
	transfer->result->body.append(static_cast<const char *>(contents), bytes);
	return bytes;
}

std::string trimmed(std::string text) {
	// std::isspace is undefined for negative values, hence the unsigned char parameter. A text of
	// blanks only is emptied by the first erase, and the second then has nothing to do.
	const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
	text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
	text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
	return text;
}

// One header line a time; the status line and the blank end line have no colon and are skipped.
size_t curlHeaderCallback(char *buffer, size_t size, size_t count, void *userData) {
	Transfer *transfer = static_cast<Transfer *>(userData);
	const size_t bytes = size * count;
	const std::string line(buffer, bytes);
	const size_t colon = line.find(':');
	// Only the first colon splits, so a value may hold more of them: "Content-Type: a:b\r\n" is
	// stored as "content-type" and "a:b", the line end going with the trim.
	if (colon != std::string::npos) {
		std::string name = trimmed(line.substr(0, colon));
		std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
		transfer->result->headers.emplace_back(std::move(name), trimmed(line.substr(colon + 1)));
	}
	return bytes;
}

int curlProgressCallback(void *userData, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
	Transfer *transfer = static_cast<Transfer *>(userData);
	if (transfer->request->onProgress)
		transfer->request->onProgress(static_cast<size_t>(std::max<curl_off_t>(downloadTotal, 0)), static_cast<size_t>(std::max<curl_off_t>(downloaded, 0)));
	// Tested after onProgress, so a flag raised inside that callback stops the transfer in the
	// same round. Any non-zero return makes libcurl abort.
	if (transfer->request->cancel != nullptr && transfer->request->cancel->load()) {
		transfer->result->cancelled = true;
		return 1;
	}
	return 0;
}

bool bundleFileExists() {
	struct stat info;
	return ::stat(CA_BUNDLE_FILE, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

namespace CurlTransfer {

void globalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }

void globalCleanup() { curl_global_cleanup(); }

const std::string *Result::header(const std::string &name) const {
	for (const auto &field : headers)
		if (field.first == name) return &field.second;
	return nullptr;
}

// Peer and host verification are libcurl's defaults; they are set anyway so that no build option
// can turn them off. Without a bundle file the system store is used, and a missing store fails
// the transfer.
Result perform(const Request &request) {
	Result result;
	CURL *curl = curl_easy_init();
	// The code is still 0 here, which reads as success, so callers must look at started first.
	if (curl == nullptr) return result;
	result.started = true;

	Transfer transfer{&request, &result};
	curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
	// Covers the first URL only; redirect targets have their own list below, so a plain http
	// request may move on to https but not to http again.
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
	curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeout));
	curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeout));
	// Keeps libcurl from using signals for its timeouts, which would not suit calls on several
	// threads.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curlWriteCallback);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
	curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, curlHeaderCallback);
	curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
	if (bundleFileExists()) curl_easy_setopt(curl, CURLOPT_CAINFO, CA_BUNDLE_FILE);
	if (request.lowSpeedBytes > 0 && request.lowSpeedSeconds > 0) {
		curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytes);
		curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.lowSpeedSeconds);
	}
	if (request.cancel != nullptr || request.onProgress) {
		curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, curlProgressCallback);
		curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
		// libcurl leaves progress reports off by default, and without this the callback would
		// never run, so neither would the cancel check.
		curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	}
	if (request.followRedirects) {
		curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
		curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
		curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
	}
	if (!request.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
	curl_mime *mime = nullptr;
	if (!request.form.empty()) {
		mime = curl_mime_init(curl);
		for (const FormPart &part : request.form) {
			curl_mimepart *field = curl_mime_addpart(mime);
			curl_mime_name(field, part.name.c_str());
			// libcurl copies the data, and the explicit size lets it contain zero bytes.
			curl_mime_data(field, part.data.data(), part.data.size());
			if (part.isFile) {
				curl_mime_filename(field, part.fileName.c_str());
				curl_mime_type(field, "application/octet-stream");
			}
		}
		curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
	} else if (request.post) {
		curl_easy_setopt(curl, CURLOPT_POST, 1L);
		// libcurl keeps only this pointer, so request.body must stay unchanged until the transfer
		// ends; the size below lets the body contain zero bytes.
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
		curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
	}
	curl_slist *headerList = nullptr;
	for (const std::string &line : request.headers) headerList = curl_slist_append(headerList, line.c_str());
	// libcurl would add "Expect: 100-continue" to larger bodies and wait for the server's go.
	if (request.post || mime != nullptr) headerList = curl_slist_append(headerList, "Expect:");
	if (headerList != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

	const CURLcode code = curl_easy_perform(curl);
	result.code = static_cast<int>(code);
	if (code != CURLE_OK) result.error = curl_easy_strerror(code);
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);

	// The handle goes first because it still refers to the form and the header list. Both of the
	// other calls accept null, so no case needs its own clean-up path.
	curl_easy_cleanup(curl);
	curl_mime_free(mime);
	curl_slist_free_all(headerList);
	return result;
}

bool escape(const std::string &text, std::string &out) {
	CURL *curl = curl_easy_init();
	if (curl == nullptr) return false;
	// A length of 0 makes libcurl measure the text itself, which still gives an empty result for
	// an empty string.
	char *escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
	const bool ok = escaped != nullptr;
	if (ok) out = escaped;
	curl_free(escaped);
	curl_easy_cleanup(curl);
	return ok;
}

Result perform(const std::string &url, int timeout, int connectTimeout, bool followRedirects) {
	Request request;
	request.url = url;
	request.timeout = timeout;
	request.connectTimeout = connectTimeout;
	request.followRedirects = followRedirects;
	// What is not set here keeps the Request defaults: plain http is allowed and the reply size
	// has no limit.
	return perform(request);
}

}  // namespace CurlTransfer
