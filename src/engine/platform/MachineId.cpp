// The machine identifier file.
#include "MachineId.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace {

// Keeps one random identifier per folder in a file and returns the same one on later calls. A
// valid stored id is returned at once; otherwise a new one is drawn, written to a temporary file
// and linked into place. When that fails, the file is read again, as another process may have made
// it meanwhile.
constexpr size_t ID_LENGTH = 32;

bool isValidId(const std::string &text) {
	if (text.size() != ID_LENGTH) return false;
	for (char c : text)
		if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
	return true;
}

std::string readId(const std::string &path) {
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) return {};
	char buffer[ID_LENGTH + 1];
	const ssize_t got = ::read(fd, buffer, sizeof(buffer));
	::close(fd);
	// A shorter file is rejected, while anything after the 32nd character, such as a line end, is
	// ignored.
	if (got < static_cast<ssize_t>(ID_LENGTH)) return {};
	std::string id(buffer, ID_LENGTH);
	return isValidId(id) ? id : std::string();
}

// Each missing folder of the path, as `mkdir -p` would.
bool makeFolders(const std::string &folder) {
	// The search starts at 1 to step over a leading slash: "/a/b" makes "/a", then "/a/b".
	for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
		const std::string part = folder.substr(0, slash);
		if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
		if (slash == std::string::npos) return true;
	}
}

}  // namespace

namespace MachineId {

std::string get(const std::string &folder) {
	if (folder.empty()) return {};
	const std::string path = folder + "/machine-id";
	std::string id = readId(path);
	if (!id.empty()) return id;

	unsigned char random[ID_LENGTH / 2];
	if (::getrandom(random, sizeof(random), 0) != static_cast<ssize_t>(sizeof(random))) return {};
	static const char HEX[] = "0123456789abcdef";
	for (unsigned char byte : random) {
		// High half first, so the byte 0xaf becomes "af" and 16 bytes give 32 digits.
		id += HEX[byte >> 4];
		id += HEX[byte & 0xf];
	}
	if (!makeFolders(folder)) return {};

	// Written beside the final name and renamed, so a reader never sees half an id; a racing
	// first start keeps whichever id landed first.
	const std::string temporary = path + ".new." + std::to_string(::getpid());
	const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0) return {};
	const bool written = ::write(fd, id.data(), id.size()) == static_cast<ssize_t>(id.size()) && ::fsync(fd) == 0;
	::close(fd);
	// link fails when the target exists, where a rename would replace it, so an id already in use
	// is not overwritten.
	if (!written || ::link(temporary.c_str(), path.c_str()) != 0) {
		::unlink(temporary.c_str());
		return readId(path);
	}
	::unlink(temporary.c_str());
	return id;
}

}  // namespace MachineId
