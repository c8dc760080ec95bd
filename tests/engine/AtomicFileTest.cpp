// Atomic replacement: a save lands whole or not at all, also when the process dies mid-save.
#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/ReadFile.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
	void SetUp() override {
		fs::remove_all(dir);
		fs::create_directories(dir);
	}
	void TearDown() override { fs::remove_all(dir); }

	static void write(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }
	// Every name in the folder: the target alone once a save is over, whatever its outcome.
	std::vector<std::string> names() const {
		std::vector<std::string> out;
		for (const auto &entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
		std::sort(out.begin(), out.end());
		return out;
	}
	static bool replace(const fs::path &path, const std::string &text) { return AtomicFile::replace(path.string(), text.data(), text.size()); }

	// One folder per test: ctest runs them at once.
	const fs::path dir = std::string("atomicfiletest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
	const fs::path target = dir / "collections.db";
};

// Bytes that differ at every offset between the two contents and from any mix of them.
std::string pattern(char base, size_t size) {
	std::string out(size, '\0');
	for (size_t i = 0; i < size; i++) out[i] = static_cast<char>(base + static_cast<char>(i % 23));
	return out;
}

}  // namespace

TEST_F(AtomicFileTest, CreatesOrReplacesTheWholeFile) {
	struct Case {
		const char *what;
		std::string text;
	} cases[] = {
	    {"a new file", "first"},
	    {"a shorter content", "2nd"},
	    {"a longer content", pattern('a', 100000)},
	    {"nothing at all", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(replace(target, c.text));
		EXPECT_EQ(readFile(target), c.text);
		EXPECT_EQ(names(), std::vector<std::string>{"collections.db"});
	}
}

TEST_F(AtomicFileTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
	write(target, "old content");

	{
		LogCapture log;
		EXPECT_FALSE(replace(dir / "missing" / "folder.db", "new"));
		EXPECT_TRUE(log.contains("AtomicFile::replace() error, cannot create"));
	}
	{
		// A folder where the file should be cannot be renamed over.
		fs::create_directories(dir / "folder.db");
		LogCapture log;
		EXPECT_FALSE(replace(dir / "folder.db", "new"));
		EXPECT_TRUE(log.contains("AtomicFile::replace() error, rename failed for \"" + (dir / "folder.db").string() + "\""));
		EXPECT_TRUE(fs::is_directory(dir / "folder.db"));
		fs::remove(dir / "folder.db");
	}

	// A write that fails half way (here: the file size limit, in a child process) removes the
	// temporary and leaves the old file.
	const pid_t pid = ::fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		::signal(SIGXFSZ, SIG_IGN);
		const rlimit limit{4096, 4096};
		::setrlimit(RLIMIT_FSIZE, &limit);
		const std::string big = pattern('a', 100000);
		::_exit(AtomicFile::replace(target.string(), big.data(), big.size()) ? 1 : 0);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";

	EXPECT_EQ(readFile(target), "old content");
	EXPECT_EQ(names(), std::vector<std::string>{"collections.db"});
}

TEST_F(AtomicFileTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewFileWhole) {
	const std::string oldText = pattern('A', 300000);
	const std::string newText = pattern('a', 200000);
	ASSERT_TRUE(replace(target, oldText));

	// Kill moments spread over about three saves.
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < 10; i++) ASSERT_TRUE(replace(target, i % 2 ? oldText : newText));
	const long saveMicros = std::max<long>(
	    1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 10);

	std::mt19937 rng(21);
	std::uniform_int_distribution<long> moment(0, 3 * saveMicros);
	int sawOld = 0, sawNew = 0;
	for (int round = 0; round < 100; round++) {
		SCOPED_TRACE(round);
		int ready[2];
		ASSERT_EQ(::pipe(ready), 0);
		const pid_t pid = ::fork();
		ASSERT_GE(pid, 0);
		if (pid == 0) {
			::close(ready[0]);
			const char go = 1;
			if (::write(ready[1], &go, 1) != 1) ::_exit(2);
			for (int i = 0;; i++) {
				const std::string &text = i % 2 ? oldText : newText;
				AtomicFile::replace(target.string(), text.data(), text.size());
			}
		}
		::close(ready[1]);
		char go = 0;
		ASSERT_EQ(::read(ready[0], &go, 1), 1);
		::close(ready[0]);
		::usleep(static_cast<useconds_t>(moment(rng)));
		::kill(pid, SIGKILL);
		int status = 0;
		ASSERT_EQ(::waitpid(pid, &status, 0), pid);
		ASSERT_TRUE(WIFSIGNALED(status));

		const std::string now = readFile(target);
		if (now == oldText) {
			sawOld++;
		} else if (now == newText) {
			sawNew++;
		} else {
			ADD_FAILURE() << "the file holds " << now.size() << " bytes of neither content";
		}
		// A killed save may leave its temporary behind, never anything in the target's place.
		for (const std::string &name : names())
			if (name != "collections.db") fs::remove(dir / name);
	}
	EXPECT_EQ(sawOld + sawNew, 100);
}
