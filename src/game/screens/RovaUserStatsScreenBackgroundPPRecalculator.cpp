// The background pp recalculation of one player's scores.
#include "screens/RovaUserStatsScreenBackgroundPPRecalculator.h"

#include <algorithm>
#include <string_view>

#include "ConVar.h"
#include "Engine.h"
#include "File.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "data/RovaDifficultyHitObject.h"
#include "play/RovaReplayFile.h"
#include "songbrowser/RovaSongBrowser.h"

namespace {

const ConVarRef rova_debug_ref("rova_debug");

constexpr uint32_t MOD_TOUCH_DEVICE = 0x4;
constexpr uint32_t MOD_RELAX = 0x80;

// The same play, as far as the main client's records can tell.
bool sameLegacyPlay(const RovaDatabase::Score &a, const RovaDatabase::Score &b) {
	return a.score == b.score && a.unixTimestamp == b.unixTimestamp && a.comboMax == b.comboMax && a.modsLegacy == b.modsLegacy &&
	       a.num300s == b.num300s && a.num100s == b.num100s && a.num50s == b.num50s && a.numGekis == b.numGekis &&
	       a.numKatus == b.numKatus && a.numMisses == b.numMisses;
}

// What the metadata read looks at of a beatmap text: the lines before the first one that is the
// objects' header (the read stops there at the latest), each without the one carriage return a
// read from the file would take off its end.
std::string metadataPart(std::string_view text) {
	std::string part;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string_view::npos) end = text.size();
		std::string_view line = text.substr(start, end - start);
		if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
		std::string_view trimmed = line;
		while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
		while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
		if (trimmed == "[HitObjects]") break;
		part.append(line);
		part.push_back('\n');
		start = end + 1;
	}
	return part;
}

RovaDatabase *databaseOf(Rova *app) {
	if (app == nullptr || app->getSongBrowser() == nullptr) return nullptr;
	return app->getSongBrowser()->getDatabase();
}

}  // namespace

// ---- main thread: the copies ------------------------------------------------------------------------

RovaUserStatsScreenBackgroundPPRecalculator::RovaUserStatsScreenBackgroundPPRecalculator(Rova *app, EngineString userName,
                                                                                         bool importLegacyScores)
    : m_rova(app), m_sUserName(userName.toUtf8()), m_bImportLegacyScores(importLegacyScores) {
	RovaDatabase *db = databaseOf(app);
	if (db == nullptr) return;
	for (const auto &[md5, scores] : db->getScores()) {
		for (const RovaDatabase::Score &score : scores) {
			const bool eligible = (!score.isLegacyScore || importLegacyScores) && score.playerName == m_sUserName;
			if (!eligible) continue;
			Job job;
			job.score = score;
			job.score.replay.clear();
			job.score.md5hash = md5;
			if (importLegacyScores && score.isLegacyScore) {
				job.alreadyImported = std::any_of(scores.begin(), scores.end(), [&](const RovaDatabase::Score &other) {
					return other.isImportedLegacyScore && sameLegacyPlay(other, score);
				});
			}
			if (const RovaDatabaseBeatmap *difficulty = db->getBeatmapDifficulty(md5)) {
				job.hasDifficulty = true;
				job.filePath = difficulty->filePath;
				job.folder = difficulty->folder;
			}
			m_jobs.push_back(std::move(job));
		}
	}
}

int RovaUserStatsScreenBackgroundPPRecalculator::getPercent() const {
	const int total = getNumScoresToRecalculate();
	if (total <= 0) return 0;
	return static_cast<int>(static_cast<double>(getNumScoresRecalculated()) / static_cast<double>(total) * 100.0);
}

// ---- loader thread: the work -----------------------------------------------------------------------

void RovaUserStatsScreenBackgroundPPRecalculator::initAsync() {
	m_iNumScoresToRecalculate = static_cast<int>(m_jobs.size());
	Engine::debugLog("PPRecalc will recalculate %i scores ...\n", static_cast<int>(m_jobs.size()));
	for (size_t i = 0; i < m_jobs.size(); i++) {
		if (m_bInterrupted.load()) break;
		if (recalculate(i, m_jobs[i])) m_iNumScoresRecalculated++;
	}
	m_bAsyncReady = true;
}

// The metadata of the job's beatmap, read into a record of our own (the database's difficulty is
// shared with the main thread). The scores of one beatmap come one after the other, so the last
// read serves them all. The read is handed the file's head as an in-memory text: it stops at the
// objects anyway, and so hashes only the head for the MD5, which this record does not need,
// instead of the whole file.
const RovaUserStatsScreenBackgroundPPRecalculator::Metadata &RovaUserStatsScreenBackgroundPPRecalculator::readMetadata(const Job &job) {
	if (m_metadata.read && m_metadata.filePath == job.filePath) return m_metadata;
	m_metadata = Metadata();
	m_metadata.read = true;
	m_metadata.filePath = job.filePath;
	File file(job.filePath, File::TYPE::READ);
	const unsigned char *bytes = file.canRead() ? file.readFile() : nullptr;
	if (bytes == nullptr) return m_metadata;
	RovaDatabaseBeatmap difficulty(nullptr, metadataPart(std::string_view(reinterpret_cast<const char *>(bytes), file.getFileSize())), job.folder,
	                               true);
	m_metadata.loaded = difficulty.loadMetadata();
	m_metadata.AR = difficulty.AR;
	m_metadata.CS = difficulty.CS;
	m_metadata.OD = difficulty.OD;
	m_metadata.HP = difficulty.HP;
	return m_metadata;
}

// True when the score counts as recalculated.
bool RovaUserStatsScreenBackgroundPPRecalculator::recalculate(size_t index, const Job &job) {
	const RovaDatabase::Score &score = job.score;
	if (score.md5hash == Md5HexDigest()) return false;
	if (job.alreadyImported) return false;
	if (!job.hasDifficulty) {
		if (rova_debug_ref.getBool(false)) Engine::debugLog("PPRecalc couldn't find %s\n", score.md5hash.hash);
		return false;
	}

	const Metadata &metadata = readMetadata(job);
	if (!metadata.loaded) return false;

	RovaReplayFile::BeatmapValues played;
	if (score.isLegacyScore) {
		played = RovaReplayFile::getBeatmapValuesForModsLegacy(score.modsLegacy, metadata.AR, metadata.CS, metadata.OD, metadata.HP);
	} else {
		played.AR = score.AR;
		played.CS = score.CS;
		played.OD = score.OD;
		played.HP = score.HP;
		played.speedMultiplier = score.speedMultiplier;
	}

	RovaDatabaseBeatmap::DifficultyObjectsResult objects =
	    RovaDatabaseBeatmap::loadDifficultyHitObjects(job.filePath, played.AR, played.CS, played.speedMultiplier, false, m_bInterrupted);
	if (m_bInterrupted.load()) return false;
	if (objects.diffobjects.empty()) {
		if (rova_debug_ref.getBool(false)) Engine::debugLog("PPRecalc couldn't load %s\n", job.filePath.c_str());
		return false;
	}

	double aim = 0.0, aimSliderFactor = 0.0, speed = 0.0, speedNotes = 0.0;
	const double stars = RovaDifficultyCalculator::calculateStars(
	    objects.diffobjects, played.CS, played.OD, played.speedMultiplier, (score.modsLegacy & MOD_RELAX) != 0,
	    (score.modsLegacy & MOD_TOUCH_DEVICE) != 0, &aim, &aimSliderFactor, &speed, &speedNotes, -1, nullptr, nullptr, m_bInterrupted);
	if (m_bInterrupted.load()) return false;

	int circles = 0, sliders = 0, spinners = 0;
	for (const RovaDifficultyHitObject &o : objects.diffobjects) {
		if (o.type == RovaDifficultyHitObject::TYPE::CIRCLE) circles++;
		if (o.type == RovaDifficultyHitObject::TYPE::SLIDER) sliders++;
		if (o.type == RovaDifficultyHitObject::TYPE::SPINNER) spinners++;
	}
	const int all = static_cast<int>(objects.diffobjects.size());
	if (objects.maxPossibleCombo <= 0) return false;

	const double pp = RovaDifficultyCalculator::calculatePP(static_cast<int>(score.modsLegacy), played.speedMultiplier, played.AR, played.OD, aim,
	                                                        aimSliderFactor, speed, speedNotes, all, circles, sliders, spinners,
	                                                        objects.maxPossibleCombo, score.comboMax, score.numMisses, score.num300s,
	                                                        score.num100s, score.num50s);
	if (pp > 0.0) {
		m_results.push_back({index, static_cast<float>(pp), m_bImportLegacyScores && score.isLegacyScore, static_cast<float>(stars),
		                     static_cast<float>(aim), static_cast<float>(speed), objects.maxPossibleCombo, all, circles, played});
	}
	return true;
}

// ---- main thread: the results into the live records ------------------------------------------------

void RovaUserStatsScreenBackgroundPPRecalculator::init() {
	RovaDatabase *db = databaseOf(m_rova);
	if (db != nullptr) {
		for (const Result &result : m_results) {
			const RovaDatabase::Score &was = m_jobs[result.job].score;
			const auto list = db->getScores().find(was.md5hash);
			if (list == db->getScores().end()) continue;
			// The record as it was copied; one deleted or changed since is left alone. The player
			// statistics renumber sortHack, so a record found by its play alone counts too.
			const auto samePlay = [&](const RovaDatabase::Score &s) {
				return s.isLegacyScore == was.isLegacyScore && s.playerName == was.playerName && sameLegacyPlay(s, was);
			};
			auto live = std::find_if(list->second.begin(), list->second.end(),
			                         [&](const RovaDatabase::Score &s) { return s.sortHack == was.sortHack && samePlay(s); });
			if (live == list->second.end()) live = std::find_if(list->second.begin(), list->second.end(), samePlay);
			if (live == list->second.end()) continue;
			live->pp = result.pp;
			live->version = RECALCULATED_SCORE_VERSION;
			if (!result.imported) continue;
			live->isLegacyScore = false;
			live->isImportedLegacyScore = true;
			live->unstableRate = 0.0f;
			live->hitErrorAvgMin = 0.0f;
			live->hitErrorAvgMax = 0.0f;
			live->numSliderBreaks = 0;
			live->starsKemTotal = result.stars;
			live->starsKemAim = result.aim;
			live->starsKemSpeed = result.speed;
			live->maxPossibleCombo = result.maxPossibleCombo;
			live->numHitObjects = result.numHitObjects;
			live->numCircles = result.numCircles;
			live->speedMultiplier = result.played.speedMultiplier;
			live->CS = result.played.CS;
			live->AR = result.played.AR;
			live->OD = result.played.OD;
			live->HP = result.played.HP;
		}
	}
	m_bReady = true;
}
