// The library's settings, its loads and the loader job, the folder scan, the lookups and saving.
//
// Threads: the loader job's first half runs on a resource loader thread and fills only lists of
// its own; its second half runs on the main thread and hands them over. The folder scan, the
// lookups and every edit run on the main thread. `m_fLoadingProgress`, `m_bInterrupted` and the
// score tie-break counter are the only state both threads touch; the loader thread reads
// whether the scores were loaded, which only the main thread's half of an earlier load writes.
#include "data/RovaDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Timer.h"
#include "data/Packet.h"
#include "data/RovaDatabaseBeatmap.h"
#include "resources/Resource.h"
#include "resources/ResourceManager.h"

// ---- settings -----------------------------------------------------------------------------------

ConVar rova_folder("rova_folder", "C:/Program Files (x86)/rova!/", FCVAR_NONE);
ConVar rova_folder_sub_songs("rova_folder_sub_songs", "Songs/", FCVAR_NONE);
ConVar rova_folder_sub_skins("rova_folder_sub_skins", "Skins/", FCVAR_NONE);
ConVar rova_database_enabled("rova_database_enabled", true, FCVAR_NONE);
ConVar rova_database_version("rova_database_version", RovaDatabase::LEGACY_DATABASE_VERSION_MAX, FCVAR_NONE,
                             "maximum supported rova!.db version, above this will use fallback loader");
ConVar rova_database_ignore_version_warnings("rova_database_ignore_version_warnings", false, FCVAR_NONE);
ConVar rova_database_ignore_version("rova_database_ignore_version", false, FCVAR_NONE,
                                    "ignore upper version limit and force load the db file (may crash)");
ConVar rova_database_stars_cache_enabled("rova_database_stars_cache_enabled", false, FCVAR_NONE);
ConVar rova_scores_enabled("rova_scores_enabled", true, FCVAR_NONE);
ConVar rova_scores_legacy_enabled("rova_scores_legacy_enabled", true, FCVAR_NONE, "load rova!'s scores.db");
ConVar rova_scores_custom_enabled("rova_scores_custom_enabled", true, FCVAR_NONE, "load custom scores.db");
ConVar rova_scores_custom_version("rova_scores_custom_version", 20210110, FCVAR_NONE, "maximum supported custom scores.db version");
ConVar rova_scores_save_immediately("rova_scores_save_immediately", true, FCVAR_NONE, "write scores.db as soon as a new score is added");
ConVar rova_scores_sort_by_pp("rova_scores_sort_by_pp", true, FCVAR_NONE, "display pp in score browser instead of score");
ConVar rova_scores_bonus_pp("rova_scores_bonus_pp", true, FCVAR_NONE, "whether to add bonus pp to total (real) pp or not");
// The score database installs the callbacks of these two commands.
ConVar rova_scores_rename("rova_scores_rename");
ConVar rova_scores_export("rova_scores_export");
ConVar rova_collections_legacy_enabled("rova_collections_legacy_enabled", true, FCVAR_NONE, "load rova!'s collection.db");
ConVar rova_collections_custom_enabled("rova_collections_custom_enabled", true, FCVAR_NONE, "load custom collections.db");
ConVar rova_collections_custom_version("rova_collections_custom_version", 20220110, FCVAR_NONE,
                                       "maximum supported custom collections.db version");
ConVar rova_collections_save_immediately("rova_collections_save_immediately", true, FCVAR_NONE,
                                         "write collections.db as soon as anything is changed");
ConVar rova_user_include_relax_and_autopilot_for_stats("rova_user_include_relax_and_autopilot_for_stats", false, FCVAR_NONE);
ConVar rova_user_switcher_include_legacy_scores_for_names("rova_user_switcher_include_legacy_scores_for_names", true, FCVAR_NONE);

namespace {

// A scan gives up the rest of a frame once this much of it is spent.
constexpr double FRAME_BUDGET_SECONDS = 0.033;
// How long save and the destructor wait for the loader thread before giving up on it.
constexpr double LOADER_WAIT_SECONDS = 10.0;

Environment *environment() { return engine != nullptr ? engine->getEnvironment() : nullptr; }

}  // namespace

bool RovaDatabase::isDebug() {
	static ConVar *rova_debug = convar != nullptr ? convar->getConVarByName("rova_debug", false) : nullptr;
	return rova_debug != nullptr && rova_debug->getBool();
}

// ---- the loader job -----------------------------------------------------------------------------

// One load of the library. Its thread half reads files into its own fields; its main-thread half
// gives them to the database, which then deletes the job.
class RovaDatabaseLoader final : public Resource {
public:
	explicit RovaDatabaseLoader(RovaDatabase *database) : m_database(database) {}
	~RovaDatabaseLoader() override {
		for (RovaDatabaseBeatmap *set : result.beatmaps) delete set;
	}

	RovaDatabase::LoadResult result;

	RovaDatabase::ScoresRead scores;
	RovaDatabase::StarsCacheRead starsRead = RovaDatabase::StarsCacheRead::NOT_READ;
	std::unordered_map<Md5HexDigest, float> starsCache;

protected:
	void initAsync() override {
		Engine::debugLog("RovaDatabaseLoader::initAsync()\n");

		m_database->loadScores(scores);
		starsRead = RovaDatabase::loadStars(starsCache);

		// The main client's database, when there is one; otherwise the folders are scanned.
		Packet db = rova_database_enabled.getBool() ? load_db(RovaDatabase::getLegacyFilePath(m_database->loadFolder(), RovaDatabase::LEGACY_DATABASE_FILE)) : Packet();
		if (db.size > 0) {
			m_database->m_fLoadingProgress = 0.25f;
			m_database->loadDB(&db, result, starsCache);
		} else {
			result.needsRawLoad = true;
		}
		std::free(db.memory);

		m_bAsyncReady = true;
	}

	void init() override {
		m_bReady = true;
		m_database->onLoaderFinished(this);  // deletes this job
	}

	void destroy() override {}

private:
	RovaDatabase *m_database;
};

// ---- construction -------------------------------------------------------------------------------

RovaDatabase::RovaDatabase(Rova *app) : m_app(app), m_clock(&Timer::monotonicSeconds) { initScores(); }

RovaDatabase::~RovaDatabase() {
	if (m_loader != nullptr) {
		m_bInterrupted = true;
		waitForLoaderThread();
		// The manager never runs the main-thread half of a destroyed job, and deletes it once no
		// thread holds it.
		ResourceManager *resourceManager = engine != nullptr ? engine->getResourceManager() : nullptr;
		if (resourceManager != nullptr)
			resourceManager->destroyResource(m_loader);
		else
			delete m_loader;
		m_loader = nullptr;
	}
	for (RovaDatabaseBeatmap *set : m_beatmaps) delete set;
	releaseScoreCommands();
}

void RovaDatabase::setClock(Clock clock) { m_clock = clock != nullptr ? clock : &Timer::monotonicSeconds; }

void RovaDatabase::notify(const EngineString &text, Color color, float durationSeconds) const {
	if (m_notify) m_notify(text, color, durationSeconds);
}

// ---- loading ------------------------------------------------------------------------------------

void RovaDatabase::load() {
	// Two loads at once would both fill the library.
	if (isLoading()) {
		Engine::debugLog("RovaDatabase::load() : a load is already running, ignoring this one.\n");
		return;
	}

	m_bCollectionsChanged = false;
	m_bInterrupted = false;
	m_bLoadCompleted = false;
	m_fLoadingProgress = 0.0f;
	m_loadFolder = rova_folder.getString().toUtf8();
	m_loadSongsFolder = getSongsFolder();

	m_loader = new RovaDatabaseLoader(this);
	ResourceManager *resourceManager = engine != nullptr ? engine->getResourceManager() : nullptr;
	if (resourceManager == nullptr) {
		m_loader->loadAsync();
		m_loader->load();
		return;
	}
	resourceManager->requestNextLoadAsync();
	resourceManager->requestNextLoadUnmanaged();
	resourceManager->loadResource(m_loader, true);
}

void RovaDatabase::cancel() {
	m_bInterrupted = true;
	m_bIsRawLoading = false;
	m_fLoadingProgress = 1.0f;
	m_bFoundChanges = true;
}

void RovaDatabase::onLoaderFinished(RovaDatabaseLoader *loader) {
	const bool cancelled = m_bInterrupted.load();
	takeOverScores(loader->scores);

	if (loader->starsRead != StarsCacheRead::NOT_READ) {
		m_starsFileTooNew = loader->starsRead == StarsCacheRead::TOO_NEW;
		if (loader->starsRead != StarsCacheRead::MISSING) m_starsCache = std::move(loader->starsCache);
	}

	if (loader->result.replacesBeatmaps) {
		// What was read stays even after a cancel. The old sets go only after the owner has let
		// go of them.
		std::vector<RovaDatabaseBeatmap *> oldSets = std::move(m_beatmaps);
		m_beatmaps = std::move(loader->result.beatmaps);
		loader->result.beatmaps.clear();
		m_collections = std::move(loader->result.collections);
		m_bCollectionsFileRead = loader->result.collectionsFileRead;
		m_md5ToBeatmap.clear();
		m_md5ToBeatmapSet.clear();
		rebuildIndex();
		if (m_onBeatmapsReplaced) m_onBeatmapsReplaced();
		for (RovaDatabaseBeatmap *set : oldSets) delete set;
		m_bLoadCompleted = !cancelled;
	} else if (loader->result.needsRawLoad && !cancelled) {
		// A cancel that came before this half must not start a scan.
		scheduleLoadRaw();
	}

	m_loader = nullptr;
	delete loader;
}

void RovaDatabase::waitForLoaderThread() {
	const double start = Timer::monotonicSeconds();
	while (m_loader != nullptr && !m_loader->isAsyncReady()) {
		if (Timer::monotonicSeconds() - start > LOADER_WAIT_SECONDS) {
			Engine::debugLog("RovaDatabase: the loader thread did not finish, not waiting any longer.\n");
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

std::string RovaDatabase::getSongsFolder() const {
	// The main client's configuration file may name another beatmap folder.
	std::string folder = parseLegacyCfgBeatmapDirectoryParameter();
	if (!folder.empty()) return folder;
	return std::string(rova_folder.getString().toUtf8()) + rova_folder_sub_songs.getString().toUtf8();
}

void RovaDatabase::scheduleLoadRaw() {
	m_rawLoadSongsFolder = loadSongsFolder();
	const std::string &songsFolder = m_rawLoadSongsFolder;
	Engine::debugLog("Database: song_folder = %s\n", songsFolder.c_str());

	m_rawLoadFolders.clear();
	if (Environment *env = environment()) {
		for (std::string &name : env->getFoldersInFolder(songsFolder)) {
			// The listing includes the folder itself and its parent.
			if (name == "." || name == "..") continue;
			m_rawLoadFolders.push_back(std::move(name));
		}
	}
	m_iNumBeatmapsToLoad = static_cast<int>(m_rawLoadFolders.size());

	if (!m_bIsFirstLoad) {
		std::erase_if(m_rawLoadFolders, [this](const std::string &name) { return m_rawLoadedFolders.contains(name); });
		m_iNumBeatmapsToLoad = static_cast<int>(m_rawLoadFolders.size());
		Engine::debugLog("Database: Found %i new/changed beatmaps.\n", m_iNumBeatmapsToLoad);

		m_bFoundChanges = m_iNumBeatmapsToLoad > 0;
		constexpr Color green = 0xff00ff00;
		if (m_iNumBeatmapsToLoad == 0)
			notify("No new beatmaps detected.", green, -1.0f);
		else if (m_iNumBeatmapsToLoad == 1)
			notify(EngineString::format("Adding %i new beatmap.", m_iNumBeatmapsToLoad), green, -1.0f);
		else
			notify(EngineString::format("Adding %i new beatmaps.", m_iNumBeatmapsToLoad), green, -1.0f);
	}

	Engine::debugLog("Database: Building beatmap database ...\n");
	Engine::debugLog("Database: Found %i folders to load.\n", static_cast<int>(m_rawLoadFolders.size()));

	if (m_rawLoadFolders.empty()) {
		m_fLoadingProgress = 1.0f;
		m_bLoadCompleted = true;
	} else {
		m_fLoadingProgress = 0.0f;
		m_fLoadingStartTime = m_clock();
		m_iRawLoadIndex = 0;
		m_bIsRawLoading = true;
		if (m_bIsFirstLoad) {
			m_md5ToBeatmap.clear();
			m_md5ToBeatmapSet.clear();
		}
	}
	m_bIsFirstLoad = false;
}

void RovaDatabase::update() {
	if (!m_bIsRawLoading) return;

	const std::string &songsFolder = m_rawLoadSongsFolder;
	const double frameStart = m_clock();
	bool finished = false;
	// The budget is checked before each folder, so one slow folder may overrun it.
	while (m_clock() - frameStart < FRAME_BUDGET_SECONDS && !m_bInterrupted.load()) {
		if (m_iRawLoadIndex < m_rawLoadFolders.size()) {
			const std::string &name = m_rawLoadFolders[m_iRawLoadIndex++];
			m_rawLoadedFolders.insert(name);
			addBeatmap(songsFolder + name + "/");
		}
		m_fLoadingProgress = static_cast<float>(m_iRawLoadIndex) / static_cast<float>(m_iNumBeatmapsToLoad);
		if (m_iRawLoadIndex >= m_rawLoadFolders.size()) {
			finished = true;
			break;
		}
	}
	if (!finished) return;  // out of time this frame, or cancelled for good

	m_rawLoadFolders.clear();
	m_bIsRawLoading = false;
	Engine::debugLog("Refresh finished, added %i beatmaps in %f seconds.\n", static_cast<int>(m_beatmaps.size()),
	                 m_clock() - m_fLoadingStartTime);

	// Collections are rebuilt by every load, now that their beatmaps are known.
	m_collections.clear();
	loadCollections(COLLECTIONS_FILE, false, m_md5ToBeatmap, m_md5ToBeatmapSet);
	sortCollections();

	m_bLoadCompleted = true;
	m_fLoadingProgress = 1.0f;
}

RovaDatabaseBeatmap *RovaDatabase::loadRawBeatmap(const std::string &folderPath) {
	if (isDebug()) Engine::debugLog("RovaBeatmapDatabase::loadRawBeatmap() : %s\n", folderPath.c_str());

	Environment *env = environment();
	if (env == nullptr) return nullptr;

	std::vector<RovaDatabaseBeatmap *> difficulties;
	for (const std::string &fileName : env->getFilesInFolder(folderPath)) {
		if (env->getFileExtensionFromFilePath(fileName) != "rova") continue;

		auto difficulty = std::make_unique<RovaDatabaseBeatmap>(m_app, folderPath + fileName, folderPath, false);
		if (!difficulty->loadMetadata()) {
			if (isDebug()) {
				Engine::debugLog("RovaBeatmapDatabase::loadRawBeatmap() : Couldn't loadMetadata(), deleting object.\n");
				// Other modes are skipped quietly: they are simply not played here.
				if (difficulty->gameMode == 0) Engine::showMessageWarning("RovaBeatmapDatabase::loadRawBeatmap()", "Couldn't loadMetadata()\n");
			}
			continue;
		}

		const auto cached = m_starsCache.find(difficulty->md5hash);
		if (cached != m_starsCache.end()) difficulty->starsNoMod = cached->second;
		difficulties.push_back(difficulty.release());
	}

	if (difficulties.empty()) return nullptr;
	return new RovaDatabaseBeatmap(m_app, std::move(difficulties));
}

RovaDatabaseBeatmap *RovaDatabase::addBeatmap(const std::string &folderPath) {
	RovaDatabaseBeatmap *set = loadRawBeatmap(folderPath);
	if (set == nullptr) return nullptr;

	m_beatmaps.push_back(set);
	indexSet(set);
	// Collections resolve through these; a later set of the same MD5 wins there.
	for (RovaDatabaseBeatmap *difficulty : set->getDifficulties()) {
		m_md5ToBeatmap[difficulty->md5hash] = difficulty;
		m_md5ToBeatmapSet[difficulty->md5hash] = set;
	}
	return set;
}

// ---- lookups ------------------------------------------------------------------------------------

void RovaDatabase::indexSet(RovaDatabaseBeatmap *set) {
	// try_emplace keeps an earlier entry, so the index answers the first match in set order.
	for (RovaDatabaseBeatmap *difficulty : set->getDifficulties()) m_md5Index.try_emplace(difficulty->md5hash, IndexEntry{set, difficulty});
}

void RovaDatabase::rebuildIndex() {
	m_md5Index.clear();
	for (RovaDatabaseBeatmap *set : m_beatmaps) indexSet(set);
}

RovaDatabaseBeatmap *RovaDatabase::getBeatmapSet(const Md5HexDigest &md5hash) const {
	const auto found = m_md5Index.find(md5hash);
	return found != m_md5Index.end() ? found->second.set : nullptr;
}

RovaDatabaseBeatmap *RovaDatabase::getBeatmapDifficulty(const Md5HexDigest &md5hash) const {
	const auto found = m_md5Index.find(md5hash);
	return found != m_md5Index.end() ? found->second.difficulty : nullptr;
}

// ---- saving -------------------------------------------------------------------------------------

void RovaDatabase::save() {
	// A load still running would leave a partial library to write, or write beside us.
	if (isLoading()) {
		cancel();
		waitForLoaderThread();
	}
	saveScores();
	saveCollections();
	saveStars();
}
