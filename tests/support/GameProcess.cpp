// Starting, watching and ending the game binary.
#include "support/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

// Runs the game as a child process inside a temporary folder and gives a test its output and wait
// status. The constructor builds the folder, optionally copies the binary there and then spawns
// it. All methods share pid: above zero it means a child not yet reaped, which may already have
// ended. waitForExit and terminate reap the child and set pid back to -1, and only then can
// startAgain spawn again in the same folder. The destructor kills and reaps a remaining child
// before deleting the folder.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// A scratch copy of the run folder's layout: links to the assets the game reads, the demo songs
// (read only) or an empty song folder, an empty skins folder and the configuration the build writes.
std::string makeScratchRunFolder(const std::string &extraConfig, const std::vector<std::string> &copyIn, GameProcess::Library library) {
	// mkdtemp overwrites the X characters in place, so this must be a writable array.
	char pattern[] = "/tmp/rova_game_XXXXXX";
	if (mkdtemp(pattern) == nullptr) return std::string();
	const fs::path root = pattern;
	const fs::path run = fs::absolute(fs::path(GameProcess::BINARY).parent_path());
	std::error_code ignored;
	// The link targets are canonical, hence absolute, because a relative target would be resolved
	// from the scratch folder.
	for (const char *assets : {"fonts", "shaders", "materials"})
		if (fs::exists(run / assets)) fs::create_directory_symlink(fs::canonical(run / assets), root / assets, ignored);
	fs::create_directories(root / "data" / "Skins", ignored);
	if (library == GameProcess::Library::EMPTY)
		fs::create_directories(root / "data" / "Songs", ignored);
	else if (fs::exists(run / "data" / "Songs"))
		fs::create_directory_symlink(fs::canonical(run / "data" / "Songs"), root / "data" / "Songs", ignored);
	fs::create_directories(root / "cfg", ignored);
	std::ofstream(root / "cfg" / "underride.cfg") << "rova_folder " << (root / "data").string() << "/\n" << extraConfig;
	for (const std::string &file : copyIn) {
		// "source:target" puts the file at the target path inside the working folder.
		const size_t colon = file.find(':');
		// Without a colon, "a/b.txt" lands at the root as "b.txt"; "a/b.txt:cfg/c.txt" lands at
		// "cfg/c.txt".
		const fs::path source = file.substr(0, colon);
		const fs::path target = colon == std::string::npos ? root / source.filename() : root / file.substr(colon + 1);
		fs::create_directories(target.parent_path(), ignored);
		fs::copy_file(source, target, fs::copy_options::overwrite_existing, ignored);
	}
	fs::create_directories(root / "xdg", ignored);
	return root.string();
}

}  // namespace

GameProcess::GameProcess(std::string outputPath, const std::string &extraConfig, const std::vector<std::string> &copyIn, Library library,
                         bool installedCopy)
    : outputPath(fs::absolute(outputPath).string()), scratch(makeScratchRunFolder(extraConfig, copyIn, library)) {
	if (scratch.empty()) return;
	// The child changes folder before the binary is executed, so a relative path would no longer
	// find it.
	binary = fs::absolute(BINARY).string();
	if (installedCopy) {
		std::error_code ignored;
		const std::string copy = scratch + "/rova";
		fs::copy_file(binary, copy, fs::copy_options::overwrite_existing, ignored);
		fs::permissions(copy, fs::perms(0755), ignored);
		binary = copy;
	}
	spawn();
}

bool GameProcess::startAgain(const std::string &newOutputPath) {
	if (pid > 0 || scratch.empty()) return false;
	outputPath = fs::absolute(newOutputPath).string();
	spawn();
	return pid > 0;
}

void GameProcess::spawn() {
	// The inherited environment, with the user data folder moved into the scratch folder.
	std::vector<std::string> variables;
	// An inherited XDG_DATA_HOME is dropped, since two entries of one name would leave it open
	// which one the game reads.
	for (char **v = environ; *v != nullptr; v++)
		if (std::strncmp(*v, "XDG_DATA_HOME=", 14) != 0) variables.emplace_back(*v);
	variables.push_back("XDG_DATA_HOME=" + scratch + "/xdg");
	std::vector<char *> envp;
	// Pointers are taken only once the vector is complete, because growing it could move the
	// strings.
	for (std::string &v : variables) envp.push_back(v.data());
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, this->outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addchdir_np(&actions, scratch.c_str());
	char *argv[] = {const_cast<char *>(binary.c_str()), const_cast<char *>("-noime"), const_cast<char *>("-nodpi"), nullptr};
	if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
	posix_spawn_file_actions_destroy(&actions);
}

GameProcess::~GameProcess() {
	if (pid > 0) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	std::error_code ignored;
	if (!scratch.empty()) fs::remove_all(scratch, ignored);
}

std::string GameProcess::output() const {
	std::ifstream in(outputPath);
	return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool GameProcess::waitForOutput(const std::string &text, int milliseconds) const {
	// Each round rereads the whole file, so text written before the call also counts. With 100 ms
	// it looks at 0 and 50; with 0 it never looks.
	for (int waited = 0; waited < milliseconds; waited += 50) {
		if (output().find(text) != std::string::npos) return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return false;
}

int GameProcess::waitForExit(int milliseconds) {
	if (pid <= 0) return -1;
	// The limit is inclusive, so 0 ms still checks once. WNOHANG returns 0 while the child runs,
	// which leaves pid untouched.
	for (int waited = 0; waited <= milliseconds; waited += 50) {
		int status = 0;
		if (waitpid(pid, &status, WNOHANG) == pid) {
			pid = -1;
			return status;
		}
		usleep(50 * 1000);
	}
	return -1;
}

int GameProcess::terminate() {
	if (pid <= 0) return -1;
	kill(pid, SIGTERM);
	int status = 0;
	// This wait has no time limit: it blocks until the game has acted on the signal.
	const pid_t ended = waitpid(pid, &status, 0);
	pid = -1;
	return ended > 0 ? status : -1;
}
