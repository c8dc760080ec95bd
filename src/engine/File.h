// The engine's handle on one file on disk, opened for reading or for writing.
//
// Read mode measures the file at open and refuses directories, empty files and files above the
// `file_size_max` limit; the content is then handed out line by line or as one buffer. Write mode
// truncates the file at open and appends blocks of bytes. `File` owns one `BaseFile`
// implementation; `StdFile` (platform/StdFile.h) is the only one. A `File` is used by one thread
// at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class BaseFile {
public:
	virtual ~BaseFile() = default;

	virtual bool canRead() const = 0;
	virtual bool canWrite() const = 0;

	virtual void write(const unsigned char *buffer, size_t size) = 0;

	// The next line without its line end ("\n", and a "\r" before it); empty when nothing can be
	// read.
	virtual std::string readLine() = 0;
	// The whole file, kept by the implementation (not zero-terminated); null on failure.
	virtual const unsigned char *readFile() = 0;

	virtual size_t getFileSize() const = 0;
};

class File {
public:
	enum class TYPE : int {
		READ = 0,
		WRITE = 1,
	};

	File(std::string filePath, TYPE type);
	virtual ~File();
	File(const File &) = delete;
	File &operator=(const File &) = delete;

	bool canRead() const { return m_file->canRead(); }
	bool canWrite() const { return m_file->canWrite(); }

	void write(const unsigned char *buffer, size_t size) { m_file->write(buffer, size); }

	std::string readLine() { return m_file->readLine(); }
	// The whole file as text; empty when the file is empty or cannot be read.
	std::string readString();
	const unsigned char *readFile() { return m_file->readFile(); }

	size_t getFileSize() const { return m_file->getFileSize(); }

	// The existing path that matches path when letter case is ignored in every component (the
	// path itself when it exists), empty when there is none: user content names its files in any
	// case, and the file system minds it.
	static std::string findPathIgnoringCase(const std::string &path);

private:
	std::unique_ptr<BaseFile> m_file;
};
