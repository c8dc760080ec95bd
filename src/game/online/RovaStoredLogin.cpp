/*
 * Keeps one login in memory, mirrored in a four-line text file. load() reads the file, passes its
 * text through parse() and replaces the copy in memory, even with nothing. store() goes the other
 * way: it hashes the password, writes serialise()'s text to the file and changes the copy in
 * memory only once that write has succeeded. load(), store(), digestFor() and reset() take the
 * mutex just for their access to the shared copy, so no file work happens while it is held.
 */
#include "online/RovaStoredLogin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "AtomicFile.h"
#include "Engine.h"
#include "Environment.h"
#include "online/ParloSession.h"

namespace {

constexpr const char *HEADER = "rova login 1";
constexpr size_t MAX_FILE = 64 * 1024;

std::mutex lock;
std::optional<RovaStoredLogin::Login> stored;

// Upper-case hex digits are refused too, so parse() accepts a digest in one spelling only.
bool isDigest(const std::string &text) {
	if (text.size() != 32) return false;
	for (char c : text)
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
	return true;
}

bool fitsOnALine(const std::string &text) { return text.find('\n') == std::string::npos && text.find('\r') == std::string::npos; }

// Each missing folder of the path with mode 0700, and the last one made 0700 even when it was there.
bool makePrivateFolder(const std::string &folder) {
	// The search starts at index 1, so the leading slash of an absolute path never yields an empty
	// part: "/a/b" gives "/a", then "/a/b". At the last step slash is npos and substr returns the
	// whole path.
	for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
		const std::string part = folder.substr(0, slash);
		if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
		if (slash == std::string::npos) break;
	}
	return ::chmod(folder.c_str(), 0700) == 0;
}

std::string folderOf(const std::string &file) { return file.substr(0, file.rfind('/')); }

}  // namespace

namespace RovaStoredLogin {

std::string serialise(const Login &login) {
	return std::string(HEADER) + "\nserver " + login.server + "\nname " + login.name + "\nmd5 " + login.passwordMd5 + "\n";
}

std::optional<Login> parse(const std::string &text) {
	// Exactly four lines, each ending in "\n", in this order.
	const char *keys[] = {nullptr, "server ", "name ", "md5 "};
	std::string values[4];
	size_t start = 0;
	for (int i = 0; i < 4; i++) {
		const size_t end = text.find('\n', start);
		if (end == std::string::npos) return std::nullopt;
		const std::string line = text.substr(start, end - start);
		start = end + 1;
		if (i == 0) {
			if (line != HEADER) return std::nullopt;
			continue;
		}
		const size_t keyLength = std::strlen(keys[i]);
		if (line.compare(0, keyLength, keys[i]) != 0 || line.find('\r') != std::string::npos) return std::nullopt;
		values[i] = line.substr(keyLength);
	}
	// Text after the fourth line makes start differ from the size and rejects the file. An empty
	// name is accepted, an empty server is not.
	if (start != text.size() || !isDigest(values[3]) || values[1].empty()) return std::nullopt;
	return Login{values[1], values[2], values[3]};
}

std::string path() {
	if (env == nullptr) return {};
	const std::string data = env->getUserDataPath();
	if (data.empty()) return {};
	return data + "/rova-login/login";
}

void load() {
	std::optional<Login> found;
	const std::string file = path();
	// O_NOFOLLOW makes the open fail when the file itself is a symbolic link. An empty path counts
	// as a failed open, and both end with no stored login.
	const int fd = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd >= 0) {
		std::string text;
		char buffer[4096];
		ssize_t n;
		// The size test bounds the memory used for an oversized file to 64 KiB plus one buffer. An
		// interrupted read is tried again; another error ends the loop, and parse() judges what
		// arrived so far.
		while (text.size() <= MAX_FILE && ((n = ::read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR)))
			if (n > 0) text.append(buffer, static_cast<size_t>(n));
		::close(fd);
		found = parse(text);
		if (!found) Engine::debugLog("Rova: the stored login is unreadable, ignoring it\n");
	}
	std::lock_guard<std::mutex> guard(lock);
	stored = std::move(found);
}

const std::optional<Login> &current() { return stored; }

std::optional<std::string> digestFor(const std::string &server, const std::string &name) {
	std::lock_guard<std::mutex> guard(lock);
	if (stored && stored->server == server && stored->name == name) return stored->passwordMd5;
	return std::nullopt;
}

bool store(const std::string &server, const std::string &name, const std::string &password) {
	// 32 hex digits and the terminating zero.
	char digest[33];
	md5_hex(digest, password.data(), password.size());
	const Login login{server, name, digest};
	{
		std::lock_guard<std::mutex> guard(lock);
		if (stored == login) return true;
	}
	// A line break inside the server or the name would add lines to the file, and parse() would
	// refuse it at the next start.
	if (server.empty() || !fitsOnALine(server) || !fitsOnALine(name)) {
		Engine::debugLog("Rova: the login was not stored, its server or name is not one line\n");
		return false;
	}

	const std::string file = path();
	if (file.empty() || !makePrivateFolder(folderOf(file))) {
		Engine::debugLog("Rova Error: Couldn't store the login, no private folder for it\n");
		return false;
	}
	const std::string text = serialise(login);
	if (!AtomicFile::replace(file, text.data(), text.size(), 0600)) {
		Engine::debugLog("Rova Error: Couldn't store the login\n");
		return false;
	}
	std::lock_guard<std::mutex> guard(lock);
	stored = login;
	return true;
}

void reset() {
	std::lock_guard<std::mutex> guard(lock);
	stored.reset();
}

}  // namespace RovaStoredLogin
