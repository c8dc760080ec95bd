// The star calculator job: difficulty records and rating on a loader thread, pp on the main thread.
#include "data/RovaDatabaseBeatmapStarCalculator.h"

#include <algorithm>

#include "Engine.h"
#include "RovaGameServices.h"
#include "SaturatingCast.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "resources/ResourceManager.h"

// The member initializers leave the interruption flag set, so a new calculator has to be armed and
// revived before a queued run can yield a rating.
RovaDatabaseBeatmapStarCalculator::RovaDatabaseBeatmapStarCalculator() = default;

bool RovaDatabaseBeatmapStarCalculator::setBeatmapDifficulty(RovaDatabaseBeatmap *difficulty, float AR, float CS, float OD,
                                                             float speedMultiplier, bool relax, bool touchDevice) {
	// Tested before the first field is written, because initAsync reads these plain fields on the
	// loader thread without a lock. Without an engine or resource manager, nothing can be loading
	// and the arming goes ahead.
	if (engine != nullptr && engine->getResourceManager() != nullptr && engine->getResourceManager()->isLoadingResource(this)) {
		Engine::debugLog("RovaDatabaseBeatmapStarCalculator::setBeatmapDifficulty() : the last calculation is still running, not re-armed\n");
		return false;
	}

	m_difficulty = difficulty;
	m_fAR = AR;
	m_fCS = CS;
	m_fOD = OD;
	m_fSpeedMultiplier = speedMultiplier;
	m_bRelax = relax;
	m_bTouchDevice = touchDevice;
	// initAsync works from this copy of the path and does not touch m_difficulty. A null
	// difficulty leaves the path empty.
	m_sFilePath = (difficulty != nullptr ? difficulty->filePath : std::string());
	return true;
}

void RovaDatabaseBeatmapStarCalculator::initAsync() {
	// The object is reused from one difficulty to the next, so everything is zeroed first. A load
	// that fails or is interrupted would otherwise show the previous difficulty's numbers.
	m_totalStars = 0.0;
	m_aimStars = 0.0;
	m_aimSliderFactor = 0.0;
	m_speedStars = 0.0;
	m_speedNotes = 0.0;
	m_pp = 0.0;
	m_iLengthMS = 0;
	m_aimStrains.clear();
	m_speedStrains.clear();
	m_iMaxPossibleCombo = 0;
	m_iNumObjects = 0;
	m_iNumCircles = 0;
	m_iNumSliders = 0;
	m_iNumSpinners = 0;

	RovaDatabaseBeatmap::DifficultyObjectsResult result =
	    RovaDatabaseBeatmap::loadDifficultyHitObjects(m_sFilePath, m_fAR, m_fCS, m_fSpeedMultiplier, false, m_bDead);
	m_iErrorCode = result.errorCode;

	if (result.errorCode == RovaDatabaseBeatmap::LOAD_RESULT_OK) {
		std::vector<RovaDifficultyHitObject> &objects = result.diffobjects;
		int circles = 0, sliders = 0, spinners = 0;
		for (const RovaDifficultyHitObject &object : objects) {
			if (object.isCircle()) circles++;
			if (object.isSlider()) sliders++;
			if (object.isSpinner()) spinners++;
		}
		m_iNumObjects = static_cast<int>(objects.size());
		m_iNumCircles = circles;
		m_iNumSliders = sliders;
		m_iNumSpinners = spinners;
		m_iMaxPossibleCombo = result.maxPossibleCombo;

		double aim = 0.0, aimSliderFactor = 0.0, speed = 0.0, speedNotes = 0.0;
		// The calculator fills plain doubles through pointers, which the atomic members cannot
		// supply, so the parts go through locals and are stored afterwards.
		m_totalStars = RovaDifficultyCalculator::calculateStars(objects, m_fCS, m_fOD, m_fSpeedMultiplier, m_bRelax, m_bTouchDevice, &aim,
		                                                        &aimSliderFactor, &speed, &speedNotes, -1, &m_aimStrains, &m_speedStrains,
		                                                        m_bDead);
		m_aimStars = aim;
		m_aimSliderFactor = aimSliderFactor;
		m_speedStars = speed;
		m_speedNotes = speedNotes;

		// The records' times were divided by the speed; the length is that of the map itself.
		if (!objects.empty()) {
			// Example: a last end time of 60000 at speed 1.5 gives a length of 90000 ms. A
			// negative end time counts as 0, and a product too large for int is clamped.
			const double lastEnd = std::max(0, objects.back().endTime);
			m_iLengthMS = saturatingCast<int>(lastEnd * static_cast<double>(m_fSpeedMultiplier));
		}

		// The rating ends with 0 stars when the flag is set during it.
		if (m_bDead.load()) m_iErrorCode = RovaDatabaseBeatmap::LOAD_RESULT_INTERRUPTED;
	}

	// Set last, once the results above are written, and set after a failed load too. Readers
	// therefore need the error code to tell a real rating from zeros.
	m_bAsyncReady = true;
}

// The pp is worked out for the beatmap selected in the app services with its live mods and speed,
// not for m_difficulty. If the run was killed, failed or nothing is selected, pp stays at the 0
// that initAsync stored.
void RovaDatabaseBeatmapStarCalculator::init() {
	const RovaPlayedBeatmap *selected = (rovaAppServices != nullptr ? rovaAppServices->getSelectedPlayedBeatmap() : nullptr);
	if (!m_bDead.load() && m_iErrorCode == RovaDatabaseBeatmap::LOAD_RESULT_OK && selected != nullptr) {
		const int numObjects = m_iNumObjects.load();
		m_pp = RovaDifficultyCalculator::calculatePPForBeatmap(selected, rovaAppServices->getLiveScoreModsLegacy(),
		                                                       rovaAppServices->getPlaySpeedMultiplier(), m_aimStars.load(),
		                                                       m_aimSliderFactor.load(), m_speedStars.load(), m_speedNotes.load(),
		                                                       numObjects, m_iNumCircles.load(), m_iNumSliders.load(),
		                                                       m_iNumSpinners.load(), m_iMaxPossibleCombo, -1, 0, -1, 0, 0);
	}
	m_bReady = true;
}
