// The beatmap library: the folder scan and its frame budget, rescans and their notifications,
// cancel, overlapping loads and saves, the MD5 lookups and the star cache.
#include "data/RovaDatabase.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/MessageBoxSink.h"
#include "support/LibraryFiles.h"
#include "support/LibraryFixture.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

// A clock that moves 12 ms every time it is read: the scan's budget of 33 ms a frame then fits
// exactly two folders.
double g_steppingNow = 0.0;
// The value moves before it is returned and is not set back between tests, so a test may rely only
// on the difference between two reads, not on where the clock starts.
double steppingClock() { return g_steppingNow += 0.012; }

// Walks the set's difficulties in order and gives back the set's own pointer, or null when no name
// matches. The tests compare that pointer with what an MD5 lookup returned, so they check for the
// same object, not an equal one.
const RovaDatabaseBeatmap *difficultyNamed(const RovaDatabaseBeatmap *set, const char *name) {
	for (const RovaDatabaseBeatmap *difficulty : set->getDifficulties())
		if (difficulty->difficultyName == EngineString(name)) return difficulty;
	return nullptr;
}

}  // namespace

using RovaDatabaseScan = LibraryFixture;

TEST_F(RovaDatabaseScan, FirstScanBuildsOneSetPerUsableFolderAndFindsEveryDifficultyByMd5) {
	// addMap returns the MD5 of the beatmap it wrote; the lookups below use it as their key.
	const std::string a1 = addMap("a", "one.rova", "A");
	const std::string a2 = addMap("a", "two.rova", "A two");
	// A file that is not a beatmap must not count as a difficulty: folder "a" still ends up with
	// two.
	writeFile(root / "Songs" / "a" / "notes.txt", "not a beatmap");
	addMap("b", "other.rova", "B", 1);  // another game mode: no set, no box
	const std::string c1 = addMap("c", "one.rova", "C");
	// Boxes left from earlier work would fail the check for an empty list below, so the sink is
	// emptied before the load.
	MessageBoxSink::clear();

	LogCapture log;
	runLoad();

	const auto &sets = db->getDatabaseBeatmaps();
	ASSERT_EQ(sets.size(), 2u);
	EXPECT_EQ(sets[0]->getDifficulties().size(), 2u);
	EXPECT_EQ(sets[1]->getDifficulties().size(), 1u);
	EXPECT_EQ(sets[0]->getDifficulties()[0]->folder, root.string() + "/Songs/a/");

	EXPECT_EQ(db->getBeatmapSet(a2.c_str()), sets[0]);
	EXPECT_EQ(db->getBeatmapDifficulty(a2.c_str()), difficultyNamed(sets[0], "two.rova"));
	EXPECT_EQ(db->getBeatmapSet(c1.c_str()), sets[1]);
	EXPECT_EQ(db->getBeatmapDifficulty(a1.c_str()), difficultyNamed(sets[0], "one.rova"));
	// A well-formed MD5 that belongs to no map gives null from both lookups.
	EXPECT_EQ(db->getBeatmapSet("0123456789abcdef0123456789abcdef"), nullptr);
	EXPECT_EQ(db->getBeatmapDifficulty("0123456789abcdef0123456789abcdef"), nullptr);

	EXPECT_TRUE(MessageBoxSink::boxes().empty());
	EXPECT_TRUE(notifications.empty());  // a first scan shows nothing
	EXPECT_FLOAT_EQ(db->getProgress(), 1.0f);
	EXPECT_TRUE(log.contains("RovaDatabaseLoader::initAsync()\n"));
	EXPECT_TRUE(log.contains("Database: song_folder = " + root.string() + "/Songs/\n"));
	// Folder "b" counts as found although it yields no set, hence 3 folders here and 2 added
	// beatmaps in the next line.
	EXPECT_TRUE(log.contains("Database: Found 3 folders to load.\n"));
	EXPECT_TRUE(log.contains("Refresh finished, added 2 beatmaps in "));
}

TEST_F(RovaDatabaseScan, RescanAddsOnlyNewFoldersAndSaysHowMany) {
	ScopedConVar databaseOff("rova_database_enabled", 0.0f);
	addMap("a", "one.rova", "A");
	// This load is the baseline. It is a first scan and notifies nobody, so the loads in the loop
	// are the ones that count as rescans.
	runLoad();
	ASSERT_EQ(db->getDatabaseBeatmaps().size(), 1u);

	struct Case {
		std::vector<std::string> newFolders;
		const char *text;
	};
	// The cases share one library and build on each other, so their order matters: the set count
	// goes 1, 2, 4. They cover the three wordings: none, singular and plural.
	const Case cases[] = {
	    {{}, "No new beatmaps detected."},
	    {{"b"}, "Adding 1 new beatmap."},
	    {{"c", "d"}, "Adding 2 new beatmaps."},
	};
	size_t expectedSets = 1;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		for (const std::string &folder : c.newFolders) addMap(folder, "map.rova", folder);
		// Emptied before each load, so the single notification expected below can only come from
		// this one.
		notifications.clear();
		runLoad();

		expectedSets += c.newFolders.size();
		EXPECT_EQ(db->getDatabaseBeatmaps().size(), expectedSets);
		ASSERT_EQ(notifications.size(), 1u);
		EXPECT_EQ(notifications[0].text, c.text);
		EXPECT_EQ(notifications[0].color, 0xff00ff00u);
		EXPECT_LT(notifications[0].duration, 0.0f);  // the overlay's default duration
		// A rescan that finds nothing new must also reset the flag, which the first case checks
		// right after a load that did add a set.
		EXPECT_EQ(db->foundChanges(), !c.newFolders.empty());
	}
}

TEST_F(RovaDatabaseScan, ScanSpendsAboutThirtyThreeMillisecondsAFrame) {
	ScopedConVar synchronous("rm_numthreads", 0.0f);
	for (const char *folder : {"a", "b", "c", "d", "e"}) addMap(folder, "map.rova", folder);
	db->setClock(&steppingClock);

	LogCapture log;
	db->load();  // without loader threads the job runs at once and schedules the scan
	// load() has only prepared the scan at this point; the folders are read by the update() calls
	// in the loop, one budget's worth per call.
	ASSERT_TRUE(db->isLoading());
	std::vector<float> progress;
	std::vector<size_t> sets;
	while (db->isLoading()) {
		db->update();
		progress.push_back(db->getProgress());
		sets.push_back(db->getDatabaseBeatmaps().size());
	}
	// Two folders a frame out of five: 2/5, 4/5, then the one left over. The vectors are compared
	// exactly, without a float tolerance.
	EXPECT_EQ(progress, (std::vector<float>{0.4f, 0.8f, 1.0f}));
	EXPECT_EQ(sets, (std::vector<size_t>{2, 4, 5}));
	EXPECT_TRUE(log.contains("Refresh finished, added 5 beatmaps in "));
}

TEST_F(RovaDatabaseScan, CancelKeepsWhatWasAddedAndTheNextLoadScansTheRest) {
	ScopedConVar synchronous("rm_numthreads", 0.0f);
	for (const char *folder : {"a", "b", "c", "d", "e"}) addMap(folder, "map.rova", folder);
	db->setClock(&steppingClock);

	db->load();
	db->update();
	// One update has used up one frame's budget, so the cancel below hits a scan with three
	// folders still to go.
	ASSERT_EQ(db->getDatabaseBeatmaps().size(), 2u);
	db->cancel();
	EXPECT_FALSE(db->isLoading());
	// Progress reads as complete after a cancel although only 2 of 5 folders were scanned; it
	// tells that no load is running, not that the library is whole.
	EXPECT_FLOAT_EQ(db->getProgress(), 1.0f);
	EXPECT_TRUE(db->foundChanges());
	// A further frame must not pick the cancelled scan up again.
	db->update();
	EXPECT_EQ(db->getDatabaseBeatmaps().size(), 2u);

	db->load();
	// The load after a cancel counts as a rescan, and its text is already there before the first
	// update: 5 folders less the 2 kept leaves 3.
	ASSERT_EQ(notifications.size(), 1u);
	EXPECT_EQ(notifications[0].text, "Adding 3 new beatmaps.");
	while (db->isLoading()) db->update();
	EXPECT_EQ(db->getDatabaseBeatmaps().size(), 5u);
}

TEST_F(RovaDatabaseScan, DebugLogsEveryFolderAndWarnsOnlyAboutBrokenMapsOfThisMode) {
	ScopedConVar debug("rova_debug", 1.0f);
	if (!debug.exists()) GTEST_SKIP() << "rova_debug belongs to the application object";
	addMap("a", "map.rova", "A");
	// A map of another mode is logged like the rest but must not raise a box.
	addMap("b", "other.rova", "B", 1);
	writeFile(root / "Songs" / "c" / "broken.rova", "rova file format v14\n[General]\nMode: 0\n");  // no timing points
	MessageBoxSink::clear();

	LogCapture log;
	runLoad();
	for (const char *folder : {"a", "b", "c"})
		EXPECT_TRUE(log.contains("RovaBeatmapDatabase::loadRawBeatmap() : " + root.string() + "/Songs/" + folder + "/\n")) << folder;
	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);  // for "c" only
	EXPECT_EQ(boxes[0].title, "RovaBeatmapDatabase::loadRawBeatmap()");
	MessageBoxSink::clear();
}

TEST_F(RovaDatabaseScan, LoadWhileOneRunsIsIgnored) {
	addMap("a", "map.rova", "A");
	LogCapture log;
	db->load();
	db->load();
	// Only now does the first load get to finish; both calls above were made before any frame ran.
	frameUntilIdle();
	EXPECT_TRUE(log.contains("RovaDatabase::load() : a load is already running, ignoring this one.\n"));
	EXPECT_EQ(db->getDatabaseBeatmaps().size(), 1u);
	EXPECT_TRUE(notifications.empty());  // the second load never became a rescan
}

TEST_F(RovaDatabaseScan, LookupsGiveTheFirstMatchInSetOrder) {
	// Three folders holding the same beatmap text, so the same MD5.
	std::string hash;
	// Each round overwrites the hash with the same value, so the last one stands for all three
	// folders.
	for (const char *folder : {"a", "b", "c"}) hash = addMap(folder, "map.rova", "Same");
	runLoad();
	const auto &sets = db->getDatabaseBeatmaps();
	// Equal MD5s do not merge folders: each keeps its own set, and only the lookup has to choose
	// between them.
	ASSERT_EQ(sets.size(), 3u);
	EXPECT_EQ(db->getBeatmapSet(hash.c_str()), sets[0]);
	EXPECT_EQ(db->getBeatmapDifficulty(hash.c_str()), sets[0]->getDifficulties()[0]);

	addMap("d", "map.rova", "Same");
	// Adds a single folder directly, without a scan. The newcomer has the same MD5 and must not
	// take the lookup over from the first set.
	ASSERT_NE(db->addBeatmap(root.string() + "/Songs/d/"), nullptr);
	EXPECT_EQ(db->getBeatmapSet(hash.c_str()), sets[0]);
}

TEST_F(RovaDatabaseScan, SaveDuringALoadCancelsItAndNoScanFollows) {
	addMap("a", "map.rova", "A");
	db->load();
	db->save();  // waits for the loader thread; its main-thread half comes with the next frame
	// Several frames give anything still queued for the main thread the chance to run, so a scan
	// that started late would show up in the checks below.
	for (int i = 0; i < 5; i++) {
		headless->frame();
		db->update();
	}
	EXPECT_FALSE(db->isLoading());
	EXPECT_FLOAT_EQ(db->getProgress(), 1.0f);
	EXPECT_TRUE(db->getDatabaseBeatmaps().empty());
}

TEST_F(RovaDatabaseScan, DestroyingTheLibraryDuringALoadIsSafe) {
	addMap("a", "map.rova", "A");
	db->load();
	db.reset();
	// Work the loader queued for the main thread may still run in these frames, after its owner is
	// gone. The test passes by getting through them without a crash.
	for (int i = 0; i < 5; i++) headless->frame();
	SUCCEED();
}

// ---- star cache ---------------------------------------------------------------------------------

namespace {

// Reads the file back field by field in its stored order: version, a 32-character string, entry
// count, then an MD5 and a float per entry. It checks the header and that the data does not run
// out early.
std::vector<StarsEntry> readStarsCache(const std::string &path) {
	Packet packet = load_db(path);
	std::vector<StarsEntry> entries;
	// EXPECT rather than ASSERT, because the ASSERT macros work only in functions that return
	// void.
	EXPECT_EQ(read_u32(&packet), RovaDatabase::STARS_CACHE_VERSION);
	EXPECT_EQ(read_stdstring(&packet), std::string(32, '0'));
	const uint64_t count = read_u64(&packet);
	// The overrun test ends the loop when the count promises more entries than the data holds.
	for (uint64_t i = 0; i < count && !packet_overrun(&packet); i++) {
		StarsEntry entry;
		entry.md5 = read_stdstring(&packet);
		entry.stars = read_f32(&packet);
		entries.push_back(entry);
	}
	EXPECT_FALSE(packet_overrun(&packet));
	// The packet's buffer is released by hand, so this has to follow the last read from it.
	std::free(packet.memory);
	return entries;
}

}  // namespace

using RovaDatabaseStars = LibraryFixture;

TEST_F(RovaDatabaseStars, ScanAppliesCachedStarsAndSaveWritesTheRealOnesBack) {
	ScopedConVar cacheOn("rova_database_stars_cache_enabled", 1.0f);
	const std::string a1 = addMap("a", "one.rova", "A");
	const std::string a2 = addMap("a", "two.rova", "A two");
	const std::string c1 = addMap("c", "one.rova", "C");
	// Three entries but two different MD5s, one of which matches no map in the library. The cache
	// therefore holds 2 entries after the load.
	writeStarsCache(root / "stars.cache", RovaDatabase::STARS_CACHE_VERSION, {{a1, 4.5f}, {std::string(32, 'f'), 3.0f}, {a1, 4.75f}});

	runLoad();
	EXPECT_FLOAT_EQ(db->getBeatmapDifficulty(a1.c_str())->starsNoMod, 4.75f);  // a repeated MD5 keeps the last value
	EXPECT_FLOAT_EQ(db->getBeatmapDifficulty(a2.c_str())->starsNoMod, 0.0f);
	EXPECT_EQ(db->getStarsCache().size(), 2u);

	db->getBeatmapDifficulty(a2.c_str())->starsNoMod = 0.0001f;  // the calculator's placeholder
	db->getBeatmapDifficulty(c1.c_str())->starsNoMod = 6.25f;
	db->saveStars();

	const std::vector<StarsEntry> written = readStarsCache("stars.cache");
	// Two of the candidates are left out: the second map of "a", whose value is only the
	// placeholder, and the cached entry that no map in the library has.
	ASSERT_EQ(written.size(), 2u);
	EXPECT_EQ(written[0].md5, a1);
	EXPECT_FLOAT_EQ(written[0].stars, 4.75f);
	EXPECT_EQ(written[1].md5, c1);
	EXPECT_FLOAT_EQ(written[1].stars, 6.25f);
}

TEST_F(RovaDatabaseStars, ANewerCacheIsIgnoredAndNeverOverwritten) {
	ScopedConVar cacheOn("rova_database_stars_cache_enabled", 1.0f);
	const std::string a1 = addMap("a", "one.rova", "A");
	writeStarsCache(root / "stars.cache", RovaDatabase::STARS_CACHE_VERSION + 1, {{a1, 4.5f}});
	// The raw bytes are kept, so the comparison at the end notices any rewrite that changes the
	// file, not just changed stars.
	const std::string before = readFile(root / "stars.cache");

	LogCapture log;
	runLoad();
	EXPECT_TRUE(log.contains("Invalid stars cache version, ignoring.\n"));
	EXPECT_FLOAT_EQ(db->getBeatmapDifficulty(a1.c_str())->starsNoMod, 0.0f);

	// Gives the save a real value that it would otherwise write, so an unchanged file shows that
	// the newer version held it back.
	db->getBeatmapDifficulty(a1.c_str())->starsNoMod = 5.0f;
	db->save();
	EXPECT_EQ(readFile(root / "stars.cache"), before);
}

TEST_F(RovaDatabaseStars, APartialLibraryNeverReplacesTheCache) {
	ScopedConVar cacheOn("rova_database_stars_cache_enabled", 1.0f);
	ScopedConVar synchronous("rm_numthreads", 0.0f);
	std::vector<StarsEntry> cached;
	// Each of the five maps gets a cached value, so a file written from fewer sets would lose
	// entries.
	for (const char *folder : {"a", "b", "c", "d", "e"}) cached.push_back({addMap(folder, "map.rova", folder), 2.0f});
	writeStarsCache(root / "stars.cache", RovaDatabase::STARS_CACHE_VERSION, cached);
	const std::string before = readFile(root / "stars.cache");
	db->setClock(&steppingClock);

	db->load();
	db->update();
	db->cancel();
	ASSERT_EQ(db->getDatabaseBeatmaps().size(), 2u);
	// Only 2 of the 5 sets are loaded here. Writing them out would drop the other three maps'
	// stars, so the file has to stay as it was.
	db->saveStars();
	EXPECT_EQ(readFile(root / "stars.cache"), before);
}

TEST_F(RovaDatabaseStars, ACacheCutAnywhereKeepsAPrefix) {
	ScopedConVar cacheOn("rova_database_stars_cache_enabled", 1.0f);
	const std::vector<StarsEntry> full = {{std::string(32, 'a'), 1.0f}, {std::string(32, 'b'), 2.0f}, {std::string(32, 'c'), 3.0f}};
	// Written under another name, because the loop below overwrites stars.cache with a shortened
	// copy on each round.
	writeStarsCache(root / "whole.cache", RovaDatabase::STARS_CACHE_VERSION, full);
	const std::string bytes = readFile(root / "whole.cache");

	// Cuts at every length from one byte up to one byte short of the whole, so they fall inside
	// the header, inside an MD5 and inside a float.
	for (size_t cut = 1; cut < bytes.size(); cut++) {
		SCOPED_TRACE(cut);
		writeFile(root / "stars.cache", bytes.substr(0, cut));
		std::unordered_map<Md5HexDigest, float> stars;
		RovaDatabase::loadStars(stars);
		// An ASSERT, since the loop below indexes the full list by the number of loaded entries
		// and would run past its end.
		ASSERT_LE(stars.size(), full.size());
		// With n entries loaded they must be the first n: two entries means the "a" and "b" keys
		// with 1.0 and 2.0. A missing key makes at() throw, which fails the test too.
		for (size_t i = 0; i < stars.size(); i++) EXPECT_FLOAT_EQ(stars.at(full[i].md5.c_str()), full[i].stars);
	}

	// A count no file could hold ends the read at once.
	Packet huge;
	write_u32(&huge, RovaDatabase::STARS_CACHE_VERSION);
	write_string(&huge, std::string(32, '0').c_str());
	write_u64(&huge, UINT64_MAX);
	// One complete entry follows the impossible count; the empty map below shows that not even
	// this one is taken.
	write_string(&huge, full[0].md5.c_str());
	write_f32(&huge, 1.0f);
	writePacket(root / "stars.cache", huge);
	std::unordered_map<Md5HexDigest, float> stars;
	// The version is accepted, so the result is still LOADED; the bad count shows only in the map
	// staying empty.
	EXPECT_EQ(RovaDatabase::loadStars(stars), RovaDatabase::StarsCacheRead::LOADED);
	EXPECT_TRUE(stars.empty());
}
