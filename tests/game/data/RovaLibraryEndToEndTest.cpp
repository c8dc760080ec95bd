// The beatmap library inside the running game: the song folder holds the generator's demo sets
// and a folder of another mode; the application's library scans it frame by frame, a rescan's
// message reaches the notification overlay, a collection is added, and after the engine's
// shutdown "collections.db" and "stars.cache" hold what was added. A second start of the game
// resolves the collection against its own scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AssetGen.h"
#include "Md5.h"
#include "Timer.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/Console.h"
#include "support/FolderEnvironment.h"
#include "support/LibraryFiles.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/WorkFolder.h"
#include "ui/RovaNotificationOverlay.h"

namespace fs = std::filesystem;

namespace {

// The game's window on a disk whose folders the scan lists.
using DiskRovaEnvironment = WithFolders<RovaTestEnvironment>;

// The game's library, loaded the way the running game does it: nothing but frames drive the scan.
RovaDatabase *loadLibrary(RovaHeadless &game) {
	RovaDatabase *db = game.app->getSongBrowser()->getDatabase();
	db->load();
	const double deadline = Timer::monotonicSeconds() + 20.0;
	while ((db->isLoading() || !db->isFinished()) && Timer::monotonicSeconds() < deadline) game.frame();
	EXPECT_FALSE(db->isLoading());
	EXPECT_TRUE(db->isFinished());
	return db;
}

// The settings the game reads at start: its folder is the test's, collections wait for a save.
void writeConfig(const fs::path &root) {
	writeBytesToFile(root / "cfg" / "rova.cfg", "rova_folder " + root.string() + "/\n" +
	                                                "rova_collections_save_immediately 0\n"
	                                                "rova_database_stars_cache_enabled 1\n");
}

}  // namespace

TEST(RovaLibraryEndToEnd, TheGameScansItsSongFolderAndSavesANewCollectionAndTheStarsAtShutdown) {
	WorkFolder folder("library_end_to_end");
	const fs::path songs = folder.root / "Songs";

	// The demo library as the generator wrote it for the build's run folder.
	std::ifstream underride(fs::path(ROVA_BUILD_DIR) / "run" / "cfg" / "underride.cfg");
	std::string line;
	ASSERT_TRUE(std::getline(underride, line));
	const fs::path demoSongs = fs::path(line.substr(line.find(' ') + 1)) / "Songs";
	fs::create_directories(songs);
	fs::copy(demoSongs, songs, fs::copy_options::recursive);
	const AssetGen::DemoSet &first = AssetGen::demoSets()[0];
	const fs::path hardFile = songs / first.folder / (first.folder + " (Rova) [Hard].rova");
	ASSERT_TRUE(fs::exists(hardFile));
	const std::string hardMd5 = md5(readFile(hardFile));
	// A folder whose only beatmap is of another mode adds no set.
	writeBytesToFile(songs / "Other Mode" / "only.rova",
	                 "rova file format v14\n\n[General]\nMode: 1\n\n[Metadata]\nTitle:Other\nVersion:Only\n\n[TimingPoints]\n0,500\n");
	writeConfig(folder.root);
	writeStarsCache(folder.root / "stars.cache", RovaDatabase::STARS_CACHE_VERSION, {{hardMd5, 4.5f}});

	{
		RovaHeadless game(new DiskRovaEnvironment());
		ASSERT_NE(game.app, nullptr);
		RovaDatabase *db = loadLibrary(game);

		const auto &sets = db->getDatabaseBeatmaps();
		ASSERT_EQ(sets.size(), AssetGen::demoSets().size());
		for (size_t i = 0; i < sets.size(); i++) {
			EXPECT_EQ(sets[i]->title.toUtf8(), AssetGen::demoSets()[i].title);
			EXPECT_EQ(sets[i]->getDifficulties().size(), AssetGen::demoSets()[i].difficulties.size());
		}
		RovaDatabaseBeatmap *hard = db->getBeatmapDifficulty(hardMd5.c_str());
		ASSERT_NE(hard, nullptr);
		EXPECT_EQ(std::string(hard->difficultyName.toUtf8()), "Hard");
		EXPECT_EQ(db->getBeatmapSet(hardMd5.c_str()), sets[0]);
		EXPECT_FLOAT_EQ(hard->starsNoMod, 4.5f);  // from the cache the scan applied

		// A rescan adds only the new folder and says so through the game's overlay.
		writeBytesToFile(songs / "Later" / "later.rova",
		                 "rova file format v14\n\n[General]\nMode: 0\n\n[Metadata]\nTitle:Later\nVersion:New\n\n[TimingPoints]\n0,500\n");
		loadLibrary(game);
		EXPECT_EQ(db->getDatabaseBeatmaps().size(), AssetGen::demoSets().size() + 1);
		const RovaNotificationOverlay::Notification &shown = game.app->getNotificationOverlay()->getCurrent();
		EXPECT_EQ(std::string(shown.text.toUtf8()), "Adding 1 new beatmap.");
		EXPECT_EQ(shown.textColor, 0xff00ff00);
		ASSERT_EQ(db->getBeatmapDifficulty(hardMd5.c_str()), hard);  // the rescan kept the sets it had

		ASSERT_TRUE(db->addCollection("Favourites"));
		db->addBeatmapToCollection("Favourites", hardMd5.c_str(), true);
		EXPECT_TRUE(db->collectionsChanged());
		EXPECT_FALSE(fs::exists(folder.root / "collections.db"));  // saves wait for the shutdown here

		Console::processCommand("shutdown");
		game.app = nullptr;  // the engine goes with the fixture; nothing of the game is touched after
		game.engine.destroy();
	}

	// The file as the format lays it out: version, count, then name, count and MD5s per collection.
	EXPECT_EQ(readFile(folder.root / "collections.db"), Bytes().u32(20220110).u32(1).str("Favourites").u32(1).str(hardMd5).out);
	EXPECT_EQ(readFile(folder.root / "stars.cache"),
	          Bytes().u32(RovaDatabase::STARS_CACHE_VERSION).str(std::string(32, '0')).u64(1).str(hardMd5).f32(4.5f).out);

	// The next start finds the collection and resolves it against its own scan.
	writeConfig(folder.root);
	RovaHeadless again(new DiskRovaEnvironment());
	ASSERT_NE(again.app, nullptr);
	RovaDatabase *db = loadLibrary(again);
	ASSERT_EQ(db->getCollections().size(), 1u);
	const RovaDatabase::Collection &favourites = db->getCollections()[0];
	EXPECT_EQ(std::string(favourites.name.toUtf8()), "Favourites");
	EXPECT_FALSE(favourites.isLegacyCollection);
	ASSERT_EQ(favourites.resolvedSets.size(), 1u);
	EXPECT_EQ(favourites.resolvedSets[0].set, db->getBeatmapSet(hardMd5.c_str()));
	EXPECT_EQ(favourites.resolvedSets[0].difficulties, (std::vector<RovaDatabaseBeatmap *>{db->getBeatmapDifficulty(hardMd5.c_str())}));
}
