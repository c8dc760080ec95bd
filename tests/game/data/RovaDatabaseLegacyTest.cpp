// The main client's library: "rova!.db" field by field, its version gates, the grouping into sets,
// damaged files, interrupted loads, its "collection.db" beside ours, and the BeatmapDirectory line
// of its configuration file with the Wine drive mapping. None of its files is ever written.
#include "data/RovaDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/LibraryFiles.h"
#include "support/LibraryFixture.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

// The disk, a Linux platform id (so backslashes in folder names become slashes) and a user name.
class LinuxFolderEnvironment : public FolderEnvironment {
public:
	int getOS() override { return 2; }
	// The configuration file is looked up by this name: the tests below write "rova!.player.cfg"
	// and expect "username = player" in the log. Changing it here means changing those files too.
	EngineString getUsername() override { return "player"; }
};

// Builds an entry that differs from the defaults in title, set id, MD5 and folder. The folder
// starts with the set id, so entry("A", 1, "1") lies in "1 Artist - A"; tests that need a folder
// without a number, or with another one, overwrite folderName.
LegacyBeatmapEntry entry(const std::string &title, int32_t setId, const std::string &md5Seed) {
	LegacyBeatmapEntry e;
	e.title = title;
	e.beatmapSetID = setId;
	// Pads the seed with zeros on the left to the 32 digits of an MD5: "1" becomes 31 zeros and a
	// 1. The seed may have at most 32 characters, since the subtraction is unsigned and would wrap
	// around.
	e.md5hash = std::string(32 - md5Seed.size(), '0') + md5Seed;
	e.folderName = std::to_string(setId) + " Artist - " + title;
	return e;
}

// Keeps the order of the database's own list, so comparing the result with a list of titles also
// checks how the sets are ordered.
std::vector<std::string> titlesOf(const std::vector<RovaDatabaseBeatmap *> &sets) {
	std::vector<std::string> out;
	for (const RovaDatabaseBeatmap *set : sets) out.push_back(set->title.toUtf8());
	return out;
}

std::vector<std::string> md5sOf(const RovaDatabaseBeatmap *set) {
	std::vector<std::string> out;
	for (const RovaDatabaseBeatmap *difficulty : set->getDifficulties()) out.push_back(difficulty->md5hash.hash);
	return out;
}

// Runs the library fixture under the Linux environment above. Tests write their files into the
// root folder first and call runLoad after that; to load again they call makeDatabase, which gives
// them a fresh database.
class RovaDatabaseLegacy : public LibraryFixture {
protected:
	void SetUp() override {
		LibraryFixture::SetUp();
		// The database goes before the engine it was made under, and the old engine goes before
		// the new one is built. Assigning straight over it would construct the second engine while
		// the first is still alive, because make_unique runs before the old object is released.
		db.reset();
		headless.reset();
		headless = std::make_unique<HeadlessEngine>(new LinuxFolderEnvironment());
		makeDatabase();
	}

	// Replaces the file of an earlier call, so a loop can write one database per case. The version
	// decides the layout of the entries as well as the number in the header.
	void writeDatabase(uint32_t version, const std::vector<LegacyBeatmapEntry> &entries) {
		writeBytesToFile(root / RovaDatabase::LEGACY_DATABASE_FILE, legacyBeatmapDatabaseBytes(version, entries));
	}

	// Loads with the loader job run at once on this thread, so a test can act inside it.
	void runLoadInline() {
		// Declared before the load so that the setting covers the whole of it. With no worker
		// threads the job has finished by the time runLoad returns.
		ScopedConVar inline_("rm_numthreads", 0.0f);
		runLoad();
	}
};

}  // namespace

// ---- reading an entry ---------------------------------------------------------------------------

TEST_F(RovaDatabaseLegacy, EntryLaidOutByteByByteFillsEveryField) {
	// One entry of a version whose entries begin with their size, spelled out from the field
	// table; the size itself is not trusted (it is wrong here on purpose).
	Bytes b;
	// The header ends with the entry count, here 1. Version 20191106 is the last one in the gate
	// cases below whose entries carry their size, so the reader has to step over four more bytes
	// before the artist.
	b.u32(20191106).u32(1).u8(1).u64(0).str("Someone").u32(1);
	b.u32(9999);                                                 // entry size
	// Spaces and tabs around the strings must be gone after loading: " Some Artist \t" is expected
	// as "Some Artist". The Unicode artist has to be read past, since the plain one is what the
	// difficulty shows.
	b.str(" Some Artist \t").str("unicode artist");              // artist, in Unicode
	b.str("  Song ").str("");                                    // title, in Unicode
	b.str("Maker ").str(" Hard");                                // creator, difficulty
	b.str("song.ogg").str("abcdef0123456789abcdef0123456789");  // audio, MD5
	b.str("Maker - Song [Hard].rova").u8(4);                     // file, ranked
	b.u16(300).u16(200).u16(3).u64(637000000000000000ULL);       // objects, modification time
	// Four different values, so that two of them read in the wrong order would show in the checks
	// below.
	b.f32(9.25f).f32(4.5f).f32(6.0f).f32(8.5f).f64(1.75);        // AR CS HP OD, slider velocity
	b.u32(3);                                                    // standard stars: last mods-0 pair wins
	b.u8(0x08).u32(0).u8(0x0d).f64(5.25);
	b.u8(0x08).u32(0x40).u8(0x0d).f64(7.0);
	b.u8(0x08).u32(0).u8(0x0d).f64(5.5);
	// The first of these modes has a pair for mods 0 as well, worth 1.0. It must be walked over
	// without replacing the 5.5 of the standard list, and the two empty lists still take up their
	// four-byte counts.
	b.u32(1).u8(0x08).u32(0).u8(0x0d).f64(1.0).u32(0).u32(0);  // the other three modes
	b.u32(100).u32(200000).u32(45000);                          // drain, total, preview
	b.u32(3);                                                    // timing points
	// A point is its beat length, its offset and a flag for a timing change. Offsets are stored as
	// doubles and cut to whole milliseconds, so 1234.9 becomes 1234 and 3000.5 becomes 3000.
	b.f64(500.0).f64(1234.9).u8(1);
	b.f64(-50.0).f64(2000.0).u8(0);
	b.f64(400.0).f64(3000.5).u8(1);
	b.u32(777).u32(4242).u32(5).u8(1).u8(2).u8(3).u8(4);  // ids, grades
	// Offsets are signed 16-bit numbers: -15 is stored as 65521 and must come back as -15, not as
	// the large positive value. The online offset of -20 on the next line works the same way.
	b.u16(static_cast<uint16_t>(-15)).f32(0.5f).u8(0);     // local offset, stack leniency, mode
	b.str(" Game ").str(" tag1 tag2 ").u16(static_cast<uint16_t>(-20)).str("font");
	// The folder name is trimmed like the other strings, and its backslash becomes a slash under
	// the Linux platform id. The beatmap is therefore expected two levels down, in "Songs/4242
	// Artist/Song/".
	b.u8(1).u64(0).u8(0).str(" 4242 Artist\\Song ");  // unplayed, last played, packed, folder
	b.u64(0).u8(0).u8(0).u8(0).u8(0).u8(0).u32(0).u8(0);
	writeBytesToFile(root / RovaDatabase::LEGACY_DATABASE_FILE, b.out);

	runLoad();

	ASSERT_EQ(db->getDatabaseBeatmaps().size(), 1u);
	const RovaDatabaseBeatmap *set = db->getDatabaseBeatmaps()[0];
	ASSERT_EQ(set->getDifficulties().size(), 1u);
	const RovaDatabaseBeatmap *d = set->getDifficulties()[0];
	const std::string folder = root.string() + "/Songs/4242 Artist/Song/";
	EXPECT_EQ(d->artist.toUtf8(), std::string("Some Artist"));
	EXPECT_EQ(d->title.toUtf8(), std::string("Song"));
	EXPECT_EQ(d->creator.toUtf8(), std::string("Maker"));
	EXPECT_EQ(d->difficultyName.toUtf8(), std::string("Hard"));
	EXPECT_EQ(d->audioFileName, "song.ogg");
	EXPECT_EQ(d->fullSoundFilePath, folder + "song.ogg");
	EXPECT_EQ(d->folder, folder);
	EXPECT_EQ(d->filePath, folder + "Maker - Song [Hard].rova");
	EXPECT_EQ(std::string(d->md5hash.hash), "abcdef0123456789abcdef0123456789");
	EXPECT_EQ(d->numCircles, 300);
	EXPECT_EQ(d->numSliders, 200);
	EXPECT_EQ(d->numSpinners, 3);
	// The total isn't stored in the file but summed from the three counts: 300 + 200 + 3.
	EXPECT_EQ(d->numObjects, 503);
	EXPECT_EQ(d->lastModificationTime, 637000000000000000LL);
	EXPECT_FLOAT_EQ(d->AR, 9.25f);
	EXPECT_FLOAT_EQ(d->CS, 4.5f);
	EXPECT_FLOAT_EQ(d->HP, 6.0f);
	EXPECT_FLOAT_EQ(d->OD, 8.5f);
	EXPECT_FLOAT_EQ(d->sliderMultiplier, 1.75f);
	EXPECT_FLOAT_EQ(d->starsNoMod, 5.5f);
	EXPECT_EQ(d->lengthMS, 200000u);
	EXPECT_EQ(d->previewTime, 45000);
	ASSERT_EQ(d->timingpoints.size(), 3u);
	EXPECT_EQ(d->timingpoints[0].offset, 1234);
	EXPECT_FLOAT_EQ(d->timingpoints[0].msPerBeat, 500.0f);
	EXPECT_TRUE(d->timingpoints[0].timingChange);
	EXPECT_FALSE(d->timingpoints[1].timingChange);
	EXPECT_FLOAT_EQ(d->timingpoints[1].msPerBeat, -50.0f);
	EXPECT_EQ(d->timingpoints[2].offset, 3000);
	EXPECT_FALSE(d->timingpoints[2].kiai);
	// Beats per minute are 60000 divided by the beat length: 500 ms gives 120 and 400 ms gives
	// 150. The point of -50 is no timing change and must stay out of both limits.
	EXPECT_EQ(d->minBPM, 120);
	EXPECT_EQ(d->maxBPM, 150);
	EXPECT_EQ(d->mostCommonBPM, 120);  // 500 ms governs from the start to the last point
	EXPECT_EQ(d->beatmapID, 777);
	EXPECT_EQ(d->beatmapSetID, 4242);
	EXPECT_EQ(d->localoffset, -15);
	EXPECT_FLOAT_EQ(d->stackLeniency, 0.5f);
	EXPECT_EQ(d->source, "Game");
	EXPECT_EQ(d->tags, "tag1 tag2");
	EXPECT_EQ(d->onlineOffset, -20);
	EXPECT_EQ(d->gameMode, 0);

	EXPECT_EQ(set->title.toUtf8(), std::string("Song"));
	EXPECT_FLOAT_EQ(set->starsNoMod, 5.5f);
	// Compares pointers: the lookup by MD5 has to hand out the very object that sits in the set,
	// not an equal copy.
	EXPECT_EQ(db->getBeatmapDifficulty("abcdef0123456789abcdef0123456789"), d);
}

// With the cache switched on, a beatmap missing from it gets 0 stars even though the database file
// has a value for it. The file's 4.0 counts only while the cache is off.
TEST_F(RovaDatabaseLegacy, StarsComeFromTheFileOrWithTheCacheOnFromTheCacheOnly) {
	LegacyBeatmapEntry cached = entry("Cached", 1, "1");
	// The pair for mods 0 comes first in this list and last in the other one. A reader that took
	// the first pair would give the second beatmap 5.0, and one that took the last would give this
	// one 4.0.
	cached.stars = {{0, 3.0}, {0x40, 4.0}};
	LegacyBeatmapEntry uncached = entry("Uncached", 2, "2");
	uncached.stars = {{0x40, 5.0}, {0, 4.0}};
	writeDatabase(20240411, {cached, uncached});
	writeStarsCache(root / RovaDatabase::STARS_CACHE_FILE, RovaDatabase::STARS_CACHE_VERSION, {{cached.md5hash, 6.5f}});

	struct Case {
		bool cacheOn;
		float cachedStars, uncachedStars;
	};
	for (const Case &c : {Case{false, 3.0f, 4.0f}, Case{true, 6.5f, 0.0f}}) {
		SCOPED_TRACE(c.cacheOn);
		ScopedConVar cacheOn("rova_database_stars_cache_enabled", c.cacheOn ? 1.0f : 0.0f);
		makeDatabase();
		runLoad();
		ASSERT_EQ(db->getDatabaseBeatmaps().size(), 2u);
		EXPECT_FLOAT_EQ(db->getBeatmapDifficulty(cached.md5hash.c_str())->starsNoMod, c.cachedStars);
		EXPECT_FLOAT_EQ(db->getBeatmapDifficulty(uncached.md5hash.c_str())->starsNoMod, c.uncachedStars);
	}
}

// ---- version gates ------------------------------------------------------------------------------

TEST_F(RovaDatabaseLegacy, VersionGatesWarnRefuseOrFallBackToTheFolderScan) {
	// This map exists on disk but not in the database file, so its title turns up only if the
	// folder scan ran. In the case of the version that is too old, the empty list also shows that
	// no scan took place.
	addMap("scanned", "one.rova", "Scanned");
	const EngineString tooOld = "rova!.db version too old, update rova! and try again!";
	const EngineString old = "rova!.db version is old,  let rova! update when convenient.";

	struct Case {
		uint32_t version;
		bool ignoreVersion;
		std::vector<std::string> titles;  // the library afterwards
		std::string notification;         // empty: none
		Color color;
		float duration;
	};
	// The versions stand in pairs on both sides of a limit: 20170221 is refused and 20170222 loads
	// with a warning, 20190206 still warns and 20190207 doesn't, and 20240411 loads while 20240412
	// goes to the scan unless the version is ignored.
	const Case cases[] = {
	    {20170221, false, {}, tooOld.toUtf8(), 0xffff0000, -1.0f},
	    {20170222, false, {"FromDb"}, old.toUtf8(), 0xffffff00, 3.0f},
	    {20190206, false, {"FromDb"}, old.toUtf8(), 0xffffff00, 3.0f},
	    {20190207, false, {"FromDb"}, "", 0, 0},
	    {20191106, false, {"FromDb"}, "", 0, 0},  // entries with their size
	    {20191107, false, {"FromDb"}, "", 0, 0},  // entries without
	    {20240411, false, {"FromDb"}, "", 0, 0},
	    {20240412, false, {"Scanned"}, "rova!.db version unknown (20240412),  using fallback loader.", 0xffffff00, 5.0f},
	    {20240412, true, {"FromDb"}, "", 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.version) + (c.ignoreVersion ? " ignoring the version" : ""));
		ScopedConVar ignore("rova_database_ignore_version", c.ignoreVersion ? 1.0f : 0.0f);
		// Both entries have set id 1 and must end up as two difficulties of one set. The second is
		// found only if the first was read to its exact length, which catches a size field that
		// was skipped or expected in the wrong version.
		writeDatabase(c.version, {entry("FromDb", 1, "1"), entry("FromDb", 1, "2")});
		makeDatabase();
		runLoad();

		EXPECT_EQ(titlesOf(db->getDatabaseBeatmaps()), c.titles);
		if (c.notification.empty()) {
			EXPECT_TRUE(notifications.empty());
		} else {
			ASSERT_EQ(notifications.size(), 1u);
			EXPECT_EQ(notifications[0].text, c.notification);
			EXPECT_EQ(notifications[0].color, c.color);
			EXPECT_FLOAT_EQ(notifications[0].duration, c.duration);
		}
		if (c.titles == std::vector<std::string>{"FromDb"}) {
			EXPECT_EQ(db->getDatabaseBeatmaps()[0]->getDifficulties().size(), 2u);
		}
		// Progress has to reach 1 after a refused file and after a fallback scan too, not just
		// after a normal load.
		EXPECT_FLOAT_EQ(db->getProgress(), 1.0f);
	}
}

TEST_F(RovaDatabaseLegacy, OldVersionWarningCanBeSilenced) {
	ScopedConVar quiet("rova_database_ignore_version_warnings", 1.0f);
	writeDatabase(20190206, {entry("FromDb", 1, "1")});
	runLoad();
	EXPECT_EQ(titlesOf(db->getDatabaseBeatmaps()), std::vector<std::string>{"FromDb"});
	EXPECT_TRUE(notifications.empty());
}

// ---- grouping into sets -------------------------------------------------------------------------

TEST_F(RovaDatabaseLegacy, DifficultiesGroupBySetIdWithFolderNumbersAndMergeKeys) {
	// Entries of another game mode are dropped, but their bytes must still be read to find the
	// next entry. The four timing points make this one longer than the default, so a fixed step
	// would miss what follows.
	LegacyBeatmapEntry otherMode = entry("Taiko", 5, "2");
	otherMode.gameMode = 1;
	otherMode.timingPoints.resize(4);  // its bytes are still walked over
	// Without a set id the number at the start of the folder name is used, so this entry joins the
	// set with id 123 that "First" opens.
	LegacyBeatmapEntry fromFolder = entry("Folder", -1, "3");
	fromFolder.folderName = "123 Artist - Title";
	// A set id of 0 counts as missing, just like -1, and sends the loader to the folder name.
	LegacyBeatmapEntry octalLooking = entry("Octal", 0, "5");
	octalLooking.folderName = "0123 Artist - Title";  // decimal 123, not octal 83
	LegacyBeatmapEntry nineLooking = entry("Nines", -1, "6");
	nineLooking.folderName = "089 Something";  // 89, not a failed octal 0
	LegacyBeatmapEntry lonely1 = entry("Lonely", -1, "7");
	lonely1.folderName = "no number";
	LegacyBeatmapEntry lonely2 = entry("Alone", -1, "8");
	lonely2.folderName = "";
	// No set id and no number: joins the set of the same title, artist and creator, which then
	// takes in its values.
	LegacyBeatmapEntry joiner = entry("Merged", -1, "9");
	joiner.folderName = "Merged folder";
	joiner.stars = {{0, 8.0}};
	joiner.totalTimeMS = 999999;
	// Copied once the joiner is complete, so it differs from it in creator and MD5 alone. That is
	// enough to keep it out of set 700 and give it a set of its own, the second "Merged" in the
	// result.
	LegacyBeatmapEntry otherCreator = joiner;
	otherCreator.creator = "Someone else";
	otherCreator.md5hash = std::string(31, '0') + "a";
	// An entry with no title, artist, creator or MD5 adds no set at all; the expected titles below
	// have no empty one.
	LegacyBeatmapEntry empty = entry("", -1, "b");
	empty.artist = empty.creator = empty.difficultyName = empty.md5hash = "";
	empty.folderName = "";

	// The order matters here. "Last" has id 89 and comes after "Nines", whose folder number is
	// also 89, so it joins that set and its own title doesn't appear. The joiner has to find
	// "Merged" among the sets with an id.
	writeDatabase(20240411, {entry("First", 123, "1"), otherMode, fromFolder, entry("Merged", 700, "4"), octalLooking, nineLooking,
	                         lonely1, lonely2, joiner, otherCreator, empty, entry("Last", 89, "c")});
	runLoad();

	const auto &sets = db->getDatabaseBeatmaps();
	// Sets with an id in the order the ids first appear, then the ones built without an id.
	ASSERT_EQ(titlesOf(sets), (std::vector<std::string>{"First", "Merged", "Nines", "Lonely", "Alone", "Merged"}));
	// The set of id 123 holds MD5 1 by its own id, 3 by the folder "123 Artist - Title" and 5 by
	// "0123 Artist - Title", in file order.
	EXPECT_EQ(md5sOf(sets[0]), (std::vector<std::string>{entry("", 0, "1").md5hash, fromFolder.md5hash, octalLooking.md5hash}));
	EXPECT_EQ(md5sOf(sets[1]), (std::vector<std::string>{entry("", 0, "4").md5hash, joiner.md5hash}));
	EXPECT_EQ(md5sOf(sets[2]), (std::vector<std::string>{nineLooking.md5hash, entry("", 0, "c").md5hash}));
	EXPECT_EQ(md5sOf(sets[5]), std::vector<std::string>{otherCreator.md5hash});
	// The number taken from the folder is also stored in the difficulty, replacing the -1 from the
	// file.
	EXPECT_EQ(sets[0]->getDifficulties()[1]->beatmapSetID, 123);
	EXPECT_FLOAT_EQ(sets[1]->starsNoMod, 8.0f);
	EXPECT_EQ(sets[1]->lengthMS, 999999u);
	EXPECT_EQ(db->getBeatmapSet(joiner.md5hash.c_str()), sets[1]);
	// A dropped entry can't be found by its MD5 either.
	EXPECT_EQ(db->getBeatmapDifficulty(otherMode.md5hash.c_str()), nullptr);
}

// ---- damaged files and interruptions ------------------------------------------------------------

TEST_F(RovaDatabaseLegacy, FileCutAtEveryByteKeepsTheWholeEntriesBeforeTheCut) {
	const std::vector<LegacyBeatmapEntry> entries = {entry("A", 1, "1"), entry("B", 2, "2"), entry("C", 3, "3")};
	const std::string whole = legacyBeatmapDatabaseBytes(20240411, entries);
	std::vector<size_t> entryEnds;  // where each entry's last byte ends
	// The size of a file without entries is the size of the header. Adding the length of each
	// entry in turn gives the offsets at which a cut leaves one more complete entry.
	size_t end = legacyBeatmapDatabaseBytes(20240411, {}).size();
	for (const LegacyBeatmapEntry &e : entries) entryEnds.push_back(end += legacyBeatmapEntryBytes(e).size());
	ASSERT_EQ(entryEnds.back(), whole.size());
	const std::vector<std::string> titles = {"A", "B", "C"};

	ScopedConVar inline_("rm_numthreads", 0.0f);
	for (size_t cut = 1; cut <= whole.size(); cut++) {
		writeBytesToFile(root / RovaDatabase::LEGACY_DATABASE_FILE, whole.substr(0, cut));
		makeDatabase();
		runLoad();
		// An entry counts when its end lies at or before the cut. Cutting exactly at the end of
		// "A" keeps it, one byte less loses it, and a cut inside the header keeps nothing.
		const size_t complete = static_cast<size_t>(std::count_if(entryEnds.begin(), entryEnds.end(), [cut](size_t e) { return e <= cut; }));
		ASSERT_EQ(titlesOf(db->getDatabaseBeatmaps()), std::vector<std::string>(titles.begin(), titles.begin() + complete)) << "cut at " << cut;
	}
}

TEST_F(RovaDatabaseLegacy, CountsTheRestCannotHoldEndTheRead) {
	// With no entries the header's last four bytes are the entry count, which is what withCount
	// overwrites.
	const std::string header = legacyBeatmapDatabaseBytes(20240411, {});
	const std::string first = legacyBeatmapEntryBytes(entry("Kept", 1, "1"));
	const std::string second = legacyBeatmapEntryBytes(entry("Lost", 2, "2"));
	const std::string after = legacyBeatmapEntryBytes(entry("After", 3, "3"));

	struct Case {
		const char *what;
		std::string file;
	};
	auto withCount = [&](uint32_t count) {
		std::string bytes = header;
		bytes.replace(bytes.size() - 4, 4, Bytes().u32(count).out);
		return bytes;
	};
	// The second entry's standard star list and its timing point list, each claiming 4 billion.
	const size_t starsAt = second.find(Bytes().f64(LegacyBeatmapEntry().sliderMultiplier).out) + 8;
	// The list begins right after the slider velocity, whose eight bytes were searched for above.
	// Changing the default entry so that these bytes also occur earlier would put the patch in the
	// wrong place.
	std::string hugeStars = second;
	hugeStars.replace(starsAt, 4, Bytes().u32(UINT32_MAX).out);
	// From the star lists to the timing points there are four star counts, each zero and without
	// pairs, and then drain, total and preview time: 16 + 12 = 28 bytes. The check below confirms
	// that the count of the single timing point really stands there.
	const size_t timingAt = starsAt + 4 * 4 + 3 * 4;
	std::string hugeTiming = second;
	hugeTiming.replace(timingAt, 4, Bytes().u32(UINT32_MAX).out);
	ASSERT_EQ(Bytes().u32(1).out, second.substr(timingAt, 4));  // one timing point was there

	// In the last two cases "After" is intact but must not load: behind a list of unknown length
	// there's no telling where the next entry starts. "Kept" was complete before the damage and
	// stays.
	const Case cases[] = {
	    {"entry count", withCount(UINT32_MAX) + first},
	    {"star count", withCount(3) + first + hugeStars + after},
	    {"timing point count", withCount(3) + first + hugeTiming + after},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		writeBytesToFile(root / RovaDatabase::LEGACY_DATABASE_FILE, c.file);
		makeDatabase();
		runLoad();
		EXPECT_EQ(titlesOf(db->getDatabaseBeatmaps()), std::vector<std::string>{"Kept"});
	}
}

TEST_F(RovaDatabaseLegacy, CancelledLoadKeepsWhatWasBuiltAndScansNothing) {
	// The loader raises these on its own thread; with the job run inline, the cancel lands at
	// exactly that point of the load.
	writeBytesToFile(root / RovaDatabase::LEGACY_COLLECTIONS_FILE, collectionsFileBytes(20240412, {{"Legacy", {entry("", 0, "1").md5hash}}}));
	// Both collection files hold something that would load. An empty list of collections at the
	// end therefore shows that the cancel took effect before either was taken in.
	writeCollectionsFile(root / RovaDatabase::COLLECTIONS_FILE, 20220110, {{"Own", {entry("", 0, "1").md5hash}}});
	// A cancelled load ends with few sets or none, which must not be mistaken for a reason to scan
	// the folder; "Scanned" would then appear among the titles.
	addMap("scanned", "one.rova", "Scanned");

	struct Case {
		const char *when;
		uint32_t version;
		std::vector<std::string> titles;
	};
	// Version 20190206 raises its warning before the first entry is read, so nothing is built.
	// Version 20240411 raises none, so the first notification is the one about the collection
	// file, and by then both sets exist.
	const Case cases[] = {
	    {"before the entries (old version warning)", 20190206, {}},
	    {"after the sets (legacy collection of an unknown version)", 20240411, {"A", "B"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.when);
		writeDatabase(c.version, {entry("A", 1, "1"), entry("B", 2, "2")});
		makeDatabase();
		// The sink has to be set on the new database, after makeDatabase and before the load. It
		// runs inside the loader job on this same thread, so the cancel arrives while the load is
		// halfway.
		db->setNotificationSink([this](const EngineString &, Color, float) { db->cancel(); });
		runLoadInline();
		EXPECT_EQ(titlesOf(db->getDatabaseBeatmaps()), c.titles);
		EXPECT_TRUE(db->getCollections().empty());
		EXPECT_FLOAT_EQ(db->getProgress(), 1.0f);
	}
}

// ---- collections --------------------------------------------------------------------------------

TEST_F(RovaDatabaseLegacy, LegacyCollectionsComeFirstAndOursMergeIntoThemWhileTheirFilesStayUntouched) {
	const LegacyBeatmapEntry a = entry("A", 1, "1"), b = entry("B", 2, "2"), c = entry("C", 3, "3");
	writeDatabase(20240411, {a, b, c});
	// The MD5 made of f's belongs to no beatmap here. It stays in the collection as an entry but
	// adds no resolved set.
	const std::string legacy = collectionsFileBytes(20240411, {{"Shared", {a.md5hash, std::string(32, 'f')}}, {"Theirs", {b.md5hash}}});
	writeBytesToFile(root / "Collection.DB", legacy);  // the main client's file system ignores case
	writeCollectionsFile(root / RovaDatabase::COLLECTIONS_FILE, 20220110, {{"Shared", {c.md5hash, a.md5hash}}, {"Mine", {c.md5hash}}});
	const std::string database = readFile(root / RovaDatabase::LEGACY_DATABASE_FILE);

	struct Case {
		bool legacyOn;
		std::vector<std::string> names;
		size_t sharedEntries;
	};
	// Without the main client's collections first: our file keeps both of its entries of Shared.
	for (const Case &k : {Case{false, {"Mine", "Shared"}, 2}, Case{true, {"Mine", "Shared", "Theirs"}, 3}}) {
		SCOPED_TRACE(k.legacyOn);
		ScopedConVar legacyOn("rova_collections_legacy_enabled", k.legacyOn ? 1.0f : 0.0f);
		makeDatabase();
		runLoad();

		std::vector<std::string> names;
		for (const RovaDatabase::Collection &collection : db->getCollections()) names.push_back(collection.name.toUtf8());
		ASSERT_EQ(names, k.names);
		// Collections are sorted by name, so Shared is at index 1 in both cases, whether or not
		// "Theirs" follows it.
		const RovaDatabase::Collection &shared = db->getCollections()[1];
		EXPECT_EQ(shared.isLegacyCollection, k.legacyOn);
		ASSERT_EQ(shared.entries.size(), k.sharedEntries);
		// Entries from the main client come first and ours are appended, so the first entry shows
		// whether its file was used, and the last one, ours, is not a legacy entry in either case.
		EXPECT_EQ(shared.entries[0].isLegacyEntry, k.legacyOn);
		EXPECT_FALSE(shared.entries.back().isLegacyEntry);
		EXPECT_EQ(shared.resolvedSets.size(), 2u);  // A and C; the unknown MD5 resolves to nothing

		// An edit saves our file only.
		db->addBeatmapToCollection("Mine", b.md5hash.c_str(), true);
		// This rewrites our collection file, and the second case loads what the first one saved.
		// Its expected count for Shared holds only if saving kept both of our entries there.
		db->save();
		EXPECT_EQ(readFile(root / "Collection.DB"), legacy);
		EXPECT_EQ(readFile(root / RovaDatabase::LEGACY_DATABASE_FILE), database);
	}
}

// ---- the configuration file's beatmap folder ----------------------------------------------------

TEST_F(RovaDatabaseLegacy, BeatmapDirectoryLineNamesTheSongFolder) {
	const std::string prefix = root.string() + "/prefix/";
	// The "dosdevices" folder is what makes this a Wine prefix. The folder under "plain" has none
	// above it, so a drive letter can't be mapped there.
	std::filesystem::create_directories(prefix + "dosdevices");
	const std::string inPrefix = prefix + "drive_c/Games/rova!/";
	const std::string outside = root.string() + "/plain/rova!/";

	struct Case {
		std::string folder;  // rova_folder
		std::string value;   // the BeatmapDirectory value; empty: no such line
		std::string expected;
	};
	// Inside the prefix the drive letter is lowered and looked up under "dosdevices": "D:\Songs"
	// becomes "dosdevices/d:/Songs/". Relative values are joined to the client's folder, losing
	// outer blanks and a leading backslash. A result that isn't empty ends in a slash.
	const Case cases[] = {
	    {inPrefix, "D:\\Songs", prefix + "dosdevices/d:/Songs/"},
	    {inPrefix, "e:\\Maps\\All\\", prefix + "dosdevices/e:/Maps/All/"},
	    {outside, "D:\\Songs", ""},
	    {outside, "Songs", outside + "Songs/"},
	    {outside, "  \\Beatmaps\\New  ", outside + "Beatmaps/New/"},
	    {outside, "/S", ""},
	    {outside, "", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder + " / " + c.value);
		// Clears the configuration file of the case before, which may have used the same folder.
		std::filesystem::remove_all(c.folder);
		rova_folder.setValue(EngineString(c.folder.c_str()));
		// Only the first BeatmapDirectory line counts.
		const std::string lines = c.value.empty() ? "SongsDirectory = elsewhere\r\n" : " BeatmapDirectory = " + c.value + "\r\nBeatmapDirectory = second\r\n";
		// Lines end in "\r\n", so the carriage return must not become part of the folder name. The
		// header and the volume line have to be passed over first.
		writeFile(c.folder + "rova!.player.cfg", "# header\r\nVolumeMusic = 80\r\n" + lines);
		LogCapture log;
		EXPECT_EQ(db->parseLegacyCfgBeatmapDirectoryParameter(), c.expected);
		// An empty result means that the line gave no usable folder, and the song folder is then
		// "Songs/" inside the client's folder.
		EXPECT_EQ(db->getSongsFolder(), c.expected.empty() ? c.folder + "Songs/" : c.expected);
		EXPECT_TRUE(log.contains("username = player\n"));
		if (c.value == "D:\\Songs" && c.expected.empty()) {
			EXPECT_TRUE(log.contains("names a Windows drive outside any Wine prefix"));
		}
	}

	std::filesystem::remove_all(outside);
	rova_folder.setValue(EngineString(outside.c_str()));
	EXPECT_EQ(db->parseLegacyCfgBeatmapDirectoryParameter(), "");  // no file at all
	// The file name differs in case from the one looked for and must still be found, and a bare
	// "\n" ends the line as well as "\r\n" does.
	writeFile(outside + "ROVA!.Player.CFG", "BeatmapDirectory = Other\n");
	EXPECT_EQ(db->parseLegacyCfgBeatmapDirectoryParameter(), outside + "Other/");
}

TEST_F(RovaDatabaseLegacy, DatabaseEntriesLiveInTheConfiguredSongFolder) {
	writeFile(root / "rova!.player.cfg", "BeatmapDirectory = Library\n");
	writeDatabase(20240411, {entry("A", 1, "1")});
	runLoad();
	ASSERT_EQ(db->getDatabaseBeatmaps().size(), 1u);
	// "Library" takes the place of "Songs" in the path; the rest is the folder name that entry()
	// makes up.
	EXPECT_EQ(db->getDatabaseBeatmaps()[0]->getDifficulties()[0]->folder, root.string() + "/Library/1 Artist - A/");
}

TEST_F(RovaDatabaseLegacy, VersionLimitTypedInCountsToTheDay) {
	// Settings hold floats, which round odd dates of this size; the typed text is what counts.
	writeDatabase(20240413, {entry("FromDb", 1, "1")});
	struct Case {
		const char *limit;
		bool loads;
	};
	for (const Case &c : {Case{"20240412", false}, Case{"20240413", true}}) {
		SCOPED_TRACE(c.limit);
		// Set as text because a float can't hold this date: above 16777216 floats go in steps of
		// 2, and 20240413 would round to 20240412. The file of version 20240413 would then be
		// refused in the second case as well.
		rova_database_version.setValue(EngineString(c.limit));
		makeDatabase();
		runLoad();
		EXPECT_EQ(db->getDatabaseBeatmaps().size(), c.loads ? 1u : 0u);
	}
	// Puts the default back for later tests and checks it at the same time. As a float, the
	// 20240411 that the version gate cases show as the limit turns into 20240412, yet the limit
	// must come out exact.
	rova_database_version.setValue(static_cast<float>(RovaDatabase::LEGACY_DATABASE_VERSION_MAX));
	EXPECT_EQ(RovaDatabase::getLegacyVersionLimit(), RovaDatabase::LEGACY_DATABASE_VERSION_MAX);
}

// ---- the main client's scores -------------------------------------------------------------------

namespace {

const std::string MD5_A = "0123456789abcdef0123456789abcdef";
const std::string MD5_B = "fedcba9876543210fedcba9876543210";

// The main client's folder beside the working folder, as it is in every real setup.
class RovaDatabaseLegacyScores : public RovaDatabaseLegacy {
protected:
	// The base class has to run first, as it provides the root folder. Our own score file lies in
	// the root and the main client's in "main", which keeps two files of the same name apart.
	void SetUp() override {
		RovaDatabaseLegacy::SetUp();
		mainFolder = root / "main";
		std::filesystem::create_directories(mainFolder);
		rova_folder.setValue(EngineString((mainFolder.string() + "/").c_str()));
	}

	// The version given here is the file's. Records carry one of their own, which the test of
	// versions and mods changes separately.
	void writeLegacyScores(const std::vector<LegacyScoreBeatmap> &beatmaps, uint32_t version = 20240411) {
		writeBytesToFile(mainFolder / RovaDatabase::LEGACY_SCORES_FILE, legacyScoreDatabaseBytes(version, beatmaps));
	}

	// An MD5 without scores gives an empty list rather than a failure. The reference points into
	// the current database, so it must not be used after makeDatabase has replaced it.
	const std::vector<RovaDatabase::Score> &scoresOf(const std::string &md5) { return db->getScores()[Md5HexDigest(md5.c_str())]; }

	std::filesystem::path mainFolder;
};

LegacyScoreRecord record(uint32_t points) {
	LegacyScoreRecord r;
	r.score = static_cast<int32_t>(points);
	return r;
}

}  // namespace

TEST_F(RovaDatabaseLegacyScores, StandardModeRecordsArriveWithTheirFieldsConverted) {
	LegacyScoreRecord full = record(123456);
	full.playerName = "Someone";
	full.num300s = 300;
	full.num100s = 30;
	full.num50s = 3;
	full.numGekis = 40;
	full.numKatus = 4;
	full.numMisses = 2;
	full.comboMax = 512;
	full.perfect = true;
	// Ticks are tenths of a microsecond, and the first number is the start of 1970. The 9999999 at
	// the end is one tick short of another second, so the Unix time must be cut to 1700000000, not
	// rounded up.
	full.ticks = 621355968000000000ULL + 1700000000ULL * 10000000ULL + 9999999;
	full.replayData = std::string(300, 'r');  // skipped whole
	full.onlineScoreID = 5000000000ULL;
	full.beatmapMd5 = MD5_B;  // not the list's: the list's MD5 counts
	// A record of another mode is dropped, but the one after it in the same list must still be
	// read, hence the two scores expected below.
	LegacyScoreRecord otherMode = record(2);
	otherMode.gameMode = 3;
	writeLegacyScores({{MD5_A, {full, otherMode, record(3)}}});

	runLoad();

	const auto &scores = scoresOf(MD5_A);
	ASSERT_EQ(scores.size(), 2u);
	// Found by its points, so the test doesn't depend on the order of the list.
	const RovaDatabase::Score &s = *std::find_if(scores.begin(), scores.end(), [](const auto &x) { return x.score == 123456; });
	EXPECT_TRUE(s.isLegacyScore);
	EXPECT_FALSE(s.isImportedLegacyScore);
	EXPECT_TRUE(s.hasReplay);
	EXPECT_EQ(s.server, "legacy");
	EXPECT_EQ(s.version, 20240411);
	EXPECT_EQ(s.playerName, "Someone");
	EXPECT_EQ((std::vector<int>{s.num300s, s.num100s, s.num50s, s.numGekis, s.numKatus, s.numMisses}),
	          (std::vector<int>{300, 30, 3, 40, 4, 2}));
	EXPECT_EQ(s.comboMax, 512);
	EXPECT_TRUE(s.perfect);
	EXPECT_EQ(s.unixTimestamp, 1700000000u);
	// Unlike the Unix time, this value keeps the fraction of a second, since it is the stored tick
	// count shifted by a constant.
	EXPECT_EQ(s.legacyReplayTimestamp, full.ticks - 504911232000000000ULL);
	EXPECT_EQ(s.onlineScoreID, 5000000000ULL);
	EXPECT_EQ(std::string(s.md5hash.hash), MD5_A);
	EXPECT_EQ(s.grade, 9);
	// These come out as -1 for a record of the main client. Code that uses them has to tell that
	// apart from a real count.
	EXPECT_EQ(s.maxPossibleCombo, -1);
	EXPECT_EQ(s.numHitObjects, -1);
	EXPECT_EQ(s.numCircles, -1);
	EXPECT_FLOAT_EQ(s.pp, 0.0f);
	EXPECT_NE(scores[0].sortHack, scores[1].sortHack);
	EXPECT_EQ(db->getScores()[Md5HexDigest(MD5_B.c_str())].size(), 0u);
}

TEST_F(RovaDatabaseLegacyScores, VersionsModsAndTimesOfARecord) {
	struct Case {
		uint32_t version;
		uint32_t mods;
		uint64_t ticks;
		int32_t score;
		uint64_t onlineId;         // written as the version decides
		uint64_t expectedOnlineId;
		float speed;
		uint64_t unixTimestamp;
		uint64_t expectedScore;
	};
	const uint64_t epoch = 621355968000000000ULL;
	// The width of the online id depends on the record's version: absent in 20121007, four bytes
	// from 20121008 to 20140720, eight from 20140721. Times at or before 1970 give 0 instead of
	// wrapping around, and the negative score becomes 0.
	const Case cases[] = {
	    {20121007, 0, epoch + 10000000, 10, 77, 0, 1.0f, 1, 10},                    // no online id yet
	    {20121008, 0x40, epoch, 20, 77, 77, 1.5f, 0, 20},                           // 32-bit id; DT
	    {20140720, 0x100, epoch - 1, 30, 0xffffffffULL, 0xffffffffULL, 0.75f, 0, 30},  // before 1970
	    {20140721, 0x200, 0, 40, 1ULL << 40, 1ULL << 40, 1.5f, 0, 40},               // 64-bit id; NC alone
	    {20240411, 0x140, epoch + 20000000, -5, 1, 1, 0.75f, 2, 0},                   // HT wins; negative score
	    {20240411, 0x800000, epoch, 60, 9, 9, 1.0f, 0, 60},                          // with its extra mod data
	};
	std::vector<LegacyScoreBeatmap> beatmaps;
	for (size_t i = 0; i < std::size(cases); i++) {
		LegacyScoreRecord r = record(0);
		r.version = cases[i].version;
		r.mods = cases[i].mods;
		r.ticks = cases[i].ticks;
		r.score = cases[i].score;
		r.onlineScoreID = cases[i].onlineId;
		// The last digit runs from 'a' to 'f' for the six cases. A seventh would get 'g', which is
		// no hex digit, and its beatmap would be passed over.
		beatmaps.push_back({std::string(31, '0') + static_cast<char>('a' + i), {r}});
	}
	beatmaps.push_back({MD5_A, {record(99)}});  // still read right after all of them
	writeLegacyScores(beatmaps);

	runLoad();

	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(std::to_string(c.version) + " mods " + std::to_string(c.mods));
		const auto &scores = scoresOf(beatmaps[i].md5hash);
		ASSERT_EQ(scores.size(), 1u);
		EXPECT_EQ(scores[0].onlineScoreID, c.expectedOnlineId);
		EXPECT_FLOAT_EQ(scores[0].speedMultiplier, c.speed);
		// The mods are kept as stored, even where two of them disagree about the speed, as in
		// 0x140.
		EXPECT_EQ(scores[0].modsLegacy, c.mods);
		EXPECT_EQ(scores[0].unixTimestamp, c.unixTimestamp);
		EXPECT_EQ(scores[0].score, c.expectedScore);
	}
	ASSERT_EQ(scoresOf(MD5_A).size(), 1u);
	EXPECT_EQ(scoresOf(MD5_A)[0].score, 99u);
}

TEST_F(RovaDatabaseLegacyScores, BeatmapsWithoutAUsableMd5AreReadPastOrEndTheRead) {
	struct Case {
		const char *what;
		std::string md5;
		bool laterBeatmapRead;
	};
	// A bad MD5 of up to 32 characters costs only its own two records, which are read past, so the
	// next beatmap loads. With 33 characters the read ends there and the later beatmap is lost
	// too.
	const Case cases[] = {
	    {"short", "0123456789abcdef", true},
	    {"empty", "", true},
	    {"not hex", "0123456789abcdef0123456789abcdeg", true},
	    {"too long", MD5_A + "0", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		writeLegacyScores({{c.md5, {record(1), record(2)}}, {MD5_B, {record(3)}}});
		makeDatabase();
		runLoad();
		EXPECT_EQ(scoresOf(MD5_B).size(), c.laterBeatmapRead ? 1u : 0u);
		// Counts over all lists, so records of the bad beatmap would be noticed even if they had
		// been filed under some other MD5.
		size_t total = 0;
		for (const auto &[md5, list] : db->getScores()) total += list.size();
		EXPECT_EQ(total, c.laterBeatmapRead ? 1u : 0u);
	}
}

TEST_F(RovaDatabaseLegacyScores, OwnImportedRecordsHideTheirOriginalsAndOurOwnFileIsNoLegacyOne) {
	// An own record imported from the main client, stored in our file.
	runLoad();
	RovaDatabase::Score imported;
	imported.isImportedLegacyScore = true;
	imported.version = RovaDatabase::SCORE_VERSION;
	imported.unixTimestamp = 1700000000;
	imported.playerName = "Player";
	// These counts must equal the defaults of LegacyScoreRecord, because the matching record below
	// sets just its points and time. If those defaults change, the two no longer match and the
	// original is no longer hidden.
	imported.num300s = 100, imported.num100s = 10, imported.num50s = 2, imported.numGekis = 20, imported.numKatus = 5, imported.numMisses = 1;
	imported.score = 1000000;
	imported.comboMax = 300;
	ASSERT_GE(db->addScore(Md5HexDigest(MD5_A.c_str()), imported), 0);

	LegacyScoreRecord same = record(1000000);
	same.ticks = 621355968000000000ULL + 1700000000ULL * 10000000ULL;
	LegacyScoreRecord otherMods = same;
	// Differs from the imported score in its mods alone, and the next record in its misses alone.
	// Neither is the same play, so both must stay visible.
	otherMods.mods = 0x8;
	LegacyScoreRecord otherMisses = same;
	otherMisses.numMisses = 2;
	writeLegacyScores({{MD5_A, {same, otherMods, otherMisses}}});
	// A file of exactly our file's size is still the main client's (trailing bytes pad the
	// smaller one; both readers stop at their counts).
	std::string ours = readFile(root / RovaDatabase::SCORES_FILE);
	std::string theirs = readFile(mainFolder / RovaDatabase::LEGACY_SCORES_FILE);
	const size_t size = std::max(ours.size(), theirs.size());
	ours.resize(size, '\0');
	theirs.resize(size, '\0');
	writeBytesToFile(root / RovaDatabase::SCORES_FILE, ours);
	writeBytesToFile(mainFolder / RovaDatabase::LEGACY_SCORES_FILE, theirs);
	ASSERT_EQ(std::filesystem::file_size(mainFolder / RovaDatabase::LEGACY_SCORES_FILE), std::filesystem::file_size(root / RovaDatabase::SCORES_FILE));

	makeDatabase();
	runLoad();
	const auto &scores = scoresOf(MD5_A);
	// The imported score and the two records that differ; the fourth, its original, is hidden.
	ASSERT_EQ(scores.size(), 3u);
	EXPECT_EQ(std::count_if(scores.begin(), scores.end(), [](const auto &s) { return s.isLegacyScore; }), 2);
	EXPECT_EQ(std::count_if(scores.begin(), scores.end(), [](const auto &s) { return s.isImportedLegacyScore; }), 1);

	// The main client's folder is the working folder: its "scores.db" is ours and read once.
	rova_folder.setValue(EngineString((root.string() + "/").c_str()));
	makeDatabase();
	LogCapture log;
	runLoad();
	// Just the imported score is left, since the main client's folder no longer holds the file
	// with the other records.
	EXPECT_EQ(scoresOf(MD5_A).size(), 1u);
	EXPECT_TRUE(log.contains("is our own score file, skipping it."));
}

TEST_F(RovaDatabaseLegacyScores, FileCutAtEveryByteKeepsTheRecordsBeforeTheCut) {
	const std::vector<LegacyScoreBeatmap> beatmaps = {{MD5_A, {record(1), record(2)}}, {MD5_B, {record(3)}}};
	const std::string whole = legacyScoreDatabaseBytes(20240411, beatmaps);
	const std::string original = whole;
	ScopedConVar inline_("rm_numthreads", 0.0f);
	size_t previous = 0;
	for (size_t cut = 1; cut <= whole.size(); cut++) {
		writeBytesToFile(mainFolder / RovaDatabase::LEGACY_SCORES_FILE, whole.substr(0, cut));
		makeDatabase();
		runLoad();
		size_t total = 0;
		for (const auto &[md5, list] : db->getScores()) total += list.size();
		// The order of the bytes is fixed, so one byte more can complete a record but must not
		// take one away. The final count of 3 is checked after the loop.
		ASSERT_GE(total, previous) << "cut at " << cut;  // a longer file never gives fewer
		previous = total;
	}
	EXPECT_EQ(previous, 3u);
	// The last cut wrote the whole file, so it can be compared with the original bytes here.
	EXPECT_EQ(readFile(mainFolder / RovaDatabase::LEGACY_SCORES_FILE), original);  // read, never written
}

// The file holds a valid record that would load with the default settings of the tests above, so
// an empty list comes from the switch.
TEST_F(RovaDatabaseLegacyScores, SwitchedOffReadsNothing) {
	ScopedConVar off("rova_scores_legacy_enabled", 0.0f);
	writeLegacyScores({{MD5_A, {record(1)}}});
	runLoad();
	EXPECT_TRUE(scoresOf(MD5_A).empty());
}
