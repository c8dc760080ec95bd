// From selection to play: previewing a difficulty, starting the play (or, in a multiplayer room,
// sending the room its new map), the return from a play, and the two star calculators: the
// dynamic one for the selected difficulty under the current mods and speed, and the background
// one that walks the library and rates what the database has not rated yet.
//
// Both calculators run unmanaged on the resource manager's loader threads. The main thread only
// arms one while it is idle and off the loader queue, reads its results once it is async-ready and
// still alive, and never hands a running one a record: the calculator works from its own copies of
// the file path and the values.
#include "songbrowser/RovaSongBrowser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDatabaseBeatmapStarCalculator.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "play/RovaBeatmap.h"
#include "resources/ResourceManager.h"
#include "screens/RovaModSelector.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "songbrowser/RovaUISongBrowserInfoLabel.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"

extern ConVar rova_songbrowser_dynamic_star_recalc;
extern ConVar rova_debug_background_star_calc;

namespace {

bool isOn(const ConVar *cv) { return cv != nullptr && cv->getBool(); }

// A rating as it is stored: at least 0.0001, so that a rated difficulty never reads as unrated
// again, and a result that is not a finite number counts as that smallest rating.
float storedStars(double stars) {
	if (!std::isfinite(stars) || stars < 0.0001) return 0.0001f;
	return static_cast<float>(std::min(stars, static_cast<double>(FLT_MAX)));
}

// Queues the armed calculator to a loader thread, out of the manager's list.
void startUnmanaged(RovaDatabaseBeatmapStarCalculator *calc) {
	ResourceManager *rm = engine->getResourceManager();
	rm->requestNextLoadAsync();
	rm->requestNextLoadUnmanaged();
	rm->loadResource(calc, true);
}

}  // namespace

// ---- selection and play --------------------------------------------------------------------------

void RovaSongBrowser::onDifficultySelected(RovaDatabaseBeatmap *difficulty, bool play) {
	// 1. and 2. The beatmap is made by the first selection, which must start the preview itself:
	// the new beatmap has no music playing to resume.
	if (m_selectedBeatmap != nullptr) {
		m_selectedBeatmap->deselect();
		if (difficulty != nullptr && m_selectedBeatmap->getSelectedDifficulty() != difficulty) m_previousRandomBeatmaps.push_back(difficulty);
		m_selectedBeatmap->selectDifficulty(difficulty);
	} else {
		m_ownBeatmap = std::make_unique<RovaBeatmap>(m_rova);
		m_selectedBeatmap = m_ownBeatmap.get();
		if (difficulty != nullptr) m_previousRandomBeatmaps.push_back(difficulty);
		m_selectedBeatmap->selectDifficulty(difficulty);
		m_selectedBeatmap->deselect();
		m_selectedBeatmap->reselect();
	}
	if (difficulty != nullptr) {
		// The one left may have been played, which loads its values afresh.
		if (m_selectedDifficulty != difficulty) onSearchNumbersChanged(m_selectedDifficulty);
		m_selectedDifficulty = difficulty;
	}

	// 3.
	if (difficulty != nullptr) m_infoLabel->setFromBeatmap(m_selectedBeatmap, difficulty);

	// 4.
	if (play && difficulty != nullptr) {
		if (parlo.is_in_a_multi_room()) {
			// The room plays what its host picks: the choice goes to the server instead.
			parlo.room.beatmap_name = EngineString::format("%s - %s [%s]", difficulty->artist.toUtf8(), difficulty->title.toUtf8(),
			                                               difficulty->difficultyName.toUtf8());
			parlo.room.beatmap_md5 = difficulty->md5hash;
			parlo.room.beatmap_id = difficulty->beatmapID;
			send_room_packet(MATCH_CHANGE_SETTINGS);
			if (m_rova->getRoom() != nullptr) m_rova->getRoom()->onMapChange(false);
			setVisible(false);
		} else {
			Keyboard *keyboard = engine->getKeyboard();
			if (keyboard != nullptr && keyboard->isControlDown() && m_rova->getModSelector() != nullptr) m_rova->getModSelector()->enableAuto();
			m_rova->onBeforePlayStart();
			// A beatmap that cannot be loaded has said why; the browser stays as it was.
			if (m_selectedBeatmap->play()) {
				m_bPlaying = true;
				setVisible(false);
				m_rova->onPlayStart();
			}
		}
	}

	// 5. The white flash of the selection.
	m_fFlashAlpha = 1.0f;
	anim->moveLinear(&m_fFlashAlpha, 0.0f, 0.55f, 0.0f, true);

	// 6. and 7.
	rebuildScoreButtons();
	m_webButton->setVisible(m_infoLabel->getBeatmapID() > 0);

	// 8. (A room that was handed the pick may have cleared the selection.)
	if (rova_songbrowser_dynamic_star_recalc.getBool() && m_selectedBeatmap != nullptr && m_selectedBeatmap->getSelectedDifficulty() != nullptr)
		restartDynamicStarCalculator(false);
}

RovaDatabaseBeatmap *RovaSongBrowser::getSelectedDifficulty() const {
	if (m_selectedDifficulty != nullptr) return m_selectedDifficulty;
	return m_selectedBeatmap != nullptr ? m_selectedBeatmap->getSelectedDifficulty() : nullptr;
}

void RovaSongBrowser::onPlayEnd(bool quit) {
	m_iPlayEnds++;
	m_bLastPlayEndWasQuit = quit;
	m_bPlaying = false;

	// A finished play may have set a new score and grade.
	if (!quit) {
		rebuildScoreButtons();
		if (auto *difficulty = dynamic_cast<RovaUISongBrowserSongDifficultyButton *>(findSelectedCarouselButton())) difficulty->updateGrade();
	}

	if (m_selectedBeatmap != nullptr && m_selectedBeatmap->getSelectedDifficulty() != nullptr)
		m_infoLabel->setFromBeatmap(m_selectedBeatmap, m_selectedBeatmap->getSelectedDifficulty());
}

void RovaSongBrowser::resumePreview() {
	if (m_selectedBeatmap != nullptr) m_selectedBeatmap->reselect();
}

// ---- the selected difficulty's stars ------------------------------------------------------------

void RovaSongBrowser::recalculateStarsForSelectedBeatmap(bool force) {
	m_iStarRecalculations++;
	if (rova_songbrowser_dynamic_star_recalc.getBool() && m_selectedBeatmap != nullptr && m_selectedBeatmap->getSelectedDifficulty() != nullptr)
		restartDynamicStarCalculator(force);
}

void RovaSongBrowser::restartDynamicStarCalculator(bool force) {
	// 1. Nothing shows the result during a play without one of its three displays; and a run that
	// has not returned yet cannot be re-armed. Both wait for the update's postponed restart.
	const bool shown = isOn(m_rova_draw_scrubbing_timeline_strain_graph_ref) || isOn(m_rova_draw_statistics_perfectpp_ref) ||
	                   isOn(m_rova_draw_statistics_totalstars_ref);
	const auto postpone = [this, force] {
		m_bDynamicStarRecalcRequested = true;
		m_bDynamicStarRecalcForce = m_bDynamicStarRecalcForce || force;
	};
	// A run that has returned may still wait in the loader queue for its main-thread part; it is
	// not released under the resource manager's hands.
	if ((!shown && m_rova != nullptr && m_rova->isInPlayMode()) || !stopDynamicStarCalculator(true) ||
	    engine->getResourceManager()->isLoadingResource(m_dynamicStarCalculator)) {
		postpone();
		return;
	}
	RovaDatabaseBeatmap *difficulty = m_selectedBeatmap != nullptr ? m_selectedBeatmap->getSelectedDifficulty() : nullptr;
	if (difficulty == nullptr) return;

	// 2.
	RovaDatabaseBeatmapStarCalculator *calc = m_dynamicStarCalculator;
	calc->release();
	if (!calc->setBeatmapDifficulty(difficulty, m_selectedBeatmap->getAR(), m_selectedBeatmap->getCS(), m_selectedBeatmap->getOD(),
	                                m_rova->getSpeedMultiplier(), m_rova->getModRelax(), m_rova->getModTD())) {
		postpone();
		return;
	}
	calc->revive();
	startUnmanaged(calc);
}

// Stops the selected difficulty's calculation: true once no run of it is left on a loader thread.
// Without noWait it waits up to 20 seconds for a running one to return.
namespace {

// A killed calculator is done with its loader thread once its job has run out, or when it was
// never queued (or already collected).
bool isOffItsThread(const RovaDatabaseBeatmapStarCalculator *calc) {
	return !engine->getResourceManager()->isLoadingResource(calc) || calc->isAsyncReady();
}

}  // namespace

bool RovaSongBrowser::stopDynamicStarCalculator(bool noWait) {
	RovaDatabaseBeatmapStarCalculator *calc = m_dynamicStarCalculator;
	if (calc == nullptr) return true;
	if (calc->isDead()) {
		if (noWait) return isOffItsThread(calc);
	} else {
		calc->kill();
		if (noWait) return calc->isAsyncReady();
	}
	// Killed before, without waiting, it may still run: the wait covers that case too.
	const double start = engine->getTimeRunning();
	while (!isOffItsThread(calc)) {
		engine->sleep(1);
		if (engine->getTimeRunning() - start > 20.0) {
			Engine::debugLog("WARNING: Ignoring stuck DynamicStarCalculator thread!\n");
			break;
		}
	}
	return isOffItsThread(calc);
}

// ---- the library walk ---------------------------------------------------------------------------

// Stops the calculation over the library, waiting up to 2 seconds for a running one to return.
// The wait yields the processor to the loader thread it waits for.
void RovaSongBrowser::stopBackgroundStarCalculator() {
	RovaDatabaseBeatmapStarCalculator *calc = m_backgroundStarCalculator;
	if (calc == nullptr) return;
	calc->kill();
	const double start = engine->getTimeRunning();
	while (!isOffItsThread(calc)) {
		engine->sleep(0);
		if (engine->getTimeRunning() - start > 2.0) {
			Engine::debugLog("WARNING: Ignoring stuck BackgroundStarCalculator thread!\n");
			break;
		}
	}
}

// One step of the walk over the library: picks a finished result up, then rates the first unrated
// difficulty of the current set, or moves on to the next set when it has none (a set without
// difficulties included). One calculation runs at a time.
void RovaSongBrowser::updateBackgroundStarCalculation() {
	const int n = static_cast<int>(m_beatmapSets.size());
	if (n == 0) return;
	const auto advance = [this, n] { m_iBackgroundStarIndex = (m_iBackgroundStarIndex + 1 >= 0 && m_iBackgroundStarIndex + 1 < n) ? m_iBackgroundStarIndex + 1 : 0; };

	// 1.
	if (m_iBackgroundStarIndex < 0 || m_iBackgroundStarIndex >= n) {
		advance();
		return;
	}

	// 2.
	RovaDatabaseBeatmapStarCalculator *calc = m_backgroundStarCalculator;
	if (!calc->isDead() && calc->isAsyncReady()) {
		if (RovaDatabaseBeatmap *d = calc->getBeatmapDifficulty()) {
			d->starsNoMod = storedStars(calc->getTotalStars());
			const int objects = calc->getNumObjects(), circles = calc->getNumCircles(), spinners = calc->getNumSpinners();
			d->numObjects = objects;
			d->numCircles = circles;
			d->numSliders = std::max(0, objects - circles - spinners);
			d->numSpinners = spinners;
			d->lengthMS = std::max(d->lengthMS, static_cast<uint32_t>(std::max(0, calc->getLengthMS())));
			onSearchNumbersChanged(d);
			updateSongButtonGroups(d);
			if (m_backgroundStarSet != nullptr) m_backgroundStarSet->updateSetHeuristics();
		}
		calc->kill();
	}

	// 3.
	RovaDatabaseBeatmap *set = m_beatmapSets[static_cast<size_t>(m_iBackgroundStarIndex)];
	RovaDatabaseBeatmap *unrated = nullptr;
	if (set != nullptr)
		for (RovaDatabaseBeatmap *difficulty : set->getDifficulties())
			if (difficulty != nullptr && difficulty->starsNoMod <= 0.0f) {
				unrated = difficulty;
				break;
			}
	if (unrated == nullptr) {
		advance();
		return;
	}

	m_fStarTextUntil = static_cast<float>(engine->getTime() + 0.1);
	// Busy, or a stopped run has not returned from its loader thread yet.
	if (!calc->isDead() || engine->getResourceManager()->isLoadingResource(calc)) return;
	if (rova_debug_background_star_calc.getBool()) Engine::debugLog("diffToCalc = %s\n", unrated->filePath.c_str());
	calc->release();
	if (!calc->setBeatmapDifficulty(unrated, unrated->AR, unrated->CS, unrated->OD, 1.0f, false, false)) return;
	calc->revive();
	m_backgroundStarSet = set;
	startUnmanaged(calc);
}
