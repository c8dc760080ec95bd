// The headless environment with real files and folders, for code that lists and probes the disk
// (the beatmap library's folder scan, its backups, the replay folders).
//
// Everything else stays null: no window, no clipboard, message boxes to the sink. The file
// answers alone (`WithFolders`) go on top of any other test environment.
#pragma once

#include <string>
#include <vector>

#include "platform/NullEnvironment.h"
#include "platform/SDLFiles.h"

template <class Base>
class WithFolders : public Base {
public:
	using Base::Base;
	bool fileExists(std::string path) override { return SDLFiles::fileExists(path); }
	bool directoryExists(std::string path) override { return SDLFiles::directoryExists(path); }
	bool createDirectory(std::string path) override { return SDLFiles::createDirectory(path); }
	std::vector<std::string> getFilesInFolder(std::string folder) override { return SDLFiles::getFilesInFolder(folder); }
	std::vector<std::string> getFoldersInFolder(std::string folder) override { return SDLFiles::getFoldersInFolder(folder); }
	std::string getFolderFromFilePath(std::string path) override { return SDLFiles::getFolderFromFilePath(path); }
	std::string getFileExtensionFromFilePath(std::string path) override { return SDLFiles::getFileExtensionFromFilePath(path); }
	std::string getFileNameFromFilePath(std::string path) override { return SDLFiles::getFileNameFromFilePath(path); }
};

class FolderEnvironment : public WithFolders<NullEnvironment> {};
