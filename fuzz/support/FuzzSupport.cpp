// The fuzz targets' shared helpers.
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Engine.h"
#include "platform/NullEnvironment.h"

namespace fuzz {

namespace {

// Plain storage, so the folder's name is still there when the exit handler removes it.
char scratchPath[4096];

void removeScratchFolder() {
	std::error_code ignored;
	std::filesystem::remove_all(scratchPath, ignored);
}

std::string makeScratchFolder() {
	const std::string pattern = (std::filesystem::temp_directory_path() / "rova-fuzz-XXXXXX").string();
	if (pattern.size() >= sizeof scratchPath) std::abort();
	std::memcpy(scratchPath, pattern.c_str(), pattern.size() + 1);
	if (mkdtemp(scratchPath) == nullptr) {
		std::perror("fuzz: mkdtemp");
		std::abort();
	}
	std::atexit(removeScratchFolder);
	return std::string(scratchPath) + "/";
}

}  // namespace

const std::string &scratchFolder() {
	static const std::string folder = makeScratchFolder();
	return folder;
}

std::string writeScratchFile(const std::string &name, const uint8_t *data, size_t size) {
	const std::string path = scratchFolder() + name;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
	if (!out) {
		std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
		std::abort();
	}
	return path;
}

void startHeadlessEngine() {
	if (engine != nullptr) return;
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	if (chdir(scratchFolder().c_str()) != 0) {
		std::perror("fuzz: chdir");
		std::abort();
	}
	// Kept for the whole run (reachable, so the leak check ignores it): the fuzzer ends the
	// process without unwinding.
	static Engine *headless = new Engine(new NullEnvironment(), "");
	(void)headless;
}

void checkFailed(const char *condition, const char *file, int line) {
	std::fprintf(stderr, "fuzz: check failed at %s:%d: %s\n", file, line, condition);
	std::abort();
}

}  // namespace fuzz
