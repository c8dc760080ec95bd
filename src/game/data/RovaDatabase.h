// The game's local library: every beatmap set with its difficulties, the stored scores and the
// player statistics drawn from them, the collections and the star-rating cache.
//
// The song browser owns one, starts and cancels its loads and calls `update` every frame while it
// waits. A load runs the job `RovaDatabaseLoader` on a resource-manager loader thread; while the
// main client's database cannot be used, the main thread then scans the song folder itself, a few
// folders a frame. Everything else (lookups, collection edits, saving) happens on the main thread.
//
//   RovaDatabase.cpp             settings, loads, the loader job, the folder scan, lookups, save
//   RovaDatabaseCollections.cpp  "collections.db", the collection edits and "stars.cache"
//   RovaDatabaseScores.cpp       "scores.db", adding, deleting and sorting scores, the export and
//                                the rename command
//   RovaPlayerStats.cpp          player statistics, the level and the player-name lists
//   RovaDatabaseLegacy.cpp       the main client's files: "rova!.db", its "scores.db" and its
//                                configuration file
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "play/RovaReplayFile.h"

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

	// One finished play, held by value. The play-only fields (player id, outcome, grade,
	// difficulty, play time, replay frames) are not stored in "scores.db".
	struct Score {
		bool isLegacyScore = false;          // from the main client's score file: never saved or exported
		bool isImportedLegacyScore = false;  // an own record imported from the main client
		int version = 0;                     // date-like record version
		uint64_t unixTimestamp = 0;          // end of the play; identifies the score within its beatmap

		int playerId = 0;  // online user id, 0 offline
		std::string playerName;

		bool passed = false;
		bool quit = false;
		int grade = 9;  // RovaScore grade, 9 none
		RovaDatabaseBeatmap *difficulty = nullptr;
		uint64_t playTimeMS = 0;

		std::string server;          // host the score was submitted to, empty for none
		uint64_t onlineScoreID = 0;  // the server's id, 0 for none
		bool hasReplay = false;
		std::vector<RovaReplayFile::Frame> replay;  // filled lazily
		uint64_t legacyReplayTimestamp = 0;         // the main client's replay file time, 0 for own records

		int num300s = 0;
		int num100s = 0;
		int num50s = 0;
		int numGekis = 0;
		int numKatus = 0;
		int numMisses = 0;

		uint64_t score = 0;
		int comboMax = 0;
		bool perfect = false;
		uint32_t modsLegacy = 0;  // legacy mod mask
		int numSliderBreaks = 0;

		float pp = 0.0f;
		float unstableRate = 0.0f;
		float hitErrorAvgMin = 0.0f;
		float hitErrorAvgMax = 0.0f;
		float starsKemTotal = 0.0f;
		float starsKemAim = 0.0f;
		float starsKemSpeed = 0.0f;
		float speedMultiplier = 0.0f;
		float CS = 0.0f;
		float AR = 0.0f;
		float OD = 0.0f;
		float HP = 0.0f;

		// Beatmap values; -1 when the record does not carry them.
		int maxPossibleCombo = -1;
		int numHitObjects = -1;
		int numCircles = -1;

		std::string experimentalModsConVars;  // each enabled experimental mod's setting name and ";"

		uint64_t sortHack = 0;  // the last tie-break of every comparator
		Md5HexDigest md5hash;   // the beatmap's, the same as its key in the score map
	};

	using ScoreMap = std::unordered_map<Md5HexDigest, std::vector<Score>>;

	// A score order: true when a sorts before b. Every implementation is a strict order, ending in
	// the `sortHack` tie-break.
	struct SCORE_SORTING_COMPARATOR {
		virtual ~SCORE_SORTING_COMPARATOR() = default;
		virtual bool operator()(const Score &a, const Score &b) const = 0;
	};

	struct SCORE_SORTING_METHOD {
		EngineString name;  // the song browser's sort menu shows it
		std::unique_ptr<SCORE_SORTING_COMPARATOR> comparator;
	};

	// The best record of each beatmap a player has counted scores on, ascending by pp, and the sum
	// of every counted record's score.
	struct PlayerPPScores {
		std::vector<Score *> ppScores;  // into the score map; valid until it changes
		uint64_t totalScore = 0;
	};

	struct PlayerStats {
		EngineString name;
		float pp = 0.0f;        // weighted, plus the bonus
		float accuracy = 0.0f;  // weighted, 0 to 1
		int numScoresWithPP = 0;
		int level = 0;
		float percentToNextLevel = 0.0f;  // 0 to 1
		uint64_t totalScore = 0;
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
	// The compressed replay of a play's frames (empty: none); the replay codec by default, a
	// test's own in its place.
	using ReplayCompressor = std::function<std::vector<uint8_t>(const std::vector<RovaReplayFile::Frame> &frames)>;
	void setReplayCompressor(ReplayCompressor compressor) { m_compressReplay = std::move(compressor); }
	const ReplayCompressor &getReplayCompressor() const { return m_compressReplay; }

	// ---- loading ----
	// Starts a (re)load in the background; ignored (with a log line) while one is running.
	void load();
	// Interrupts a running load; what was added so far stays, and progress becomes 1.
	void cancel();
	// One frame's share of a running folder scan.
	void update();
	// Writes the scores, the collections and the star cache (the application calls it at shutdown). A running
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

	// ---- the main client's files (RovaDatabaseLegacy.cpp) ----
	// The song folder named by the BeatmapDirectory line of the main client's configuration file
	// ("rova!." + user name + ".cfg" in `rova_folder`), ending in a separator; empty when there is
	// none or it names no folder here.
	std::string parseLegacyCfgBeatmapDirectoryParameter() const;

	// A file of the main client's folder, found in whatever case it is named.
	static std::string getLegacyFilePath(const char *fileName);
	static std::string getLegacyFilePath(const std::string &folder, const char *fileName);
	static constexpr const char *LEGACY_DATABASE_FILE = "rova!.db";
	static constexpr const char *LEGACY_COLLECTIONS_FILE = "collection.db";
	static constexpr const char *LEGACY_SCORES_FILE = "scores.db";
	// The server of every record read from the main client's "scores.db".
	static constexpr const char *LEGACY_SCORE_SERVER = "legacy";
	// The oldest "rova!.db" read at all, the oldest read without a warning, and the newest whose
	// entries still begin with their size.
	static constexpr int LEGACY_DATABASE_VERSION_MIN = 20170222;
	static constexpr int LEGACY_DATABASE_VERSION_CURRENT = 20190207;
	static constexpr int LEGACY_DATABASE_VERSION_ENTRY_SIZE = 20191106;
	// The newest version of the main client's files read, `rova_database_version` (by default
	// LEGACY_DATABASE_VERSION_MAX).
	static constexpr int LEGACY_DATABASE_VERSION_MAX = 20240411;
	static int getLegacyVersionLimit();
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

	// ---- scores (RovaDatabaseScores.cpp) ----
	// Every beatmap's list, by its MD5; a lookup with [] makes an empty list.
	ScoreMap &getScores() { return m_scores; }
	// The server's leaderboards, by MD5; a beatmap has a list only once its leaderboard arrived.
	ScoreMap &getOnlineScores() { return m_onlineScores; }
	const std::vector<SCORE_SORTING_METHOD> &getScoreSortingMethods() const { return m_scoreSortingMethods; }

	// Writes "scores.db" when something changed. Refused while the file on disk is of a newer
	// version than ours or was not read this run, so it never loses what it held. False when a
	// write was due and did not happen; the change stays pending.
	bool saveScores();
	bool scoresChanged() const { return m_bScoresChanged; }
	// Marks the scores for the next save and the player statistics for recomputation, after
	// records were changed in place.
	void markScoresChanged() { onScoresChanged(); }
	// A fresh sortHack for a record made here (a copy of another one, say).
	uint64_t nextScoreSortCounter() { return m_sortHackCounter++; }

	// Appends a copy of a record to the beatmap's list (no sort, no save); the static form fills
	// a loader's own map.
	void addScoreRaw(const Md5HexDigest &md5hash, const Score &score) { addScoreRaw(m_scores, md5hash, score); }
	static void addScoreRaw(ScoreMap &scores, const Md5HexDigest &md5hash, const Score &score);
	// Stores a finished play in sorted order, saves when `rova_scores_save_immediately` is on and
	// writes its replay. The new score's index in the list, or -1 when the save or the replay
	// write failed (the record stays in memory for the next save).
	int addScore(const Md5HexDigest &md5hash, Score &score);
	// Removes the first record of the beatmap with that time stamp.
	void deleteScore(const Md5HexDigest &md5hash, uint64_t unixTimestamp);
	// Sorts the beatmap's list by `rova_songbrowser_scores_sortingtype`.
	void sortScores(const Md5HexDigest &md5hash);

	// The console commands `rova_scores_export` and `rova_scores_rename`.
	void onScoresExport();
	void onScoresRename(const EngineString &args);

	// The own replay of a score: "./replays/" + the server as one safe path component + "/" + the
	// time stamp + ".replay.lzma"; directly in "./replays/" without a server.
	static std::string getReplayPath(const std::string &server, uint64_t unixTimestamp);
	// The server name as a single file name: letters, digits, ".", "-" and "_" stay, anything else
	// becomes "_", and a name of dots only becomes "_".
	static std::string toReplayFolderName(const std::string &server);
	// Writes one replay file, making its folders, through a temporary file and a rename; false on
	// failure. Downloaded replays are stored through it too.
	static bool writeReplay(const std::string &path, const std::vector<uint8_t> &bytes);

	// What reading "scores.db" found (the loader thread fills it; the main thread takes it over).
	struct ScoresRead {
		bool read = false;         // scores were read this load
		bool tooNew = false;       // of a newer version: nothing read, and the file must survive
		bool ownFileRead = false;  // the own file was read (or found missing), so a save loses nothing
		uint32_t ownFileSize = 0;
		int numOwn = 0;
		int numLegacy = 0;
		ScoreMap scores;
	};
	// Reads the own score file into `result`, once per run (nothing after scores were loaded);
	// touches no other state but the atomic sortHack counter, so the loader job calls it on its
	// thread and the main thread takes the result over.
	void loadScores(ScoresRead &result);
	// Adds the standard-mode records of the main client's "scores.db" to `result` (its second half,
	// RovaDatabaseLegacy.cpp); the same touches as loadScores.
	void loadLegacyScores(ScoresRead &result);

	static constexpr const char *SCORES_FILE = "scores.db";
	static constexpr const char *SCORES_EXPORT_FILE = "scores.csv";
	// The version new plays carry.
	static constexpr int SCORE_VERSION = 20240412;

	// ---- player statistics (RovaPlayerStats.cpp) ----
	PlayerPPScores getPlayerPPScores(const EngineString &playerName);
	// Cached until a score changes or another name is asked for.
	PlayerStats calculatePlayerStats(const EngineString &playerName);
	std::vector<EngineString> getPlayerNamesWithPPScores() const;
	std::vector<EngineString> getPlayerNamesWithScoresForUserSwitcher() const;

	static float getWeightForIndex(int i);
	static float getBonusPPForNumScores(int n);
	static uint64_t getRequiredScoreForLevel(int level);
	static uint64_t getRequiredScoreForLevelLow(int level);
	// The level a total score reaches; with maxLevel above 0 never more than maxLevel.
	static int getLevelForScore(uint64_t score, int maxLevel = 0);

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
	// The setting `name`: the active player.
	static ConVar *playerNameConVar();

	void takeOverScores(ScoresRead &result);
	void initScores();
	void releaseScoreCommands();
	void onScoresChanged();

	// What the loader thread read from "rova!.db" and the collection files, for the main thread
	// to take over; the loader job owns it.
	struct LoadResult {
		bool needsRawLoad = false;      // the file cannot be used: the main thread scans the folders
		bool replacesBeatmaps = false;  // `beatmaps` and `collections` replace the library's
		std::vector<RovaDatabaseBeatmap *> beatmaps;
		std::vector<Collection> collections;
		bool collectionsFileRead = false;
	};
	// Reads the main client's beatmap database (the whole file in `db`) into `result`, then the
	// collection files; the star cache supplies the stars. Touches no other state but the progress.
	void loadDB(Packet *db, LoadResult &result, const std::unordered_map<Md5HexDigest, float> &starsCache);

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
	static void sortCollections(std::vector<Collection> &collections);
	// loadCollections into a list of the caller's (the loader's own, away from the main thread's).
	void loadCollectionsInto(std::vector<Collection> &collections, bool &fileRead, const std::string &path, bool isLegacy,
	                         const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmap,
	                         const std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> &md5ToBeatmapSet);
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

	ScoreMap m_scores;
	ScoreMap m_onlineScores;
	std::vector<SCORE_SORTING_METHOD> m_scoreSortingMethods;
	ReplayCompressor m_compressReplay;
	std::atomic<uint64_t> m_sortHackCounter{0};
	bool m_bScoresChanged = false;
	bool m_bScoresLoaded = false;
	// "scores.db" is of a newer version than ours and must survive.
	bool m_bScoresFileTooNew = false;
	// "scores.db" was read this run (or there was none), so saving cannot lose what it held.
	bool m_bScoresFileRead = false;
	bool m_bPlayerStatsDirty = true;
	PlayerStats m_prevPlayerStats;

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
	std::string m_rawLoadSongsFolder;  // the scan's song folder, looked up once per scan
	// The main client's folder and the song folder as they were when the load was queued: the
	// loader thread reads these, never the settings, which the main thread may change meanwhile.
	std::string m_loadFolder;
	std::string m_loadSongsFolder;
	// Outside a load (a direct read), the settings as they are now.
	std::string loadFolder() const;
	std::string loadSongsFolder() const { return m_loader != nullptr ? m_loadSongsFolder : getSongsFolder(); }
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
extern ConVar rova_database_ignore_version_warnings;
extern ConVar rova_collections_legacy_enabled;
extern ConVar rova_collections_custom_enabled;
extern ConVar rova_scores_legacy_enabled;
extern ConVar rova_collections_custom_version;
extern ConVar rova_collections_save_immediately;
extern ConVar rova_scores_custom_enabled;
extern ConVar rova_scores_custom_version;
extern ConVar rova_scores_save_immediately;
extern ConVar rova_scores_bonus_pp;
extern ConVar rova_scores_rename;
extern ConVar rova_scores_export;
extern ConVar rova_user_include_relax_and_autopilot_for_stats;
extern ConVar rova_user_switcher_include_legacy_scores_for_names;
