// The beatmap being played: construction, the play start and its load errors, watching a replay,
// the music, the waiting phase, pause, continue, restart, stop, the fail rule and the automatic end.
#include "play/RovaBeatmap.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AnimationHandler.h"
#include "Engine.h"
#include "KeyboardEvent.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaBackgroundStarCacheLoader.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaCircle.h"
#include "play/RovaSlider.h"
#include "play/RovaHitObject.h"
#include "play/RovaSpinner.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// One name for the music in the resource manager; loadMusic finds an already loaded sound by it
// when the instance ID is above 1.
constexpr const char *MUSIC_RESOURCE_NAME = "ROVA_BEATMAP_MUSIC";
constexpr Color ERROR_RED = 0xffff0000;

ConVar *lookUp(const char *name) { return convar->getConVarByName(name, false); }

// A missing setting counts as a volume of 0.4.
float musicVolume(const ConVar *ref) { return ref != nullptr ? ref->getFloat() : 0.4f; }

// Whether the music file lies inside the beatmap folder as a regular file: no absolute name, no
// step out of the folder, no link leading elsewhere.
bool isMusicFileInsideFolder(const std::string &folder, const std::string &audioFileName) {
	namespace fs = std::filesystem;
	if (audioFileName.empty() || folder.empty()) return false;
	const fs::path name(audioFileName);
	if (name.is_absolute()) return false;
	// Any ".." is refused, even one that would end up inside the folder again.
	for (const fs::path &part : name)
		if (part == "..") return false;
	std::error_code ec;
	// Both paths are resolved through their links before they are compared, so a link inside the
	// folder that points elsewhere shows its real place.
	const fs::path base = fs::weakly_canonical(fs::path(folder), ec);
	if (ec) return false;
	const fs::path full = fs::weakly_canonical(fs::path(folder) / name, ec);
	if (ec || !fs::is_regular_file(full, ec)) return false;
	// Compares whole path components, not characters: the file is inside when all of the folder's
	// components lead its path. A folder "a/b" therefore does not match a file in "a/bc".
	const auto mismatch = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
	return mismatch.first == base.end();
}

}  // namespace

RovaBeatmap::RovaBeatmap(Rova *app) : m_rova(app) {
	// The settings are looked up once and the pointers kept. A name that is not registered may
	// leave a null pointer, which is why the readers test for it.
	m_rova_volume_music_ref = lookUp("rova_volume_music");
	m_rova_draw_hud_ref = lookUp("rova_draw_hud");
	m_rova_mod_fprova_ref = lookUp("rova_mod_fprova");
	m_rova_debug_ref = lookUp("rova_debug");
	m_rova_draw_statistics_pp_ref = lookUp("rova_draw_statistics_pp");
	m_rova_draw_statistics_livestars_ref = lookUp("rova_draw_statistics_livestars");
	m_starCacheLoader = new RovaBackgroundStarCacheLoader();
}

RovaBeatmap::~RovaBeatmap() {
	// The animation handler works on the addresses of these members, so their animations must go
	// before the members do.
	if (anim != nullptr) {
		anim->deleteExistingAnimation(&m_fBreakBackgroundFade);
		anim->deleteExistingAnimation(&m_fFailAnim);
	}
	// The job is told to stop before its loader is handed over for destruction. Without a resource
	// manager the loader is deleted directly.
	interruptStarCacheLoader();
	if (engine != nullptr && engine->getResourceManager() != nullptr)
		engine->getResourceManager()->destroyResource(m_starCacheLoader);
	else
		delete m_starCacheLoader;
	unloadObjects();
}

RovaSkin *RovaBeatmap::getSkin() const { return m_rova != nullptr ? m_rova->getSkin() : nullptr; }

void RovaBeatmap::onKeyDown(KeyboardEvent &e) {
	if (engine->getKeyboard()->isControlDown() && e.getKeyCode() == 'O' && m_rova != nullptr) {
		m_rova->toggleOptionsMenu();
		e.consume();
	}
}

// ---- play start -------------------------------------------------------------------------------

void RovaBeatmap::unloadObjects() {
	// m_hitObjects owns the objects. The end-time list holds the same pointers, so both are
	// emptied together and none is left dangling.
	for (RovaHitObject *object : m_hitObjects) delete object;
	m_hitObjects.clear();
	m_hitObjectsSortedByEndTime.clear();
	m_misaimObjects.clear();
	m_breaks.clear();
	m_iCurrentBreakIndex = -1;
	m_clicks.clear();
	m_currentHitObject = nullptr;
}

// Sets up a play of the selected difficulty and leaves it in the waiting phase; updateWaiting
// starts the music later. False without a selection or when the load fails, and by then the
// previous objects and score are already gone.
bool RovaBeatmap::play() {
	if (m_selectedDifficulty == nullptr) return false;

	unloadObjects();
	resetScore();
	// The metrics are refreshed before the load, which is handed this beatmap.
	updatePlayfieldMetrics();
	updateHitobjectMetrics();
	m_bIsPreloadingSliderBuffers = false;

	RovaDatabaseBeatmap::GameplayLoadResult result = RovaDatabaseBeatmap::load(m_selectedDifficulty, this);
	if (result.errorCode != RovaDatabaseBeatmap::LOAD_RESULT_OK) {
		// What failed, as the notification and the log line say it.
		static const char *const reasons[] = {nullptr,
		                                      "Couldn't load beatmap metadata",
		                                      "Couldn't load beatmap file",
		                                      "No timingpoints in beatmap",
		                                      "No hitobjects in beatmap",
		                                      "Too many hitobjects in beatmap"};
		// The error code is the index into the table, so code 3 shows "Error: No timingpoints in
		// beatmap :(". A code outside 1 to 5 fails without a message.
		if (result.errorCode >= 1 && result.errorCode <= 5) {
			const char *reason = reasons[result.errorCode];
			engine->debugLog("Rova Error: %s %s\n", reason, m_selectedDifficulty->filePath.c_str());
			if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
				m_rova->getNotificationOverlay()->addNotification(EngineString::format("Error: %s :(", reason), ERROR_RED);
		}
		return false;
	}

	// The objects, in the load's order (circles, sliders, spinners); sliders join with their own
	// kind.
	for (const RovaDatabaseBeatmap::HitCircleData &h : result.hitcircles)
		m_hitObjects.push_back(new RovaCircle(h.x, h.y, h.time, h.sampleType, h.comboNumber, false, h.colorCounter, h.colorOffset, this));
	m_bSliderVertexBudgetLogged = false;
	for (const RovaDatabaseBeatmap::SliderData &s : result.sliders)
		m_hitObjects.push_back(new RovaSlider(s.type, s.repeat, s.pixelLength, s.points, s.hitSounds, s.ticks, s.sliderTime,
		                                      s.sliderTimeWithoutRepeats, s.time, s.sampleType, s.comboNumber, false, s.colorCounter,
		                                      s.colorOffset, this));
	for (const RovaDatabaseBeatmap::SpinnerData &sp : result.spinners)
		m_hitObjects.push_back(new RovaSpinner(sp.x, sp.y, sp.time, sp.sampleType, false, sp.endTime, this));
	m_iRandomSeed = result.randomSeed;
	m_iMaxPossibleCombo = result.maxPossibleCombo;
	m_iScoreV2ComboPortionMaximum = result.scoreV2ComboPortionMaximum;
	for (const RovaDatabaseBeatmap::BreakData &b : result.breaks) m_breaks.push_back({b.startTime, b.endTime});

	// File order by time, construction order on ties.
	std::stable_sort(m_hitObjects.begin(), m_hitObjects.end(), [](const RovaHitObject *a, const RovaHitObject *b) {
		if (a->getTime() != b->getTime()) return a->getTime() < b->getTime();
		return a->getSortIndex() < b->getSortIndex();
	});
	// An object ends its combo when it is the last one or the next has number 1: in 1 2 3 1 2 the
	// third and the fifth do. This needs the time order from the sort above and must run before
	// the two renumbering steps below overwrite the numbers.
	for (size_t i = 0; i < m_hitObjects.size(); i++)
		m_hitObjects[i]->setIsEndOfCombo(i + 1 == m_hitObjects.size() || m_hitObjects[i + 1]->getComboNumber() == 1);
	if (!m_hitObjects.empty() && rova_show_approach_circle_on_first_hidden_object.getBool()) m_hitObjects[0]->setForceDrawApproachCircle(true);
	if (rova_ignore_beatmap_combo_numbers.getBool()) {
		// Numbers run on through the whole beatmap without restarting at a new combo; spinners
		// neither get nor use up a number.
		int number = 1;
		for (RovaHitObject *object : m_hitObjects)
			if (!object->isSpinner()) object->setComboNumber(number++);
	}
	if (const int max = rova_number_max.getInt(); max > 0) {
		for (RovaHitObject *object : m_hitObjects) {
			// Wraps into 1 to max, never 0: with a max of 9, number 9 stays 9, 10 becomes 1 and 18
			// becomes 9. A max of zero or less turns this off.
			const int wrapped = object->getComboNumber() % max;
			object->setComboNumber(wrapped == 0 ? max : wrapped);
		}
	}

	if (RovaSkin *skin = getSkin()) skin->beatmapComboColors = result.combocolors;

	// A second order over the same objects. A slider from 1000 to 3000 comes after a circle at
	// 2000 here, and pause() takes the last entry as the object that finishes last.
	m_hitObjectsSortedByEndTime = m_hitObjects;
	std::sort(m_hitObjectsSortedByEndTime.begin(), m_hitObjectsSortedByEndTime.end(), [](const RovaHitObject *a, const RovaHitObject *b) {
		if (a->getEndTime() != b->getEndTime()) return a->getEndTime() < b->getEndTime();
		return a->getSortIndex() < b->getSortIndex();
	});

	if (rova_stacking.getBool()) {
		// Stacking starts from fresh metrics and a stack of 0 on each object, so nothing carries
		// over into the calculation.
		updateHitobjectMetrics();
		engine->debugLog("RovaBeatmap: Calculating stacks ...\n");
		for (RovaHitObject *object : m_hitObjects) object->setStack(0);
		calculateStacks();
	}
	computeDrainRate();

	// Slider bodies are built over the first frames; until then the play counts as loading.
	m_bIsPreloadingSliderBuffers = true;
	m_iPreloadIndex = 0;
	m_fPPLiveTimeoutTime = engine->getTimeRunning() + rova_pp_live_timeout.getFloat();
	restartStarCacheLoader();

	// The music is loaded again for every play.
	if (m_rova == nullptr || m_rova->getInstanceID() < 2) {
		if (m_music != nullptr) {
			engine->getSound()->stop(m_music);
			engine->getResourceManager()->destroyResource(m_music);
		}
	}
	// An instance with ID 2 or higher merely borrows the sound, so it drops the pointer without
	// destroying it. The null pointer also keeps loadMusic from returning early with the old
	// sound.
	m_music = nullptr;
	loadMusic(true);
	if (m_music != nullptr) m_music->setLoop(false);

	m_bIsPaused = false;
	m_bContinueScheduled = false;
	m_bIsInBreak = rova_background_fade_after_load.getBool();
	// A fade still running would overwrite the start value set below.
	anim->deleteExistingAnimation(&m_fBreakBackgroundFade);
	m_iLastSectionPassTime = -1;
	m_fSectionPassAlpha = m_fSectionFailAlpha = 0.0f;
	m_fBreakBackgroundFade = rova_background_fade_after_load.getBool() ? 1.0f : 0.0f;
	if (m_music != nullptr && m_music->isReady()) m_music->setPositionMS(0);

	// Waiting and playing are both true from here until updateWaiting ends the wait. The end time
	// of now is no real delay yet: updateWaiting moves it forward while anything is loading.
	m_bIsWaiting = true;
	m_iCurMusicPos = 0;
	m_fWaitEndTime = engine->getTimeRunning();
	m_bIsPlaying = true;
	// watch() relies on play() returning first and sets this flag again afterwards.
	m_bIsWatchingReplay = false;
	m_bMatchLoadCompleteSent = false;
	return true;
}

// Returns everything a single attempt collects to its starting state: recording, keys, health,
// score and fail state. Both a new play and a restart go through here; the hit objects are not
// touched.
void RovaBeatmap::resetScore() {
	m_bVanilla = convar->isVanilla();
	m_replayFrames.clear();
	// A recording opens with these two fixed frames, so it is never empty when the first real
	// frame arrives.
	m_replayFrames.push_back({-1, 0, 256.0f, -500.0f, 0});
	m_replayFrames.push_back({-1, -1, 256.0f, -500.0f, 0});
	m_iLastReplayFrameTime = -1;
	m_fLastReplayFrameEngineTime = engine->getTimeRunning();
	m_iCurrentKeys = 0;
	m_iLastReplayFrameKeys = 0;
	m_fHealth = 1.0;
	m_iWatchedFrameIndex = 0;
	m_iWatchedKeys = 0;
	m_iCurMusicPos = 0;
	m_iJudgingTime = 0;
	m_bFailed = false;
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fFailAnim);
	// 1 means not failing; fail() runs this value down to 0.
	m_fFailAnim = 1.0f;
	if (m_rova != nullptr) {
		if (m_rova->getScore() != nullptr) m_rova->getScore()->reset();
		if (m_rova->getHUD() != nullptr) m_rova->getHUD()->resetScoreboard();
	}
	m_bAllowFirstComboBreakSound = true;
}

bool RovaBeatmap::watch(const RovaDatabase::Score &score, double startPercent) {
	// Two frames are what resetScore puts at the start of a recording, so a replay needs at least
	// one more.
	if (score.replay.size() < 3) return false;
	// The replay plays under its own mods (the application reads them while it is watched).
	if (m_rova != nullptr) m_rova->setReplayModsLegacy(score.modsLegacy);
	// Mods and player are set before the overload below calls play(), which reads the speed and
	// the difficulty values during its setup.
	if (m_rova != nullptr) m_rova->setWatchedPlayer(EngineString(score.playerName.c_str()), score.playerId);
	return watch(score.replay, startPercent);
}

bool RovaBeatmap::watch(const std::vector<RovaReplayFile::Frame> &frames, double startPercent) {
	if (frames.size() < 3) return false;

	// A play still running is dropped here without stop(), so this path does not save its score.
	m_bIsPlaying = false;
	m_bIsPaused = false;
	m_bContinueScheduled = false;
	interruptStarCacheLoader();
	unloadObjects();
	m_bIsWatchingReplay = true;
	if (m_rova != nullptr) m_rova->onBeforePlayStart();
	if (!play()) return false;

	// Set a second time because play() clears it. The first time, above, makes it visible to
	// onBeforePlayStart.
	m_bIsWatchingReplay = true;
	// Copied after play() has succeeded; resetScore has already put the frame index back to 0.
	m_watchedReplayFrames = frames;
	if (RovaSongBrowser *browser = m_rova != nullptr ? m_rova->getSongBrowser() : nullptr) {
		browser->setHasSelectedAndIsPlaying(true);
		browser->setVisible(false);
	}
	// Seeking comes after play() because it needs the loaded objects and music.
	seekPercent(startPercent);
	if (m_rova != nullptr) m_rova->onPlayStart();
	return true;
}

// ---- music ------------------------------------------------------------------------------------

void RovaBeatmap::loadMusic(bool prescan) {
	// An instance with ID above 1 does not load the file itself but takes the sound registered
	// under the shared name. No volume or speed is set on it here.
	if (m_rova != nullptr && m_rova->getInstanceID() > 1) {
		m_music = engine->getResourceManager()->getSound(MUSIC_RESOURCE_NAME);
		return;
	}
	m_iMusicNotReadyCount = 0;
	if (m_selectedDifficulty == nullptr) return;

	const std::string &path = m_selectedDifficulty->fullSoundFilePath;
	// The same file, already loaded, is kept as it is, so a repeated call costs nothing.
	if (m_music != nullptr && m_music->getFilePath() == path && m_music->isReady()) return;

	if (m_music != nullptr) {
		// Stopped before it is destroyed, so the sound engine is not left playing a freed sound.
		engine->getSound()->stop(m_music);
		engine->getResourceManager()->destroyResource(m_music);
		m_music = nullptr;
	}

	// Only a regular file inside the beatmap's own folder is opened as its music.
	if (!isMusicFileInsideFolder(m_selectedDifficulty->folder, m_selectedDifficulty->audioFileName)) return;

	m_music = engine->getResourceManager()->loadSoundAbs(EngineString(path.c_str()), MUSIC_RESOURCE_NAME, true, false, false, false, prescan);
	if (m_music == nullptr) return;
	m_music->setVolume(musicVolume(m_rova_volume_music_ref));
	m_fMusicFrequency = m_music->getFrequency();
	if (m_rova != nullptr) m_music->setSpeed(m_rova->getSpeedMultiplier());
}

// Forgets the music, and destroys it too unless the instance ID is 2 or higher, in which case the
// sound is borrowed.
void RovaBeatmap::unloadMusic() {
	if (m_music == nullptr) return;
	if (m_rova == nullptr || m_rova->getInstanceID() < 2) {
		engine->getSound()->stop(m_music);
		engine->getResourceManager()->destroyResource(m_music);
	}
	m_music = nullptr;
}

// ---- waiting, continue, restart ---------------------------------------------------------------------

bool RovaBeatmap::isLoadingItself() const {
	// Three things hold the start back: the music's asynchronous load, the slider bodies, and the
	// star job. The job counts only while one of the statistics that use it is shown.
	if (m_music != nullptr && !m_music->isAsyncReady()) return true;
	if (m_bIsPreloadingSliderBuffers) return true;
	return isLiveStarsDrawn() && isStarCacheLoading();
}

bool RovaBeatmap::isLoading() const {
	if (isLoadingItself()) return true;
	// In a multiplayer match a client that has finished loading still counts as loading until
	// everyone in the room has.
	return parlo.is_playing_a_multi_map() && !parlo.room.all_players_loaded;
}

void RovaBeatmap::updateWaiting() {
	const double now = engine->getTimeRunning();
	const long earlyNoteTime = rova_early_note_time.getInt();
	if (isLoading()) {
		// Moved forward on every call while loading, so the wait is measured from the end of
		// loading and not from the play start.
		m_fWaitEndTime = now;
		// Gives the player time before an early first object. With an early note time of 1000 and
		// the first object at 300 ms, the music starts one second after loading ends. A quick
		// restart gets no such extension here.
		if (!m_bIsQuickRestart && !m_hitObjects.empty() && m_hitObjects[0]->getTime() < earlyNoteTime)
			m_fWaitEndTime = now + rova_early_note_time.getFloat() / 1000.0f;
		return;
	}
	// A pause holds the wait even after its time has passed.
	if (now <= m_fWaitEndTime || m_bIsPaused) return;

	m_bIsWaiting = false;
	m_bIsPlaying = true;
	if (m_music != nullptr) {
		engine->getSound()->play(m_music);
		m_music->setPositionMS(0);
		m_music->setVolume(musicVolume(m_rova_volume_music_ref));
		if (m_rova != nullptr) m_music->setSpeed(m_rova->getSpeedMultiplier());
		const long quickRetryTime = rova_quick_retry_time.getInt();
		// A quick restart skips a long intro. With a retry time of 2000 and the first object at
		// 5000, the music begins at 3000; a first object at 1500 leaves it at 0.
		if (m_bIsQuickRestart && !m_hitObjects.empty() && m_hitObjects[0]->getTime() > quickRetryTime)
			m_music->setPositionMS(static_cast<unsigned long>(std::max(0L, m_hitObjects[0]->getTime() - quickRetryTime)));
	}
	// Cleared after its last use here, so the next ordinary wait is not treated as quick.
	m_bIsQuickRestart = false;
	m_bWasSeeked = true;
	onModUpdate(false, false);
}

void RovaBeatmap::updateContinue() {
	// A pause during the waiting phase needs no click to continue. The music is not started here
	// because updateWaiting does that when the wait ends.
	if (!m_bIsPaused && m_bIsWaiting) {
		m_bContinueScheduled = false;
		m_bContinueClick = false;
		m_bIsPlaying = true;
		// Clicks collected up to now are thrown away, so the one that resumes the play is not
		// judged as a hit.
		m_clicks.clear();
		return;
	}
	if (!m_bContinueClick) return;
	m_bContinueScheduled = false;
	m_bContinueClick = false;
	m_bIsPaused = false;
	if (m_music != nullptr) engine->getSound()->play(m_music);
	m_bIsPlaying = true;
	m_clicks.clear();
}

void RovaBeatmap::handleContinueClick() {
	RovaModSelector *modSelector = m_rova != nullptr ? m_rova->getModSelector() : nullptr;
	// A click over the mod selector belongs to the selector and does not resume the play.
	if (modSelector == nullptr || !modSelector->isMouseInside()) m_bContinueClick = true;
}

bool RovaBeatmap::restart(bool quick) {
	if (RovaSkin *skin = getSkin(); skin != nullptr && skin->failSound != nullptr) engine->getSound()->stop(skin->failSound);
	// A restart is just marked here and carried out by updateScheduledRestart. During the waiting
	// phase there is nothing to rewind, so a paused wait is simply resumed; the false argument
	// keeps pause() from quitting.
	if (!m_bIsWaiting) {
		m_bIsRestartScheduled = true;
		m_bIsQuickRestart = quick;
	} else if (m_bIsPaused) {
		pause(false);
	}
	return true;
}

void RovaBeatmap::resetHitObjects(long curPos) {
	for (RovaHitObject *object : m_hitObjects) {
		// The update brings the object's state to curPos, and the second reset clears whatever
		// that update set off.
		object->onReset(curPos);
		object->update(curPos);
		object->onReset(curPos);
	}
	if (m_rova != nullptr && m_rova->getHUD() != nullptr) m_rova->getHUD()->resetHitErrorBar();
}

// Carries out a restart marked by restart() and returns true when it did. The objects and the
// music stay loaded and are rewound, which is what sets it apart from a new play().
bool RovaBeatmap::updateScheduledRestart() {
	if (!m_bIsRestartScheduled) return false;
	m_bIsRestartScheduled = false;

	resetScore();
	// A time before the start of the music, so objects near 0 are still ahead.
	resetHitObjects(-1000);

	const double now = engine->getTimeRunning();
	m_bIsWaiting = true;
	m_fWaitEndTime = now;
	if (!m_hitObjects.empty() && m_hitObjects[0]->getTime() < rova_early_note_time.getInt())
		m_fWaitEndTime = now + rova_early_note_time.getFloat() / 1000.0f;

	// The frequency is set to 0 as in cancelFailing, so a restart in the middle of failing begins
	// with the same music state.
	if (m_music != nullptr) {
		if (m_music->isPlaying()) engine->getSound()->pause(m_music);
		m_music->setFrequency(0.0f);
		m_music->setLoop(false);
	}
	m_bIsPaused = false;
	m_bContinueScheduled = false;
	m_bIsInBreak = false;
	anim->deleteExistingAnimation(&m_fBreakBackgroundFade);
	m_fBreakBackgroundFade = 0.0f;
	m_iLastSectionPassTime = -1;
	m_fSectionPassAlpha = m_fSectionFailAlpha = 0.0f;

	onModUpdate(true, true);
	// Comes after onModUpdate, so the start position stands whatever that call did to the music.
	if (m_music != nullptr) m_music->setPositionMS(0);
	m_iCurMusicPos = 0;
	m_bIsPlaying = true;
	return true;
}

// ---- pause and stop -------------------------------------------------------------------------------

void RovaBeatmap::recordPause() {
	engine->debugLog("RovaBeatmap::onPaused()\n");
	// While a continue is still pending, the position from the first pause is kept, since the
	// cursor may have moved since then.
	if (!m_bContinueScheduled) {
		m_vContinuePos = (m_bIsWatchingReplay && !m_bIsPaused) ? m_vReplayCursor : engine->getMouse()->getPos();
		// With this mod on, the position is the point 256, 192 in beatmap coordinates instead of
		// the cursor.
		if (rova_mod_fps.getBool()) m_vContinuePos = rovaCoords2Pixels(Vector2(256.0f, 192.0f));
	}
}

// Toggles the pause. A running play is paused or ended, a paused one resumes at once or waits for
// a click, and in the remaining case the pause flag is flipped.
void RovaBeatmap::pause(bool quitIfWaiting) {
	if (m_selectedDifficulty == nullptr) return;
	const double now = engine->getTimeRunning();
	// Ignored for five seconds after the music has finished. A negative time means it has not
	// finished.
	if (m_fMusicFinishedEngineTime >= 0.0 && now < m_fMusicFinishedEngineTime + 5.0) return;

	const bool continueWasScheduled = m_bContinueScheduled;
	if (m_bIsPlaying) {
		const RovaHitObject *last = m_hitObjectsSortedByEndTime.empty() ? nullptr : m_hitObjectsSortedByEndTime.back();
		if (m_bIsWaiting && quitIfWaiting) {
			stop(true);
			return;
		}
		// Once the last object is done, a pause ends the play as completed. With an end time of
		// 60000 and a skip time of 400, that holds from 60401 on.
		if (last != nullptr && last->isFinished() && last->getEndTime() + rova_end_skip_time.getInt() < m_iCurMusicPos &&
		    rova_end_skip.getBool()) {
			stop(false);
			return;
		}
		if (m_music != nullptr) engine->getSound()->pause(m_music);
		m_bIsPlaying = false;
		m_bIsPaused = true;
		if (!continueWasScheduled) recordPause();
	} else if (m_bIsPaused && !m_bContinueScheduled) {
		// These plays resume at once, because the player does not have to put the cursor back
		// where it was.
		const bool autoResume = (m_rova != nullptr && (m_rova->getModAuto() || m_rova->getModAutopilot())) || m_bIsSkippable ||
		                        m_bIsWatchingReplay;
		if (autoResume) {
			// During the waiting phase the music has not begun, and updateWaiting will start it.
			if (!m_bIsWaiting && m_music != nullptr) engine->getSound()->play(m_music);
			m_bIsPlaying = true;
			m_bIsPaused = false;
		} else {
			m_bIsPaused = false;
			// The play stays stopped until updateContinue sees a click; an older click is cleared
			// so that it cannot resume the play by itself.
			m_bContinueScheduled = true;
			m_bContinueClick = false;
		}
	} else {
		// Reached when a continue is pending, for example: the first call pauses again and the
		// next goes back to waiting for the click. The pending continue itself is kept.
		m_bIsPaused = !m_bIsPaused;
		if (m_bIsPaused && !continueWasScheduled) recordPause();
	}

	// Pausing in the middle of failing freezes the fail value where it stands, so cancelFailing
	// can still work from it.
	if (m_bFailed) anim->deleteExistingAnimation(&m_fFailAnim);
}

void RovaBeatmap::stop(bool quit) {
	if (m_selectedDifficulty == nullptr) return;
	if (RovaSkin *skin = getSkin(); skin != nullptr && skin->failSound != nullptr) engine->getSound()->stop(skin->failSound);
	m_bContinueScheduled = false;
	m_bIsPlaying = false;
	m_bIsPaused = false;
	// The job is stopped first, so it does not run on while the play is taken apart.
	interruptStarCacheLoader();

	// Runs while the replay flag, the watched frames and the objects are still in place; the lines
	// below clear them.
	saveAndSubmitScore(quit);

	m_bIsWatchingReplay = false;
	m_watchedReplayFrames.clear();
	unloadObjects();

	if (m_rova == nullptr) return;
	// Three endings: alone, the application is told directly; leaving a match counts as a quit;
	// finishing a match sends the final score and then the completion packet, without calling
	// onPlayEnd here.
	if (!parlo.is_playing_a_multi_map()) {
		m_rova->onPlayEnd(quit, false);
	} else if (quit) {
		m_rova->onPlayEnd(true, false);
	} else {
		// The last frame carries the final totals, however soon after the one before.
		if (m_rova->getRoom() != nullptr) m_rova->getRoom()->onClientScoreChange(true);
		send_empty_packet(MATCH_COMPLETE);
	}
}

// Handles health running out. Watching a replay, having failed already, or playing online with
// relax makes it do nothing.
void RovaBeatmap::fail() {
	if (m_bFailed || m_bIsWatchingReplay) return;
	if (parlo.is_online() && m_rova != nullptr && m_rova->getModRelax()) return;
	RovaScore *score = m_rova != nullptr ? m_rova->getScore() : nullptr;

	// Alone and with drain kill on, the play really fails: the fail value runs from 1 to 0 over
	// the fail time. Otherwise the score is marked dead and the play goes on.
	if (!parlo.is_playing_a_multi_map() && rova_drain_kill.getBool()) {
		if (RovaSkin *skin = getSkin(); skin != nullptr && skin->failSound != nullptr) engine->getSound()->play(skin->failSound);
		m_bFailed = true;
		m_fFailAnim = 1.0f;
		anim->moveLinear(&m_fFailAnim, 0.0f, rova_fail_time.getFloat(), true);
		if (score != nullptr && !score->isDead()) score->setDead(true);
		return;
	}
	if (score != nullptr && score->isDead()) return;
	m_fHealth = 0.0;
	// The notice is skipped if the score has died before, so this is asked before setDead below. A
	// duration of 0 turns it off.
	if (rova_drain_kill_notification_duration.getFloat() > 0.0f && (score == nullptr || !score->hasDied()) && m_rova != nullptr &&
	    m_rova->getNotificationOverlay() != nullptr)
		m_rova->getNotificationOverlay()->addNotification("You have failed, but you can keep playing!", 0xffffffff, false,
		                                                  rova_drain_kill_notification_duration.getFloat());
	if (score != nullptr) score->setDead(true);
}

void RovaBeatmap::cancelFailing() {
	// Can be undone only while the fail value is above 0; once it has run out, the fail stands.
	if (!m_bFailed || m_fFailAnim <= 0.0f) return;
	m_bFailed = false;
	anim->deleteExistingAnimation(&m_fFailAnim);
	m_fFailAnim = 1.0f;
	if (m_music != nullptr) m_music->setFrequency(0.0f);
	if (RovaSkin *skin = getSkin(); skin != nullptr && skin->failSound != nullptr && skin->failSound->isPlaying())
		engine->getSound()->stop(skin->failSound);
}

// ---- live star cache ------------------------------------------------------------------------------

bool RovaBeatmap::isLiveStarsDrawn() const {
	return (m_rova_draw_statistics_pp_ref != nullptr && m_rova_draw_statistics_pp_ref->getBool()) ||
	       (m_rova_draw_statistics_livestars_ref != nullptr && m_rova_draw_statistics_livestars_ref->getBool());
}

bool RovaBeatmap::isStarCacheLoading() const {
	// A killed loader counts as not loading, so it cannot hold up the start.
	return m_starCacheLoader != nullptr && !m_starCacheLoader->isDead() && !m_starCacheLoader->isReady();
}

// Kills a running job and waits for its computation to notice, at most 2 s. A job given up here
// still runs to its end in the background, but a killed job never hands its lists over.
void RovaBeatmap::interruptStarCacheLoader() {
	if (m_starCacheLoader == nullptr || m_starCacheLoader->isDead()) return;
	m_starCacheLoader->kill();
	ResourceManager *resources = engine != nullptr ? engine->getResourceManager() : nullptr;
	// A job that is not in the queue has no computation to wait for.
	if (resources == nullptr || !resources->isLoadingResource(m_starCacheLoader)) return;
	const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	// Either sign ends the wait: the computation is done, or the manager no longer lists the job
	// as loading.
	while (!m_starCacheLoader->isAsyncReady() && resources->isLoadingResource(m_starCacheLoader)) {
		if (std::chrono::steady_clock::now() > giveUp) {
			engine->debugLog("WARNING: Ignoring stuck StarCacheLoader thread!\n");
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

// A new job for the play as set up now: the selected file, the effective values and the speed,
// handed over before it is queued.
void RovaBeatmap::restartStarCacheLoader() {
	// With neither statistic shown no job is started, and the old loader and lists stay as they
	// are.
	if (!isLiveStarsDrawn() || engine == nullptr || engine->getResourceManager() == nullptr) return;
	// Remembers the circle size and speed this job is started for.
	m_fStarCacheHitcircleDiameter = m_fHitcircleDiameter;
	m_fStarCacheSpeed = getSpeedMultiplier();

	// The old job is interrupted before its loader is destroyed, and the new play gets a fresh
	// loader, so nothing of a killed job carries over.
	interruptStarCacheLoader();
	ResourceManager *resources = engine->getResourceManager();
	resources->destroyResource(m_starCacheLoader);
	m_starCacheLoader = new RovaBackgroundStarCacheLoader();
	// The old values belong to the previous settings. The lists stay empty until
	// takeStarCacheResults fills them.
	m_aimStars.clear();
	m_aimSliderFactors.clear();
	m_speedStars.clear();
	m_speedNotes.clear();
	if (m_selectedDifficulty == nullptr) return;

	RovaBackgroundStarCacheLoader::PlaySettings settings;
	settings.filePath = m_selectedDifficulty->filePath;
	settings.AR = getAR();
	settings.CS = getCS();
	settings.OD = getOD();
	settings.speedMultiplier = m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f;
	settings.relax = m_rova != nullptr && m_rova->getModRelax();
	settings.touchDevice = m_rova != nullptr && m_rova->getModTD();
	// If the loader does not accept the settings, nothing is queued.
	if (!m_starCacheLoader->setPlaySettings(settings)) return;
	m_starCacheLoader->revive();
	// Both requests apply to the next load, so no other load may come between them and
	// loadResource.
	resources->requestNextLoadAsync();
	resources->requestNextLoadUnmanaged();
	resources->loadResource(m_starCacheLoader);
}

void RovaBeatmap::takeStarCacheResults() {
	if (m_starCacheLoader == nullptr) return;
	RovaBackgroundStarCacheLoader::Results results;
	// When there is nothing to take, the current lists are left alone; otherwise all four are
	// replaced together, so they belong to the same job.
	if (!m_starCacheLoader->takeResults(results)) return;
	m_aimStars = std::move(results.aimStars);
	m_aimSliderFactors = std::move(results.aimSliderFactor);
	m_speedStars = std::move(results.speedStars);
	m_speedNotes = std::move(results.speedNotes);
}

