// Files and folders on Linux.
#include "SDLFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace SDLFiles {

bool fileExists(const std::string &path) {
	struct stat info;
	return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool directoryExists(const std::string &path) {
	struct stat info;
	return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createDirectory(const std::string &path) {
	return !path.empty() && mkdir(path.c_str(), 0755) == 0;
}

// renameat2 with RENAME_NOREPLACE is atomic. File systems without it (some network and FUSE
// ones) get a hard link and an unlink for files, which also refuses an existing target; a folder
// there is renamed after a check, the best such a file system allows.
bool renameFile(const std::string &oldPath, const std::string &newPath) {
	if (oldPath.empty() || newPath.empty()) return false;
	if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
	if (errno != EINVAL && errno != ENOSYS) return false;

	struct stat info;
	if (lstat(oldPath.c_str(), &info) != 0) return false;
	if (!S_ISDIR(info.st_mode)) {
		if (link(oldPath.c_str(), newPath.c_str()) != 0) return false;
		if (unlink(oldPath.c_str()) != 0) {
			unlink(newPath.c_str());
			return false;
		}
		return true;
	}
	if (lstat(newPath.c_str(), &info) == 0) return false;
	return rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool deleteFile(const std::string &path) {
	return !path.empty() && unlink(path.c_str()) == 0;
}

namespace {

std::vector<std::string> listFolder(const std::string &folder, bool wantFolders) {
	std::vector<std::string> names;
	DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
	if (dir == nullptr) return names;

	const int dirFd = dirfd(dir);
	while (const dirent *entry = readdir(dir)) {
		bool isFolder;
		if (entry->d_type == DT_DIR) {
			isFolder = true;
		} else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
			struct stat info;
			isFolder = fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
		} else {
			isFolder = false;
		}
		if (isFolder == wantFolders) names.emplace_back(entry->d_name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

bool isSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace

std::vector<std::string> getFilesInFolder(const std::string &folder) { return listFolder(folder, false); }

std::vector<std::string> getFoldersInFolder(const std::string &folder) { return listFolder(folder, true); }

// The folder part keeps a root separator ("/" of "/a", "C:/" of "C:/a") and drops any other
// trailing one, so a folder path and a file path in it give the same folder.
std::string getFolderFromFilePath(const std::string &path) {
	if (path.empty()) return path;
	const size_t last = path.size() - 1;
	const char end = path[last];

	if (end == '/' || end == '\\') {
		if (last == 0 || path[last - 1] == ':') return path;
		return path.substr(0, last);
	}
	if (end == ':') return path;

	size_t i = path.size();
	while (i > 0 && !isSeparator(path[i - 1])) i--;
	if (i == 0) return std::string();
	const size_t found = i - 1;
	if (path[found] == ':') return path.substr(0, found + 1);
	if (found == 0 || path[found - 1] == ':') return path.substr(0, found + 1);
	return path.substr(0, found);
}

std::string getFileExtensionFromFilePath(const std::string &path) {
	const size_t dot = path.rfind('.');
	return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string getFileNameFromFilePath(const std::string &path) {
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace SDLFiles
