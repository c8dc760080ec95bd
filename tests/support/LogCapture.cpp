// Standard-output capture for tests: fd 1 is pointed at an unlinked temporary file.
#include "support/LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// The flush comes before the switch, so text buffered earlier still goes to the real output and
// not into the capture.
LogCapture::LogCapture() {
	std::fflush(stdout);
	char path[] = "/tmp/rova-logcapture-XXXXXX";
	captureFd = mkstemp(path);
	if (captureFd < 0) return;
	// The open descriptor keeps the nameless file alive until it is closed.
	unlink(path);
	savedStdout = dup(STDOUT_FILENO);
	dup2(captureFd, STDOUT_FILENO);
}

LogCapture::~LogCapture() {
	if (captureFd < 0) return;
	std::fflush(stdout);
	dup2(savedStdout, STDOUT_FILENO);
	close(savedStdout);
	close(captureFd);
}

std::string LogCapture::text() {
	std::string out;
	if (captureFd < 0) return out;
	std::fflush(stdout);
	char buffer[4096];
	long long offset = readOffset;
	for (;;) {
		// pread leaves the file offset alone; fd 1 shares that offset, so moving it would misplace
		// later writes.
		const ssize_t n = pread(captureFd, buffer, sizeof(buffer), offset);
		if (n <= 0) break;
		out.append(buffer, static_cast<size_t>(n));
		offset += n;
	}
	return out;
}

std::vector<std::string> LogCapture::lines() {
	std::vector<std::string> result;
	const std::string all = text();
	size_t start = 0;
	while (start < all.size()) {
		const size_t end = all.find('\n', start);
		// "a\nb" gives "a" and "b", while "a\n" gives just "a".
		if (end == std::string::npos) {
			result.push_back(all.substr(start));
			break;
		}
		result.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return result;
}

void LogCapture::clear() {
	std::fflush(stdout);
	// Nothing is truncated; later reads merely start at the present end.
	const off_t end = lseek(captureFd, 0, SEEK_END);
	if (end >= 0) readOffset = end;
}
