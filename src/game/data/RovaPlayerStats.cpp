// Player statistics from the own stored scores: weighted pp with the bonus for many scores,
// weighted accuracy, the total score and the level it reaches, and the player names the scores
// know.
//
// The best record of each beatmap counts, weighted 0.95 to the power of its rank from the top.
// The result is cached until a score changes or another player is asked for.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "ConVar.h"
#include "data/RovaDatabase.h"
#include "play/RovaScore.h"

namespace {

// Mods that keep a record out of the statistics unless allowed.
constexpr uint32_t MODS_RELAX = 0x80;
constexpr uint32_t MODS_AUTOPILOT = 0x2000;

constexpr int MAX_LEVEL = 120;

// Above level 100 every level costs the same.
constexpr uint64_t LEVEL_100_SCORE = 26931190829ull;
constexpr uint64_t SCORE_PER_HIGH_LEVEL = 100000000000ull;

// A record's pp as a sort key; a damaged file's NaN sorts lowest instead of breaking the order.
float ppKey(const RovaDatabase::Score *score) { return std::isnan(score->pp) ? -std::numeric_limits<float>::infinity() : score->pp; }

}  // namespace

// ---- statistics ---------------------------------------------------------------------------------

RovaDatabase::PlayerPPScores RovaDatabase::getPlayerPPScores(const EngineString &playerName) {
	const bool includeRelaxAndAutopilot = rova_user_include_relax_and_autopilot_for_stats.getBool();
	const auto counts = [&](const Score &score) {
		if (score.isLegacyScore) return false;
		if (!includeRelaxAndAutopilot && (score.modsLegacy & (MODS_RELAX | MODS_AUTOPILOT)) != 0) return false;
		return EngineString(score.playerName.c_str()) == playerName;
	};

	PlayerPPScores result;
	for (auto &[md5hash, list] : m_scores) {
		Score *best = nullptr;
		for (Score &score : list) {
			if (!counts(score)) continue;
			score.sortHack = m_sortHackCounter++;
			result.totalScore += score.score;
			if (best == nullptr || score.pp > best->pp) best = &score;  // of equal pp the earlier stays
		}
		if (best != nullptr) result.ppScores.push_back(best);
	}

	std::sort(result.ppScores.begin(), result.ppScores.end(), [](const Score *a, const Score *b) {
		if (ppKey(a) != ppKey(b)) return ppKey(a) < ppKey(b);
		return a->sortHack < b->sortHack;
	});
	return result;
}

RovaDatabase::PlayerStats RovaDatabase::calculatePlayerStats(const EngineString &playerName) {
	if (!m_bPlayerStatsDirty && playerName == m_prevPlayerStats.name) return m_prevPlayerStats;

	const PlayerPPScores ppScores = getPlayerPPScores(playerName);
	const int n = static_cast<int>(ppScores.ppScores.size());

	// Ascending by pp, so the last (best) record weighs 1.
	float pp = 0.0f;
	float accuracy = 0.0f;
	for (int i = 0; i < n; i++) {
		const Score *score = ppScores.ppScores[static_cast<size_t>(i)];
		const float weight = getWeightForIndex(n - 1 - i);
		pp += weight * score->pp;
		accuracy += weight * RovaScore::calculateAccuracy(score->num300s, score->num100s, score->num50s, score->numMisses);
	}
	if (n > 0) m_bPlayerStatsDirty = false;

	if (rova_scores_bonus_pp.getBool()) pp += getBonusPPForNumScores(n);
	// The weights sum to (1 - 0.95^n) / 0.05.
	if (n > 0) accuracy /= static_cast<float>(1.0 - std::pow(0.95, n)) * 20.0f;

	m_prevPlayerStats.name = playerName;
	m_prevPlayerStats.pp = pp;
	m_prevPlayerStats.accuracy = accuracy;
	m_prevPlayerStats.numScoresWithPP = n;

	// The level only moves with the total, so it survives a change of name with an equal total.
	if (ppScores.totalScore != m_prevPlayerStats.totalScore) {
		const uint64_t total = ppScores.totalScore;
		const int level = getLevelForScore(total, MAX_LEVEL);
		const uint64_t required = getRequiredScoreForLevel(level);
		const uint64_t next = getRequiredScoreForLevel(level + 1);
		m_prevPlayerStats.level = level;
		if (required < next && total >= required)
			m_prevPlayerStats.percentToNextLevel =
			    static_cast<float>(std::min(1.0, static_cast<double>(total - required) / static_cast<double>(next - required)));
		m_prevPlayerStats.totalScore = total;
	}
	return m_prevPlayerStats;
}

// ---- weights and levels -------------------------------------------------------------------------

float RovaDatabase::getWeightForIndex(int i) { return static_cast<float>(std::pow(0.95, i)); }

float RovaDatabase::getBonusPPForNumScores(int n) { return static_cast<float>((1.0 - std::pow(0.9994, n)) * 416.6667); }

uint64_t RovaDatabase::getRequiredScoreForLevelLow(int level) {
	const double l = level;
	const double curve = std::floor(1.25 * std::pow(1.8, l - 60.0));
	return static_cast<uint64_t>(std::floor(curve + (4.0 * l * l * l - 3.0 * l * l - l) * 1666.0));
}

uint64_t RovaDatabase::getRequiredScoreForLevel(int level) {
	if (level < 2) return 1;
	if (level <= 100) return getRequiredScoreForLevelLow(level);
	const uint64_t levelsAbove = static_cast<uint64_t>(level - 100);
	if (levelsAbove > (std::numeric_limits<uint64_t>::max() - LEVEL_100_SCORE) / SCORE_PER_HIGH_LEVEL)
		return std::numeric_limits<uint64_t>::max();
	return LEVEL_100_SCORE + SCORE_PER_HIGH_LEVEL * levelsAbove;
}

int RovaDatabase::getLevelForScore(uint64_t score, int maxLevel) {
	const auto capped = [maxLevel](int64_t level) {
		return static_cast<int>(maxLevel > 0 ? std::min<int64_t>(level, maxLevel) : level);
	};
	// Above level 100 the requirement is linear, so the level follows by division.
	if (score >= getRequiredScoreForLevel(101)) return capped(100 + static_cast<int64_t>((score - LEVEL_100_SCORE) / SCORE_PER_HIGH_LEVEL));

	for (int i = 0;; i++) {
		if (score < getRequiredScoreForLevel(i)) return capped(i - 1);
		if (maxLevel > 0 && i >= maxLevel) return maxLevel;
	}
}

// ---- player names -------------------------------------------------------------------------------

namespace {

std::vector<EngineString> distinctNames(const RovaDatabase::ScoreMap &scores, bool includeLegacy, const ConVar *name) {
	std::vector<EngineString> names;
	std::unordered_set<std::string> seen;
	const auto add = [&](const std::string &name) {
		if (!name.empty() && seen.insert(name).second) names.emplace_back(name.c_str());
	};
	for (const auto &[md5hash, list] : scores)
		for (const RovaDatabase::Score &score : list)
			if (includeLegacy || !score.isLegacyScore) add(score.playerName);
	if (name != nullptr) add(name->getString().toUtf8());
	return names;
}

}  // namespace

std::vector<EngineString> RovaDatabase::getPlayerNamesWithPPScores() const { return distinctNames(m_scores, false, playerNameConVar()); }

std::vector<EngineString> RovaDatabase::getPlayerNamesWithScoresForUserSwitcher() const {
	return distinctNames(m_scores, rova_user_switcher_include_legacy_scores_for_names.getBool(), playerNameConVar());
}
