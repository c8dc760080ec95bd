// Fuzz target: the main client's configuration file of any bytes, searched for its
// BeatmapDirectory line. A found folder always ends in a separator.
//
// The headless engine supplies the user name ("<NULL>" from the null environment), which names
// the file; the main client's folder is a private temporary folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "ConVar.h"
#include "Engine.h"
#include "data/RovaDatabase.h"
#include "platform/NullEnvironment.h"

namespace {

const std::string &cfgPath() {
	static const std::string path = [] {
		const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("rova_legacy_cfg_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(folder);
		std::filesystem::current_path(folder);
		::setenv("SDL_VIDEODRIVER", "dummy", 1);
		::setenv("SDL_AUDIODRIVER", "dummy", 1);
		new Engine(new NullEnvironment(), "");  // lives for the whole run
		rova_folder.setValue(EngineString((folder.string() + "/").c_str()));
		return folder.string() + "/rova!." + engine->getEnvironment()->getUsername().toUtf8() + ".cfg";
	}();
	return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string &path = cfgPath();
	if (FILE *file = std::fopen(path.c_str(), "wb")) {
		std::fwrite(data, 1, size, file);
		std::fclose(file);
	}
	RovaDatabase database(nullptr);
	const std::string folder = database.parseLegacyCfgBeatmapDirectoryParameter();
	if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') std::abort();
	return 0;
}
