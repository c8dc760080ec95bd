// The main client's library, read and never written: its beatmap database "rova!.db" (through
// `loadDB`, on the loader thread), its score database "scores.db" (the second half of
// `loadScores`, also on the loader thread) and the BeatmapDirectory line of its configuration
// file.
//
// Nothing in these files is trusted: every count is checked against the bytes left before its loop
// runs, a count they cannot hold ends the read, and an entry cut short by the end of the file is
// dropped. What was read before stays.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "File.h"
#include "Timer.h"
#include "data/Packet.h"
#include "data/PacketBuffers.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"

namespace {

// The fewest bytes an entry of "rova!.db" takes (every string empty, every list empty), without
// and with the leading entry size; one star-rating pair; one timing point.
constexpr uint32_t MIN_ENTRY_BYTES = 137;
constexpr uint32_t ENTRY_SIZE_BYTES = 4;
constexpr uint32_t STAR_PAIR_BYTES = 1 + 4 + 1 + 8;
constexpr uint32_t TIMING_POINT_BYTES = 8 + 8 + 1;

// The fewest bytes of a beatmap of "scores.db" (empty MD5 and a count) and of one of its scores
// (empty strings, no replay, no online id).
constexpr uint32_t MIN_SCORE_BEATMAP_BYTES = 1 + 4;
constexpr uint32_t MIN_SCORE_BYTES = 1 + 4 + 3 + 6 * 2 + 4 + 2 + 1 + 4 + 1 + 8 + 4;
constexpr size_t MD5_LENGTH = 32;

// Version boundaries of the online score id: none up to the first, 32 bits up to the second.
constexpr uint32_t SCORE_VERSION_ONLINE_ID_32 = 20121007;
constexpr uint32_t SCORE_VERSION_ONLINE_ID_64 = 20140720;

// Legacy mod bits that change the speed, and the one followed by extra data.
constexpr uint32_t MOD_DOUBLE_TIME = 0x40;
constexpr uint32_t MOD_HALF_TIME = 0x100;
constexpr uint32_t MOD_NIGHTCORE = 0x200;
constexpr uint32_t MOD_TARGET_PRACTICE = 0x800000;

// 100-ns ticks from the year 1 to 1970 (the Unix epoch) and to 1601 (the replay file clock).
constexpr uint64_t TICKS_TO_UNIX_EPOCH = 621355968000000000ULL;
constexpr uint64_t TICKS_TO_1601 = 504911232000000000ULL;
constexpr uint64_t TICKS_PER_SECOND = 10000000ULL;

constexpr Color RED = 0xffff0000;
constexpr Color YELLOW = 0xffffff00;

Environment *environment() { return engine != nullptr ? engine->getEnvironment() : nullptr; }

uint32_t remaining(const Packet *packet) { return packet_overrun(packet) ? 0 : packet->size - packet->pos; }

// A list of `count` records of `recordBytes` each must fit in what is left; when it does not, the
// Packet gets its overrun mark, which ends the entry and the read.
bool listFits(Packet *packet, uint32_t count, uint32_t recordBytes) {
	if (static_cast<uint64_t>(count) * recordBytes <= remaining(packet)) return true;
	packet->pos = packet->size + 1;
	return false;
}

// Skips a star-rating list of the main client; the stars of the last pair without mods, 0 when
// there is none.
double readNoModStars(Packet *db) {
	const uint32_t count = read_u32(db);
	if (!listFits(db, count, STAR_PAIR_BYTES)) return 0.0;
	double stars = 0.0;
	for (uint32_t i = 0; i < count; i++) {
		read_u8(db);
		const uint32_t mods = read_u32(db);
		read_u8(db);
		const double value = read_f64(db);
		if (mods == 0) stars = value;
	}
	return stars;
}

// The leading decimal number of a folder name ("123 Artist - Title" is set 123); 0 when it does
// not begin with one. Decimal only: a leading zero is no octal prefix here.
int setIdFromFolderName(const std::string &folderName) {
	const size_t end = folderName.find_first_of(" \\/");
	const std::string_view digits(folderName.data(), end == std::string::npos ? folderName.size() : end);
	int value = 0;
	const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
	(void)ptr;
	return error == std::errc() ? value : 0;
}

// Difficulties without a set id join a set of the same title, artist and creator. Empty when all
// three are empty, so such difficulties never merge.
std::string mergeKey(const RovaDatabaseBeatmap *beatmap) {
	if (beatmap->title.length() == 0 && beatmap->artist.length() == 0 && beatmap->creator.length() == 0) return std::string();
	std::string key = beatmap->title.toUtf8();
	key += '\x1f';
	key += beatmap->artist.toUtf8();
	key += '\x1f';
	key += beatmap->creator.toUtf8();
	return key;
}

// A name of the file, trimmed of white space; most names need no trimming, so they are not
// copied once more for it.
EngineString readTrimmedName(Packet *db) {
	const std::string text = read_stdstring(db);
	if (text.empty()) return EngineString();
	const auto mayBeSpace = [](unsigned char c) { return c >= 0x80 || std::isspace(c) != 0; };
	const EngineString name(text.data(), static_cast<int>(text.size()));
	if (!mayBeSpace(static_cast<unsigned char>(text.front())) && !mayBeSpace(static_cast<unsigned char>(text.back()))) return name;
	return name.trim();
}

std::string trimmed(std::string text) {
	trimStdString(text);
	return text;
}

bool usesForwardSlashes() {
	Environment *env = environment();
	const int os = env != nullptr ? env->getOS() : 0;
	return os == 2 || os == 3;
}

void toForwardSlashes(std::string &path) {
	for (char &c : path)
		if (c == '\\') c = '/';
}

// The Wine prefix holding a folder: the nearest parent (or the folder itself) with a
// "dosdevices/" folder, ending in "/"; empty when there is none.
std::string winePrefixOf(const std::string &folder) {
	Environment *env = environment();
	if (env == nullptr) return std::string();
	std::string path = folder;
	while (!path.empty() && path.back() == '/') path.pop_back();
	while (!path.empty()) {
		if (env->directoryExists(path + "/dosdevices/")) return path + "/";
		const size_t slash = path.rfind('/');
		if (slash == std::string::npos) break;
		path.erase(slash);
	}
	return std::string();
}

}  // namespace

int RovaDatabase::getLegacyVersionLimit() {
	// Settings hold their numbers as floats, which cannot hold every date-like version: the
	// default 20240411 reads back as 20240412. A value typed in keeps its exact text, and the
	// default means the exact constant.
	const std::string text = rova_database_version.getString().toUtf8();
	int value = 0;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	if (error == std::errc() && end == text.data() + text.size()) return value;
	if (rova_database_version.getFloat() == static_cast<float>(LEGACY_DATABASE_VERSION_MAX)) return LEGACY_DATABASE_VERSION_MAX;
	return rova_database_version.getInt();
}

std::string RovaDatabase::getLegacyFilePath(const char *fileName) {
	return getLegacyFilePath(std::string(rova_folder.getString().toUtf8()), fileName);
}

std::string RovaDatabase::loadFolder() const {
	return m_loader != nullptr ? m_loadFolder : std::string(rova_folder.getString().toUtf8());
}

std::string RovaDatabase::getLegacyFilePath(const std::string &folder, const char *fileName) {
	// The main client's own file system ignores case, so its files may be named in any case.
	const std::string path = folder + fileName;
	const std::string existing = File::findPathIgnoringCase(path);
	return existing.empty() ? path : existing;
}

// ---- "rova!.db" ---------------------------------------------------------------------------------

void RovaDatabase::loadDB(Packet *db, LoadResult &result, const std::unordered_map<Md5HexDigest, float> &starsCache) {
	result.collections.clear();
	if (!result.beatmaps.empty()) {
		Engine::debugLog("WARNING: RovaDatabase::loadDB() called without cleared m_beatmaps!!!\n");
		result.beatmaps.clear();
	}

	const std::string songFolder = loadSongsFolder();
	Engine::debugLog("Database: songFolder = %s\n", songFolder.c_str());
	const double startTime = Timer::monotonicSeconds();

	// header
	const int version = static_cast<int>(read_u32(db));
	const int folderCount = static_cast<int>(read_u32(db));
	read_u8(db);   // account unlocked
	read_u64(db);  // unlock date
	const std::string playerName = read_stdstring(db);
	const uint32_t numEntries = read_u32(db);
	Engine::debugLog("Database: version = %i, folderCount = %i, playerName = %s, numDiffs = %i\n", version, folderCount,
	                 playerName.c_str(), static_cast<int>(numEntries));

	// version gates
	if (version < LEGACY_DATABASE_VERSION_MIN) {
		Engine::debugLog("Database: Version is quite old, below %i ...\n", LEGACY_DATABASE_VERSION_MIN);
		notify("rova!.db version too old, update rova! and try again!", RED, -1.0f);
		result.replacesBeatmaps = true;  // the library stays empty until the main client updates its file
		m_fLoadingProgress = 1.0f;
		return;
	}
	if (version < LEGACY_DATABASE_VERSION_CURRENT && !rova_database_ignore_version_warnings.getBool())
		notify("rova!.db version is old,  let rova! update when convenient.", YELLOW, 3.0f);
	if (version > getLegacyVersionLimit() && !rova_database_ignore_version.getBool()) {
		notify(EngineString::format("rova!.db version unknown (%i),  using fallback loader.", version), YELLOW, 5.0f);
		result.needsRawLoad = true;
		m_fLoadingProgress = 0.0f;
		return;
	}
	result.replacesBeatmaps = true;

	const bool hasEntrySize = version <= LEGACY_DATABASE_VERSION_ENTRY_SIZE;
	const bool forwardSlashes = usesForwardSlashes();
	const bool useStarsCache = rova_database_stars_cache_enabled.getBool();
	const bool debug = isDebug();

	// entries, grouped by set id in the order the ids first appear
	std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> md5ToBeatmap;
	std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> md5ToBeatmapSet;
	std::vector<std::vector<RovaDatabaseBeatmap *>> groups;
	std::unordered_map<int, size_t> groupOfSetId;
	std::vector<RovaDatabaseBeatmap *> withoutSetId;
	const auto addToGroup = [&](int setId, RovaDatabaseBeatmap *difficulty) {
		if (setId < 1) {
			withoutSetId.push_back(difficulty);
			return;
		}
		const auto [found, inserted] = groupOfSetId.try_emplace(setId, groups.size());
		if (inserted) groups.emplace_back();
		groups[found->second].push_back(difficulty);
	};

	// As many entries as the file can hold, at most.
	const size_t expectedEntries = std::min<size_t>(numEntries, remaining(db) / MIN_ENTRY_BYTES);
	md5ToBeatmap.reserve(expectedEntries);
	md5ToBeatmapSet.reserve(expectedEntries);
	groupOfSetId.reserve(expectedEntries);

	bool truncated = false;
	for (uint32_t i = 0; i < numEntries && !m_bInterrupted.load(); i++) {
		if (debug) Engine::debugLog("Database: Reading beatmap %i/%i ...\n", static_cast<int>(i + 1), static_cast<int>(numEntries));
		m_fLoadingProgress = 0.24f + 0.5f * (static_cast<float>(i + 1) / static_cast<float>(numEntries));
		if (remaining(db) < MIN_ENTRY_BYTES + (hasEntrySize ? ENTRY_SIZE_BYTES : 0)) {
			truncated = true;
			break;
		}

		if (hasEntrySize) read_u32(db);
		const EngineString artist = readTrimmedName(db);
		skip_string(db);  // artist in Unicode
		const EngineString title = readTrimmedName(db);
		skip_string(db);  // title in Unicode
		const EngineString creator = readTrimmedName(db);
		const EngineString difficultyName = readTrimmedName(db);
		std::string audioFileName = read_stdstring(db);
		const std::string md5hash = read_stdstring(db);
		const std::string fileName = read_stdstring(db);
		read_u8(db);  // ranked status
		const int numCircles = read_u16(db);
		const int numSliders = read_u16(db);
		const int numSpinners = read_u16(db);
		const int64_t lastModificationTime = static_cast<int64_t>(read_u64(db));
		const float AR = read_f32(db);
		const float CS = read_f32(db);
		const float HP = read_f32(db);
		const float OD = read_f32(db);
		const double sliderMultiplier = read_f64(db);

		double starsNoMod = readNoModStars(db);
		for (int mode = 0; mode < 3; mode++) readNoModStars(db);  // the other modes' lists

		read_u32(db);  // drain time
		const int32_t lengthMS = static_cast<int32_t>(read_u32(db));
		const int32_t previewTime = static_cast<int32_t>(read_u32(db));

		std::vector<RovaDatabaseBeatmap::TimingPoint> timingpoints;
		const uint32_t numTimingPoints = read_u32(db);
		if (listFits(db, numTimingPoints, TIMING_POINT_BYTES)) {
			timingpoints.resize(numTimingPoints);
			for (uint32_t t = 0; t < numTimingPoints; t++) {
				RovaDatabaseBeatmap::TimingPoint &point = timingpoints[t];
				point.msPerBeat = static_cast<float>(read_f64(db));
				const double offset = read_f64(db);
				// Truncated like the main client does; out of range (or NaN) gives 0.
				point.offset = (offset > -2147483648.0 && offset < 2147483648.0) ? static_cast<int32_t>(offset) : 0;
				point.timingChange = read_u8(db) != 0;
				point.kiai = false;
				point.sortHack = t;  // the file's order breaks ties of equal offsets
			}
		}

		const int32_t beatmapID = static_cast<int32_t>(read_u32(db));
		int beatmapSetID = static_cast<int32_t>(read_u32(db));
		read_u32(db);  // thread id
		for (int grade = 0; grade < 4; grade++) read_u8(db);
		const int16_t localoffset = static_cast<int16_t>(read_u16(db));
		const float stackLeniency = read_f32(db);
		const int gameMode = read_u8(db);
		std::string source = trimmed(read_stdstring(db));
		std::string tags = trimmed(read_stdstring(db));
		const int16_t onlineOffset = static_cast<int16_t>(read_u16(db));
		skip_string(db);  // title font
		read_u8(db);      // unplayed
		read_u64(db);     // last played
		read_u8(db);      // stored in the packed set format
		std::string folderName = trimmed(read_stdstring(db));
		read_u64(db);  // last online check
		for (int flag = 0; flag < 5; flag++) read_u8(db);
		read_u32(db);  // last modification
		read_u8(db);   // scroll speed

		if (packet_overrun(db)) {
			truncated = true;  // this entry was cut short: it is dropped
			break;
		}

		if (useStarsCache) {
			starsNoMod = 0.0;
			const auto cached = starsCache.find(Md5HexDigest(md5hash.c_str()));
			if (cached != starsCache.end()) starsNoMod = cached->second;
		}

		if (forwardSlashes) toForwardSlashes(folderName);
		const std::string folderPath = songFolder + folderName + "/";

		if (gameMode != 0) continue;
		if (artist.length() == 0 && title.length() == 0 && creator.length() == 0 && difficultyName.length() == 0 && md5hash.empty())
			continue;

		if (beatmapSetID < 1 && !folderName.empty()) beatmapSetID = setIdFromFolderName(folderName);

		auto *difficulty = new RovaDatabaseBeatmap(m_app, folderPath + fileName, folderPath, false);
		difficulty->artist = artist;
		difficulty->title = title;
		difficulty->creator = creator;
		difficulty->difficultyName = difficultyName;
		difficulty->fullSoundFilePath = folderPath + audioFileName;
		difficulty->audioFileName = std::move(audioFileName);
		difficulty->md5hash = Md5HexDigest(md5hash.c_str());
		difficulty->numCircles = numCircles;
		difficulty->numSliders = numSliders;
		difficulty->numSpinners = numSpinners;
		difficulty->numObjects = numCircles + numSliders + numSpinners;
		difficulty->lastModificationTime = lastModificationTime;
		difficulty->AR = AR;
		difficulty->CS = CS;
		difficulty->HP = HP;
		difficulty->OD = OD;
		difficulty->sliderMultiplier = static_cast<float>(sliderMultiplier);
		difficulty->starsNoMod = static_cast<float>(starsNoMod);
		difficulty->lengthMS = lengthMS < 0 ? 0 : static_cast<uint32_t>(lengthMS);
		difficulty->previewTime = previewTime;
		difficulty->timingpoints = std::move(timingpoints);
		difficulty->computeTempoSummaryInListOrder();
		difficulty->beatmapID = beatmapID;
		difficulty->beatmapSetID = beatmapSetID;
		difficulty->localoffset = localoffset;
		difficulty->stackLeniency = stackLeniency;
		difficulty->gameMode = 0;
		difficulty->source = std::move(source);
		difficulty->tags = std::move(tags);
		difficulty->onlineOffset = onlineOffset;

		md5ToBeatmap[difficulty->md5hash] = difficulty;
		addToGroup(beatmapSetID, difficulty);
	}
	if (truncated) Engine::debugLog("Database: %s ends inside an entry, kept what came before.\n", LEGACY_DATABASE_FILE);

	// First pass: one set per set id, registered under its merge key.
	std::unordered_map<std::string, RovaDatabaseBeatmap *> setOfKey;
	size_t built = 0;
	for (; built < groups.size() && !m_bInterrupted.load(); built++) {
		auto *set = new RovaDatabaseBeatmap(m_app, std::move(groups[built]));
		result.beatmaps.push_back(set);
		for (RovaDatabaseBeatmap *difficulty : set->getDifficulties()) md5ToBeatmapSet[difficulty->md5hash] = set;
		const std::string key = mergeKey(set);
		if (!key.empty()) setOfKey.try_emplace(key, set);
	}

	// Second pass: difficulties without a set id join a set of the same key, or stand alone.
	size_t placed = 0;
	for (; placed < withoutSetId.size() && !m_bInterrupted.load(); placed++) {
		RovaDatabaseBeatmap *difficulty = withoutSetId[placed];
		const std::string key = mergeKey(difficulty);
		const auto found = key.empty() ? setOfKey.end() : setOfKey.find(key);
		if (found != setOfKey.end()) {
			std::vector<RovaDatabaseBeatmap *> difficulties = found->second->getDifficulties();
			difficulties.push_back(difficulty);
			found->second->setDifficulties(std::move(difficulties));  // the summary takes it in
			md5ToBeatmapSet[difficulty->md5hash] = found->second;
		} else {
			auto *set = new RovaDatabaseBeatmap(m_app, std::vector<RovaDatabaseBeatmap *>{difficulty});
			result.beatmaps.push_back(set);
			md5ToBeatmapSet[difficulty->md5hash] = set;
		}
	}

	// An interrupted build leaves difficulties that no set took over.
	for (size_t g = built; g < groups.size(); g++)
		for (RovaDatabaseBeatmap *difficulty : groups[g]) delete difficulty;
	for (size_t d = placed; d < withoutSetId.size(); d++) delete withoutSetId[d];
	if (built < groups.size() || placed < withoutSetId.size()) {
		std::erase_if(md5ToBeatmap, [&](const auto &entry) { return !md5ToBeatmapSet.contains(entry.first); });
	}

	Engine::debugLog("Refresh finished, added %i beatmaps in %f seconds.\n", static_cast<int>(result.beatmaps.size()),
	                 Timer::monotonicSeconds() - startTime);
	if (!m_bInterrupted.load()) m_fLoadingProgress = 0.75f;  // a cancel has set it to 1

	// The main client's collections first, so ours merge into them.
	result.collectionsFileRead = false;
	if (rova_collections_legacy_enabled.getBool()) {
		bool legacyRead = false;
		loadCollectionsInto(result.collections, legacyRead, getLegacyFilePath(loadFolder(), LEGACY_COLLECTIONS_FILE), true,
		                    md5ToBeatmap, md5ToBeatmapSet);
	}
	if (rova_collections_custom_enabled.getBool())
		loadCollectionsInto(result.collections, result.collectionsFileRead, COLLECTIONS_FILE, false, md5ToBeatmap, md5ToBeatmapSet);
	sortCollections(result.collections);
	m_fLoadingProgress = 1.0f;
}

// ---- "scores.db" ---------------------------------------------------------------------------------

namespace {

bool isMd5Hex(const std::string &text) {
	if (text.size() != MD5_LENGTH) return false;
	for (const char c : text)
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
	return true;
}

// The fields an imported own record shares with the main client's original.
bool isSamePlay(const RovaDatabase::Score &a, const RovaDatabase::Score &b) {
	return a.score == b.score && a.unixTimestamp == b.unixTimestamp && a.comboMax == b.comboMax && a.modsLegacy == b.modsLegacy &&
	       a.num300s == b.num300s && a.num100s == b.num100s && a.num50s == b.num50s && a.numGekis == b.numGekis &&
	       a.numKatus == b.numKatus && a.numMisses == b.numMisses;
}

// One record; gameMode is its mode. Every other field keeps the record's defaults.
RovaDatabase::Score readLegacyScore(Packet *db, int &gameMode) {
	RovaDatabase::Score score;
	gameMode = read_u8(db);
	const uint32_t version = read_u32(db);
	score.version = static_cast<int>(version);
	skip_string(db);  // the beatmap's MD5; the list's is used
	score.playerName = read_stdstring(db);
	skip_string(db);  // the replay's MD5
	score.num300s = read_u16(db);
	score.num100s = read_u16(db);
	score.num50s = read_u16(db);
	score.numGekis = read_u16(db);
	score.numKatus = read_u16(db);
	score.numMisses = read_u16(db);
	const int32_t points = static_cast<int32_t>(read_u32(db));
	score.score = points < 0 ? 0 : static_cast<uint64_t>(points);
	score.comboMax = read_u16(db);
	score.perfect = read_u8(db) != 0;
	score.modsLegacy = read_u32(db);
	if (score.modsLegacy & MOD_HALF_TIME)
		score.speedMultiplier = 0.75f;
	else if (score.modsLegacy & (MOD_DOUBLE_TIME | MOD_NIGHTCORE))
		score.speedMultiplier = 1.5f;
	else
		score.speedMultiplier = 1.0f;
	skip_string(db);  // life bar graph

	// A time before an epoch would wrap around; it becomes that epoch.
	const uint64_t ticks = read_u64(db);
	score.unixTimestamp = ticks > TICKS_TO_UNIX_EPOCH ? (ticks - TICKS_TO_UNIX_EPOCH) / TICKS_PER_SECOND : 0;
	score.legacyReplayTimestamp = ticks > TICKS_TO_1601 ? ticks - TICKS_TO_1601 : 0;

	const int32_t replayBytes = static_cast<int32_t>(read_u32(db));
	if (replayBytes > 0 && listFits(db, static_cast<uint32_t>(replayBytes), 1)) db->pos += static_cast<uint32_t>(replayBytes);

	if (version > SCORE_VERSION_ONLINE_ID_64)
		score.onlineScoreID = read_u64(db);
	else if (version > SCORE_VERSION_ONLINE_ID_32)
		score.onlineScoreID = read_u32(db);
	if (score.modsLegacy & MOD_TARGET_PRACTICE) read_f64(db);  // additional mod data

	score.isLegacyScore = true;
	score.hasReplay = true;
	score.server = RovaDatabase::LEGACY_SCORE_SERVER;
	return score;
}

}  // namespace

void RovaDatabase::loadLegacyScores(ScoresRead &result) {
	if (!rova_scores_legacy_enabled.getBool()) return;

	const std::string path = getLegacyFilePath(loadFolder(), LEGACY_SCORES_FILE);
	// The main client's folder may be the working folder itself; our own file is no legacy one.
	std::error_code error;
	if (std::filesystem::equivalent(path, SCORES_FILE, error)) {
		Engine::debugLog("Legacy scores: %s is our own score file, skipping it.\n", path.c_str());
		return;
	}

	LoadedFile file(path);
	Packet *db = &file.packet;
	if (db->size == 0) return;

	const uint32_t version = read_u32(db);
	const uint32_t numBeatmaps = read_u32(db);
	Engine::debugLog("Legacy scores: version = %i, numBeatmaps = %i\n", static_cast<int>(version), static_cast<int>(numBeatmaps));

	const bool debug = isDebug();
	bool damaged = numBeatmaps > file.remaining() / MIN_SCORE_BEATMAP_BYTES;
	for (uint32_t b = 0; b < numBeatmaps && !damaged; b++) {
		const std::string md5hash = read_stdstring(db);
		if (md5hash.length() > MD5_LENGTH) {
			Engine::debugLog("ERROR: Corrupt score database/entry detected, stopping.\n");
			break;
		}
		// A short or non-hex MD5 names no beatmap: its scores are read past and dropped.
		const bool validMd5 = isMd5Hex(md5hash);
		if (!validMd5 && debug) Engine::debugLog("WARNING: Invalid score with md5hash.length() = %i!\n", static_cast<int>(md5hash.length()));
		const uint32_t numScores = read_u32(db);
		if (packet_overrun(db) || numScores > file.remaining() / MIN_SCORE_BYTES) {
			damaged = true;
			break;
		}
		if (debug) Engine::debugLog("Beatmap[%i]: md5hash = %s, numScores = %i\n", static_cast<int>(b), md5hash.c_str(), static_cast<int>(numScores));

		const Md5HexDigest digest(md5hash.c_str());
		for (uint32_t s = 0; s < numScores; s++) {
			int gameMode = 0;
			Score score = readLegacyScore(db, gameMode);
			if (packet_overrun(db)) {
				damaged = true;
				break;
			}
			if (!validMd5 || gameMode != 0) continue;

			// An own record imported from this very play already stands for it.
			const auto list = result.scores.find(digest);
			if (list != result.scores.end() &&
			    std::any_of(list->second.begin(), list->second.end(),
			                [&](const Score &own) { return own.isImportedLegacyScore && isSamePlay(own, score); }))
				continue;

			score.sortHack = m_sortHackCounter++;
			score.md5hash = digest;
			addScoreRaw(result.scores, digest, score);
			result.numLegacy++;
		}
	}
	if (damaged) Engine::debugLog("Legacy scores: %s is damaged, kept the scores before the damage.\n", path.c_str());
}

// ---- the configuration file ---------------------------------------------------------------------

std::string RovaDatabase::parseLegacyCfgBeatmapDirectoryParameter() const {
	Environment *env = environment();
	const std::string user = env != nullptr ? std::string(env->getUsername().toUtf8()) : std::string();
	Engine::debugLog("RovaDatabase::parseLegacyCfgBeatmapDirectoryParameter() : username = %s\n", user.c_str());
	if (user.empty()) return std::string();

	const std::string folder = rova_folder.getString().toUtf8();
	File file(folder + "rova!." + user + ".cfg", File::TYPE::READ);
	if (!file.canRead()) return std::string();

	std::string value;
	bool found = false;
	while (!found) {
		const std::string line = file.readLine();
		if (line.empty() && !file.canRead()) break;
		char match[1024];
		if (std::sscanf(line.c_str(), " BeatmapDirectory = %1023[^\n]", match) != 1) continue;
		value = trimmed(match);
		found = true;
	}
	if (!found || value.size() <= 2) return std::string();

	std::string result;
	const bool hasDrive = value.size() >= 2 && value[1] == ':' &&
	                      ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
	if (hasDrive && usesForwardSlashes()) {
		// A Windows drive exists here only as Wine's link in its prefix.
		const std::string prefix = winePrefixOf(folder);
		if (prefix.empty()) {
			Engine::debugLog("RovaDatabase: BeatmapDirectory %s names a Windows drive outside any Wine prefix, using %s.\n", value.c_str(),
			                 rova_folder_sub_songs.getString().toUtf8());
			return std::string();
		}
		std::string rest = value.substr(2);
		toForwardSlashes(rest);
		if (!rest.starts_with('/')) rest = "/" + rest;
		result = prefix + "dosdevices/" + static_cast<char>(value[0] | 0x20) + ":" + rest;
	} else if (value.find(':') != std::string::npos) {
		result = value;
	} else {
		if (value[0] == '/' || value[0] == '\\') value.erase(0, 1);
		if (usesForwardSlashes()) toForwardSlashes(value);
		result = folder + value;
	}
	if (!result.ends_with('/') && !result.ends_with('\\')) result += "/";
	return result;
}
