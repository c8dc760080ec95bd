// File: the owner of a file implementation.
#include "File.h"

#include "platform/StdFile.h"

// Forwards file access to a single owned implementation and adds reading a whole file as text.
File::File(std::string filePath, TYPE type) : m_file(std::make_unique<StdFile>(std::move(filePath), type)) {}

File::~File() = default;

std::string File::findPathIgnoringCase(const std::string &path) { return StdFile::findPathIgnoringCase(path); }

std::string File::readString() {
	const size_t size = getFileSize();
	if (size < 1) return std::string();
	const unsigned char *data = readFile();
	if (data == nullptr) return std::string();
	// The size is passed explicitly because the buffer has no terminating zero; zero bytes inside
	// the file are kept.
	return std::string(reinterpret_cast<const char *>(data), size);
}
