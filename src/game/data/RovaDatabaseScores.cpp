// The stored scores: the own "scores.db" (reader and writer with its version gates), adding,
// deleting and sorting scores, the six score orders, the export to "scores.csv", the rename
// command and the own replay files.
//
// "scores.db" is read once per run on the loader thread into the job's own map and handed over on
// the main thread; everything else runs on the main thread. The file is only ever replaced whole
// through save_db, and never while the file on disk holds more than we read from it (a newer
// version, or a file this run did not read). A reader trusts no count: every loop ends at the Packet's overrun mark, and a count
// the remaining bytes cannot hold ends the read, keeping the records before it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <sstream>

#include "AtomicFile.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "data/Packet.h"
#include "data/PacketBuffers.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaScore.h"

// The score order of the song browser's list (the song browser's setting).
extern ConVar rova_songbrowser_scores_sortingtype;

namespace {

// Record versions where the file format changed.
constexpr int VERSION_BEATMAP_COUNTS = 20180722;   // above: the three beatmap counts
constexpr int VERSION_IMPORT_MARK = 20190103;      // above: a record may carry the import mark
constexpr int FILE_VERSION_EXTRA_BYTE = 20210103;  // exactly: the import flag as an extra byte
constexpr int VERSION_ONLINE = 20240411;           // above: online id, server and a replay

constexpr uint8_t IMPORTED_MARKER = 0xA9;
constexpr size_t MD5_LENGTH = 32;

// The smallest a beatmap entry (an empty MD5 and a count) and a score record of the oldest
// version (marker, version, time stamp, empty name, counts, score, combo, mods, slider breaks,
// floats, empty experimental mods) can be on disk.
constexpr uint32_t MIN_BEATMAP_BYTES = 1 + 4;
constexpr uint32_t MIN_SCORE_BYTES = 1 + 4 + 8 + 1 + 6 * 2 + 8 + 2 + 4 + 2 + 12 * 4 + 1;

constexpr const char *ONLINE_LEADERBOARD = "Online Leaderboard";

// ---- the six orders: the first difference decides, 64-bit values compare unsigned ----

// The shared tail of most orders: higher score, then later, then higher sortHack.
bool byScoreThenDate(const RovaDatabase::Score &a, const RovaDatabase::Score &b) {
	if (a.score != b.score) return a.score > b.score;
	if (a.unixTimestamp != b.unixTimestamp) return a.unixTimestamp > b.unixTimestamp;
	return a.sortHack > b.sortHack;
}

struct SortScoreByAccuracy final : RovaDatabase::SCORE_SORTING_COMPARATOR {
	bool operator()(const RovaDatabase::Score &a, const RovaDatabase::Score &b) const override {
		const auto accuracy = [](const RovaDatabase::Score &s) {
			return static_cast<int64_t>(RovaScore::calculateAccuracy(s.num300s, s.num100s, s.num50s, s.numMisses) * 10000.0f);
		};
		const int64_t accuracyA = accuracy(a);
		const int64_t accuracyB = accuracy(b);
		if (accuracyA != accuracyB) return accuracyA > accuracyB;
		return byScoreThenDate(a, b);
	}
};

struct SortScoreByCombo final : RovaDatabase::SCORE_SORTING_COMPARATOR {
	bool operator()(const RovaDatabase::Score &a, const RovaDatabase::Score &b) const override {
		if (a.comboMax != b.comboMax) return a.comboMax > b.comboMax;
		return byScoreThenDate(a, b);
	}
};

struct SortScoreByDate final : RovaDatabase::SCORE_SORTING_COMPARATOR {
	bool operator()(const RovaDatabase::Score &a, const RovaDatabase::Score &b) const override {
		if (a.unixTimestamp != b.unixTimestamp) return a.unixTimestamp > b.unixTimestamp;
		return a.sortHack > b.sortHack;
	}
};

struct SortScoreByMisses final : RovaDatabase::SCORE_SORTING_COMPARATOR {
	bool operator()(const RovaDatabase::Score &a, const RovaDatabase::Score &b) const override {
		if (a.numMisses != b.numMisses) return a.numMisses < b.numMisses;
		return byScoreThenDate(a, b);
	}
};

struct SortScoreByPP final : RovaDatabase::SCORE_SORTING_COMPARATOR {
	bool operator()(const RovaDatabase::Score &a, const RovaDatabase::Score &b) const override {
		// Legacy records carry no pp of ours, so against an own record only their order counts.
		if (a.isLegacyScore != b.isLegacyScore) return a.sortHack > b.sortHack;
		const auto pp = [](const RovaDatabase::Score &s) {
			const float hundredths = s.pp * 100.0f;
			if (!(hundredths > 0.0f)) return uint64_t{0};  // negative and NaN count as 0
			return hundredths < 1.8e19f ? static_cast<uint64_t>(hundredths) : UINT64_MAX;
		};
		const uint64_t ppA = pp(a);
		const uint64_t ppB = pp(b);
		if (ppA != ppB) return ppA > ppB;
		return byScoreThenDate(a, b);
	}
};

struct SortScoreByScore final : RovaDatabase::SCORE_SORTING_COMPARATOR {
	bool operator()(const RovaDatabase::Score &a, const RovaDatabase::Score &b) const override { return byScoreThenDate(a, b); }
};

// A merge sort that stays inside the list whatever the order answers. The pp order is not
// transitive when own and legacy records meet in one list (pp decides among the ones, sortHack
// against the others), and the library's quicksort reads past the ends of a range under such an
// order; merging only ever compares the heads of two runs.
void sortScoreList(std::vector<RovaDatabase::Score> &list, const RovaDatabase::SCORE_SORTING_COMPARATOR &before) {
	const size_t n = list.size();
	std::vector<size_t> order(n);
	std::vector<size_t> merged(n);
	std::iota(order.begin(), order.end(), size_t{0});
	for (size_t width = 1; width < n; width *= 2) {
		for (size_t left = 0; left < n; left += 2 * width) {
			const size_t middle = std::min(left + width, n);
			const size_t right = std::min(left + 2 * width, n);
			size_t i = left;
			size_t j = middle;
			size_t out = left;
			while (i < middle && j < right) merged[out++] = before(list[order[j]], list[order[i]]) ? order[j++] : order[i++];
			while (i < middle) merged[out++] = order[i++];
			while (j < right) merged[out++] = order[j++];
		}
		order.swap(merged);
	}

	std::vector<RovaDatabase::Score> sorted;
	sorted.reserve(n);
	for (const size_t index : order) sorted.push_back(std::move(list[index]));
	list = std::move(sorted);
}

// ---- one record on disk ----

// Reads one record in the form of a file of `fileVersion`; `keep` says whether it counts.
RovaDatabase::Score readScore(Packet *db, uint32_t fileVersion, bool &keep) {
	RovaDatabase::Score score;
	const uint8_t marker = read_u8(db);
	score.version = static_cast<int>(read_u32(db));
	const bool mayBeImported = score.version > VERSION_IMPORT_MARK;
	if (fileVersion == FILE_VERSION_EXTRA_BYTE && mayBeImported) score.isImportedLegacyScore = read_u8(db) != 0;

	score.unixTimestamp = read_u64(db);
	score.playerName = read_stdstring(db);
	score.num300s = read_u16(db);
	score.num100s = read_u16(db);
	score.num50s = read_u16(db);
	score.numGekis = read_u16(db);
	score.numKatus = read_u16(db);
	score.numMisses = read_u16(db);
	score.score = read_u64(db);
	score.comboMax = read_u16(db);
	score.modsLegacy = read_u32(db);
	score.numSliderBreaks = read_u16(db);
	score.pp = read_f32(db);
	score.unstableRate = read_f32(db);
	score.hitErrorAvgMin = read_f32(db);
	score.hitErrorAvgMax = read_f32(db);
	score.starsKemTotal = read_f32(db);
	score.starsKemAim = read_f32(db);
	score.starsKemSpeed = read_f32(db);
	score.speedMultiplier = read_f32(db);
	score.CS = read_f32(db);
	score.AR = read_f32(db);
	score.OD = read_f32(db);
	score.HP = read_f32(db);
	if (score.version > VERSION_BEATMAP_COUNTS) {
		score.maxPossibleCombo = static_cast<int32_t>(read_u32(db));
		score.numHitObjects = static_cast<int32_t>(read_u32(db));
		score.numCircles = static_cast<int32_t>(read_u32(db));
		score.perfect = score.comboMax >= score.maxPossibleCombo;
	}
	if (score.version > VERSION_ONLINE) {
		score.onlineScoreID = read_u32(db);
		score.server = read_stdstring(db);
		score.hasReplay = true;
	}
	score.experimentalModsConVars = read_stdstring(db);

	const bool markerCarriesImport = static_cast<int64_t>(fileVersion) > FILE_VERSION_EXTRA_BYTE && mayBeImported;
	if (markerCarriesImport) score.isImportedLegacyScore = (marker & IMPORTED_MARKER) != 0;
	keep = marker == 0 || markerCarriesImport;
	return score;
}

void writeScore(Packet *db, const RovaDatabase::Score &score) {
	write_u8(db, score.version > VERSION_IMPORT_MARK && score.isImportedLegacyScore ? IMPORTED_MARKER : 0);
	write_u32(db, static_cast<uint32_t>(score.version));
	write_u64(db, score.unixTimestamp);
	write_string(db, score.playerName.c_str());
	write_u16(db, static_cast<uint16_t>(score.num300s));
	write_u16(db, static_cast<uint16_t>(score.num100s));
	write_u16(db, static_cast<uint16_t>(score.num50s));
	write_u16(db, static_cast<uint16_t>(score.numGekis));
	write_u16(db, static_cast<uint16_t>(score.numKatus));
	write_u16(db, static_cast<uint16_t>(score.numMisses));
	write_u64(db, score.score);
	write_u16(db, static_cast<uint16_t>(score.comboMax));
	write_u32(db, score.modsLegacy);
	write_u16(db, static_cast<uint16_t>(score.numSliderBreaks));
	for (const float value : {score.pp, score.unstableRate, score.hitErrorAvgMin, score.hitErrorAvgMax, score.starsKemTotal,
	                          score.starsKemAim, score.starsKemSpeed, score.speedMultiplier, score.CS, score.AR, score.OD, score.HP})
		write_f32(db, value);
	if (score.version > VERSION_BEATMAP_COUNTS) {
		write_u32(db, static_cast<uint32_t>(score.maxPossibleCombo));
		write_u32(db, static_cast<uint32_t>(score.numHitObjects));
		write_u32(db, static_cast<uint32_t>(score.numCircles));
	}
	if (score.version > VERSION_ONLINE) {
		write_u32(db, static_cast<uint32_t>(score.onlineScoreID));
		write_string(db, score.server.c_str());
	}
	write_string(db, score.experimentalModsConVars.c_str());
}

size_t ownCount(const std::vector<RovaDatabase::Score> &list) {
	return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const RovaDatabase::Score &s) { return !s.isLegacyScore; }));
}

// ---- the export ----

// A text field of the export; quoted when it holds a separator, a quote or a line end.
void appendCsvField(std::string &line, const std::string &text) {
	if (text.find_first_of(",\"\r\n") == std::string::npos) {
		line += text;
		return;
	}
	line += '"';
	for (const char c : text) {
		if (c == '"') line += '"';
		line += c;
	}
	line += '"';
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

ConVar *RovaDatabase::playerNameConVar() {
	static const ConVarRef name("name");
	return name.get();
}

void RovaDatabase::initScores() {
	rova_scores_rename.setCallback(ConVarArgsCallback([this](EngineString args) { onScoresRename(args); }));
	rova_scores_export.setCallback(ConVarCallback([this] { onScoresExport(); }));

	const auto add = [this](const char *name, std::unique_ptr<SCORE_SORTING_COMPARATOR> comparator) {
		m_scoreSortingMethods.push_back(SCORE_SORTING_METHOD{name, std::move(comparator)});
	};
	add("Sort By Accuracy", std::make_unique<SortScoreByAccuracy>());
	add("Sort By Combo", std::make_unique<SortScoreByCombo>());
	add("Sort By Date", std::make_unique<SortScoreByDate>());
	add("Sort By Misses", std::make_unique<SortScoreByMisses>());
	add("Sort By pp (Kl)", std::make_unique<SortScoreByPP>());
	add("Sort By Score", std::make_unique<SortScoreByScore>());
}

void RovaDatabase::releaseScoreCommands() {
	rova_scores_rename.setCallback(ConVarArgsCallback());
	rova_scores_export.setCallback(ConVarCallback());
}

void RovaDatabase::onScoresChanged() {
	m_bScoresChanged = true;
	m_bPlayerStatsDirty = true;
}

// ---- reading ------------------------------------------------------------------------------------

void RovaDatabase::loadScores(ScoresRead &result) {
	if (m_bScoresLoaded) return;
	result.read = true;
	Engine::debugLog("RovaDatabase::loadScores()\n");

	if (rova_scores_custom_enabled.getBool()) {
		LoadedFile file(SCORES_FILE);
		Packet *db = &file.packet;
		result.ownFileSize = db->size;
		result.ownFileRead = true;
		if (db->size > 0) {
			const uint32_t version = read_u32(db);
			const uint32_t numBeatmaps = read_u32(db);
			Engine::debugLog("Custom scores: version = %i, numBeatmaps = %i\n", static_cast<int>(version), static_cast<int>(numBeatmaps));

			if (static_cast<int64_t>(version) > rova_scores_custom_version.getInt()) {
				Engine::debugLog("Newer scores.db version is not backwards compatible with old clients.\n");
				result.tooNew = true;
				result.ownFileRead = false;
			} else {
				bool damaged = numBeatmaps > file.remaining() / MIN_BEATMAP_BYTES;
				for (uint32_t b = 0; b < numBeatmaps && !damaged; b++) {
					const std::string md5hash = read_stdstring(db);
					const uint32_t numScores = read_u32(db);
					if (packet_overrun(db) || numScores > file.remaining() / MIN_SCORE_BYTES) {
						damaged = true;
						break;
					}
					if (md5hash.length() > MD5_LENGTH) {
						Engine::debugLog("ERROR: Corrupt score database/entry detected, stopping.\n");
						break;
					}
					// A short MD5 names no beatmap: its records are read past and dropped.
					const bool validMd5 = md5hash.length() == MD5_LENGTH;
					if (!validMd5 && isDebug()) Engine::debugLog("WARNING: Invalid score with md5hash.length() = %i!\n", static_cast<int>(md5hash.length()));
					if (isDebug()) Engine::debugLog("Beatmap[%i]: md5hash = %s, numScores = %i\n", static_cast<int>(b), md5hash.c_str(), static_cast<int>(numScores));

					const Md5HexDigest digest(md5hash.c_str());
					for (uint32_t s = 0; s < numScores; s++) {
						bool keep = false;
						Score score = readScore(db, version, keep);
						if (packet_overrun(db)) {
							damaged = true;
							break;
						}
						if (!validMd5 || !keep) continue;
						score.sortHack = m_sortHackCounter++;
						score.md5hash = digest;
						addScoreRaw(result.scores, digest, score);
						result.numOwn++;
					}
				}
				if (damaged) Engine::debugLog("RovaDatabase::loadScores() : %s is damaged, kept the scores before the damage.\n", SCORES_FILE);
			}
		}
	}

	loadLegacyScores(result);

	Engine::debugLog("Loaded %i scores from Velto and %i scores from rova!stable.\n", result.numOwn, result.numLegacy);
}

void RovaDatabase::takeOverScores(ScoresRead &result) {
	if (!result.read) return;
	m_bScoresFileTooNew = result.tooNew;
	m_bScoresFileRead = result.ownFileRead;

	if (m_scores.empty()) {
		m_scores = std::move(result.scores);
	} else {
		// Scores were added before this read finished: keep them, and add what the file held that
		// is not among them.
		for (auto &[md5hash, list] : result.scores) {
			std::vector<Score> &known = m_scores[md5hash];
			for (Score &score : list) {
				const bool present = std::any_of(known.begin(), known.end(), [&](const Score &k) { return k.unixTimestamp == score.unixTimestamp; });
				if (!present) addScoreRaw(md5hash, score);
			}
			sortScores(md5hash);
		}
	}
	result.scores.clear();
	m_bScoresLoaded = !m_scores.empty();
	m_bPlayerStatsDirty = true;
}

void RovaDatabase::addScoreRaw(ScoreMap &scores, const Md5HexDigest &md5hash, const Score &score) {
	std::vector<Score> &list = scores[md5hash];
	list.push_back(score);
	if (score.isLegacyScore) return;

	// Records too old to carry the beatmap's maximum combo take it from a newer one of the list.
	const auto reference = std::find_if(list.begin(), list.end(),
	                                    [](const Score &s) { return s.version > VERSION_BEATMAP_COUNTS && s.maxPossibleCombo > 0; });
	if (reference == list.end()) return;
	const int maxPossibleCombo = reference->maxPossibleCombo;
	for (Score &s : list)
		if (s.version <= VERSION_BEATMAP_COUNTS || s.maxPossibleCombo <= 0) s.perfect = s.comboMax > 0 && s.comboMax >= maxPossibleCombo;
}

// ---- writing ------------------------------------------------------------------------------------

bool RovaDatabase::saveScores() {
	if (!m_bScoresChanged) return true;
	if (m_bScoresFileTooNew) {
		Engine::debugLog("RovaDatabase::saveScores() : not saving, %s is of a newer version and is left as it is.\n", SCORES_FILE);
		return false;
	}
	if (!m_bScoresFileRead) {
		Engine::debugLog("RovaDatabase::saveScores() : not saving, %s was not read and is left as it is.\n", SCORES_FILE);
		return false;
	}
	if (m_scores.empty()) {
		m_bScoresChanged = false;
		return true;
	}

	Engine::debugLog("Rova: Saving scores ...\n");
	const double start = m_clock();

	uint32_t numBeatmaps = 0;
	for (const auto &[md5hash, list] : m_scores)
		if (ownCount(list) > 0) numBeatmaps++;

	WriteBuffer buffer;
	Packet *db = &buffer.packet;
	write_u32(db, static_cast<uint32_t>(rova_scores_custom_version.getInt()));
	write_u32(db, numBeatmaps);
	for (const auto &[md5hash, list] : m_scores) {
		const size_t numOwn = ownCount(list);
		if (numOwn == 0) continue;
		write_string(db, md5hash.hash);
		write_u32(db, static_cast<uint32_t>(numOwn));
		for (const Score &score : list)
			if (!score.isLegacyScore) writeScore(db, score);
	}

	// The change stays pending until a write succeeds, so a failed save is tried again.
	const bool saved = save_db(db, SCORES_FILE);
	if (saved)
		m_bScoresChanged = false;
	else
		Engine::debugLog("Couldn't write scores.db!\n");
	Engine::debugLog("Took %f seconds.\n", m_clock() - start);
	return saved;
}

// ---- edits --------------------------------------------------------------------------------------

int RovaDatabase::addScore(const Md5HexDigest &md5hash, Score &score) {
	score.md5hash = md5hash;
	score.sortHack = m_sortHackCounter++;
	addScoreRaw(md5hash, score);
	sortScores(md5hash);
	onScoresChanged();

	bool stored = true;
	if (rova_scores_save_immediately.getBool()) stored = saveScores();

	if (m_compressReplay) {
		const std::vector<uint8_t> replay = m_compressReplay(score.replay);
		if (!replay.empty() && !writeReplay(getReplayPath(score.server, score.unixTimestamp), replay)) {
			Engine::debugLog("RovaDatabase::addScore() : couldn't write the replay of %llu.\n", static_cast<unsigned long long>(score.unixTimestamp));
			stored = false;
		}
	}

	const std::vector<Score> &list = m_scores[md5hash];
	const auto found = std::find_if(list.begin(), list.end(), [&](const Score &s) { return s.unixTimestamp == score.unixTimestamp; });
	if (!stored || found == list.end()) return -1;
	return static_cast<int>(found - list.begin());
}

void RovaDatabase::deleteScore(const Md5HexDigest &md5hash, uint64_t unixTimestamp) {
	const auto beatmap = m_scores.find(md5hash);
	if (beatmap == m_scores.end()) return;
	std::vector<Score> &list = beatmap->second;
	const auto found = std::find_if(list.begin(), list.end(), [&](const Score &s) { return s.unixTimestamp == unixTimestamp; });
	if (found == list.end()) return;
	list.erase(found);
	onScoresChanged();
}

void RovaDatabase::sortScores(const Md5HexDigest &md5hash) {
	const auto beatmap = m_scores.find(md5hash);
	if (beatmap == m_scores.end() || beatmap->second.size() < 2) return;

	const EngineString &type = rova_songbrowser_scores_sortingtype.getString();
	if (type == EngineString(ONLINE_LEADERBOARD)) return;
	for (const SCORE_SORTING_METHOD &method : m_scoreSortingMethods) {
		if (method.name != type) continue;
		sortScoreList(beatmap->second, *method.comparator);
		return;
	}
	if (isDebug()) Engine::debugLog("ERROR: Invalid score sortingtype \"%s\"\n", type.toUtf8());
}

// ---- replays ------------------------------------------------------------------------------------

std::string RovaDatabase::toReplayFolderName(const std::string &server) {
	std::string name = server;
	for (char &c : name) {
		const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
		if (!keep) c = '_';
	}
	if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name = "_";
	return name;
}

std::string RovaDatabase::getReplayPath(const std::string &server, uint64_t unixTimestamp) {
	const std::string folder = toReplayFolderName(server);
	return "./replays/" + (folder.empty() ? std::string() : folder + "/") + std::to_string(unixTimestamp) + ".replay.lzma";
}

bool RovaDatabase::writeReplay(const std::string &path, const std::vector<uint8_t> &bytes) {
	// Both folders of the path may be missing on a first save; the file itself is written where
	// the working folder is, whatever environment the engine runs on.
	const size_t slash = path.rfind('/');
	if (slash != std::string::npos) {
		std::error_code ec;
		std::filesystem::create_directories(path.substr(0, slash), ec);
	}
	return AtomicFile::replace(path, bytes.data(), bytes.size());
}

// ---- the commands -------------------------------------------------------------------------------

void RovaDatabase::onScoresExport() {
	Engine::debugLog("Exporting currently loaded scores to \"%s\" (overwriting existing file) ...\n", SCORES_EXPORT_FILE);

	std::string csv =
	    "#beatmapMD5hash,beatmapID,beatmapSetID,isImportedLegacyScore,version,unixTimestamp,playerName,num300s,num100s,num50s,numGekis,"
	    "numKatus,numMisses,score,comboMax,perfect,modsLegacy,numSliderBreaks,pp,unstableRate,hitErrorAvgMin,hitErrorAvgMax,starsKemTotal,"
	    "starsKemAim,starsKemSpeed,speedMultiplier,CS,AR,OD,HP,maxPossibleCombo,numHitObjects,numCircles,experimentalModsConVars\n";
	for (const auto &[md5hash, list] : m_scores) {
		if (ownCount(list) == 0) continue;
		const RovaDatabaseBeatmap *difficulty = getBeatmapDifficulty(md5hash);
		const long long beatmapID = difficulty != nullptr ? difficulty->beatmapID : -1;
		const long long beatmapSetID = difficulty != nullptr ? difficulty->beatmapSetID : -1;

		for (const Score &score : list) {
			if (score.isLegacyScore) continue;
			std::ostringstream numbers;  // the floats in the default notation, 6 significant digits
			numbers << score.pp << ',' << score.unstableRate << ',' << score.hitErrorAvgMin << ',' << score.hitErrorAvgMax << ','
			        << score.starsKemTotal << ',' << score.starsKemAim << ',' << score.starsKemSpeed << ',' << score.speedMultiplier << ','
			        << score.CS << ',' << score.AR << ',' << score.OD << ',' << score.HP << ',' << score.maxPossibleCombo << ','
			        << score.numHitObjects << ',' << score.numCircles << ',';

			std::string line = std::string(md5hash.hash) + ',' + std::to_string(beatmapID) + ',' + std::to_string(beatmapSetID) + ',' +
			                   (score.isImportedLegacyScore ? "1" : "0") + ',' + std::to_string(score.version) + ',' +
			                   std::to_string(score.unixTimestamp) + ',';
			appendCsvField(line, score.playerName);
			line += ',' + std::to_string(score.num300s) + ',' + std::to_string(score.num100s) + ',' + std::to_string(score.num50s) + ',' +
			        std::to_string(score.numGekis) + ',' + std::to_string(score.numKatus) + ',' + std::to_string(score.numMisses) + ',' +
			        std::to_string(score.score) + ',' + std::to_string(score.comboMax) + ',' + (score.perfect ? "1" : "0") + ',' +
			        std::to_string(score.modsLegacy) + ',' + std::to_string(score.numSliderBreaks) + ',' + numbers.str();
			appendCsvField(line, score.experimentalModsConVars);
			csv += line + '\n';
		}
	}

	// Replaced whole, so a failed export leaves the previous one as it was.
	if (!AtomicFile::replace(SCORES_EXPORT_FILE, csv.data(), csv.size())) {
		Engine::debugLog("ERROR: Couldn't write %s\n", SCORES_EXPORT_FILE);
		return;
	}
	Engine::debugLog("Done.\n");
}

void RovaDatabase::onScoresRename(const EngineString &args) {
	constexpr Color white = 0xffffffff;
	if (args.length() < 2) {
		notify(EngineString::format("Usage: %s MyNewName", rova_scores_rename.getName().toUtf8()), white, -1.0f);
		return;
	}

	ConVar *name = playerNameConVar();
	const std::string oldName = name != nullptr ? name->getString().toUtf8() : "";
	const std::string newName = args.toUtf8();
	Engine::debugLog("Renaming scores \"%s\" to \"%s\"\n", oldName.c_str(), newName.c_str());

	int renamed = 0;
	for (auto &[md5hash, list] : m_scores) {
		for (Score &score : list) {
			if (score.isLegacyScore || score.playerName != oldName) continue;
			score.playerName = newName;
			renamed++;
		}
	}

	if (renamed > 0) {
		notify(EngineString::format("Renamed %i scores.", renamed), white, -1.0f);
		onScoresChanged();
	} else {
		notify("No (pp) scores for active user.", white, -1.0f);
	}
}
