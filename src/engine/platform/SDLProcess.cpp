// Process, user and desktop helpers on Linux.
#include "SDLProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <utility>
#include <vector>

#include "Engine.h"

// Starts helper programs without a shell, looks up the user's name and data folder, sleeps for the
// frame limiter and replaces the process on restart. URLs and folders are checked first, then
// share one spawn routine whose child ids wait in a locked list until reapChildren collects them;
// the file dialog waits for its own child and stays out of that list. A restart builds on earlier
// calls: the path recorded by getExecutablePath and the variables saved by disableInputMethod.
extern char **environ;

namespace SDLProcess {

namespace {

std::mutex g_childLock;
// Openers started but not yet collected; hold g_childLock for every access.
std::vector<pid_t> g_children;

// The variables through which an input method attaches to an SDL window on X11.
constexpr const char *kInputMethodVariables[] = {"XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE", "SDL_IM_MODULE"};
std::vector<std::pair<std::string, std::string>> g_savedInputMethod;

bool spawnOpener(const std::string &argument) {
	// "--" is not understood by xdg-open; the callers make sure the argument cannot read as an option.
	char program[] = "xdg-open";
	// The argument vector needs writable character pointers, so the const argument is copied; the
	// copy must live until posix_spawnp returns.
	std::string copy = argument;
	char *argv[] = {program, copy.data(), nullptr};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The opener must not hold our terminal input.
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

	pid_t pid = 0;
	const int result = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawnp returns the error number itself, so the message uses result and not errno.
	// Success means only that the opener was started.
	if (result != 0) {
		Engine::debugLog("SDLEnvironment: couldn't start xdg-open (%s)\n", std::strerror(result));
		return false;
	}
	std::lock_guard<std::mutex> guard(g_childLock);
	g_children.push_back(pid);
	return true;
}

// The effective user's entry of the password database, kept in `buffer`; null without one.
const passwd *ownPasswdEntry(passwd &entry, std::vector<char> &buffer) {
	buffer.resize(16384);
	passwd *found = nullptr;
	// An unknown user is no error here: the call returns 0 and leaves found null. The entry's
	// strings point into buffer, so callers keep both alive while they read them.
	if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0) return nullptr;
	return found;
}

}  // namespace

const std::string &getExecutablePath() {
	// The static is initialised once, so a failed read is remembered too and later calls keep
	// returning the empty string.
	static const std::string path = [] {
		char buffer[PATH_MAX + 1];
		// readlink writes no terminating NUL, so the string is built from the returned length.
		const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
		return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
	}();
	return path;
}

std::string getUsername() {
	passwd entry;
	std::vector<char> buffer;
	const passwd *found = ownPasswdEntry(entry, buffer);
	if (found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') return found->pw_name;
	const char *user = std::getenv("USER");
	return user != nullptr ? user : "";
}

std::string getUserDataPath() {
	const char *dataHome = std::getenv("XDG_DATA_HOME");
	// Only an absolute path is accepted; an empty or relative value falls through to HOME.
	if (dataHome != nullptr && dataHome[0] == '/') return dataHome;
	const char *home = std::getenv("HOME");
	if (home == nullptr || home[0] == '\0') {
		passwd entry;
		std::vector<char> buffer;
		const passwd *found = ownPasswdEntry(entry, buffer);
		if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') return std::string();
		return std::string(found->pw_dir) + "/.local/share";
	}
	return std::string(home) + "/.local/share";
}

// The division rounds down: 1999 becomes 1 ms, and 999 becomes 0, which yields.
void sleepMicroseconds(unsigned int microseconds) { sleepMilliseconds(microseconds / 1000); }

void yield() { sched_yield(); }

void sleepMilliseconds(unsigned int milliseconds) {
	if (milliseconds == 0) {
		sched_yield();
		return;
	}
	// Split because the nanosecond field must stay below one second: 1500 ms gives 1 s and
	// 500000000 ns.
	timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
	// A signal ends the sleep early and leaves the unslept time in remaining, so the loop sleeps
	// just the rest.
	while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
	}
}

bool isOpenableURL(const std::string &url) {
	const auto startsWith = [&](const char *scheme) {
		const size_t n = std::strlen(scheme);
		return url.size() > n && strncasecmp(url.c_str(), scheme, n) == 0;
	};
	if (!startsWith("http://") && !startsWith("https://")) return false;
	// The cast keeps UTF-8 bytes of 0x80 and above from turning negative where char is signed,
	// which would make them count as control characters.
	for (const char c : url)
		if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
	return true;
}

bool openURL(const std::string &url) {
	if (!isOpenableURL(url)) {
		Engine::debugLog("SDLEnvironment: refusing to open \"%s\", not an http or https URL\n", url.c_str());
		return false;
	}
	return spawnOpener(url);
}

bool openDirectory(const std::string &path) {
	struct stat info;
	if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
		Engine::debugLog("SDLEnvironment: refusing to open \"%s\", not a folder\n", path.c_str());
		return false;
	}
	// An absolute path can never be read as an option or a URL by the opener.
	char *absolute = realpath(path.c_str(), nullptr);
	if (absolute == nullptr) return false;
	const std::string resolved = absolute;
	std::free(absolute);
	return spawnOpener(resolved);
}

bool chooseFile(bool folder, const char *filters, const std::string &title, const std::string &initialPath,
                std::string &chosen) {
	// Cleared first so that each failing return leaves it empty.
	chosen.clear();
	std::vector<std::string> args = {"zenity", "--file-selection"};
	if (folder) args.emplace_back("--directory");
	if (!title.empty()) args.push_back("--title=" + title);
	if (!initialPath.empty()) {
		std::string start = initialPath;
		if (folder && start.back() != '/') start += '/';
		args.push_back("--filename=" + start);
	}
	// Each pass takes one pair: "Beatmaps\0*.rova;*.zip\0\0" advances 9 bytes, then 13, adds
	// "Beatmaps | *.rova *.zip" and stops at the last NUL. A description without a pattern ends
	// the list.
	for (const char *entry = filters; entry != nullptr && *entry != '\0';) {
		const std::string description = entry;
		entry += description.size() + 1;
		if (*entry == '\0') break;
		std::string patterns = entry;
		entry += patterns.size() + 1;
		for (char &c : patterns)
			if (c == ';') c = ' ';
		args.push_back("--file-filter=" + description + " | " + patterns);
	}

	// These pointers refer into the strings of args, which must not change until the spawn is
	// done.
	std::vector<char *> argv;
	for (std::string &arg : args) argv.push_back(arg.data());
	argv.push_back(nullptr);

	int output[2];
	// Both pipe ends close in the child on exec; the duplicate made on descriptor 1 does not
	// inherit the flag and stays open as its output.
	if (pipe2(output, O_CLOEXEC) != 0) return false;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, output[1], 1);
	pid_t pid = 0;
	const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The parent must drop its write end before reading, or read would never report the end of the
	// output.
	close(output[1]);
	if (result != 0) {
		close(output[0]);
		Engine::debugLog("SDLEnvironment: no file dialog available (zenity: %s)\n", std::strerror(result));
		return false;
	}

	std::string text;
	char buffer[4096];
	// The pipe is drained before waiting for the child, which could otherwise block on a full pipe
	// while we wait for it. An interrupted read is retried.
	for (;;) {
		const ssize_t n = read(output[0], buffer, sizeof(buffer));
		if (n > 0) text.append(buffer, static_cast<size_t>(n));
		else if (n == 0 || errno != EINTR) break;
	}
	close(output[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
	if (text.empty()) return false;
	chosen = folder ? text + "/skin.ini" : text;
	return true;
}

void reapChildren() {
	std::lock_guard<std::mutex> guard(g_childLock);
	// The index moves on only when nothing was erased, since erasing shifts the next child into
	// the same slot.
	for (size_t i = 0; i < g_children.size();) {
		const pid_t result = waitpid(g_children[i], nullptr, WNOHANG);
		// With WNOHANG a result of 0 means still running, so the id stays. ECHILD means there is
		// no such child to wait for, so it is dropped.
		if (result == g_children[i] || (result < 0 && errno == ECHILD))
			g_children.erase(g_children.begin() + static_cast<std::ptrdiff_t>(i));
		else
			i++;
	}
}

void disableInputMethod() {
	for (const char *name : kInputMethodVariables) {
		const char *value = std::getenv(name);
		if (value == nullptr) continue;
		// The value is copied before unsetenv, which may invalidate the pointer from getenv.
		// Variables that were not set are not saved, so restoring does not create them.
		g_savedInputMethod.emplace_back(name, value);
		unsetenv(name);
	}
}

void restoreInputMethod() {
	for (const auto &[name, value] : g_savedInputMethod) setenv(name.c_str(), value.c_str(), 1);
	g_savedInputMethod.clear();
}

void closeDescriptorsOnExec() {
	DIR *dir = opendir("/proc/self/fd");
	if (dir == nullptr) {
		// Without /proc, walk the whole descriptor range.
		const long maxFd = sysconf(_SC_OPEN_MAX);
		for (long fd = 3; fd < (maxFd > 0 ? maxFd : 1024); fd++) {
			const int flags = fcntl(static_cast<int>(fd), F_GETFD);
			if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
		}
		return;
	}
	// The listing's own descriptor is skipped; closedir closes it below.
	const int own = dirfd(dir);
	while (const dirent *entry = readdir(dir)) {
		char *end = nullptr;
		const long fd = std::strtol(entry->d_name, &end, 10);
		// Entries that are not whole numbers, such as "." and "..", are passed over along with the
		// standard streams.
		if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own) continue;
		const int flags = fcntl(static_cast<int>(fd), F_GETFD);
		if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
	}
	closedir(dir);
}

void restartExecutable() {
	const std::string &path = getExecutablePath();
	if (path.empty()) {
		Engine::debugLog("SDLEnvironment: couldn't restart, the executable path is unknown\n");
		return;
	}
	restoreInputMethod();
	// Descriptors are marked rather than closed, so they still work in this process if execv
	// fails.
	closeDescriptorsOnExec();
	std::string copy = path;
	char *argv[] = {copy.data(), nullptr};
	execv(path.c_str(), argv);
	Engine::debugLog("SDLEnvironment: couldn't restart \"%s\" (%s)\n", path.c_str(), std::strerror(errno));
}

}  // namespace SDLProcess
