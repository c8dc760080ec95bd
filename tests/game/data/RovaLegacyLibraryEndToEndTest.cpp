// The main client's library inside the running game: a main-client folder named in
// "cfg/rova.cfg", whose beatmap, score and collection databases and song folder setting the
// application's library loads; after the engine's shutdown every file of that folder is as it was.
// Each reload of that file replaces every set, and the song browser's selection follows by MD5.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Timer.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "support/LibraryFiles.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/WorkFolder.h"

namespace {

// The fixed name makes the user part of the settings file predictable: the first test writes
// "rova!.player.cfg" for the user "player".
class PlayerEnvironment : public RovaTestEnvironment {
public:
	EngineString getUsername() override { return "player"; }
};

// Maps each regular file's path to its whole content, so comparing two of these maps shows a
// changed, added or deleted file alike. Directories are walked but not recorded, so an empty one
// goes unnoticed.
std::map<std::string, std::string> filesBelow(const std::filesystem::path &folder) {
	std::map<std::string, std::string> files;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
		if (!entry.is_regular_file()) continue;
		files[entry.path().string()] = readFile(entry.path());
	}
	return files;
}

// The MD5 is one digit repeated 32 times, so entries are different beatmaps exactly when their
// digits differ. Entries with the same title and set id share a folder: ("First", 10) gives "10
// Artist - First" for both '1' and '2'.
LegacyBeatmapEntry difficulty(const std::string &title, int32_t setId, char md5Digit) {
	LegacyBeatmapEntry e;
	e.title = title;
	e.beatmapSetID = setId;
	e.md5hash = std::string(32, md5Digit);
	e.folderName = std::to_string(setId) + " Artist - " + title;
	return e;
}

}  // namespace

TEST(RovaLegacyLibraryEndToEnd, TheGameLoadsTheMainClientsSetsScoresAndCollectionsAndWritesNoneOfItsFiles) {
	WorkFolder folder("legacy_library_end_to_end");
	const std::filesystem::path mainClient = folder.root / "mainclient";

	const LegacyBeatmapEntry easy = difficulty("First", 10, '1'), hard = difficulty("First", 10, '2'), other = difficulty("Second", 20, '3');
	writeBytesToFile(mainClient / "rova!.db", legacyBeatmapDatabaseBytes(20240411, {easy, hard, other}));
	LegacyScoreRecord played;
	played.playerName = "Someone";
	LegacyScoreRecord again = played;
	// Only the score tells the two records apart; player and beatmap are the same, and the library
	// has to keep both.
	again.score = 2000000;
	writeBytesToFile(mainClient / "scores.db", legacyScoreDatabaseBytes(20240411, {{hard.md5hash, {played, again}}}));
	writeCollectionsFile(mainClient / "collection.db", 20240411, {{"Favourites", {other.md5hash, hard.md5hash}}});
	// The folder is relative to the main client's own, which is why the difficulty's path is
	// expected below mainclient/Library.
	writeBytesToFile(mainClient / "rova!.player.cfg", "BeatmapDirectory = Library\r\n");
	writeBytesToFile(folder.root / "cfg" / "rova.cfg", "rova_folder " + mainClient.string() + "/\n");
	// Taken after the last write of the test and before the game starts, so whatever the game does
	// to the folder falls between the two snapshots.
	const std::map<std::string, std::string> before = filesBelow(mainClient);

	RovaHeadless game(new PlayerEnvironment());
	ASSERT_NE(game.app, nullptr);
	RovaDatabase *db = game.app->getSongBrowser()->getDatabase();
	ASSERT_NE(db, nullptr);
	db->load();
	// The load advances only while frames run; the deadline turns a load that never ends into a
	// failed assertion instead of a hanging test.
	const double deadline = Timer::monotonicSeconds() + 20.0;
	while ((db->isLoading() || !db->isFinished()) && Timer::monotonicSeconds() < deadline) game.frame();
	ASSERT_TRUE(db->isFinished());

	const auto &sets = db->getDatabaseBeatmaps();
	ASSERT_EQ(sets.size(), 2u);
	// Three entries make two sets, because easy and hard share set id 10.
	EXPECT_EQ(sets[0]->getDifficulties().size(), 2u);
	EXPECT_EQ(sets[0]->getDifficulties()[0]->folder, mainClient.string() + "/Library/10 Artist - First/");
	EXPECT_EQ(db->getBeatmapSet(other.md5hash.c_str()), sets[1]);

	const auto &scores = db->getScores()[Md5HexDigest(hard.md5hash.c_str())];
	ASSERT_EQ(scores.size(), 2u);
	EXPECT_TRUE(scores[0].isLegacyScore && scores[1].isLegacyScore);
	EXPECT_EQ(scores[0].playerName, "Someone");

	ASSERT_EQ(db->getCollections().size(), 1u);
	const RovaDatabase::Collection &favourites = db->getCollections()[0];
	EXPECT_TRUE(favourites.isLegacyCollection);
	ASSERT_EQ(favourites.resolvedSets.size(), 2u);
	// The collection names the Second beatmap before the First one, and the resolved sets keep
	// that order, so its first set is the library's second.
	EXPECT_EQ(favourites.resolvedSets[0].set, sets[1]);

	Console::processCommand("shutdown");
	game.app = nullptr;  // the engine goes with the fixture; nothing of the game is touched after
	db = nullptr;
	// The engine is torn down before the folder is read again, so that writes made during shutdown
	// would be caught too.
	game.engine.destroy();

	EXPECT_EQ(filesBelow(mainClient), before);
}

TEST(RovaLegacyLibraryEndToEnd, AReloadFindsTheSelectedDifficultyAgainByMd5OrDropsIt) {
	WorkFolder folder("legacy_library_reload");
	const std::filesystem::path mainClient = folder.root / "mainclient";
	const LegacyBeatmapEntry easy = difficulty("First", 10, '1'), hard = difficulty("First", 10, '2');
	writeBytesToFile(mainClient / "rova!.db", legacyBeatmapDatabaseBytes(20240411, {easy, hard}));
	writeBytesToFile(folder.root / "cfg" / "rova.cfg", "rova_folder " + mainClient.string() + "/\n");

	RovaHeadless game(new PlayerEnvironment());
	ASSERT_NE(game.app, nullptr);
	RovaSongBrowser *browser = game.app->getSongBrowser();
	RovaDatabase *db = browser->getDatabase();
	// Each call reads the main client's file as it is at that moment. ASSERT_TRUE needs a function
	// without a return value, which this lambda is.
	const auto loadAll = [&] {
		db->load();
		const double deadline = Timer::monotonicSeconds() + 20.0;
		while ((db->isLoading() || !db->isFinished()) && Timer::monotonicSeconds() < deadline) game.frame();
		ASSERT_TRUE(db->isFinished());
	};
	loadAll();
	RovaDatabaseBeatmap *before = db->getBeatmapDifficulty(hard.md5hash.c_str());
	ASSERT_NE(before, nullptr);
	browser->setSelectedDifficulty(before);

	// Every reload of the main client's file builds new sets and deletes the old ones.
	loadAll();
	RovaDatabaseBeatmap *after = db->getBeatmapDifficulty(hard.md5hash.c_str());
	ASSERT_NE(after, nullptr);
	// Only the addresses are compared: the old difficulty was deleted by the reload and must not
	// be dereferenced here.
	EXPECT_NE(after, before);
	EXPECT_EQ(browser->getSelectedDifficulty(), after);

	// Set 10 is still there with its easy difficulty, but the selected MD5 is gone. The selection
	// must become null and not move to the set's remaining difficulty.
	writeBytesToFile(mainClient / "rova!.db", legacyBeatmapDatabaseBytes(20240411, {easy}));
	loadAll();
	EXPECT_EQ(browser->getSelectedDifficulty(), nullptr);
}
