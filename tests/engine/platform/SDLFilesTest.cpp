// Files and folders on Linux: existence, one-level folders, non-clobbering rename, sorted
// listings, and the path-text rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/SDLFiles.h"
#include "support/ReadFile.h"

namespace {

// Runs the file functions against a real folder under /tmp that is made anew for each test and
// removed after it, so tests share no files. The fixture's helpers turn short names into paths
// inside that folder. The path-text functions are tested apart from it, because they work on the
// string alone and need nothing on the disk.
class SDLFilesTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Has to be a writable array, because mkdtemp replaces the six X characters in place. The
		// finished name is then read from the same array.
		char pattern[] = "/tmp/rova-files-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		root = pattern;
	}
	void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

	std::string path(const std::string &name) const { return root + "/" + name; }
	// The stream is a temporary and is closed when the statement ends, so the content is on the
	// disk before the next call looks at it.
	void write(const std::string &name, const std::string &content) { std::ofstream(path(name)) << content; }
	std::string read(const std::string &name) { return readFile(path(name)); }

	std::string root;
};

TEST_F(SDLFilesTest, ExistenceTellsFilesAndFoldersApart) {
	write("a.rova", "x");
	ASSERT_TRUE(SDLFiles::createDirectory(path("maps")));

	EXPECT_TRUE(SDLFiles::fileExists(path("a.rova")));
	EXPECT_TRUE(SDLFiles::fileExists(path("maps")));  // a folder counts
	EXPECT_FALSE(SDLFiles::fileExists(path("missing")));
	EXPECT_FALSE(SDLFiles::fileExists(""));

	EXPECT_TRUE(SDLFiles::directoryExists(path("maps")));
	EXPECT_TRUE(SDLFiles::directoryExists(path("maps/")));
	EXPECT_FALSE(SDLFiles::directoryExists(path("a.rova")));
	EXPECT_FALSE(SDLFiles::directoryExists(path("missing")));
}

TEST_F(SDLFilesTest, CreateDirectoryIsOneLevelAndFailsWhenPresent) {
	EXPECT_TRUE(SDLFiles::createDirectory(path("cfg")));
	EXPECT_FALSE(SDLFiles::createDirectory(path("cfg")));
	EXPECT_FALSE(SDLFiles::createDirectory(path("a/b")));
	// The failed call must not leave the first level behind.
	EXPECT_FALSE(SDLFiles::directoryExists(path("a")));
}

// A plain POSIX rename() would silently replace taken.db. The refusal has to protect the target
// and also leave the source under its old name.
TEST_F(SDLFilesTest, RenameRefusesAnExistingTargetAndKeepsBothFiles) {
	write("old.db", "old");
	write("taken.db", "taken");

	EXPECT_FALSE(SDLFiles::renameFile(path("old.db"), path("taken.db")));
	EXPECT_EQ(read("old.db"), "old");
	EXPECT_EQ(read("taken.db"), "taken");

	EXPECT_TRUE(SDLFiles::renameFile(path("old.db"), path("new.db")));
	EXPECT_FALSE(SDLFiles::fileExists(path("old.db")));
	EXPECT_EQ(read("new.db"), "old");

	EXPECT_FALSE(SDLFiles::renameFile(path("missing"), path("other")));

	// Folders move too, and refuse an existing target as well.
	ASSERT_TRUE(SDLFiles::createDirectory(path("skin")));
	ASSERT_TRUE(SDLFiles::createDirectory(path("skin2")));
	// Both folders are empty, a case in which a plain rename() would succeed, so the target's
	// existence has to be checked for folders as well.
	EXPECT_FALSE(SDLFiles::renameFile(path("skin"), path("skin2")));
	EXPECT_TRUE(SDLFiles::renameFile(path("skin"), path("skin3")));
	EXPECT_TRUE(SDLFiles::directoryExists(path("skin3")));
}

TEST_F(SDLFilesTest, DeleteFileRemovesFilesButNotFolders) {
	write("replay.rvr", "x");
	ASSERT_TRUE(SDLFiles::createDirectory(path("replays")));
	EXPECT_TRUE(SDLFiles::deleteFile(path("replay.rvr")));
	EXPECT_FALSE(SDLFiles::fileExists(path("replay.rvr")));
	// Deleting something that is already gone reports failure, not success.
	EXPECT_FALSE(SDLFiles::deleteFile(path("replay.rvr")));
	// The folder is empty and is refused all the same, so the reason is its kind and not its
	// content.
	EXPECT_FALSE(SDLFiles::deleteFile(path("replays")));
	EXPECT_TRUE(SDLFiles::directoryExists(path("replays")));
}

TEST_F(SDLFilesTest, ListingsAreSortedAndSplitIntoFilesAndFolders) {
	for (const char *name : {"zeta.png", "Alpha.ini", "beta.wav", "10.rvz", "2.rvz"}) write(name, "x");
	for (const char *name : {"songs", "Skins", "cfg"}) ASSERT_TRUE(SDLFiles::createDirectory(path(name)));
	// A link counts as what it points at.
	ASSERT_EQ(symlink(path("songs").c_str(), path("linked").c_str()), 0);
	ASSERT_EQ(symlink(path("beta.wav").c_str(), path("hit.wav").c_str()), 0);

	// Sorting goes by byte value and not by number or language: "10" comes before "2" because '1'
	// is less than '2', and capitals come before small letters.
	const std::vector<std::string> files = {"10.rvz", "2.rvz", "Alpha.ini", "beta.wav", "hit.wav", "zeta.png"};
	// The entries "." and ".." are part of the folder list, so a caller that walks down a tree has
	// to skip them.
	const std::vector<std::string> folders = {".", "..", "Skins", "cfg", "linked", "songs"};
	EXPECT_EQ(SDLFiles::getFilesInFolder(root + "/"), files);
	// The result is the same with and without the slash at the end.
	EXPECT_EQ(SDLFiles::getFilesInFolder(root), files);
	EXPECT_EQ(SDLFiles::getFoldersInFolder(root + "/"), folders);

	EXPECT_TRUE(SDLFiles::getFilesInFolder(path("missing/")).empty());
	// A file given as the folder yields an empty list, just as a missing folder does.
	EXPECT_TRUE(SDLFiles::getFoldersInFolder(path("zeta.png")).empty());
}

TEST(SDLFilesPathText, FolderFileNameAndExtension) {
	struct Case {
		const char *path, *folder, *name, *extension;
	};
	// Only '/' ends a folder for the file name, so "C:a.rova" keeps its drive in the name while
	// its folder is "C:". The folder loses its last slash, as "maps/" gives "maps", except for a
	// root: "/a" gives "/" and "C:/a.rova" gives "C:/".
	const Case cases[] = {
	    {"C:/maps/a.rova", "C:/maps", "a.rova", "rova"},
	    {"C:/a.rova", "C:/", "a.rova", "rova"},
	    {"a.rova", "", "a.rova", "rova"},
	    {"/a", "/", "a", ""},
	    {"/", "/", "", ""},
	    {"maps/", "maps", "", ""},
	    {"C:/", "C:/", "", ""},
	    {"C:", "C:", "C:", ""},
	    {"C:a.rova", "C:", "C:a.rova", "rova"},
	    {"C:\\maps\\a.rova", "C:\\maps", "C:\\maps\\a.rova", "rova"},  // a backslash ends no file name
	    {"songs/archive.tar.gz", "songs", "archive.tar.gz", "gz"},
	    {"songs.d/readme", "songs.d", "readme", "d/readme"},         // the extension ignores separators
	    {"", "", "", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(SDLFiles::getFolderFromFilePath(c.path), c.folder);
		EXPECT_EQ(SDLFiles::getFileNameFromFilePath(c.path), c.name);
		// The extension is what follows the last dot, without the dot: "archive.tar.gz" gives
		// "gz", and a path without a dot gives an empty string.
		EXPECT_EQ(SDLFiles::getFileExtensionFromFilePath(c.path), c.extension);
	}
}

}  // namespace
