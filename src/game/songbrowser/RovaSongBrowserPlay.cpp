// From selection to play: previewing a difficulty, starting the play, and the two star
// calculators.
//
// Stand-in until issue 42 builds it: a selection goes straight to the browser's own beatmap (and
// plays when asked), and the star calculators are never armed; stopping them works already, as the
// destructor needs it.
#include "songbrowser/RovaSongBrowser.h"

#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "play/RovaBeatmap.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"

// Until the carousel's selection is built: the browser's own beatmap (made once) selects the
// difficulty and, when asked, plays it.
void RovaSongBrowser::onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play) {
	// The walk back through earlier picks follows every change of the selected difficulty.
	if (difficulty != nullptr && difficulty != m_selectedDifficulty) m_previousRandomBeatmaps.push_back(difficulty);
	m_selectedDifficulty = difficulty;
	if (m_ownBeatmap == nullptr) m_ownBeatmap = std::make_unique<RovaBeatmap>(m_rova);
	m_selectedBeatmap = m_ownBeatmap.get();
	m_selectedBeatmap->selectDifficulty(difficulty);
	if (play) {
		m_rova->onBeforePlayStart();
		if (m_selectedBeatmap->play()) {
			m_bPlaying = true;
			m_rova->onPlayStart();
		}
	}
	// The selected difficulty's scores.
	rebuildScoreButtons();
}

RovaDatabaseBeatmap *RovaSongBrowser::getSelectedDifficulty() const {
	if (m_selectedDifficulty != nullptr) return m_selectedDifficulty;
	return m_selectedBeatmap != nullptr ? m_selectedBeatmap->getSelectedDifficulty() : nullptr;
}

void RovaSongBrowser::onPlayEnd(bool quit) {
	m_iPlayEnds++;
	m_bLastPlayEndWasQuit = quit;
	m_bPlaying = false;
	// A finished play may have added a score: the list and the selected difficulty's grade.
	if (!quit) {
		rebuildScoreButtons();
		if (auto *selected = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(findSelectedCarouselButton())) selected->updateGrade();
	}
}

void RovaSongBrowser::resumePreview() {
	if (m_selectedBeatmap != nullptr) m_selectedBeatmap->reselect();
}
void RovaSongBrowser::recalculateStarsForSelectedBeatmap(bool force) {
	(void)force;
	m_iStarRecalculations++;
}
void RovaSongBrowser::restartDynamicStarCalculator(bool force) { (void)force; }

// Stops the selected difficulty's calculation: true once no run of it is left on a loader thread.
// Without noWait it waits up to 20 seconds for a running one to return.
bool RovaSongBrowser::stopDynamicStarCalculator(bool noWait) {
	RovaDatabaseBeatmapStarCalculator *calc = m_dynamicStarCalculator;
	if (calc == nullptr) return true;
	if (calc->isDead()) return !engine->getResourceManager()->isLoadingResource(calc) || calc->isAsyncReady();
	calc->kill();
	if (noWait) return calc->isAsyncReady();
	const double start = engine->getTimeRunning();
	while (!calc->isAsyncReady()) {
		engine->sleep(1);
		if (engine->getTimeRunning() - start > 20.0) {
			Engine::debugLog("WARNING: Ignoring stuck DynamicStarCalculator thread!\n");
			break;
		}
	}
	return calc->isAsyncReady();
}

// Stops the calculation over the library, waiting (spinning) up to 2 seconds for a running one.
void RovaSongBrowser::stopBackgroundStarCalculator() {
	RovaDatabaseBeatmapStarCalculator *calc = m_backgroundStarCalculator;
	if (calc == nullptr || calc->isDead()) return;
	calc->kill();
	const double start = engine->getTimeRunning();
	while (!calc->isAsyncReady()) {
		if (engine->getTimeRunning() - start > 2.0) {
			Engine::debugLog("WARNING: Ignoring stuck BackgroundStarCalculator thread!\n");
			break;
		}
	}
}
void RovaSongBrowser::updateBackgroundStarCalculation() {}
