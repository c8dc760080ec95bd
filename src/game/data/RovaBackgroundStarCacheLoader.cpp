// The live star data job: the difficulty records of the play, rated prefix by prefix.
#include "data/RovaBackgroundStarCacheLoader.h"

#include "Engine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "resources/ResourceManager.h"

// Computes star values for every object index of a difficulty, so that a play can look up its
// rating at the object it has reached. The order is setPlaySettings, a load through the resource
// manager that runs initAsync, then takeResults once the loader is ready. The kill flag m_bDead
// cuts the work short and withholds the results.
RovaBackgroundStarCacheLoader::RovaBackgroundStarCacheLoader() = default;

bool RovaBackgroundStarCacheLoader::setPlaySettings(const PlaySettings &settings) {
	// initAsync reads m_settings by reference throughout its run, so they must not change under
	// it.
	if (engine != nullptr && engine->getResourceManager() != nullptr && engine->getResourceManager()->isLoadingResource(this)) {
		Engine::debugLog("RovaBackgroundStarCacheLoader::setPlaySettings() : the last computation is still running, not re-armed\n");
		return false;
	}
	m_settings = settings;
	return true;
}

// Hands the results over once: a second call returns false until another run has finished.
bool RovaBackgroundStarCacheLoader::takeResults(Results &out) {
	if (!isReady() || m_bDead.load() || !m_bHasResults) return false;
	out = std::move(m_results);
	m_results = Results();
	m_bHasResults = false;
	return true;
}

void RovaBackgroundStarCacheLoader::initAsync() {
	m_results = Results();
	m_bHasResults = false;

	if (m_bDead.load() || m_settings.filePath.empty()) {
		m_bAsyncReady = true;
		return;
	}

	const PlaySettings &s = m_settings;
	RovaDatabaseBeatmap::DifficultyObjectsResult loaded =
	    RovaDatabaseBeatmap::loadDifficultyHitObjects(s.filePath, s.AR, s.CS, s.speedMultiplier, false, m_bDead);
	std::vector<RovaDifficultyHitObject> &objects = loaded.diffobjects;

	// A failed load gives a count of 0 and still ends as a result, with four empty lists.
	const size_t count = (loaded.errorCode == RovaDatabaseBeatmap::LOAD_RESULT_OK ? objects.size() : 0);
	m_results.aimStars.reserve(count);
	m_results.aimSliderFactor.reserve(count);
	m_results.speedStars.reserve(count);
	m_results.speedNotes.reserve(count);

	// Entry i of each list belongs to object index i; three objects give three values per list.
	for (size_t i = 0; i < count; i++) {
		double aim = 0.0, aimSliderFactor = 0.0, speed = 0.0, speedNotes = 0.0;
		RovaDifficultyCalculator::calculateStars(objects, s.CS, s.OD, s.speedMultiplier, s.relax, s.touchDevice, &aim, &aimSliderFactor,
		                                         &speed, &speedNotes, static_cast<int>(i), nullptr, nullptr, m_bDead);
		m_results.aimStars.push_back(aim);
		m_results.aimSliderFactor.push_back(aimSliderFactor);
		m_results.speedStars.push_back(speed);
		m_results.speedNotes.push_back(speedNotes);
		// An interrupted rating may be incomplete, so it does not count as progress and the lists
		// are dropped below.
		if (m_bDead.load()) break;
		m_iProgress = static_cast<int>(i);
	}

	if (m_bDead.load())
		m_results = Results();
	else
		m_bHasResults = true;
	// Set last, after the results are final, because takeResults relies on readiness before it
	// moves them.
	m_bAsyncReady = true;
}
