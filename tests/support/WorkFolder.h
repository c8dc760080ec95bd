// A working folder of a test's own: made empty and entered on construction, left and removed
// again at the end, so files the code under test writes beside itself stay the test's.
#pragma once

#include <filesystem>
#include <string>

class WorkFolder {
public:
	explicit WorkFolder(const std::string &name) : home(std::filesystem::current_path()), root(home / name) {
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root);
		std::filesystem::current_path(root);
	}
	~WorkFolder() {
		std::filesystem::current_path(home);
		std::filesystem::remove_all(root);
	}
	WorkFolder(const WorkFolder &) = delete;
	WorkFolder &operator=(const WorkFolder &) = delete;

	std::filesystem::path home;
	std::filesystem::path root;
};
