// The headless environment with real files and folders, for code that lists and probes the disk
// (the beatmap library's folder scan, its backups).
//
// Everything else stays null: no window, no clipboard, message boxes to the sink.
#pragma once

#include <string>
#include <vector>

#include "platform/NullEnvironment.h"
#include "platform/SDLFiles.h"

class FolderEnvironment : public NullEnvironment {
public:
	bool fileExists(std::string path) override { return SDLFiles::fileExists(path); }
	bool directoryExists(std::string path) override { return SDLFiles::directoryExists(path); }
	std::vector<std::string> getFilesInFolder(std::string folder) override { return SDLFiles::getFilesInFolder(folder); }
	std::vector<std::string> getFoldersInFolder(std::string folder) override { return SDLFiles::getFoldersInFolder(folder); }
	std::string getFolderFromFilePath(std::string path) override { return SDLFiles::getFolderFromFilePath(path); }
	std::string getFileExtensionFromFilePath(std::string path) override { return SDLFiles::getFileExtensionFromFilePath(path); }
	std::string getFileNameFromFilePath(std::string path) override { return SDLFiles::getFileNameFromFilePath(path); }
};
