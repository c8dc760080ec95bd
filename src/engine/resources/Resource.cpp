// The two-half resource base and its file check.
#include "Resource.h"

#include <sys/stat.h>

#include <cctype>

#include "Engine.h"

namespace {

bool fileExists(const std::string &path) {
	struct stat info;
	return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void toUpper(std::string &text, size_t from, size_t to) {
	for (size_t i = from; i < to; i++) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

void toLower(std::string &text, size_t from, size_t to) {
	for (size_t i = from; i < to; i++) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

// Beatmaps and skins name their files in any case, and the file system is case-sensitive. Try,
// in place: the extension in upper case; then also the base name in lower case; and finally the
// whole file name in lower case (not tested: the loader reports it if it is still missing).
void tryCaseVariants(std::string &path) {
	const size_t slash = path.rfind('/');
	const size_t nameStart = (slash == std::string::npos ? 0 : slash + 1);
	size_t dot = path.rfind('.');
	if (dot != std::string::npos && dot < nameStart) dot = std::string::npos;  // a dot in a folder name

	if (dot != std::string::npos) {
		toUpper(path, dot + 1, path.size());
		if (fileExists(path)) return;

		toLower(path, nameStart, dot);
		if (fileExists(path)) return;
	}

	toLower(path, nameStart, path.size());
}

}  // namespace

Resource::Resource() = default;

Resource::Resource(std::string filePath) : m_sFilePath(std::move(filePath)) {
	if (!m_sFilePath.empty() && !fileExists(m_sFilePath)) {
		Engine::debugLog("Resource Warning: File %s does not exist!\n", m_sFilePath.c_str());
		tryCaseVariants(m_sFilePath);
	}
}

void Resource::reload() {
	release();
	initAsync();
	init();
}

void Resource::release() {
	destroy();
	m_bReady = false;
	m_bAsyncReady = false;
}
