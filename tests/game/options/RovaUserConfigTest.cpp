// The user configuration file: which old lines survive a save, the order of what is written, values
// read back through the console, and the old file surviving a failed or killed save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "gui/Console.h"
#include "options/RovaUserConfig.h"
#include "platform/MessageBoxSink.h"
#include "support/LogCapture.h"
#include "support/ReadFile.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

ConVar usercfgtest_volume("usercfgtest_volume", 0.5f, FCVAR_NONE);
ConVar usercfgtest_text("usercfgtest_text", "hello", FCVAR_NONE);

void writeFile(const std::string &path, const std::string &contents) {
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream(path, std::ios::binary) << contents;
}

std::vector<std::string> linesOf(const std::string &text) { return RovaUserConfig::splitLines(text); }

class RovaUserConfigTest : public ::testing::Test {
protected:
	RovaUserConfigTest() : folder(std::string("usercfg_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		state.monitor = 1;
		state.outputDevice = "Speakers";
		state.screenWidth = 1280.0f;
		state.screenHeight = 720.0f;
		state.managed = {&usercfgtest_volume, convar->getConVarByName("mp_password", false), &usercfgtest_text};
		MessageBoxSink::clear();
	}
	~RovaUserConfigTest() override { MessageBoxSink::clear(); }

	// The lines a save writes after the carried-over ones and the empty line.
	std::vector<std::string> writtenPart() {
		const std::vector<std::string> lines = linesOf(RovaUserConfig::compose("", state));
		return {lines.begin() + 1, lines.end()};
	}

	WorkFolder folder;
	RovaUserConfig::State state;
	ScopedConVar volume{"usercfgtest_volume", 0.5f};
	ScopedConVar text{"usercfgtest_text", std::string("hello")};
	ScopedConVar skin{"rova_skin", std::string("default")};
	ScopedConVar password{"mp_password", std::string("")};
};

TEST_F(RovaUserConfigTest, OldLinesAreDroppedByTheirCommandNameOnly) {
	struct Case {
		const char *old;
		const char *carried;  // what stays above the empty line
	} cases[] = {
	    {"echo usercfgtest_volume\n", "echo usercfgtest_volume\n"},  // names the setting, does not set it
	    {"usercfgtest_volume 0.1\n", ""},
	    {"  \tusercfgtest_volume 0.1\n", ""},                       // leading blanks
	    {"usercfgtest_volume_extra 1\n", "usercfgtest_volume_extra 1\n"},
	    {"rova_skin_random 1\nrova_resolution_enabled 1\n", "rova_skin_random 1\nrova_resolution_enabled 1\n"},
	    {"fullscreen\nwindowed 800x600\nmonitor 2\nsnd_output_device Old\nrova_skin x\nrova_skin_mipmaps 1\n", ""},
	    {"usercfgtest_other 1; mp_password secret\nmp_password secret\n", ""},  // compound lines too
	    {"echo a; mp_password b\n", "echo a; mp_password b\n"},                 // never split: sets nothing
	    {"first 1\r\n\r\nusercfgtest_text old\r\nsecond 2\r\n", "first 1\nsecond 2\n"},
	    {"\xEF\xBB\xBF" "first 1\nsecond 2", "first 1\nsecond 2\n"},  // a byte-order mark, no last line end
	    {"\xEF\xBB\xBF" "usercfgtest_volume 1\nkept 1\n", "kept 1\n"},
	    {"// a comment of mine\n", "// a comment of mine\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.old);
		const std::string out = RovaUserConfig::compose(c.old, state);
		const std::string carried = c.carried;
		ASSERT_EQ(out.compare(0, carried.size() + 1, carried + "\n"), 0) << out;
		EXPECT_EQ(out.substr(carried.size() + 1), RovaUserConfig::compose("", state).substr(1));
	}
}

TEST_F(RovaUserConfigTest, WrittenSettingsFollowTheFixedOrder) {
	const auto valued = [](std::vector<std::string> names) {
		std::vector<std::string> lines;
		for (const std::string &name : names)
			if (ConVar *cv = convar->getConVarByName(name.c_str(), false)) lines.push_back(name + " " + cv->getString().toUtf8());
		return lines;
	};
	const std::vector<std::string> listed =
	    valued({"rova_songbrowser_sortingtype", "rova_songbrowser_scores_sortingtype", "mp_autologin", "rova_notelock_type", "rova_drain_type"});
	const std::string mipmaps = valued({"rova_skin_mipmaps"}).at(0);

	// Windowed: the window's size, no "fullscreen", the password never.
	std::vector<std::string> expected = listed;
	for (const char *line : {"monitor 1", "snd_output_device Speakers", "windowed 1280x720", "usercfgtest_volume 0.5", "usercfgtest_text hello"})
		expected.push_back(line);
	expected.push_back(mipmaps);
	expected.push_back("rova_skin default");
	EXPECT_EQ(writtenPart(), expected);

	// Fullscreen with a chosen resolution; the default device writes no device line.
	ScopedConVar enabled("rova_resolution_enabled", 1.0f);
	ScopedConVar resolution("rova_resolution", std::string("1920x1080"));
	state.fullscreen = true;
	state.outputDevice = "Default";
	state.screenWidth = 1366.5f;
	expected = {"fullscreen"};
	for (const std::string &line : listed) expected.push_back(line);
	for (const char *line : {"rova_resolution 1920x1080", "monitor 1", "usercfgtest_volume 0.5", "usercfgtest_text hello"}) expected.push_back(line);
	expected.push_back(mipmaps);
	expected.push_back("rova_skin default");
	EXPECT_EQ(writtenPart(), expected);

	// Without a chosen resolution it is left out, and an old line of it dropped.
	ScopedConVar disabled("rova_resolution_enabled", 0.0f);
	const std::string out = RovaUserConfig::compose("rova_resolution 800x600\n", state);
	EXPECT_EQ(out.find("rova_resolution "), std::string::npos) << out;

	// A fraction is kept in the windowed size.
	state.fullscreen = false;
	EXPECT_NE(RovaUserConfig::compose("", state).find("\nwindowed 1366.5x720\n"), std::string::npos);
}

TEST_F(RovaUserConfigTest, ValuesReadBackThroughTheConsole) {
	struct Case {
		const char *value;
		const char *readBack;  // null: left out of the file, the old value stays
	} cases[] = {
	    {"a//b", "a//b"},
	    {"/mnt//songs/", "/mnt//songs/"},
	    {"http://host/path", "http://host/path"},
	    {"\"quoted value\"", "\"quoted value\""},
	    {"two  blanks ", "two  blanks "},
	    {"a;b", "ab"},                 // one command per line
	    {"line\nbreak\r", "linebreak"},
	    {"Grüße ✓ 名前", "Grüße ✓ 名前"},
	    {"//starts a comment", nullptr},
	    {"a //b", nullptr},
	    {"a\t//b", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		usercfgtest_text.setValue(EngineString(c.value));
		LogCapture log;
		ASSERT_TRUE(RovaUserConfig::save(state));
		const std::string saved = readFile(RovaUserConfig::path());
		if (c.readBack == nullptr) {
			EXPECT_TRUE(log.contains("usercfgtest_text left out of the user config file")) << log.text();
			EXPECT_EQ(saved.find(c.value), std::string::npos);
			EXPECT_FALSE(log.contains(c.value));
		}

		usercfgtest_text.setValue(EngineString("before"));
		Console::execConfigFile(RovaUserConfig::NAME);
		EXPECT_STREQ(usercfgtest_text.getString().toUtf8(), c.readBack != nullptr ? c.readBack : "before");

		// The second save from the same values gives the same file.
		usercfgtest_text.setValue(EngineString(c.value));
		ASSERT_TRUE(RovaUserConfig::save(state));
		EXPECT_EQ(readFile(RovaUserConfig::path()), saved);
	}
}

TEST_F(RovaUserConfigTest, SavingTwiceKeepsTheUsersLinesInPlace) {
	writeFile(RovaUserConfig::path(), "bind_one 1\nusercfgtest_volume 0.9\nbind_two 2\n");
	ASSERT_TRUE(RovaUserConfig::save(state));
	const std::string first = readFile(RovaUserConfig::path());
	EXPECT_EQ(first.rfind("bind_one 1\nbind_two 2\n\n", 0), 0u) << first;
	EXPECT_NE(first.find("\nusercfgtest_volume 0.5\n"), std::string::npos);
	ASSERT_TRUE(RovaUserConfig::save(state));
	EXPECT_EQ(readFile(RovaUserConfig::path()), first);
	EXPECT_TRUE(MessageBoxSink::boxes().empty());
}

TEST_F(RovaUserConfigTest, AnUnreadableFileIsLeftAloneAndADisabledSaveOnlyLogs) {
	// Tests run as root, whom permissions do not stop: a folder in the file's place cannot be read.
	std::filesystem::create_directories(RovaUserConfig::path());
	{
		LogCapture log;
		EXPECT_FALSE(RovaUserConfig::save(state));
		EXPECT_TRUE(log.contains("Rova Error: Couldn't read user config file!\n")) << log.text();
		const std::vector<MessageBoxSink::Box> boxes = MessageBoxSink::boxes();
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].title, "Rova Error");
		EXPECT_TRUE(std::filesystem::is_directory(RovaUserConfig::path()));
	}
	std::filesystem::remove(RovaUserConfig::path());

	ScopedConVar off("rova_options_save_on_back", 0.0f);
	LogCapture log;
	EXPECT_FALSE(RovaUserConfig::save(state));
	const std::vector<std::string> lines = log.lines();
	ASSERT_EQ(lines.size(), 1u) << log.text();
	EXPECT_EQ(lines[0].rfind("DEACTIVATED SAVE!!!! @ ", 0), 0u) << lines[0];
	EXPECT_FALSE(std::filesystem::exists(RovaUserConfig::path()));
}

// A child that cannot grow a file past a few bytes (root ignores permissions, not this limit).
TEST_F(RovaUserConfigTest, AFailedWriteKeepsTheOldFileByteForByte) {
	const std::string old = "my own line\n\nusercfgtest_volume 0.25\n";
	writeFile(RovaUserConfig::path(), old);

	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		::signal(SIGXFSZ, SIG_IGN);
		const rlimit limit{16, 16};
		::setrlimit(RLIMIT_FSIZE, &limit);
		const bool saved = RovaUserConfig::save(state);
		const std::vector<MessageBoxSink::Box> boxes = MessageBoxSink::boxes();
		const bool boxShown = boxes.size() == 1 && boxes[0].title == "Rova Error" && boxes[0].message == "Couldn't write user config file!";
		::_exit(!saved && boxShown ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(readFile(RovaUserConfig::path()), old);
	size_t files = 0;
	for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("cfg")) files++;
	EXPECT_EQ(files, 1u);  // no temporary left behind
}

// Killed at random moments while it saves in a loop, a child leaves the old or the new file.
TEST_F(RovaUserConfigTest, AKilledSaveLeavesAWholeFile) {
	const std::string oldFile = "my own line\n";
	const std::string contentsA = RovaUserConfig::compose(oldFile, state);
	usercfgtest_text.setValue(EngineString(std::string(20000, 'x').c_str()));
	const std::string contentsB = RovaUserConfig::compose(oldFile, state);
	usercfgtest_text.setValue(EngineString("hello"));
	writeFile(RovaUserConfig::path(), contentsA);

	std::mt19937 random(55);
	for (int round = 0; round < 100; round++) {
		const pid_t child = ::fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(2);
			for (int i = 0;; i++) {
				usercfgtest_text.setValue(EngineString(i % 2 == 0 ? std::string(20000, 'x').c_str() : "hello"));
				RovaUserConfig::save(state);
			}
		}
		std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
		::kill(child, SIGKILL);
		::waitpid(child, nullptr, 0);
		const std::string now = readFile(RovaUserConfig::path());
		ASSERT_TRUE(now == contentsA || now == contentsB) << "round " << round << ", " << now.size() << " bytes";
	}
}

}  // namespace
