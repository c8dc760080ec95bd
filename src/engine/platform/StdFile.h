// The file implementation on Linux: standard streams over descriptors opened close-on-exec.
//
// Beatmaps, skins and the main client's databases name their files in any letter case, written on
// a case-insensitive file system; ext4 is case-sensitive, so a path that is missing for reading is
// looked up again component by component, ignoring case.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "File.h"

class StdFile : public BaseFile {
public:
	StdFile(std::string filePath, File::TYPE type);
	~StdFile() override;

	bool canRead() const override;
	bool canWrite() const override;

	void write(const unsigned char *buffer, size_t size) override;

	std::string readLine() override;
	const unsigned char *readFile() override;

	size_t getFileSize() const override { return m_iFileSize; }

	// The existing path that matches path when letter case is ignored in every component (the
	// path itself when it exists); empty when there is none. Among several matches in one folder
	// the first in byte order wins.
	static std::string findPathIgnoringCase(const std::string &path);

private:
	bool openForReading();
	bool openForWriting();

	std::string m_sFilePath;
	bool m_bReady = false;
	bool m_bRead;

	// The stream buffers own their descriptors; the streams read and write through them.
	std::unique_ptr<std::streambuf> m_inBuffer;
	std::unique_ptr<std::streambuf> m_outBuffer;
	std::istream m_ifstream{nullptr};
	std::ostream m_ofstream{nullptr};

	size_t m_iFileSize = 0;
	std::unique_ptr<unsigned char[]> m_fullBuffer;  // the whole file, once read
	bool m_bFullBufferFilled = false;
};
