// Fuzz target: any bytes as an update package that passed its signature check. The install may
// refuse it, but every file it leaves must lie inside the installation folder, nothing may be a
// link, and a refused package leaves the executable as it was.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "RovaUpdateHandler.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const fs::path root = fs::temp_directory_path() / ("update_package_fuzz." + std::to_string(getpid()));
	const fs::path install = root / "install";
	fs::remove_all(root);
	fs::create_directories(install);
	std::ofstream(install / "rova") << "old";

	RovaUpdateHandler handler;
	handler.setInstallFolder(install.string());
	handler.setExecutablePath((install / "rova").string());
	const bool installed = handler.installUpdate(std::string(reinterpret_cast<const char *>(data), size));

	for (const auto &entry : fs::recursive_directory_iterator(root)) {
		if (entry.is_symlink()) __builtin_trap();
		if (entry.path() == install) continue;
		if (std::mismatch(install.begin(), install.end(), entry.path().begin(), entry.path().end()).first != install.end()) __builtin_trap();
	}
	if (!installed) {
		std::ifstream in(install / "rova");
		std::string old;
		in >> old;
		if (old != "old" || fs::exists(install / "rova.old")) __builtin_trap();
	}
	fs::remove_all(root);
	return 0;
}
