// The download threads and beatmap-set extraction against the loopback server's mirror.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "online/ParloSession.h"
#include "online/RovaDownloads.h"
#include "platform/CurlTransfer.h"
#include "support/LogCapture.h"
#include "support/ParloTestServer.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace fs = std::filesystem;

namespace {

// Polls the download functions against a loopback server that also plays the beatmap mirror, and
// checks what they hand back and what lands under "maps". The fixture brings up curl, then the
// server, then points beatmap_mirror at the server's "/set/" path. Nothing calls back: a test
// repeats download or download_beatmapset with the same URL or id until the progress or status
// written through its pointers shows an end. The tests use relative paths, so "maps" lies in the
// working directory.
class RovaDownloadsTest : public ::testing::Test {
protected:
	RovaDownloadsTest() : folder(std::string("rova_downloads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
		CurlTransfer::globalInit();
		server = std::make_unique<ParloTestServer>();
		mirror = std::make_unique<ScopedConVar>("beatmap_mirror", base() + "/set/");
	}
	// The order matters: the download threads may still be using the server and curl, so they stop
	// first, and curl's global cleanup comes last, when no transfer is left.
	~RovaDownloadsTest() override {
		shutdown_downloads();
		server.reset();
		CurlTransfer::globalCleanup();
	}

	std::string base() const { return "https://127.0.0.1:" + std::to_string(server->listeningPort()); }

	// Polls until the condition holds, for at most twenty seconds.
	static bool waitFor(const std::function<bool()> &condition) {
		// The condition is tried before the first sleep, so one that already holds costs no wait.
		for (int i = 0; i < 2000; i++) {
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	// The defaults mean "nothing yet": fetch goes on polling while the code is 0 and the progress
	// is not -1.
	struct Fetched {
		float progress = 0.0f;
		int code = 0;
		std::vector<uint8_t> data;
	};
	// Polls the URL until it is handed over (a status or -1).
	static Fetched fetch(const std::string &url) {
		Fetched result;
		// A status ends the polling whatever the progress says, and -1 covers failures that never
		// got a status. If the time runs out, the last polled values are returned and the caller's
		// expectations fail on them.
		waitFor([&] {
			download(url, &result.progress, &result.data, &result.code);
			return result.code != 0 || result.progress == -1.0f;
		});
		return result;
	}
	// Gives 1 for an unpacked set and -1 for a failed one; after a timeout the value lies in
	// between and matches neither.
	static float fetchSet(uint32_t id) {
		float progress = 0.0f;
		waitFor([&] {
			download_beatmapset(id, &progress);
			return progress == 1.0f || progress == -1.0f;
		});
		return progress;
	}
	// Sorted, since directory iteration has no fixed order, and with forward slashes on each
	// platform. A missing root gives an empty list, and empty folders do not show, so tests check
	// for those with fs::exists.
	static std::vector<std::string> filesUnder(const fs::path &root) {
		std::vector<std::string> files;
		if (!fs::exists(root)) return files;
		for (const auto &entry : fs::recursive_directory_iterator(root))
			if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).generic_string());
		std::sort(files.begin(), files.end());
		return files;
	}

	// Declared first so that it is destroyed last, after the log, the server and the mirror
	// setting.
	WorkFolder folder;
	LogCapture log;
	std::unique_ptr<ParloTestServer> server;
	std::unique_ptr<ScopedConVar> mirror;
};

TEST_F(RovaDownloadsTest, SetsAreUnpackedOnlyWhenTheWholeArchiveIsSound) {
	ASSERT_TRUE(server->running());
	// The sets run in one work folder and the good ones stay there, which is why the listing of
	// "maps" after the loop names files of sets 1, 2 and 3 together.
	struct Case {
		uint32_t id;
		float progress;
		std::vector<std::string> files;
		const char *what;
	} cases[] = {
	    {1, 1.0f, {"sb/layer/bg.png", "sb/other.txt", "song.txt"}, "nested folders"},
	    {2, 1.0f, {"ok.txt"}, "names leaving the folder are skipped"},
	    {3, 1.0f, {"ok.txt"}, "a link is skipped"},
	    {4, -1.0f, {}, "declared size over the cap"},
	    {5, -1.0f, {}, "an empty archive"},
	    {6, -1.0f, {}, "an HTML page with 200"},
	    {7, -1.0f, {}, "404"},
	    {9, -1.0f, {}, "the connection drops mid-body"},
	    {11, -1.0f, {}, "entries larger than declared"},
	    {12, -1.0f, {}, "a name twice: fails after two files were written"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(fetchSet(c.id), c.progress) << log.text();
		const fs::path set = fs::path("maps") / std::to_string(c.id);
		EXPECT_EQ(filesUnder(set), c.files);
		// The ".part" folder must be gone after success and failure alike.
		EXPECT_FALSE(fs::exists(set.string() + ".part"));
		if (c.progress == -1.0f) {
			// An empty list from filesUnder could also mean an empty folder, and such a folder
			// would count as a finished set on the next request.
			EXPECT_FALSE(fs::exists(set));
		}
	}
	// Nothing of set 2 landed beside the set folder or anywhere above it.
	EXPECT_EQ(filesUnder("maps"), (std::vector<std::string>{"1/sb/layer/bg.png", "1/sb/other.txt", "1/song.txt", "2/ok.txt", "3/ok.txt"}));
	EXPECT_FALSE(fs::exists("x"));
	EXPECT_FALSE(fs::exists("../x"));
	EXPECT_FALSE(fs::exists("b"));
	EXPECT_TRUE(log.contains("Extracting beatmapset 1 ("));
	EXPECT_TRUE(log.contains(".rvz file is empty!"));
	EXPECT_TRUE(log.contains("Failed to open .rvz file"));
}

TEST_F(RovaDownloadsTest, AnExistingSetFolderNeedsNoNetwork) {
	// The folder is left empty on purpose: its existence alone makes the first call answer 1,
	// without a thread being started.
	fs::create_directories("maps/77");
	float progress = 0.0f;
	download_beatmapset(77, &progress);
	EXPECT_EQ(progress, 1.0f);
	EXPECT_EQ(download_thread_count(), 0u);
}

TEST_F(RovaDownloadsTest, ARateLimitedSetIsFetchedAfterThePause) {
	parlo.download_user_agent = "Mozilla/5.0 (compatible; Velto/test)";
	EXPECT_EQ(fetchSet(8), 1.0f);
	EXPECT_EQ(filesUnder("maps/8").size(), 3u);
	// Two requests reached the mirror for one set, the limited one and the repeat, both with the
	// agent set above.
	EXPECT_EQ(server->mirrorUserAgents(), "AGENTS [\"Mozilla/5.0 (compatible; Velto/test)\", \"Mozilla/5.0 (compatible; Velto/test)\"]");
}

TEST_F(RovaDownloadsTest, AStalledBodyIsAbandoned) {
	// Two seconds keep the stall well inside the twenty that fetchSet waits, so the -1 comes from
	// the download itself.
	ScopedConVar stall("mp_download_stall_seconds", 2.0f);
	EXPECT_EQ(fetchSet(10), -1.0f);
	EXPECT_FALSE(fs::exists("maps/10"));
}

TEST_F(RovaDownloadsTest, AUrlIsQueuedOnceAndHandedOverOnce) {
	const std::string url = base() + "/binary";
	// Starts at a value the call would not leave, so the 0 below proves that it was written.
	float progress = 0.5f;
	int code = 0;
	std::vector<uint8_t> data;
	download(url, &progress, &data, &code);
	EXPECT_EQ(progress, 0.0f);
	download(url, &progress, &data, &code);
	EXPECT_EQ(progress, 0.0f);
	EXPECT_EQ(code, 0);

	// fetch polls with variables of its own and still gets the transfer queued above: a download
	// is known by its URL, not by the pointers passed first.
	const Fetched first = fetch(url);
	EXPECT_EQ(first.progress, 1.0f);
	EXPECT_EQ(first.code, 200);
	EXPECT_EQ(first.data.size(), 1024u);
	// Handed over: the next poll is a new download.
	Fetched again;
	download(url, &again.progress, &again.data, &again.code);
	EXPECT_EQ(again.progress, 0.0f);
	EXPECT_EQ(again.code, 0);
	EXPECT_TRUE(again.data.empty());
	EXPECT_EQ(fetch(url).code, 200);
}

TEST_F(RovaDownloadsTest, FailuresAreHandedOverOnceAndCanBeTriedAgain) {
	// A code of 0 beside -1 means no response came. The dropped body keeps its 200, since the
	// status arrived before the connection broke, so a status alone does not prove success.
	struct Case {
		std::string url;
		int code;
		const char *what;
	} cases[] = {
	    {"not a url", 0, "unparseable"},
	    {"http://127.0.0.1:" + std::to_string(server->listeningPort()) + "/hello", 0, "plain http"},
	    {base() + "/halfway", 200, "dropped mid-body"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Fetched failed = fetch(c.url);
		EXPECT_EQ(failed.progress, -1.0f);
		EXPECT_EQ(failed.code, c.code);
	}
	// The dropped transfer was forgotten: polling it again queues it afresh.
	float progress = 0.5f;
	int code = 0;
	download(base() + "/halfway", &progress, nullptr, &code);
	EXPECT_EQ(progress, 0.0f);
}

TEST_F(RovaDownloadsTest, ABodyOverItsCapFails) {
	Fetched result;
	waitFor([&] {
		// The last argument caps the body at 100 bytes, while this URL serves 1024. The loop is
		// written out because fetch takes no cap.
		download(base() + "/binary", &result.progress, &result.data, &result.code, 100);
		return result.code != 0 || result.progress == -1.0f;
	});
	EXPECT_EQ(result.progress, -1.0f);
	EXPECT_LE(result.data.size(), 100u);
}

TEST_F(RovaDownloadsTest, HostsHaveThreadsOfTheirOwnAndAnAbortStartsAfresh) {
	// Both names reach the same server, but threads go by host name, so this one gets a second
	// thread.
	const std::string localhost = "https://localhost:" + std::to_string(server->listeningPort());
	Fetched a, b;
	download(base() + "/slow", &a.progress, &a.data, &a.code);
	download(localhost + "/hello", &b.progress, &b.data, &b.code);
	EXPECT_EQ(download_thread_count(), 2u);
	// localhost is served while 127.0.0.1 is still in its slow transfer.
	EXPECT_EQ(fetch(localhost + "/hello").code, 200);
	download(base() + "/slow", &a.progress, &a.data, &a.code);
	// Still no status, so the fetch from localhost did not have to wait for the slow transfer.
	EXPECT_EQ(a.code, 0);

	// The abort cancels the slow transfer; the next poll for the host gets a new thread.
	abort_downloads();
	EXPECT_EQ(download_thread_count(), 0u);
	EXPECT_EQ(fetch(base() + "/hello").code, 200);
	// Only the host asked for after the abort has a thread again; the one for localhost is not
	// brought back.
	EXPECT_EQ(download_thread_count(), 1u);
}

TEST_F(RovaDownloadsTest, PartFoldersLeftByACrashAreRemovedAtStart) {
	// The nested file makes the removal recursive, "maps/6" stands for a finished set that must
	// stay, and "maps/6.part" shows that the suffix alone is not enough: only folders go.
	fs::create_directories("maps/5.part/sb");
	std::ofstream("maps/5.part/sb/half.txt") << "half";
	fs::create_directories("maps/6");
	std::ofstream("maps/6.part") << "a file, not an extraction";
	remove_partial_beatmapsets();
	EXPECT_FALSE(fs::exists("maps/5.part"));
	EXPECT_TRUE(fs::exists("maps/6"));
	EXPECT_TRUE(fs::exists("maps/6.part"));
}

// Names are judged part by part, with the backslash separating like the slash: ".." is refused as
// a whole part, yet "a..b.txt" passes. One trailing slash marks a folder, but an empty part, as in
// "a//b" or "folder//", is refused, and so are drive prefixes and control characters.
TEST(BeatmapSetEntryNames, OnlyNamesInsideTheSetFolderAreSafe) {
	struct Case {
		const char *name;
		bool safe;
	} cases[] = {
	    {"song.txt", true},       {"sb/layer/bg.png", true}, {"folder/", true},      {"a..b.txt", true},
	    {"../x", false},          {"a\\..\\b", false},       {"a/../../b", false},   {"..", false},
	    {"/abs", false},          {"\\abs", false},          {"C:x", false},         {"c:\\x", false},
	    {"", false},              {"a//b", false},           {"a/\\b", false},       {"tab\there", false},
	    {"bell\x07", false},      {"del\x7f", false},        {"folder//", false},
	};
	for (const Case &c : cases) EXPECT_EQ(is_safe_entry_name(c.name), c.safe) << c.name;
}

}  // namespace
