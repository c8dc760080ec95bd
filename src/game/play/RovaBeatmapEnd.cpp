// The end of a play: the final star rating and pp from the beatmap file, the score record, its
// submission when the server allows it, and storing it with its replay when the play passed.
//
// Unranked plays (Auto, Autopilot with Relax, a watched replay, a score the live score marked
// unranked) are neither stored nor submitted; a play that was quit or failed is not stored, but a
// vanilla one with a score is still submitted so the server sees the attempt.
#include <algorithm>
#include <ctime>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "online/RovaPresenceReporter.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

const ConVarRef rova_slider_scorev2("rova_slider_scorev2");
const ConVarRef player_name("name");

}  // namespace

RovaDatabase::Score RovaBeatmap::buildScoreRecord(bool quit) const {
	const RovaScore *live = m_rova->getScore();
	RovaDatabase::Score record;
	record.isImportedLegacyScore = false;
	record.version = RovaDatabase::SCORE_VERSION;
	record.unixTimestamp = static_cast<uint64_t>(std::time(nullptr));

	if (parlo.is_online()) {
		record.playerName = parlo.username.toUtf8();
		record.playerId = parlo.user_id;
	} else {
		const ConVar *name = player_name.get();
		record.playerName = name != nullptr ? name->getString().toUtf8() : "";
		record.playerId = 0;
	}

	record.num300s = live->getNum300s();
	record.num100s = live->getNum100s();
	record.num50s = live->getNum50s();
	record.numGekis = live->getNum300gs();
	record.numKatus = live->getNum100ks();
	record.numMisses = live->getNumMisses();
	record.score = live->getScore();
	record.comboMax = live->getComboMax();
	record.perfect = record.comboMax > 0 && m_iMaxPossibleCombo > 0 && record.comboMax >= m_iMaxPossibleCombo;
	record.modsLegacy = live->getModsLegacy();
	if (rova_slider_scorev2.getBool(false)) record.modsLegacy |= LEGACY_MOD_SCOREV2;
	record.numSliderBreaks = live->getNumSliderBreaks();
	record.pp = live->getPPv2();
	record.unstableRate = live->getUnstableRate();
	record.hitErrorAvgMin = live->getHitErrorAvgMin();
	record.hitErrorAvgMax = live->getHitErrorAvgMax();
	record.starsKemTotal = live->getStarsTotal();
	record.starsKemAim = live->getStarsAim();
	record.starsKemSpeed = live->getStarsSpeed();
	record.speedMultiplier = m_rova->getSpeedMultiplier();
	record.CS = getCS();
	record.AR = getAR();
	record.OD = getOD();
	record.HP = getHP();
	record.maxPossibleCombo = m_iMaxPossibleCombo;
	record.numHitObjects = static_cast<int>(m_hitObjects.size());
	record.numCircles = m_selectedDifficulty->numCircles;
	for (const ConVar *mod : m_rova->getExperimentalMods())
		if (mod->getBool()) record.experimentalModsConVars += mod->getName().toUtf8() + std::string(";");
	record.md5hash = m_selectedDifficulty->md5hash;

	const int64_t judged = int64_t{record.num300s} + record.num100s + record.num50s + record.numMisses;
	record.passed = record.score != 0 && judged >= record.numHitObjects && !live->hasDied();
	record.quit = quit;
	record.grade = record.passed ? live->getGrade() : RovaScore::GRADE_F;
	record.difficulty = m_selectedDifficulty;
	// The clock runs at the music's speed; a quit during the lead-in has played for no time.
	const double playTime = static_cast<double>(m_iCurMusicPos) / std::max(0.05f, record.speedMultiplier);
	record.playTimeMS = playTime > 0.0 ? static_cast<uint64_t>(playTime) : 0;
	record.hasReplay = true;
	record.replay = m_replayFrames;
	return record;
}

void RovaBeatmap::saveAndSubmitScore(bool quit) {
	RovaScore *live = m_rova != nullptr ? m_rova->getScore() : nullptr;
	if (live == nullptr || m_selectedDifficulty == nullptr) return;

	// The final difficulty of the play as it was played, from the file.
	const float speed = m_rova->getSpeedMultiplier();
	const float AR = getAR();
	const float CS = getCS();
	const float OD = getOD();
	RovaDatabaseBeatmap::DifficultyObjectsResult objects = RovaDatabaseBeatmap::loadDifficultyHitObjects(m_selectedDifficulty->filePath, AR, CS, speed);
	double aim = 0.0, aimSliderFactor = 0.0, speedStars = 0.0, speedNotes = 0.0;
	const double stars = RovaDifficultyCalculator::calculateStars(objects.diffobjects, CS, OD, speed, m_rova->getModRelax(), m_rova->getModTD(), &aim,
	                                                              &aimSliderFactor, &speedStars, &speedNotes);
	m_fFinalAimStars = static_cast<float>(aim);
	m_fFinalSpeedStars = static_cast<float>(speedStars);

	const double pp = RovaDifficultyCalculator::calculatePPForBeatmap(
	    this, static_cast<int>(live->getModsLegacy()), speed, aim, aimSliderFactor, speedStars, speedNotes, static_cast<int>(m_hitObjects.size()),
	    m_selectedDifficulty->numCircles, m_selectedDifficulty->numSliders, m_selectedDifficulty->numSpinners, m_iMaxPossibleCombo,
	    live->getComboMax(), live->getNumMisses(), live->getNum300s(), live->getNum100s(), live->getNum50s());
	live->setStarsTotal(static_cast<float>(stars));
	live->setStarsAim(static_cast<float>(aim));
	live->setStarsSpeed(static_cast<float>(speedStars));
	live->setPPv2(static_cast<float>(pp));

	RovaDatabase::Score record = buildScoreRecord(quit);

	int index = -1;
	const bool unranked = m_rova->getModAuto() || (m_rova->getModAutopilot() && m_rova->getModRelax()) || live->isUnranked() || m_bIsWatchingReplay;
	if (!unranked) {
		RovaPresenceReporter::onPlayEnd(m_rova, quit);
		// The server name goes into the record before either copy, so a stored score that was
		// submitted knows where.
		if (record.score != 0 && parlo.can_submit_scores() && m_bVanilla) {
			record.server = parlo.server.toUtf8();
			submit_score(record);
		}
		RovaDatabase *database = m_rova->getSongBrowser() != nullptr ? m_rova->getSongBrowser()->getDatabase() : nullptr;
		if (record.passed && database != nullptr) {
			index = database->addScore(record.md5hash, record);
			if (index == -1 && m_rova->getNotificationOverlay() != nullptr)
				m_rova->getNotificationOverlay()->addNotification("Failed saving score!", 0xffff0000, false, 3.0f);
		}
	}

	live->setIndex(index);
	if (record.numHitObjects > int64_t{record.num300s} + record.num100s + record.num50s + record.numMisses) live->setPPv2(0.0f);
}
