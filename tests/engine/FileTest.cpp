// Reading and writing files: the open checks, lines, whole-file reads and case-variant lookup.
#include "File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConVar.h"
#include "platform/StdFile.h"
#include "support/LogCapture.h"
#include "support/ReadFile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder named after it, so files from one test can't satisfy another. The size
// limit is a console variable that outlives the test, so TearDown puts its default back before the
// next test opens a file.
class FileTest : public ::testing::Test {
protected:
	void SetUp() override {
		dir = fs::path("filetest_tmp") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
		// Leftovers of an interrupted run would otherwise still be found by the lookup and
		// missing-file tests.
		fs::remove_all(dir);
		fs::create_directories(dir);
		sizeMax = convar->getConVarByName("file_size_max", false);
		ASSERT_NE(sizeMax, nullptr);
	}
	void TearDown() override {
		sizeMax->setValue(sizeMax->getDefaultFloat());
		fs::remove_all(dir);
	}

	std::string path(const std::string &name) const { return (dir / name).string(); }

	// Creates the parent folders, so a nested name like "Songs/Artist - Title/Normal.ROVA" works.
	// The stream is a temporary that closes at the end of its statement, so the content is on disk
	// before the caller opens the returned path. Binary mode keeps "\r\n" and the byte count as
	// given.
	std::string put(const std::string &name, const std::string &content) const {
		const std::string p = path(name);
		fs::create_directories(fs::path(p).parent_path());
		std::ofstream(p, std::ios::binary) << content;
		return p;
	}

	fs::path dir;
	ConVar *sizeMax = nullptr;
};

}  // namespace

TEST_F(FileTest, LinesLoseTheirEndsAndTheLastLineNeedsNone) {
	struct Case {
		const char *content;
		std::vector<std::string> lines;  // what readLine returns while canRead holds
		bool emptyReadAtEnd;             // a final empty read ends it (file ends with a line end)
	};
	const Case cases[] = {
	    {"a\r\nb\r\n", {"a", "b"}, true},
	    {"a\nb", {"a", "b"}, false},
	    {"one\r\n\r\nthree", {"one", "", "three"}, false},
	    {"x\r", {"x"}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.content);
		File f(put("lines.txt", c.content), File::TYPE::READ);
		std::vector<std::string> got;
		while (f.canRead()) got.push_back(f.readLine());
		// After the "b" of "a\r\nb\r\n" the end has not been noticed yet, so canRead still holds
		// and one more readLine returns "". In "a\nb" reading "b" already meets the end, and the
		// loop stops after two lines.
		if (c.emptyReadAtEnd) {
			// back() and pop_back() on an empty vector are undefined, so this check has to end the
			// test first.
			ASSERT_FALSE(got.empty());
			EXPECT_EQ(got.back(), "");
			got.pop_back();
		}
		EXPECT_EQ(got, c.lines);
		EXPECT_EQ(f.readLine(), "");
	}
}

TEST_F(FileTest, SecondReadFileReturnsTheSameBufferAndLinesFindTheEnd) {
	// The explicit length 6 is needed: built from the bare literal, the string would stop at the
	// zero byte and hold only "ab".
	File f(put("data.bin", std::string("ab\0cd\n", 6)), File::TYPE::READ);
	ASSERT_EQ(f.getFileSize(), 6u);
	const unsigned char *first = f.readFile();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(first), 6), std::string("ab\0cd\n", 6));
	EXPECT_EQ(f.readFile(), first);
	// readFile has consumed the whole stream, so no line is left, yet the buffer it returned stays
	// available to later readFile and readString calls.
	EXPECT_EQ(f.readLine(), "");
	EXPECT_FALSE(f.canRead());
	EXPECT_EQ(f.readFile(), first);
	EXPECT_EQ(f.readString(), std::string("ab\0cd\n", 6));
}

// An empty file is refused with the same message as a folder. The log is compared after the failed
// reads, so the exact match also shows that they add no message of their own.
TEST_F(FileTest, RefusedOpensLogTheirReasonAndReadNothing) {
	fs::create_directories(dir / "folder");
	put("empty.txt", "");
	struct Case {
		std::string path;
		std::string message;
	};
	const Case cases[] = {
	    {path("missing.txt"), "File Error: Couldn't open() file " + path("missing.txt") + "\n"},
	    {path("empty.txt"), "File Error: File " + path("empty.txt") + " is a directory.\n"},
	    {path("folder"), "File Error: File " + path("folder") + " is a directory.\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		LogCapture log;
		File f(c.path, File::TYPE::READ);
		EXPECT_FALSE(f.canRead());
		EXPECT_FALSE(f.canWrite());
		EXPECT_EQ(f.readLine(), "");
		EXPECT_EQ(f.readFile(), nullptr);
		EXPECT_EQ(f.readString(), "");
		EXPECT_EQ(log.text(), c.message);
	}
}

TEST_F(FileTest, SizeLimitInMegabytes) {
	const std::string exact = path("exact.bin");
	const std::string over = path("over.bin");
	std::ofstream(exact, std::ios::binary) << "x";
	std::ofstream(over, std::ios::binary) << "x";
	// 1048576 is 1024 * 1024, exactly 1 MB, and must still open; the other file is one byte larger
	// and must not. The limit is therefore inclusive.
	fs::resize_file(exact, 1048576);
	fs::resize_file(over, 1048577);

	struct Case {
		int limitMB;
		const std::string &file;
		bool opens;
	};
	const Case cases[] = {
	    {1, exact, true},
	    {1, over, false},
	    {2, over, true},
	    {0, over, true},     // no limit
	    {-5, over, true},    // no limit
	    {2048, over, true},  // 2048 MB does not overflow into a negative limit
	    {4096, over, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.limitMB);
		// The limit is read when a file is opened, so it must be set before the File is
		// constructed. 4096 MB is 2^32 bytes, which would wrap to 0 in 32 bits.
		sizeMax->setValue(static_cast<float>(c.limitMB));
		LogCapture log;
		File f(c.file, File::TYPE::READ);
		EXPECT_EQ(f.canRead(), c.opens);
		if (!c.opens) {
			EXPECT_EQ(log.text(), "File Error: FileSize is > 1 MB!!!\n");
		}
	}
}

TEST_F(FileTest, WriteTruncatesAtOnceAndAppendsBlocks) {
	const std::string p = put("out.bin", "old content");
	{
		File f(p, File::TYPE::WRITE);
		EXPECT_TRUE(f.canWrite());
		EXPECT_FALSE(f.canRead());
		// The old content is gone as soon as the file is opened, before the first write. This
		// readFile is the free helper, not the method of File.
		EXPECT_EQ(readFile(p), "");
		f.write(reinterpret_cast<const unsigned char *>("abc"), 3);
		f.write(reinterpret_cast<const unsigned char *>("de"), 2);
		// The size stays 0 for a file opened for writing, even after five bytes were written.
		EXPECT_EQ(f.getFileSize(), 0u);
	}
	// Checked after the block, because leaving it destroys the File and closes the output.
	EXPECT_EQ(readFile(p), "abcde");

	LogCapture log;
	// Opening for writing does not create missing folders. The write that follows must be harmless
	// on a file that never opened.
	File bad(path("no/such/dir/out.bin"), File::TYPE::WRITE);
	EXPECT_FALSE(bad.canWrite());
	bad.write(reinterpret_cast<const unsigned char *>("x"), 1);
	EXPECT_TRUE(log.contains("File Error: Couldn't open() file "));
}

TEST_F(FileTest, MissingPathIsFoundInAnotherLetterCase) {
	const std::string real = put("Songs/Artist - Title/Normal.ROVA", "rova file format v14\n");
	const std::string asked = path("songs/artist - title/normal.rova");
	File f(asked, File::TYPE::READ);
	ASSERT_TRUE(f.canRead());
	EXPECT_EQ(f.readLine(), "rova file format v14");

	// The lookup returns the spelling on disk, not the one asked for. A path that already exists
	// comes back unchanged, and one with no match gives an empty string.
	EXPECT_EQ(StdFile::findPathIgnoringCase(asked), real);
	EXPECT_EQ(StdFile::findPathIgnoringCase(real), real);
	EXPECT_EQ(StdFile::findPathIgnoringCase(path("songs/nothing/normal.rova")), "");

	// Non-ASCII names compare through the case mapping too.
	const std::string accented = put("\xc3\x89t\xc3\xa9.txt", "e");
	// In UTF-8, C3 89 is the capital and C3 A9 the small e with acute, so the two names differ in
	// their first letter and extension.
	EXPECT_EQ(StdFile::findPathIgnoringCase(path("\xc3\xa9t\xc3\xa9.TXT")), accented);
}
