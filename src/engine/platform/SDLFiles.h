// Files and folders for the Linux environment, and the platform's path-text rules.
//
// The environment answers its file and folder questions through these functions. Paths are narrow
// UTF-8 strings handed to the C library unchanged. Two rules keep the engine's expectations on
// Linux: a rename never replaces an existing target, and directory listings come back sorted
// (byte order), since the kernel's order is arbitrary.
#pragma once

#include <string>
#include <vector>

namespace SDLFiles {

// True when something exists at the path (a folder counts).
bool fileExists(const std::string &path);
bool directoryExists(const std::string &path);
// One level, as the system call does: fails when the folder exists or its parent does not.
bool createDirectory(const std::string &path);
// Fails when the target exists; never replaces it.
bool renameFile(const std::string &oldPath, const std::string &newPath);
// Files only; a folder is not deleted.
bool deleteFile(const std::string &path);

// Names of the entries of a folder (with or without a trailing separator): the files, or the
// folders including "." and "..". A symbolic link counts as what it points at. A folder that
// cannot be read gives an empty list.
std::vector<std::string> getFilesInFolder(const std::string &folder);
std::vector<std::string> getFoldersInFolder(const std::string &folder);

// Path text, without touching the disk. "/", "\\" and ":" separate for the folder; only "/"
// for the file name; the extension is whatever follows the last ".".
std::string getFolderFromFilePath(const std::string &path);
std::string getFileExtensionFromFilePath(const std::string &path);
std::string getFileNameFromFilePath(const std::string &path);

}  // namespace SDLFiles
