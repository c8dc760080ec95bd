// Outside a play the beatmap previews the selected difficulty's music; inside one it seeks. Also
// the small music and progress queries the screens read.
#include <algorithm>

#include "Engine.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaHitObject.h"
#include "play/hud/RovaHUD.h"
#include "screens/RovaMainMenu.h"

// A null difficulty leaves the current selection and its music alone, though the mod update below
// can still run. Otherwise loadMusic has to come before handlePreviewPlay, which returns at once
// when m_music is null.
void RovaBeatmap::selectDifficulty(RovaDatabaseBeatmap *difficulty) {
	if (difficulty != nullptr) {
		m_selectedDifficulty = difficulty;
		loadMusic(false);
		handlePreviewPlay();
	}
	if (rova_beatmap_preview_mods_live.getBool()) onModUpdate(true, true);
}

void RovaBeatmap::reselect() {
	// The position is saved before the music is loaded again. handlePreviewPlay prefers a nonzero
	// m_iPreviewPosition, so the song goes on from where it was and not from its preview point.
	if (m_music != nullptr && m_music->isPlaying()) m_iPreviewPosition = static_cast<int>(m_music->getPositionMS());
	selectDifficulty(m_selectedDifficulty);
}

void RovaBeatmap::deselect() {
	// Zero means nothing is saved, so the next preview falls back to the difficulty's own preview
	// time. m_selectedDifficulty stays set.
	m_iPreviewPosition = 0;
	unloadObjects();
}

void RovaBeatmap::handlePreviewPlay() {
	if (m_music == nullptr) return;
	const unsigned long length = m_music->getLengthMS();
	// Past 95% of the song the preview starts over: with 200000 ms of music, after 190000 ms. The
	// saved position is then dropped, or the restart would land near the end again.
	const bool pastEnd = m_music->isReady() && static_cast<double>(m_music->getPositionMS()) > 0.95 * static_cast<double>(length);
	if ((!m_music->isPlaying() || pastEnd) && m_selectedDifficulty != nullptr) {
		if (pastEnd) m_iPreviewPosition = 0;
		engine->getSound()->stop(m_music);
		if (engine->getSound()->play(m_music)) {
			if (m_music->getFrequency() < m_fMusicFrequency) m_music->setFrequency(m_fMusicFrequency);

			// Started in the main menu the song plays from its beginning, once from the preview point.
			static const ConVarRef startAtPreview("start_first_main_menu_song_at_preview_point");
			// Static, so the first start counts once per program run, whichever beatmap makes it
			// and whether or not the menu is showing.
			static bool firstStart = true;
			const bool menuVisible = m_rova != nullptr && m_rova->getMainMenu() != nullptr && m_rova->getMainMenu()->isVisible();
			const bool usePreview = !menuVisible || (firstStart && startAtPreview.getBool(false));
			firstStart = false;
			if (usePreview) {
				// Three sources in order: the saved position, then a preview time of 0 or more,
				// then 40% into the song, such as 72000 ms of 180000 ms.
				if (m_iPreviewPosition != 0)
					m_music->setPositionMS(static_cast<unsigned long>(m_iPreviewPosition));
				else if (m_selectedDifficulty->previewTime >= 0)
					m_music->setPositionMS(static_cast<unsigned long>(m_selectedDifficulty->previewTime));
				else
					m_music->setPositionMS(static_cast<unsigned long>(0.4 * static_cast<double>(m_music->getLengthMS())));
			} else {
				m_music->setPositionMS(0);
			}
			m_music->setVolume(m_rova_volume_music_ref != nullptr ? m_rova_volume_music_ref->getFloat() : 0.4f);
			if (m_rova != nullptr) m_music->setSpeed(m_rova->getSpeedMultiplier());
		}
	}
	// Set even when the music was already playing, so a changed loop setting takes effect on the
	// next call.
	m_music->setLoop(rova_beatmap_preview_music_loop.getBool());
}

void RovaBeatmap::pausePreviewMusic(bool toggle) {
	if (m_music == nullptr) return;
	if (m_music->isPlaying())
		engine->getSound()->pause(m_music);
	else if (toggle)
		engine->getSound()->play(m_music);
}

bool RovaBeatmap::isPreviewMusicPlaying() const { return m_music != nullptr && m_music->isPlaying(); }

void RovaBeatmap::setVolume(float volume) {
	if (m_music != nullptr) m_music->setVolume(volume);
}

void RovaBeatmap::setSpeed(float speed) {
	if (m_music != nullptr) m_music->setSpeed(speed);
}

// ---- queries -------------------------------------------------------------------------------------------

long RovaBeatmap::getTime() const {
	if (m_music == nullptr || !m_music->isAsyncReady()) return 0;
	return static_cast<long>(m_music->getPositionMS());
}

uint32_t RovaBeatmap::getStartTimePlayable() const {
	// An object before time 0 is clamped first, since a negative value would wrap to a huge
	// unsigned one.
	return m_hitObjects.empty() ? 0 : static_cast<uint32_t>(std::max(0L, m_hitObjects.front()->getTime()));
}

uint32_t RovaBeatmap::getLength() const {
	// Until the music is ready, the length stored with the difficulty stands in for it.
	if (m_music != nullptr && m_music->isAsyncReady()) return static_cast<uint32_t>(m_music->getLengthMS());
	return m_selectedDifficulty != nullptr ? m_selectedDifficulty->lengthMS : 0;
}

uint32_t RovaBeatmap::getLengthPlayable() const {
	if (m_hitObjects.empty()) return getLength();
	// From the first start to the last end: objects from 1000 ms to 91000 ms give 90000.
	return static_cast<uint32_t>(std::max(0L, m_hitObjects.back()->getEndTime() - m_hitObjects.front()->getTime()));
}

// Ratios over a zero length are finished rather than undefined.
float RovaBeatmap::getPercentFinished() const {
	const uint32_t length = m_music != nullptr ? static_cast<uint32_t>(m_music->getLengthMS()) : 0;
	if (m_music == nullptr) return 0.0f;
	if (length == 0) return 1.0f;
	return static_cast<float>(m_iCurMusicPos) / static_cast<float>(length);
}

float RovaBeatmap::getPercentFinishedPlayable() const {
	if (m_bIsWaiting) {
		// Before the music starts, the result is the elapsed share of the lead-in. With an early
		// time of 1500 ms and 0.75 s left, it is 1 - 0.75 / 1.5 = 0.5.
		const double early = rova_early_note_time.getFloat() / 1000.0;
		if (early <= 0.0) return 1.0f;
		return static_cast<float>(1.0 - (m_fWaitEndTime - engine->getTimeRunning()) / early);
	}
	// The share counts from time 0 of the song, not from the first object, and reaches 1 at the
	// last object's end.
	const long end = m_hitObjects.empty() ? (m_music != nullptr ? static_cast<long>(m_music->getLengthMS()) : 0) : m_hitObjects.back()->getEndTime();
	if (end <= 0) return 1.0f;
	return static_cast<float>(m_iCurMusicPos) / static_cast<float>(end);
}

int RovaBeatmap::getMostCommonBPM() const {
	if (m_selectedDifficulty == nullptr) return 0;
	const float speed = m_music != nullptr ? getSpeedMultiplier() : (m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f);
	return static_cast<int>(static_cast<float>(m_selectedDifficulty->mostCommonBPM) * speed);
}

// The floor of 0.05 keeps callers that divide by the speed away from zero.
float RovaBeatmap::getSpeedMultiplier() const { return m_music != nullptr ? std::max(0.05f, m_music->getSpeed()) : 1.0f; }

// ---- seeking -------------------------------------------------------------------------------------------

void RovaBeatmap::seekPercent(double percent) {
	if (m_selectedDifficulty == nullptr || (!m_bIsPlaying && !m_bIsPaused) || m_music == nullptr || m_bFailed) return;

	m_bWasSeeked = true;
	m_fWaitEndTime = 0.0;
	m_music->setPosition(percent);
	m_music->setVolume(m_rova_volume_music_ref != nullptr ? m_rova_volume_music_ref->getFloat() : 0.4f);
	if (m_rova != nullptr) m_music->setSpeed(m_rova->getSpeedMultiplier());

	// The position is read back after the seek, so the objects are reset to where the music really
	// landed.
	resetHitObjects(static_cast<long>(m_music->getPositionMS()));
	resetScore();
	m_iLastSectionPassTime = -1;

	// A seek during the lead-in ends the wait, so the music has to be started here.
	if (m_bIsWaiting) {
		m_bIsWaiting = false;
		m_bIsPlaying = true;
		m_bIsQuickRestart = false;
		engine->getSound()->play(m_music);
		onModUpdate(false, false);
	}

	if (!m_bIsWatchingReplay) {
		engine->debugLog("Disabling score submission due to seeking\n");
		m_bVanilla = false;
	}
}

void RovaBeatmap::seekPercentPlayable(double percent) {
	if (m_selectedDifficulty == nullptr || (!m_bIsPlaying && !m_bIsPaused) || m_music == nullptr || m_bFailed) return;
	// Turns a share of the playable part into a share of the whole song: 0.5 with the last object
	// ending at 90000 of 100000 ms becomes 0.45.
	const double length = static_cast<double>(m_music->getLengthMS());
	if (!m_hitObjects.empty() && length > 0.0) percent = percent * static_cast<double>(m_hitObjects.back()->getEndTime()) / length;
	seekPercent(percent);
}
