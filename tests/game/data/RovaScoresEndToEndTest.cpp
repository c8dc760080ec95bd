// The score database inside the running game: the application's library loads "scores.db", a
// play is stored, the export is typed as a console line, the rename command's message reaches the
// notification overlay, and after the engine's shutdown the file reads back with the new record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Timer.h"
#include "data/RovaDatabase.h"
#include "gui/Console.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScoreRecords.h"
#include "support/WorkFolder.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

const char *const MD5 = "00112233445566778899aabbccddeeff";

}  // namespace

TEST(RovaScoresEndToEnd, TheGamesLibraryStoresAPlayExportsItFromTheConsoleAndSavesItAtShutdown) {
	WorkFolder folder("scores_end_to_end");
	{
		// The score file an earlier run left behind, written by the library itself.
		RovaDatabase earlier(nullptr);
		earlier.load();  // without an engine the load runs at once
		RovaDatabase::Score stored = makeScore(100, 5000, "Alice", 50);
		ASSERT_EQ(earlier.addScore(MD5, stored), 0);
	}

	RovaHeadless game;
	ASSERT_NE(game.app, nullptr);
	RovaDatabase *db = game.app->getSongBrowser()->getDatabase();
	ASSERT_NE(db, nullptr);
	db->load();
	const double deadline = Timer::monotonicSeconds() + 20.0;
	while ((db->isLoading() || !db->isFinished()) && Timer::monotonicSeconds() < deadline) game.frame();
	ASSERT_TRUE(db->isFinished());
	ASSERT_EQ(db->getScores()[MD5].size(), 1u);

	ScopedConVar later("rova_scores_save_immediately", 0.0f);
	RovaDatabase::Score played = makeScore(200, 9000, "Bob", 50);
	EXPECT_EQ(db->addScore(MD5, played), 0);

	Console::processCommand("rova_scores_export");
	const std::string csv = readFile(folder.root / "scores.csv");
	EXPECT_EQ(csv.rfind("#beatmapMD5hash,beatmapID,", 0), 0u);
	EXPECT_NE(csv.find(std::string(MD5) + ",-1,-1,0,20240412,200,Bob,50,"), std::string::npos);
	EXPECT_NE(csv.find(std::string(MD5) + ",-1,-1,0,20240412,100,Alice,50,"), std::string::npos);

	// The rename command speaks through the game's notification overlay.
	Console::processCommand("rova_scores_rename X");
	ASSERT_NE(game.app->getNotificationOverlay(), nullptr);
	EXPECT_EQ(std::string(game.app->getNotificationOverlay()->getCurrent().text.toUtf8()), "Usage: rova_scores_rename MyNewName");

	Console::processCommand("shutdown");
	game.app = nullptr;  // the engine goes with the fixture; nothing of the game is touched after

	RovaDatabase after(nullptr);
	RovaDatabase::ScoresRead read;
	after.loadScores(read);
	ASSERT_EQ(read.scores[MD5].size(), 2u);
	EXPECT_EQ(read.scores[MD5][0].playerName, "Bob");
	EXPECT_EQ(read.scores[MD5][1].playerName, "Alice");
}
