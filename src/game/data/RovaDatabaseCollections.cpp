// Collections (the own "collections.db", merging, the edits) and the star cache "stars.cache".
//
// Both files are read whole into a Packet and written whole through save_db, which replaces the
// old file only once the new one is safely on disk. A reader trusts no count: every loop ends at
// the Packet's overrun mark, and a count the remaining bytes cannot hold marks the file corrupt,
// keeping what came before it.
#include <algorithm>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "data/Packet.h"
#include "data/PacketBuffers.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"

namespace {

// The smallest a record can be on disk: a collection is an empty name and a count, an entry an
// empty string, a star cache entry an empty string and a float.
constexpr uint32_t MIN_COLLECTION_BYTES = 1 + 4;
constexpr uint32_t MIN_COLLECTION_ENTRY_BYTES = 1;
constexpr uint32_t MIN_STARS_ENTRY_BYTES = 1 + 4;

// The version number in the backup copy's name: one backup per collection format.
constexpr int COLLECTIONS_BACKUP_REVISION = 3;

// Stars the calculator writes while a difficulty waits for its real value.
constexpr float STARS_PLACEHOLDER = 0.0001f;

// Compares the hash alone, so a legacy entry also counts as present and the same beatmap is not
// added a second time as an own entry.
bool hasEntry(const RovaDatabase::Collection &collection, const Md5HexDigest &md5hash) {
	return std::any_of(collection.entries.begin(), collection.entries.end(),
	                   [&](const RovaDatabase::CollectionEntry &entry) { return entry.md5hash == md5hash; });
}

// The result points into the vector. Adding, erasing or sorting collections can leave it dangling
// or aimed at another collection, so look it up again after such a change.
RovaDatabase::Collection *findCollection(std::vector<RovaDatabase::Collection> &collections, const EngineString &name) {
	const auto found = std::find_if(collections.begin(), collections.end(),
	                                [&](const RovaDatabase::Collection &collection) { return collection.name == name; });
	return found != collections.end() ? &*found : nullptr;
}

// Has to use the same filter as the write loop in saveCollections, since this count is stored
// ahead of the entries. With 5 entries of which 2 are legacy it returns 3; any mismatch would
// shift everything the reader takes after it.
int savedEntryCount(const RovaDatabase::Collection &collection) {
	return static_cast<int>(std::count_if(collection.entries.begin(), collection.entries.end(),
	                                      [](const RovaDatabase::CollectionEntry &entry) { return !entry.isLegacyEntry; }));
}

// Answers false when there is no engine or environment, so the caller then treats the file as
// absent.
bool fileExists(const std::string &path) {
	Environment *env = engine != nullptr ? engine->getEnvironment() : nullptr;
	return env != nullptr && env->fileExists(path);
}

}  // namespace

// ---- reading ------------------------------------------------------------------------------------

void RovaDatabase::resolveInto(Collection &collection, RovaDatabaseBeatmap *set, RovaDatabaseBeatmap *difficulty) {
	// Groups difficulties under their set: two difficulties of one set give one record with two
	// pointers, and adding the same pair again changes nothing.
	auto record = std::find_if(collection.resolvedSets.begin(), collection.resolvedSets.end(),
	                           [set](const CollectionSet &candidate) { return candidate.set == set; });
	if (record == collection.resolvedSets.end()) {
		collection.resolvedSets.push_back(CollectionSet{set, {}});
		// push_back may move the vector's storage, so the iterator is taken afresh.
		record = collection.resolvedSets.end() - 1;
	}
	if (std::find(record->difficulties.begin(), record->difficulties.end(), difficulty) == record->difficulties.end())
		record->difficulties.push_back(difficulty);
}

void RovaDatabase::loadCollections(const std::string &path, bool isLegacy,
                                   const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmap,
                                   const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmapSet) {
	loadCollectionsInto(m_collections, m_bCollectionsFileRead, path, isLegacy, md5ToBeatmap, md5ToBeatmapSet);
}

// Reads one file and merges it by name into a list that may already hold collections from another
// file. The isLegacy flag selects the version rule, marks the entries, and decides whether
// fileRead and the backup are touched.
void RovaDatabase::loadCollectionsInto(std::vector<Collection> &collections, bool &fileRead, const std::string &path, bool isLegacy,
                                       const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmap,
                                       const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmapSet) {
	// Goes from the hash to the difficulty, then from that difficulty's own hash to its set. If
	// either is missing, the entry stays in the list unresolved, so a beatmap that is not loaded
	// is still kept and saved.
	const auto resolve = [&](Collection &collection, const Md5HexDigest &md5hash) {
		const auto difficulty = md5ToBeatmap.find(md5hash);
		if (difficulty == md5ToBeatmap.end()) return;
		const auto set = md5ToBeatmapSet.find(difficulty->second->md5hash);
		if (set == md5ToBeatmapSet.end()) return;
		resolveInto(collection, set->second, difficulty->second);
	};

	// Stays false until the outcome is known, because saveCollections refuses to overwrite the
	// file while it is false. A legacy file leaves the flag alone.
	if (!isLegacy) fileRead = false;

	LoadedFile file(path);
	Packet *db = &file.packet;
	if (db->size == 0) {
		Engine::debugLog("RovaBeatmapDatabase::loadDB() : Couldn't load %s\n", path.c_str());
		// Nothing on disk that a save could lose.
		if (!isLegacy) fileRead = true;
		return;
	}

	const uint32_t version = read_u32(db);
	uint32_t numCollections = read_u32(db);
	Engine::debugLog("Collection: version = %i, numCollections = %i\n", static_cast<int>(version), static_cast<int>(numCollections));

	// Widening to 64 bits keeps a version above the int range a large number. As a 32-bit int it
	// would turn negative and pass the limit.
	const bool accepted = isLegacy ? (static_cast<int64_t>(version) <= getLegacyVersionLimit() || rova_database_ignore_version.getBool())
	                               : static_cast<int64_t>(version) <= rova_collections_custom_version.getInt();
	bool interrupted = false;
	if (!accepted) {
		notify(EngineString::format("collection.db version unknown (%i),  skipping loading.", static_cast<int>(version)), 0xffffff00, 5.0f);
	} else {
		// Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
		// With 40 bytes left at most 8 collections of 5 bytes fit, so a count of 9 marks the file
		// corrupt and no collection is read.
		bool corrupt = numCollections > file.remaining() / MIN_COLLECTION_BYTES;
		if (corrupt) numCollections = 0;

		for (uint32_t c = 0; c < numCollections && !corrupt; c++) {
			// Interruption is noticed between collections, not inside one; the partial list is
			// thrown away further down.
			if (m_bInterrupted.load()) {
				interrupted = true;
				break;
			}
			// Moves from 0.75 to 0.99 over the file: with 4 collections the first sets 0.81 and
			// the last 0.99. A count of 0 never enters the loop, so there is no division by zero.
			m_fLoadingProgress = 0.75f + 0.24f * (static_cast<float>(c + 1) / static_cast<float>(numCollections));

			Collection collection;
			collection.name = read_string(db);
			const uint32_t numEntries = read_u32(db);
			// The overrun test comes first because a count read past the end means nothing. Here
			// the collection is dropped entirely, as none of its entries has been read.
			if (packet_overrun(db) || numEntries > file.remaining() / MIN_COLLECTION_ENTRY_BYTES) {
				corrupt = true;
				break;
			}
			if (isDebug())
				Engine::debugLog("Raw Collection #%i: name = %s, numBeatmaps = %i\n", static_cast<int>(c), collection.name.toUtf8(),
				                 static_cast<int>(numEntries));

			for (uint32_t e = 0; e < numEntries; e++) {
				const std::string md5hash = read_stdstring(db);
				if (packet_overrun(db)) {
					corrupt = true;  // the entries read in full are kept
					break;
				}
				// The entry remembers which kind of file it came from. Saving and removing both go
				// by this flag, not by the collection's own.
				collection.entries.push_back(CollectionEntry{isLegacy, Md5HexDigest(md5hash.c_str())});
			}
			for (const CollectionEntry &entry : collection.entries) resolve(collection, entry.md5hash);

			// A name already in the list, from an earlier file or earlier in this one, takes in
			// just the hashes it lacks. It keeps its own legacy flag and those of its existing
			// entries. A collection cut short by damage is merged as well, and the loop ends
			// afterwards because corrupt is set.
			if (Collection *existing = findCollection(collections, collection.name)) {
				for (const CollectionEntry &entry : collection.entries) {
					if (hasEntry(*existing, entry.md5hash)) continue;
					existing->entries.push_back(entry);
					resolve(*existing, entry.md5hash);
				}
			} else {
				collection.isLegacyCollection = isLegacy;
				collections.push_back(std::move(collection));
			}
		}
		if (corrupt) Engine::debugLog("Collection: %s is damaged, kept what came before the damage.\n", path.c_str());
	}

	if (isDebug()) {
		for (size_t i = 0; i < collections.size(); i++)
			Engine::debugLog("Collection #%i: name = %s, numBeatmaps = %i\n", static_cast<int>(i), collections[i].name.toUtf8(),
			                 static_cast<int>(collections[i].resolvedSets.size()));
	}

	if (!isLegacy) {
		const std::string backupPath =
		    path + EngineString::format(".%i_%i.backup", rova_collections_custom_version.getInt(), COLLECTIONS_BACKUP_REVISION).toUtf8();
		// Written once and then left alone, so later loads do not replace it. For custom version N
		// the name ends in ".N_3.backup". The raw bytes are copied even if the version was refused
		// or the content is damaged.
		if (!fileExists(backupPath)) {
			Packet whole = file.packet;  // a view: the write takes its first pos bytes
			whole.pos = whole.size;
			if (!save_db(&whole, backupPath)) Engine::debugLog("Couldn't write %s!\n", backupPath.c_str());
		}
	}

	// Clears the whole list, including collections that an earlier call had put into it.
	if (interrupted) collections.clear();
	// Too new a version, or a read cut short: the file holds more than we have, so it stays.
	if (!isLegacy) fileRead = accepted && !interrupted;
}

// ---- writing ------------------------------------------------------------------------------------

void RovaDatabase::saveCollections() {
	if (!m_bCollectionsChanged) return;
	// The change flag is left set on this path, so the edits stay pending in memory.
	if (!m_bCollectionsFileRead) {
		Engine::debugLog("RovaDatabase::saveCollections() : not saving, %s was not read in full and is left as it is.\n", COLLECTIONS_FILE);
		return;
	}

	Engine::debugLog("Rova: Saving collections ...\n");
	const double start = m_clock();

	// Legacy entries live in the main client's file; only what the player added here is ours.
	std::vector<const Collection *> written;
	// An own collection is written even when empty, so it survives a restart. A legacy one is
	// written just when it holds at least one own entry, and then with those entries alone;
	// loading merges it back by name.
	for (const Collection &collection : m_collections)
		if (!collection.isLegacyCollection || savedEntryCount(collection) > 0) written.push_back(&collection);

	WriteBuffer buffer;
	Packet *db = &buffer.packet;
	// The layout is version, collection count, then per collection its name, entry count and
	// hashes. loadCollectionsInto reads in this exact order, so both must change together.
	write_u32(db, static_cast<uint32_t>(rova_collections_custom_version.getInt()));
	write_u32(db, static_cast<uint32_t>(written.size()));
	for (const Collection *collection : written) {
		write_string(db, collection->name.toUtf8());
		write_u32(db, static_cast<uint32_t>(savedEntryCount(*collection)));
		for (const CollectionEntry &entry : collection->entries) {
			if (entry.isLegacyEntry) continue;
			write_string(db, entry.md5hash.hash);
		}
	}

	// The change flag stays set until a write succeeds, so a failed save is tried again.
	if (save_db(db, COLLECTIONS_FILE))
		m_bCollectionsChanged = false;
	else
		Engine::debugLog("Couldn't write collections.db!\n");
	Engine::debugLog("Took %f seconds.\n", m_clock() - start);
}

// ---- edits --------------------------------------------------------------------------------------

void RovaDatabase::sortCollections() { sortCollections(m_collections); }

// The stable sort keeps names that differ only in case in their present order. Collections are
// moved, so pointers from findCollection no longer match afterwards.
void RovaDatabase::sortCollections(std::vector<Collection> &collections) {
	std::stable_sort(collections.begin(), collections.end(),
	                 [](const Collection &a, const Collection &b) { return a.name.lessThanIgnoreCase(b.name); });
}

// The list is marked changed even if nothing is written now, so a later saveCollections picks it
// up. An immediate write needs both the caller's wish and the console variable.
void RovaDatabase::onCollectionsEdited(bool save) {
	m_bCollectionsChanged = true;
	if (save && rova_collections_save_immediately.getBool()) saveCollections();
}

// Names act as keys for lookup and merging, so an empty or already used name is refused with false
// and nothing is changed.
bool RovaDatabase::addCollection(const EngineString &name) {
	if (name.length() < 1 || findCollection(m_collections, name) != nullptr) return false;

	Collection collection;
	collection.name = name;
	m_collections.push_back(std::move(collection));
	sortCollections();
	onCollectionsEdited(true);
	return true;
}

// Every check runs before the first change, so a refused rename leaves the list as it was. Legacy
// collections keep their name, by which the loader matches them.
bool RovaDatabase::renameCollection(const EngineString &oldName, const EngineString &newName) {
	if (newName.length() < 1 || newName == oldName || findCollection(m_collections, newName) != nullptr) return false;

	Collection *collection = findCollection(m_collections, oldName);
	if (collection == nullptr || collection->isLegacyCollection) return false;

	collection->name = newName;
	// After this sort, the collection pointer may refer to a different collection and must not be
	// used again.
	sortCollections();
	onCollectionsEdited(true);
	return true;
}

void RovaDatabase::deleteCollection(const EngineString &name) {
	const auto found = std::find_if(m_collections.begin(), m_collections.end(),
	                                [&](const Collection &collection) { return collection.name == name; });
	// An unknown name is ignored without marking the list changed, and so is a legacy collection.
	// Erasing keeps the others in order, so no sort follows.
	if (found == m_collections.end() || found->isLegacyCollection) return;

	m_collections.erase(found);
	onCollectionsEdited(true);
}

// Adding to a legacy collection is allowed. The new entry is marked as own, which is enough for
// saveCollections to write that collection too.
void RovaDatabase::addBeatmapToCollection(const EngineString &collectionName, const Md5HexDigest &md5hash, bool saveImmediately) {
	Collection *collection = findCollection(m_collections, collectionName);
	if (collection == nullptr || hasEntry(*collection, md5hash)) return;

	collection->entries.push_back(CollectionEntry{false, md5hash});
	// A beatmap that is not loaded stays an unresolved entry.
	RovaDatabaseBeatmap *set = getBeatmapSet(md5hash);
	// Both lookups use the same hash, and the pair is resolved only if both succeed, so a record
	// never gets a null set or difficulty here.
	RovaDatabaseBeatmap *difficulty = getBeatmapDifficulty(md5hash);
	if (set != nullptr && difficulty != nullptr) resolveInto(*collection, set, difficulty);

	onCollectionsEdited(saveImmediately);
}

// Takes out own entries only; a legacy entry with this hash stays. The edit is reported once after
// the loop, so there is at most one save, and none if nothing was removed.
void RovaDatabase::removeBeatmapFromCollection(const EngineString &collectionName, const Md5HexDigest &md5hash, bool saveImmediately) {
	bool removed = false;
	for (Collection &collection : m_collections) {
		if (collection.name != collectionName) continue;

		const auto entry = std::find_if(collection.entries.begin(), collection.entries.end(),
		                                [&](const CollectionEntry &candidate) { return candidate.md5hash == md5hash; });
		if (entry == collection.entries.end() || entry->isLegacyEntry) continue;
		collection.entries.erase(entry);
		removed = true;

		// The set's record stays, even when it empties.
		for (CollectionSet &record : collection.resolvedSets) {
			// The resolved records are searched by hash and the search stops at the first hit.
			// Without this step the beatmap would still be listed in the collection although its
			// entry is gone.
			const auto difficulty = std::find_if(record.difficulties.begin(), record.difficulties.end(),
			                                     [&](const RovaDatabaseBeatmap *candidate) { return candidate->md5hash == md5hash; });
			if (difficulty == record.difficulties.end()) continue;
			record.difficulties.erase(difficulty);
			break;
		}
	}
	if (removed) onCollectionsEdited(saveImmediately);
}

// ---- star cache ---------------------------------------------------------------------------------

RovaDatabase::StarsCacheRead RovaDatabase::loadStars(std::unordered_map<Md5HexDigest, float> &starsCache) {
	// With the cache disabled or the file missing, the caller's map is left untouched. It is
	// emptied only once there is a file to read.
	if (!rova_database_stars_cache_enabled.getBool()) return StarsCacheRead::NOT_READ;
	Engine::debugLog("RovaDatabase::loadStars()\n");

	LoadedFile file(STARS_CACHE_FILE);
	Packet *cache = &file.packet;
	if (cache->size == 0) {
		Engine::debugLog("No stars cache found.\n");
		return StarsCacheRead::MISSING;
	}

	starsCache.clear();
	const uint32_t version = read_u32(cache);
	// Older versions are accepted and read with the same layout. A newer one is reported as
	// TOO_NEW with an empty map.
	if (version > STARS_CACHE_VERSION) {
		Engine::debugLog("Invalid stars cache version, ignoring.\n");
		return StarsCacheRead::TOO_NEW;
	}

	// saveStars writes a string here. Its value is not checked, but it has to be passed over to
	// reach the entry count.
	skip_string(cache);
	const uint64_t numEntries = read_u64(cache);
	Engine::debugLog("Stars cache: version = %i, numStarsCacheEntries = %i\n", static_cast<int>(version),
	                 static_cast<int>(std::min<uint64_t>(numEntries, INT32_MAX)));
	// An impossible count is caught before any entry is read: with 12 bytes left only 2 entries of
	// 5 bytes could fit. The result is still LOADED, with an empty map.
	if (numEntries > file.remaining() / MIN_STARS_ENTRY_BYTES) {
		Engine::debugLog("Stars cache: damaged, ignoring it.\n");
		return StarsCacheRead::LOADED;
	}

	for (uint64_t i = 0; i < numEntries; i++) {
		const std::string md5hash = read_stdstring(cache);
		const float stars = read_f32(cache);
		// Tested after both fields are read, so an entry whose stars are cut off is not stored
		// with a meaningless value.
		if (packet_overrun(cache)) {
			Engine::debugLog("Stars cache: damaged, kept the first %i entries.\n", static_cast<int>(i));
			break;
		}
		starsCache[Md5HexDigest(md5hash.c_str())] = stars;  // a repeated MD5 keeps the last value
	}
	return StarsCacheRead::LOADED;
}

// The file is rebuilt from the loaded beatmaps, not from the map that loadStars filled, so a
// rating that is no longer on a beatmap disappears from the cache.
void RovaDatabase::saveStars() {
	if (!rova_database_stars_cache_enabled.getBool()) return;
	Engine::debugLog("Rova: Saving stars ...\n");

	// A library cut short would drop the stars of every beatmap it did not reach.
	if (!m_bLoadCompleted) {
		Engine::debugLog("RovaDatabase::saveStars() : not saving, the library is not fully loaded.\n");
		return;
	}
	if (m_starsFileTooNew) {
		Engine::debugLog("RovaDatabase::saveStars() : not saving, %s is of a newer version and is left as it is.\n", STARS_CACHE_FILE);
		return;
	}

	std::vector<const RovaDatabaseBeatmap *> cached;
	// Unrated difficulties are left out, as is the placeholder; storing either would make it look
	// like a finished rating at the next load.
	for (const RovaDatabaseBeatmap *set : m_beatmaps)
		for (const RovaDatabaseBeatmap *difficulty : set->getDifficulties())
			if (difficulty->starsNoMod > 0.0f && difficulty->starsNoMod != STARS_PLACEHOLDER) cached.push_back(difficulty);
	// Returning here leaves an existing cache file in place instead of replacing it with an empty
	// one.
	if (cached.empty()) {
		Engine::debugLog("No stars cached, nothing to write.\n");
		return;
	}

	WriteBuffer buffer;
	Packet *cache = &buffer.packet;
	write_u32(cache, STARS_CACHE_VERSION);
	write_string(cache, std::string(32, '0').c_str());
	// The count is 64 bits wide, unlike the 32-bit counts of the collections file, and matches the
	// read_u64 in loadStars.
	write_u64(cache, cached.size());
	for (const RovaDatabaseBeatmap *difficulty : cached) {
		write_string(cache, difficulty->md5hash.hash);
		write_f32(cache, difficulty->starsNoMod);
	}
	if (!save_db(cache, STARS_CACHE_FILE)) Engine::debugLog("Couldn't write stars.cache!\n");
}
