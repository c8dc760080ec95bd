// Watching a stored score from the score list: what the player is told when its replay is on
// another server, has to be downloaded, holds no frames, belongs to a missing beatmap, or arrives
// but cannot be stored; and the download request never shows the credentials in the log.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Rova.h"
#include "data/RovaDatabase.h"
#include "online/ParloSession.h"
#include "play/RovaReplayFile.h"
#include "play/RovaReplayScores.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/WorkFolder.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// The session is a global shared with other tests, so the fixture puts its server name back after
// each one. The tests treat "ours.example" as the connected server.
class WatchScore : public ::testing::Test {
protected:
	void SetUp() override {
		oldServer = parlo.server;
		parlo.server = EngineString("ours.example");
	}
	void TearDown() override { parlo.server = oldServer; }

	std::string shown() { return game.app->getNotificationOverlay()->getCurrent().text.toUtf8(); }

	RovaHeadless game;
	// Named after the running test, so replay files of one test cannot turn up in another.
	WorkFolder folder{std::string("watch_score_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
	EngineString oldServer;
};

// The server and time stamp together give the replay's path, so each case takes its own time
// stamp. The beatmap hash is the same for all and matches nothing in the library.
RovaDatabase::Score scoreOn(const char *server, uint64_t timestamp) {
	RovaDatabase::Score score;
	score.server = server;
	score.unixTimestamp = timestamp;
	score.onlineScoreID = 99;
	score.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
	return score;
}

void writeReplay(const RovaDatabase::Score &score, const std::vector<RovaReplayFile::Frame> &frames) {
	// ASSERT in a helper leaves just the helper; the calling test goes on after a failed write.
	ASSERT_TRUE(RovaDatabase::writeReplay(RovaDatabase::getReplayPath(score.server, score.unixTimestamp), RovaReplayFile::compressFrames(frames)));
}

}  // namespace

TEST_F(WatchScore, EachWayAReplayCannotBeWatchedTellsThePlayer) {
	const std::vector<RovaReplayFile::Frame> frames = {{0, 0, 1, 1, 0}, {0, 16, 2, 2, 1}, {0, 16, 3, 3, 0}};

	RovaDatabase::Score elsewhere = scoreOn("elsewhere.example", 1);
	RovaReplayFile::loadAndWatch(elsewhere);
	EXPECT_EQ(shown(), "Please connect to elsewhere.example to view this replay!");

	RovaDatabase::Score empty = scoreOn("ours.example", 2);
	// An empty list still makes a valid file holding the end frame, so this covers a replay that
	// decodes but has nothing to play.
	writeReplay(empty, {});
	RovaReplayFile::loadAndWatch(empty);
	EXPECT_EQ(shown(), "Failed to load replay");

	RovaDatabase::Score unknownBeatmap = scoreOn("ours.example", 3);
	writeReplay(unknownBeatmap, frames);
	RovaReplayFile::loadAndWatch(unknownBeatmap);
	EXPECT_EQ(shown(), "Missing beatmap for this replay");
	// The score is passed by reference and filled before the beatmap is looked up, so the frames
	// remain even though watching fails.
	EXPECT_EQ(unknownBeatmap.replay.size(), frames.size()) << "the frames stay loaded in the record";
}

TEST_F(WatchScore, AReplayOnTheConnectedServerIsAskedForWithoutLoggingTheCredentials) {
	std::memcpy(parlo.password_md5, "fedcba9876543210fedcba9876543210", sizeof(parlo.password_md5));
	// No file is written for this score and its server is the connected one, so a download is the
	// remaining way to get the replay.
	RovaDatabase::Score score = scoreOn("ours.example", 4);
	std::string logged;
	{
		LogCapture log;
		RovaReplayFile::loadAndWatch(score);
		logged = log.text();
	}
	EXPECT_EQ(shown(), "Downloading replay...");
	EXPECT_NE(logged.find("Cannot send API request of type 2 since we are not logged in."), std::string::npos) << logged;
	// Searches for half of the repeated 32-character value, so a partly printed hash is caught as
	// well.
	EXPECT_EQ(logged.find("fedcba9876543210"), std::string::npos) << logged;
	EXPECT_EQ(logged.find("rova-getreplay"), std::string::npos) << logged;
	// The session outlives this test, so the hash is wiped for those that follow.
	std::memset(parlo.password_md5, 0, sizeof(parlo.password_md5));
}

TEST_F(WatchScore, ADownloadThatCannotBeStoredSaysSoAndOneThatCanIsWatched) {
	// A plain file takes the name of the folder, so the folder cannot be created and storing
	// fails. The temporary stream closes at the end of the statement, before the download is
	// handled.
	std::ofstream(folder.root / "replays") << "a file where the folder belongs";
	RovaDatabase::Score score = scoreOn("ours.example", 5);
	EXPECT_FALSE(RovaReplayFile::onReplayDownloaded(score, RovaReplayFile::compressFrames({{0, 0, 1, 1, 0}})));
	EXPECT_EQ(shown(), "Failed to save replay");

	// With the obstacle gone, the same score can be stored, which shows the first failure left
	// nothing behind that blocks a retry.
	std::filesystem::remove(folder.root / "replays");
	const std::vector<uint8_t> bytes = RovaReplayFile::compressFrames({{0, 0, 1, 1, 0}, {0, 16, 2, 2, 1}, {0, 16, 3, 3, 0}});
	// True reports that the replay was stored; it does not depend on the watching that follows,
	// which fails here.
	EXPECT_TRUE(RovaReplayFile::onReplayDownloaded(score, bytes));
	EXPECT_TRUE(std::filesystem::exists(folder.root / "replays" / "ours.example" / "5.replay.lzma"));
	// Stored, then handed on to watching: here its beatmap is not in the library.
	EXPECT_EQ(shown(), "Missing beatmap for this replay");
}
