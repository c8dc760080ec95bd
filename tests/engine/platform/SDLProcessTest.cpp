// Process helpers: the URL and folder opener (run against a recording stub "xdg-open" on PATH),
// user facts, sleeps and close-on-exec descriptors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/SDLProcess.h"

namespace {

// Puts a stub xdg-open first on PATH that appends its arguments, one per line, to a log file.
class StubOpener : public ::testing::Test {
protected:
	void SetUp() override {
		char pattern[] = "/tmp/rova-opener-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		dir = pattern;
		log = dir + "/calls.log";
		const std::string stub = dir + "/xdg-open";
		std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
		ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
		const char *path = std::getenv("PATH");
		oldPath = path ? path : "";
		setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
	}
	void TearDown() override {
		setenv("PATH", oldPath.c_str(), 1);
		std::system(("rm -rf '" + dir + "'").c_str());
	}

	// What the stub was called with, after waiting for `lines` lines (or a few seconds).
	std::string calls(size_t lines) {
		std::string text;
		for (int i = 0; i < 500; i++) {
			std::ifstream in(log);
			text.assign(std::istreambuf_iterator<char>(in), {});
			if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		SDLProcess::reapChildren();
		return text;
	}

	std::string dir, log, oldPath;
};

TEST_F(StubOpener, OpensHttpAndHttpsURLsAsOneArgument) {
	EXPECT_TRUE(SDLProcess::openURL("https://example.invalid/b/1?x=a;b&c=$(id)"));
	EXPECT_EQ(calls(1), "https://example.invalid/b/1?x=a;b&c=$(id)\n");
	EXPECT_TRUE(SDLProcess::openURL("HTTP://example.invalid/"));
	EXPECT_EQ(calls(2), "https://example.invalid/b/1?x=a;b&c=$(id)\nHTTP://example.invalid/\n");
}

TEST_F(StubOpener, RefusesEverythingButHttpAndHttps) {
	for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.invalid/", "--help",
	                        "https://", "http://a b", "https://example.invalid/\nfile:///etc", "/tmp", ""}) {
		SCOPED_TRACE(url);
		EXPECT_FALSE(SDLProcess::isOpenableURL(url));
		EXPECT_FALSE(SDLProcess::openURL(url));
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	std::ifstream in(log);
	EXPECT_FALSE(in.good()) << "the opener ran";
}

TEST_F(StubOpener, OpensOnlyExistingFoldersByTheirAbsolutePath) {
	ASSERT_EQ(mkdir((dir + "/-skins").c_str(), 0755), 0);
	std::ofstream(dir + "/file.txt") << "x";
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(dir.c_str()), 0);
	const bool opened = SDLProcess::openDirectory("-skins");
	const bool fileOpened = SDLProcess::openDirectory("file.txt");
	const bool missingOpened = SDLProcess::openDirectory("missing");
	ASSERT_EQ(chdir(cwd), 0);

	EXPECT_TRUE(opened);
	EXPECT_FALSE(fileOpened);
	EXPECT_FALSE(missingOpened);
	char *real = realpath(dir.c_str(), nullptr);
	ASSERT_NE(real, nullptr);
	EXPECT_EQ(calls(1), std::string(real) + "/-skins\n");  // never read as an option
	std::free(real);
}

TEST(SDLProcess, UserNameAndDataPath) {
	EXPECT_FALSE(SDLProcess::getUsername().empty());

	const char *oldData = std::getenv("XDG_DATA_HOME");
	const std::string savedData = oldData ? oldData : "";
	const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

	setenv("XDG_DATA_HOME", "/srv/data", 1);
	EXPECT_EQ(SDLProcess::getUserDataPath(), "/srv/data");
	setenv("XDG_DATA_HOME", "relative/ignored", 1);
	setenv("HOME", "/home/player", 1);
	EXPECT_EQ(SDLProcess::getUserDataPath(), "/home/player/.local/share");

	if (oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
	setenv("HOME", savedHome.c_str(), 1);
}

TEST(SDLProcess, ExecutablePathIsThisProgram) {
	const std::string &path = SDLProcess::getExecutablePath();
	ASSERT_FALSE(path.empty());
	EXPECT_EQ(path[0], '/');
	EXPECT_NE(path.find("rova_tests"), std::string::npos);
	EXPECT_EQ(&path, &SDLProcess::getExecutablePath());
}

TEST(SDLProcess, SleepBelowOneMillisecondOnlyYields) {
	using Clock = std::chrono::steady_clock;
	const auto start = Clock::now();
	SDLProcess::sleepMicroseconds(1500);
	EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1));
	SDLProcess::sleepMicroseconds(500);  // returns after a yield; nothing to measure but that it returns
}

TEST(SDLProcess, DescriptorsBecomeCloseOnExec) {
	const int fd = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
	ASSERT_GE(fd, 3);
	ASSERT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
	SDLProcess::closeDescriptorsOnExec();
	EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
	EXPECT_EQ(fcntl(0, F_GETFD) & FD_CLOEXEC, 0);  // the standard streams stay inherited
	close(fd);
}

// A restart executes this test program again, with no arguments and no descriptor but the
// standard streams. The new process runs only the probe below (chosen through GTEST_FILTER),
// which writes what it inherited into the file named by ROVA_RESTART_PROBE.
TEST(SDLProcessRestartProbe, WritesWhatTheRestartedProcessInherited) {
	const char *probe = std::getenv("ROVA_RESTART_PROBE");
	if (probe == nullptr) GTEST_SKIP() << "runs only inside the restart test";
	std::ofstream out(probe);
	std::ifstream cmdline("/proc/self/cmdline");
	const std::string args((std::istreambuf_iterator<char>(cmdline)), {});
	out << "args " << std::count(args.begin(), args.end(), '\0') << "\n";
	for (int fd = 3; fd < 1024; fd++) {
		if (fcntl(fd, F_GETFD) < 0) continue;
		char target[4096] = {};
		const std::string link = "/proc/self/fd/" + std::to_string(fd);
		if (readlink(link.c_str(), target, sizeof(target) - 1) < 0) continue;
		if (std::getenv("ROVA_RESTART_LEAK") != nullptr && std::string(target) == std::getenv("ROVA_RESTART_LEAK"))
			out << "leaked " << target << "\n";
	}
}

TEST(SDLProcess, RestartExecutesTheRecordedPathWithoutArgumentsOrInheritedDescriptors) {
	char pattern[] = "/tmp/rova-leak-XXXXXX";
	const int leak = mkstemp(pattern);  // without close-on-exec, as a careless library would leave it
	ASSERT_GE(leak, 0);
	const std::string probe = std::string(pattern) + ".probe";

	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		setenv("GTEST_FILTER", "SDLProcessRestartProbe.*", 1);
		setenv("ROVA_RESTART_PROBE", probe.c_str(), 1);
		setenv("ROVA_RESTART_LEAK", pattern, 1);
		SDLProcess::restartExecutable();
		_exit(99);  // only reached when the restart failed
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	close(leak);
	unlink(pattern);

	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	std::ifstream in(probe);
	const std::string report((std::istreambuf_iterator<char>(in)), {});
	unlink(probe.c_str());
	EXPECT_EQ(report, "args 1\n");
}

TEST(SDLProcess, NoImeClearsTheInputMethodVariablesAndRestoreBringsThemBack) {
	setenv("XMODIFIERS", "@im=ibus", 1);
	setenv("GTK_IM_MODULE", "ibus", 1);
	unsetenv("QT_IM_MODULE");
	SDLProcess::disableInputMethod();
	EXPECT_EQ(std::getenv("XMODIFIERS"), nullptr);
	EXPECT_EQ(std::getenv("GTK_IM_MODULE"), nullptr);
	SDLProcess::restoreInputMethod();
	EXPECT_STREQ(std::getenv("XMODIFIERS"), "@im=ibus");
	EXPECT_STREQ(std::getenv("GTK_IM_MODULE"), "ibus");
	EXPECT_EQ(std::getenv("QT_IM_MODULE"), nullptr);
	unsetenv("XMODIFIERS");
	unsetenv("GTK_IM_MODULE");
}

}  // namespace
