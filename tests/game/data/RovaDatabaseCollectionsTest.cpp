// Collections: the own "collections.db" read and written, merging with the main client's
// collections, the five edits and their refusals, the one-time backup, and the files the library
// must never overwrite.
#include "data/RovaDatabase.h"

#include <gtest/gtest.h>

#include "support/LibraryFiles.h"
#include "support/LibraryFixture.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

using Maps = std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *>;

// What a collection file holds, read with Packet's readers.
std::vector<FileCollection> readCollectionsFile(const std::string &path, uint32_t *version = nullptr) {
	// The layout is a version, a number of collections, and for each one its name, a number of
	// entries and the hashes as strings. Relative paths work because the tests run with the
	// fixture's root as working directory.
	Packet packet = load_db(path);
	const uint32_t fileVersion = read_u32(&packet);
	if (version != nullptr) *version = fileVersion;
	const uint32_t count = read_u32(&packet);
	std::vector<FileCollection> collections;
	// Both loops also stop on an overrun; otherwise a damaged count could keep them going long
	// after the data has ended.
	for (uint32_t c = 0; c < count && !packet_overrun(&packet); c++) {
		FileCollection collection;
		collection.name = read_stdstring(&packet);
		const uint32_t entries = read_u32(&packet);
		for (uint32_t e = 0; e < entries && !packet_overrun(&packet); e++) collection.md5s.push_back(read_stdstring(&packet));
		collections.push_back(collection);
	}
	// Reports a file that ended too early, which the loops alone would pass over as a shorter
	// list.
	EXPECT_FALSE(packet_overrun(&packet));
	// The packet does not release its buffer itself, so the reader does it after the last read.
	std::free(packet.memory);
	return collections;
}

std::vector<std::string> names(const std::vector<RovaDatabase::Collection> &collections) {
	std::vector<std::string> out;
	for (const RovaDatabase::Collection &collection : collections) out.push_back(collection.name.toUtf8());
	return out;
}

// Has the shape of a hash but belongs to no beatmap the tests add, so it stands for an entry that
// cannot be resolved.
const std::string UNLOADED(32, 'f');

}  // namespace

class RovaDatabaseCollections : public LibraryFixture {
protected:
	// The empty maps mean that no entry finds a loaded beatmap. That is enough for tests that look
	// only at names, hashes and what is saved.
	void loadOwn() { db->loadCollections(RovaDatabase::COLLECTIONS_FILE, false, Maps(), Maps()); }
	// The second argument marks what is read as legacy: shown and merged, but not ours to change
	// or save.
	void loadLegacy(const std::string &path) { db->loadCollections(path, true, Maps(), Maps()); }
};

TEST_F(RovaDatabaseCollections, OwnFileLaidOutByteByByteIsResolvedSortedBackedUpAndWrittenBack) {
	// addMap returns the hash of the new file. Two files in folder "a" form one set, and the one
	// in "c" forms another.
	const std::string a1 = addMap("a", "one.rova", "A");
	const std::string a2 = addMap("a", "two.rova", "A two");
	const std::string c1 = addMap("c", "one.rova", "C");
	// Written field by field instead of with the shared helper, so the reader is checked against
	// the format itself. "zeta" comes first on purpose, to show the sorting.
	const std::string file = Bytes()
	                             .u32(20220110)
	                             .u32(2)
	                             .str("zeta")
	                             .u32(2)
	                             .str(a1)
	                             .str(c1)
	                             .str("Alpha")
	                             .u32(2)
	                             .str(a2)
	                             .str(UNLOADED)
	                             .out;
	// Checks the builder: 20220110 is 0x013488CE, stored with the lowest byte first.
	ASSERT_EQ(file.substr(0, 4), std::string("\xce\x88\x34\x01", 4));
	writeFile(root / "collections.db", file);

	runLoad();
	const auto &collections = db->getCollections();
	ASSERT_EQ(names(collections), (std::vector<std::string>{"Alpha", "zeta"}));
	const auto &sets = db->getDatabaseBeatmaps();

	const RovaDatabase::Collection &alpha = collections[0];
	EXPECT_FALSE(alpha.isLegacyCollection);
	ASSERT_EQ(alpha.entries.size(), 2u);  // the unloaded beatmap stays an entry
	EXPECT_EQ(alpha.entries[1].md5hash, Md5HexDigest(UNLOADED.c_str()));
	// Only a2 is loaded, so there is one resolved set, and it lists just that difficulty although
	// the folder holds two.
	ASSERT_EQ(alpha.resolvedSets.size(), 1u);
	EXPECT_EQ(alpha.resolvedSets[0].set, sets[0]);
	EXPECT_EQ(alpha.resolvedSets[0].difficulties, (std::vector<RovaDatabaseBeatmap *>{db->getBeatmapDifficulty(a2.c_str())}));

	const RovaDatabase::Collection &zeta = collections[1];
	// The two entries lie in different folders, so each resolves to a set of its own.
	ASSERT_EQ(zeta.resolvedSets.size(), 2u);
	EXPECT_EQ(zeta.resolvedSets[0].set, sets[0]);
	EXPECT_EQ(zeta.resolvedSets[1].set, sets[1]);

	const std::filesystem::path backup = root / "collections.db.20220110_3.backup";
	// The backup must be the bytes as found, not a file written anew from the parsed collections.
	EXPECT_EQ(readFile(backup), file);

	ASSERT_TRUE(db->addCollection("mid"));  // saved at once
	EXPECT_FALSE(db->collectionsChanged());
	uint32_t version = 0;
	const std::vector<FileCollection> written = readCollectionsFile("collections.db", &version);
	EXPECT_EQ(version, 20220110u);
	ASSERT_EQ(written.size(), 3u);
	EXPECT_EQ(written[0].name, "Alpha");
	// The hash of the beatmap that is not loaded survives the rewrite, so a map missing for now
	// does not lose its place.
	EXPECT_EQ(written[0].md5s, (std::vector<std::string>{a2, UNLOADED}));
	EXPECT_EQ(written[1].name, "mid");
	EXPECT_TRUE(written[1].md5s.empty());
	EXPECT_EQ(written[2].md5s, (std::vector<std::string>{a1, c1}));

	// The backup is made once per format version, not on every load.
	runLoad();
	// By now collections.db holds three collections. The backup still has the first two-collection
	// text, so the second load did not replace it.
	EXPECT_EQ(readFile(backup), file);
}

TEST_F(RovaDatabaseCollections, LegacyAndOwnOfOneNameStayOneLegacyCollectionAndOnlyOwnEntriesAreSaved) {
	const std::string x(32, '1'), y(32, '2'), z(32, '3'), w(32, '4');
	// The legacy file may carry a version newer than the one our own file is limited to.
	writeCollectionsFile(root / "legacy.db", 20240411, {{"Shared", {x, y}}, {"Theirs", {x}}});
	writeCollectionsFile(root / "collections.db", 20220110, {{"Shared", {y, z}}});
	loadLegacy("legacy.db");
	loadOwn();

	const auto &collections = db->getCollections();
	ASSERT_EQ(collections.size(), 2u);
	const RovaDatabase::Collection &shared = collections[0];
	EXPECT_TRUE(shared.isLegacyCollection);
	// {x, y} and {y, z} merge to x, y, z: the shared y is not doubled and remains a legacy entry.
	ASSERT_EQ(shared.entries.size(), 3u);
	EXPECT_TRUE(shared.entries[0].isLegacyEntry);
	EXPECT_TRUE(shared.entries[1].isLegacyEntry);
	EXPECT_FALSE(shared.entries[2].isLegacyEntry);
	EXPECT_EQ(shared.entries[2].md5hash, Md5HexDigest(z.c_str()));

	// Legacy entries and collections stay as they are.
	db->removeBeatmapFromCollection("Shared", x.c_str(), true);
	// x came from the legacy file, so the removal has no effect.
	EXPECT_EQ(db->getCollections()[0].entries.size(), 3u);
	db->deleteCollection("Shared");
	EXPECT_EQ(db->getCollections().size(), 2u);

	// A legacy collection does accept new entries. They are ours, and the file is written at once.
	db->addBeatmapToCollection("Shared", w.c_str(), true);
	const std::vector<FileCollection> written = readCollectionsFile("collections.db");
	ASSERT_EQ(written.size(), 1u);  // "Theirs" has nothing of ours
	EXPECT_EQ(written[0].name, "Shared");
	// y was in our file too, but the merge kept it as a legacy entry, so the rewrite leaves it
	// out.
	EXPECT_EQ(written[0].md5s, (std::vector<std::string>{z, w}));

	// z is our own entry, so unlike x it can be removed, even inside a legacy collection.
	db->removeBeatmapFromCollection("Shared", z.c_str(), true);
	EXPECT_EQ(readCollectionsFile("collections.db")[0].md5s, (std::vector<std::string>{w}));
}

TEST_F(RovaDatabaseCollections, EditsKeepTheirRefusals) {
	writeCollectionsFile(root / "legacy.db", 20240411, {{"Legacy", {}}});
	loadLegacy("legacy.db");
	// A file that does not exist counts as an empty one, and the edits below can be saved.
	loadOwn();  // no own file yet
	ASSERT_TRUE(db->addCollection("mine"));
	ASSERT_TRUE(db->addCollection("other"));

	struct Case {
		const char *what;
		bool (RovaDatabase::*edit)(const EngineString &, const EngineString &);
		const char *first;
		const char *second;
		bool expected;
	};
	const auto rename = &RovaDatabase::renameCollection;
	// The cases run in order on one database. The last one succeeds and takes the name "mine"
	// away, so it has to stay last.
	const Case cases[] = {
	    {"rename to empty", rename, "mine", "", false},
	    {"rename to itself", rename, "mine", "mine", false},
	    {"rename onto another", rename, "mine", "other", false},
	    {"rename a legacy collection", rename, "Legacy", "new", false},
	    {"rename a missing collection", rename, "missing", "new", false},
	    {"rename to another case of a taken name", rename, "mine", "OTHER", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The smart pointer has no ->* of its own, hence the raw pointer.
		EXPECT_EQ((db.get()->*c.edit)(c.first, c.second), c.expected);
	}
	// An empty name and an exact duplicate are refused, whether the name is taken by our own
	// collection or by a legacy one.
	EXPECT_FALSE(db->addCollection(""));
	EXPECT_FALSE(db->addCollection("other"));
	EXPECT_FALSE(db->addCollection("Legacy"));
	// Names equal but for case keep the order they had ("OTHER" was "mine").
	EXPECT_EQ(names(db->getCollections()), (std::vector<std::string>{"Legacy", "OTHER", "other"}));

	// Has no effect, as the list below shows; only the two own collections go.
	db->deleteCollection("Legacy");
	db->deleteCollection("other");
	db->deleteCollection("OTHER");
	EXPECT_EQ(names(db->getCollections()), (std::vector<std::string>{"Legacy"}));
	// The last own collection gone: a file with no collections.
	uint32_t version = 0;
	EXPECT_TRUE(readCollectionsFile("collections.db", &version).empty());
	EXPECT_EQ(version, 20220110u);
	// Four bytes of version and four of a count of 0.
	EXPECT_EQ(readFile(root / "collections.db").size(), 8u);
}

TEST_F(RovaDatabaseCollections, WithoutImmediateSavesOnlySaveWrites) {
	ScopedConVar later("rova_collections_save_immediately", 0.0f);
	loadOwn();
	ASSERT_TRUE(db->addCollection("mine"));
	// The last argument asks for a save, but with the setting at 0 nothing is written yet.
	db->addBeatmapToCollection("mine", UNLOADED.c_str(), true);
	EXPECT_FALSE(std::filesystem::exists(root / "collections.db"));
	EXPECT_TRUE(db->collectionsChanged());
	db->save();
	// A successful save clears the mark that changes are waiting.
	EXPECT_FALSE(db->collectionsChanged());
	ASSERT_EQ(readCollectionsFile("collections.db").size(), 1u);
}

TEST_F(RovaDatabaseCollections, AFailedWriteIsRetriedByTheNextSave) {
	ScopedConVar later("rova_collections_save_immediately", 0.0f);
	loadOwn();
	ASSERT_TRUE(db->addCollection("mine"));
	std::filesystem::create_directory(root / "collections.db");  // nothing can replace a folder

	LogCapture log;
	db->saveCollections();
	EXPECT_TRUE(log.contains("Couldn't write collections.db!\n"));
	// The mark stays set after the failure, which is what makes the next save try again.
	EXPECT_TRUE(db->collectionsChanged());

	std::filesystem::remove(root / "collections.db");
	db->saveCollections();
	EXPECT_FALSE(db->collectionsChanged());
	EXPECT_EQ(readCollectionsFile("collections.db").size(), 1u);
}

TEST_F(RovaDatabaseCollections, FilesWeCannotReadInFullAreNeverOverwritten) {
	struct Case {
		const char *what;
		uint32_t version;
		bool cancelFirst;
	};
	// 20220111 is just one above the version we write, the smallest step that must be refused.
	const Case cases[] = {
	    {"a newer version", 20220111, false},
	    {"an interrupted read", 20220110, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new database for each case, so neither the cancel nor the notifications of one reach
		// the next.
		makeDatabase();
		writeCollectionsFile(root / "collections.db", c.version, {{"kept", {UNLOADED}}});
		const std::string before = readFile(root / "collections.db");

		// Cancelled before the load starts, so the read ends with nothing taken over.
		if (c.cancelFirst) db->cancel();
		LogCapture log;
		loadOwn();
		EXPECT_TRUE(db->getCollections().empty());
		// The edit itself succeeds in memory; only the writing is refused.
		ASSERT_TRUE(db->addCollection("new"));
		db->save();
		EXPECT_EQ(readFile(root / "collections.db"), before);
		EXPECT_TRUE(log.contains("RovaDatabase::saveCollections() : not saving"));
		// The new collection was not stored anywhere, so it must still count as unsaved.
		EXPECT_TRUE(db->collectionsChanged());

		// An interrupted read is no news to the user, while an unknown version is announced once.
		if (c.cancelFirst) {
			EXPECT_TRUE(notifications.empty());
		} else {
			ASSERT_EQ(notifications.size(), 1u);
			EXPECT_EQ(notifications[0].text, "collection.db version unknown (20220111),  skipping loading.");
			EXPECT_EQ(notifications[0].color, 0xffffff00u);
			EXPECT_FLOAT_EQ(notifications[0].duration, 5.0f);
		}
	}
}

TEST_F(RovaDatabaseCollections, AFileCutAnywhereKeepsAPrefix) {
	const std::vector<FileCollection> full = {{"one", {std::string(32, 'a'), std::string(32, 'b')}}, {"two", {}}, {"three", {std::string(32, 'c')}}};
	writeCollectionsFile(root / "whole.db", 20220110, full);
	const std::string bytes = readFile(root / "whole.db");

	// From the empty file up to one byte short of the whole, so the last collection is incomplete
	// at each cut.
	for (size_t cut = 0; cut < bytes.size(); cut++) {
		SCOPED_TRACE(cut);
		makeDatabase();
		writeFile(root / "collections.db", bytes.substr(0, cut));
		loadOwn();
		const auto &collections = db->getCollections();
		// Fewer collections or entries are fine, as the end is gone; what is there must match the
		// start of the full list, with no half-read name or hash.
		ASSERT_LE(collections.size(), full.size());
		for (size_t i = 0; i < collections.size(); i++) {
			EXPECT_EQ(collections[i].name.toUtf8(), full[i].name);
			ASSERT_LE(collections[i].entries.size(), full[i].md5s.size());
			for (size_t e = 0; e < collections[i].entries.size(); e++)
				EXPECT_EQ(collections[i].entries[e].md5hash, Md5HexDigest(full[i].md5s[e].c_str()));
		}
	}

	// Counts no file of this size could hold end the read without a hang.
	for (const std::string &damaged : {Bytes().u32(20220110).u32(UINT32_MAX).str("x").u32(0).out,
	                                   Bytes().u32(20220110).u32(1).str("x").u32(UINT32_MAX).str(UNLOADED).out}) {
		makeDatabase();
		writeFile(root / "collections.db", damaged);
		loadOwn();
		// Each damaged text holds one real collection at most, whatever its counts claim.
		EXPECT_LE(db->getCollections().size(), 1u);
	}
}
