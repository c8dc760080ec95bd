// The game's local library: every beatmap set with its difficulties, the collections and the
// star-rating cache.
//
// The song browser owns one, starts and cancels its loads and calls `update` every frame while it
// waits. A load runs the job `RovaDatabaseLoader` on a resource-manager loader thread; while the
// main client's database cannot be used, the main thread then scans the song folder itself, a few
// folders a frame. Everything else (lookups, collection edits, saving) happens on the main thread.
//
//   RovaDatabase.cpp             settings, loads, the loader job, the folder scan, lookups, save
//   RovaDatabaseCollections.cpp  "collections.db", the collection edits and "stars.cache"
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Color.h"
#include "EngineString.h"

class ConVar;
class Rova;
class RovaDatabaseBeatmap;
class RovaDatabaseLoader;
struct Packet;

class RovaDatabase {
public:
	struct CollectionEntry {
		bool isLegacyEntry = false;  // from the main client's file; cannot be removed
		Md5HexDigest md5hash;
	};

	// The entries of a collection found among the loaded beatmaps, grouped by set.
	struct CollectionSet {
		RovaDatabaseBeatmap *set = nullptr;
		std::vector<RovaDatabaseBeatmap *> difficulties;
	};

	struct Collection {
		bool isLegacyCollection = false;  // from the main client's file; never renamed or deleted
		EngineString name;
		std::vector<CollectionEntry> entries;  // in the order added
		std::vector<CollectionSet> resolvedSets;
	};

	// Where the library's player-facing messages go: the notification overlay's queue, which takes
	// them from any thread. A negative duration means the overlay's default.
	using NotificationSink = std::function<void(const EngineString &text, Color color, float durationSeconds)>;
	// Seconds on some clock; the folder scan's frame budget and the load timer read it.
	using Clock = double (*)();

	explicit RovaDatabase(Rova *app);
	~RovaDatabase();
	RovaDatabase(const RovaDatabase &) = delete;
	RovaDatabase &operator=(const RovaDatabase &) = delete;

	// ---- seams to the owner ----
	void setNotificationSink(NotificationSink sink) { m_notify = std::move(sink); }
	// Runs on the main thread after a load has put new sets in place and before the old ones are
	// deleted: the owner drops its pointers into the old sets (selection, star jobs) and finds its
	// selection again by MD5.
	void setOnBeatmapsReplaced(std::function<void()> callback) { m_onBeatmapsReplaced = std::move(callback); }
	void setClock(Clock clock);

	// ---- loading ----
	// Starts a (re)load in the background; ignored (with a log line) while one is running.
	void load();
	// Interrupts a running load; what was added so far stays, and progress becomes 1.
	void cancel();
	// One frame's share of a running folder scan.
	void update();
	// Writes the collections and the star cache (the application calls it at shutdown). A running
	// load is cancelled first, and its loader-thread part is waited for.
	void save();

	bool isLoading() const { return m_loader != nullptr || m_bIsRawLoading; }
	float getProgress() const { return m_fLoadingProgress.load(); }
	bool isFinished() const { return getProgress() >= 1.0f; }
	// The last folder scan found something to add, or a load was cancelled.
	bool foundChanges() const { return m_bFoundChanges; }

	// The folder that holds the song folders, ending in a separator.
	std::string getSongsFolder() const;
	// One set built from the beatmap files of one folder (path ending in "/"); the caller owns it.
	// Null when the folder holds no usable beatmap.
	RovaDatabaseBeatmap *loadRawBeatmap(const std::string &folderPath);
	// loadRawBeatmap, and on success the set joins the library.
	RovaDatabaseBeatmap *addBeatmap(const std::string &folderPath);

	const std::vector<RovaDatabaseBeatmap *> &getDatabaseBeatmaps() const { return m_beatmaps; }
	// The first set, in set order, holding a difficulty with this MD5 (and that difficulty).
	RovaDatabaseBeatmap *getBeatmapSet(const Md5HexDigest &md5hash) const;
	RovaDatabaseBeatmap *getBeatmapDifficulty(const Md5HexDigest &md5hash) const;

	// ---- collections (RovaDatabaseCollections.cpp) ----
	const std::vector<Collection> &getCollections() const { return m_collections; }
	bool addCollection(const EngineString &name);
	bool renameCollection(const EngineString &oldName, const EngineString &newName);
	void deleteCollection(const EngineString &name);
	void addBeatmapToCollection(const EngineString &collectionName, const Md5HexDigest &md5hash, bool saveImmediately);
	void removeBeatmapFromCollection(const EngineString &collectionName, const Md5HexDigest &md5hash, bool saveImmediately);
	// Writes "collections.db" when the collections changed. Refused while the file on disk has not
	// been read in full (too new a version, or an interrupted read), so it is never overwritten
	// by less than it held.
	void saveCollections();
	bool collectionsChanged() const { return m_bCollectionsChanged; }

	// Reads one collection file into the collections, merging equal names; the maps resolve the
	// entries. The own file ("collections.db") is also backed up once per format version.
	void loadCollections(const std::string &path, bool isLegacy,
	                     const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmap,
	                     const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmapSet);

	// ---- star cache (RovaDatabaseCollections.cpp) ----
	const std::unordered_map<Md5HexDigest, float> &getStarsCache() const { return m_starsCache; }
	// Writes "stars.cache", only after a load has completed.
	void saveStars();

	// Working-folder file names.
	static constexpr const char *COLLECTIONS_FILE = "collections.db";
	static constexpr const char *STARS_CACHE_FILE = "stars.cache";
	static constexpr uint32_t STARS_CACHE_VERSION = 20221108;

	// What reading "stars.cache" found: nothing read (switched off), no file, a version newer than
	// ours (the cache is emptied and the file left alone), or entries.
	enum class StarsCacheRead { NOT_READ, MISSING, TOO_NEW, LOADED };
	// Reads "stars.cache" into the map; touches nothing else, so the loader thread calls it.
	static StarsCacheRead loadStars(std::unordered_map<Md5HexDigest, float> &starsCache);

private:
	friend class RovaDatabaseLoader;

	static bool isDebug();

	// The loader's main-thread half: takes over what the loader read, then starts the folder scan
	// when the main client's database could not be used.
	void onLoaderFinished(RovaDatabaseLoader *loader);
	void scheduleLoadRaw();
	// Blocks until the running loader's thread half has returned.
	void waitForLoaderThread();

	// The lookup index: the first set and difficulty of each MD5 in set order.
	void indexSet(RovaDatabaseBeatmap *set);
	void rebuildIndex();

	// Marks the collections changed and, where asked and the setting allows, saves them.
	void onCollectionsEdited(bool save);
	// Adds a difficulty to the collection's record of its set (made when missing), once.
	static void resolveInto(Collection &collection, RovaDatabaseBeatmap *set, RovaDatabaseBeatmap *difficulty);
	void sortCollections();
	void notify(const EngineString &text, Color color, float durationSeconds) const;

	Rova *m_app;
	NotificationSink m_notify;
	std::function<void()> m_onBeatmapsReplaced;
	Clock m_clock;

	std::vector<RovaDatabaseBeatmap *> m_beatmaps;  // owned sets, in the order built
	struct IndexEntry {
		RovaDatabaseBeatmap *set;
		RovaDatabaseBeatmap *difficulty;
	};
	std::unordered_map<Md5HexDigest, IndexEntry> m_md5Index;

	// Filled by the folder scan for collection resolution: the last set and difficulty of an MD5.
	std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> m_md5ToBeatmap;
	std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> m_md5ToBeatmapSet;

	std::vector<Collection> m_collections;
	std::unordered_map<Md5HexDigest, float> m_starsCache;

	RovaDatabaseLoader *m_loader = nullptr;  // the running job; it deletes itself
	std::atomic<float> m_fLoadingProgress{0.0f};
	std::atomic<bool> m_bInterrupted{false};
	double m_fLoadingStartTime = 0.0;

	bool m_bIsFirstLoad = true;
	bool m_bFoundChanges = true;
	bool m_bCollectionsChanged = false;
	// The own collection file was read in full (or there was none), so saving cannot lose data.
	bool m_bCollectionsFileRead = false;
	// The last load ran to its end, so the library is whole and may replace the star cache.
	bool m_bLoadCompleted = false;
	// "stars.cache" is of a newer version than ours and must survive.
	bool m_starsFileTooNew = false;

	int m_iNumBeatmapsToLoad = 0;
	bool m_bIsRawLoading = false;
	size_t m_iRawLoadIndex = 0;
	std::vector<std::string> m_rawLoadFolders;
	std::unordered_set<std::string> m_rawLoadedFolders;  // scanned before; a rescan skips them
};

// The library's settings that its other files and the options menu read.
extern ConVar rova_folder;
extern ConVar rova_folder_sub_songs;
extern ConVar rova_folder_sub_skins;
extern ConVar rova_database_enabled;
extern ConVar rova_database_version;
extern ConVar rova_database_ignore_version;
extern ConVar rova_database_stars_cache_enabled;
extern ConVar rova_collections_custom_version;
extern ConVar rova_collections_save_immediately;
