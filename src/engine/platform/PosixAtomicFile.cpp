// Atomic replacement on POSIX: write a temporary beside the target, fsync it, rename(2) it over the
// target (atomic within one file system), then fsync the folder so that the rename survives a
// power loss too.
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Engine.h"

namespace {

bool writeAll(int fd, const unsigned char *bytes, size_t size) {
	size_t written = 0;
	while (written < size) {
		const ssize_t n = ::write(fd, bytes + written, size - written);
		if (n < 0 && errno == EINTR) continue;
		if (n <= 0) {
			if (n == 0) errno = EIO;
			return false;
		}
		written += static_cast<size_t>(n);
	}
	return true;
}

std::string folderOf(const std::string &path) {
	const size_t slash = path.rfind('/');
	if (slash == std::string::npos) return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool AtomicFile::replace(const std::string &path, const void *data, size_t size, unsigned mode) {
	// Unique per process and call, so that concurrent saves never share a temporary.
	static std::atomic<unsigned> counter{0};
	const std::string temporary = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);

	const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
	if (fd < 0) {
		Engine::debugLog("AtomicFile::replace() error, cannot create \"%s\": %s\n", temporary.c_str(), std::strerror(errno));
		return false;
	}

	const char *failed = nullptr;
	int error = 0;
	if (size > 0 && !writeAll(fd, static_cast<const unsigned char *>(data), size)) {
		failed = "write";
		error = errno;
	} else if (::fsync(fd) != 0) {
		failed = "fsync";
		error = errno;
	}
	if (::close(fd) != 0 && failed == nullptr) {
		failed = "close";
		error = errno;
	}
	if (failed == nullptr && std::rename(temporary.c_str(), path.c_str()) != 0) {
		failed = "rename";
		error = errno;
	}
	if (failed != nullptr) {
		::unlink(temporary.c_str());
		Engine::debugLog("AtomicFile::replace() error, %s failed for \"%s\": %s\n", failed, path.c_str(), std::strerror(error));
		return false;
	}

	// The new content is in place whatever happens now; syncing the folder makes the rename
	// itself durable. A folder that cannot be synced is logged, not a failed save.
	const std::string folder = folderOf(path);
	const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dirFd < 0 || ::fsync(dirFd) != 0)
		Engine::debugLog("AtomicFile::replace() warning, cannot sync the folder \"%s\": %s\n", folder.c_str(), std::strerror(errno));
	if (dirFd >= 0) ::close(dirFd);
	return true;
}
