// The play's frame: the judging clock from the audible music position, game keys turned into
// clicks, the judging loop with note lock, result dispatch, the live and the watched replay, and
// skipping empty sections.
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "online/ParloSession.h"
#include "play/RovaBeatmap.h"
#include "play/RovaBeatmapSettings.h"
#include "play/RovaHitObject.h"
#include "play/RovaSlider.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// The audio layer's measured output latency, in ms (0 on the disk and dummy drivers).
const ConVarRef rova_universal_offset_hardcoded("rova_universal_offset_hardcoded");

// In seconds, because update compares it with engine->getTimeRunning.
constexpr double REPLAY_FRAME_INTERVAL = 0.01666666666;

}  // namespace

// ---- frame ----------------------------------------------------------------------------------------

void RovaBeatmap::update() {
	// A scheduled continue keeps the frame running even if the play is neither playing nor paused.
	if (!m_bIsPlaying && !m_bIsPaused && !m_bContinueScheduled) return;
	if (m_rova != nullptr && m_rova->getInstanceID() > 1 && m_music == nullptr) return;

	takeStarCacheResults();
	updatePlayfieldMetrics();
	updateHitobjectMetrics();

	if (rova_mod_wobble.getBool()) {
		const float speed = getSpeedMultiplier();
		// Dividing by the speed makes the playfield turn equally fast in real time whatever the
		// music speed. The fixed 20 is the inverse of the 0.05 floor.
		const float f = m_music == nullptr ? 1.0f : (speed < 0.05f ? 20.0f : 1.0f / speed);
		m_fWobbleRotation = std::fmod(rova_mod_wobble_rotation_speed.getFloat() * f * (static_cast<float>(m_iCurMusicPos) / 1000.0f * 30.0f), 360.0f);
	} else {
		m_fWobbleRotation = 0.0f;
	}

	updatePlay();

	// Slider vertex buffers, one object per step for at most 0.01 s a frame.
	if (m_bIsPreloadingSliderBuffers) {
		if (m_iPreloadIndex == 0 && m_rova_debug_ref != nullptr && m_rova_debug_ref->getBool())
			engine->debugLog("RovaBeatmap: Preloading slider vertexbuffers ...\n");
		const double budgetEnd = engine->getTimeRunning() + 0.01;
		// The index survives between frames, so the work goes on where it stopped. Time is checked
		// before each object only, so one slow slider can run past the budget.
		while (m_iPreloadIndex < m_hitObjects.size() && engine->getTimeRunning() < budgetEnd) {
			if (m_hitObjects[m_iPreloadIndex]->isSlider()) static_cast<RovaSlider *>(m_hitObjects[m_iPreloadIndex])->rebuildVertexBuffer(false);
			m_iPreloadIndex++;
		}
		if (m_iPreloadIndex >= m_hitObjects.size()) {
			m_bIsPreloadingSliderBuffers = false;
			engine->debugLog("RovaBeatmap: Preloading done.\n");
		}
	}

	// Our own loading done: the server hears it, and the match waits for the others (isLoading).
	if (parlo.is_playing_a_multi_map() && !m_bMatchLoadCompleteSent && !isLoadingItself()) {
		// The flag is set with the first send, so the packet goes out once until something clears
		// it.
		m_bMatchLoadCompleteSent = true;
		send_empty_packet(MATCH_LOAD_COMPLETE);
	}

	// The lines below work with the current object and clock, so they wait until loading is over.
	if (isLoading()) return;

	if (m_rova != nullptr && (m_rova->getModAuto() || m_rova->getModAutopilot())) updateAutoCursorPos();

	m_bIsSpinnerActive = m_currentHitObject != nullptr && m_currentHitObject->isSpinner() && m_currentHitObject->getTime() < m_iJudgingTime &&
	                     m_iJudgingTime < m_currentHitObject->getEndTime();

	// In breaks, skippable parts, spinners and before the first objects, the limit is moved to one
	// past the current object. keyPressed lets the same key repeat until the current index has
	// passed that limit.
	if (rova_mod_fullalternate.getBool() && (m_bIsInBreak || m_bIsSkippable || m_bIsSpinnerActive || m_iCurrentHitObjectIndex <= 0))
		m_iFullAlternateFreeUntilIndex = m_iCurrentHitObjectIndex + 1;

	// A key change is recorded in the same frame; otherwise frames follow at the fixed interval.
	if (m_iCurrentKeys != m_iLastReplayFrameKeys || engine->getTimeRunning() >= m_fLastReplayFrameEngineTime + REPLAY_FRAME_INTERVAL)
		writeReplayFrame();
}

// The break between the previous object's end and the next object, and the background's fade
// in and out of it. The start of a play counts as a break while the background fades in after
// the load, so the first update that finds none fades it out.
void RovaBeatmap::updateBreak() {
	const Break *current = nullptr;
	m_iCurrentBreakIndex = -1;
	for (size_t i = 0; i < m_breaks.size(); i++) {
		const Break &b = m_breaks[i];
		// A break counts only if it lies wholly between the previous object's end and the next
		// object's start. Both times come from updateHitObjects, which has to run earlier in the
		// frame.
		if (b.startTime >= m_iPreviousHitObjectEndTime && b.endTime <= m_iNextHitObjectTime) {
			current = &b;
			m_iCurrentBreakIndex = static_cast<int>(i);
		}
	}
	const bool inBreak = current != nullptr && current->startTime <= m_iJudgingTime && m_iJudgingTime <= current->endTime;
	// Fades start only when the state flips; otherwise each frame would start the animation again.
	if (inBreak == m_bIsInBreak) return;
	m_bIsInBreak = inBreak;
	if (rova_background_dont_fade_during_breaks.getBool() && m_fBreakBackgroundFade == 0.0f) return;
	if (!inBreak || rova_background_dont_fade_during_breaks.getBool()) {
		anim->moveLinear(&m_fBreakBackgroundFade, 0.0f, rova_background_fade_out_duration.getFloat(), true);
	} else if (static_cast<float>(current->endTime - current->startTime) > rova_background_fade_min_duration.getFloat() * 1000.0f) {
		// Short breaks leave the background as it is: with a minimum of 1.4 s, a break has to last
		// more than 1400 ms to fade it in.
		anim->moveLinear(&m_fBreakBackgroundFade, 1.0f, rova_background_fade_in_duration.getFloat(), true);
	}
}

void RovaBeatmap::updatePlay() {
	const long H = static_cast<long>(rova_universal_offset_hardcoded.getFloat(0.0f));

	// The continue and restart steps come before the clock is read, so a restart ends the frame
	// before any object is judged.
	if (m_bContinueScheduled) updateContinue();
	if (updateScheduledRestart()) return;

	m_iCurMusicPos = getInterpolatedMusicPos();
	// The raw position is kept as well, so a later preview can go on from where the play left the
	// song.
	if (m_music != nullptr) m_iPreviewPosition = static_cast<int>(m_music->getPositionMS());
	const bool wasSeeked = m_bWasSeeked;
	// Cleared only after getInterpolatedMusicPos has used it to snap to the raw position. The copy
	// is passed to updateSectionPassFail at the end of the frame.
	m_bWasSeeked = false;

	const float s = m_rova != nullptr ? m_rova->getSpeedMultiplier() : 1.0f;
	if (rova_mod_timewarp.getBool() && !m_hitObjects.empty() && m_hitObjects[0]->getTime() < m_iCurMusicPos && m_music != nullptr) {
		const long first = m_hitObjects[0]->getTime();
		const long last = m_hitObjects.back()->getEndTime();
		const float p = last > first ? static_cast<float>(m_iCurMusicPos - first) / static_cast<float>(last - first) : 1.0f;
		// The speed rises evenly from the normal one at the first object to the multiplied one at
		// the last. With a multiplier of 1.5, it is 1.25 times normal halfway through.
		m_music->setSpeed(s * (1.0f + p * (std::max(1.0f, rova_mod_timewarp_multiplier.getFloat()) - 1.0f)));
	}

	const auto offsets = [&](long musicPos) {
		// Turns a song position into the judging clock. The universal offset is scaled by speed
		// while the difficulty's offsets are subtracted as they are: at 10000 ms, speed 1.5, H 0,
		// universal 20 and local 5, the clock is 10000 + 30 - 5 = 10025.
		long t = H + musicPos + static_cast<long>(s * rova_universal_offset.getFloat());
		if (m_selectedDifficulty != nullptr) {
			t -= m_selectedDifficulty->localoffset + m_selectedDifficulty->onlineOffset;
			if (m_selectedDifficulty->version < 5) t -= rova_old_beatmap_offset.getInt();
		}
		return t;
	};

	if (m_bIsWaiting) {
		// The position counts up to 0 before the music starts: one second before the end of the
		// wait, at speed 1.5, it is -1500.
		m_iCurMusicPos = static_cast<long>((engine->getTimeRunning() - m_fWaitEndTime) * 1000.0 * s);
		const long t = offsets(m_iCurMusicPos);
		// Objects see a negative clock throughout the wait, even when the offsets would already
		// lift it to 0 or more.
		for (RovaHitObject *object : m_hitObjects) object->update(t < 0 ? t : -1);
		updateWaiting();
		m_iJudgingTime = t;
		return;
	}

	if (isLoading()) return;

	// Music that never becomes ready, music that ended, and the automatic end.
	if (m_music == nullptr || !m_music->isReady()) {
		// The first three frames counted as not ready are let through, and the fourth shows the
		// message and stops the play.
		if (++m_iMusicNotReadyCount > 3) {
			if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
				m_rova->getNotificationOverlay()->addNotification("Couldn't load music file :(", 0xffff0000);
			stop(true);
		}
		return;
	}
	const double now = engine->getTimeRunning();
	if (m_music->isFinished()) {
		if (m_fMusicFinishedEngineTime < 0.0) m_fMusicFinishedEngineTime = now;
		// A finished track no longer moves the clock, so real time carries it on from the track's
		// length. This lets the end delay run out even if the last object ends close to the end of
		// the music.
		m_iCurMusicPos = static_cast<long>(m_music->getLengthMS()) + static_cast<long>((now - m_fMusicFinishedEngineTime) * 1000.0);
	} else {
		m_fMusicFinishedEngineTime = -1.0;
	}
	if (!m_bFailed) {
		// Sorted by end, because the object that starts last need not be the one that ends last:
		// an earlier long slider can outlast it.
		const RovaHitObject *last = m_hitObjectsSortedByEndTime.empty() ? nullptr : m_hitObjectsSortedByEndTime.back();
		const bool end = last == nullptr ||
		                 (rova_end_skip.getBool() ? last->getEndTime() + rova_end_delay_time.getInt() < m_iCurMusicPos : m_music->isFinished());
		if (end) {
			stop(false);
			return;
		}
	}

	m_iJudgingTime = offsets(m_iCurMusicPos);
	if (m_iJudgingTime >= 0) updateTimingPointSamples(m_iJudgingTime);

	// Replay frames are turned into clicks before the objects are judged, so a watched press is
	// handled in the same frame as a live one would be.
	if (m_bIsWatchingReplay) updateWatchedReplay();
	updateHitObjects();
	if (!m_clicks.empty()) {
		if (rova_play_hitsound_on_click_while_playing.getBool()) playHitCircleSound(0, 0.0f);
		if (m_rova != nullptr && (m_rova->getModNightmare() || rova_mod_jigsaw1.getBool()) && !m_bIsSkippable && !m_bIsInBreak &&
		    m_iCurrentHitObjectIndex > 0) {
			// Clicks still in the list at this point cost a slider break under these mods. The
			// second call is flagged to skip score and combo but not health, so the health loss
			// comes from there.
			addSliderBreak();
			addHitResult(nullptr, RovaScore::HIT_MISS_SLIDERBREAK, 0, false, true, true, true, true, false);
		}
		// Clicks live for one frame. If they stayed, the next frame would offer them to the
		// objects again.
		m_clicks.clear();
	}
	// These steps read the next and previous object times that updateHitObjects has just set, so
	// they have to follow it.
	updateSkippable();
	updateBreak();
	updateDrain();
	updateSectionPassFail(wasSeeked);
	updateFailChecks();
}

// ---- the clock --------------------------------------------------------------------------------------

RovaBeatmap::Interpolation RovaBeatmap::interpolateMusicPos(double interpolatedPos, double lastResync, double now, double lastInterpolation,
                                                            double rawPos, double speed) {
	// The tolerance is tight at speeds below 1 and for 1.5 s after a correction, and looser once
	// the clock has run steadily.
	const double tolerance = (1000.0 * (now - lastResync) < 1500.0 || speed < 1.0) ? 11.0 : 33.0;
	const double moved = (now - lastInterpolation) * 1000.0 * speed;
	const double predicted = interpolatedPos + moved;
	// An eighth of the error is removed per frame. With a prediction of 1008 and a raw position of
	// 1000, the result is 1007, and the 7 left over is within tolerance, so it is used.
	const double smoothed = predicted - (predicted - rawPos) * 0.125;
	const double d = smoothed - rawPos;
	// Too far off to glide, so the clock jumps to the raw position. With a tolerance of 11 this
	// happens beyond 22 ms.
	if (std::abs(d) > 2.0 * tolerance) return {rawPos, lastResync};
	// When it lags behind, the clock runs at double speed until it has caught up, and the time of
	// the correction is noted to tighten the tolerance.
	if (d < -tolerance) return {interpolatedPos + 2.0 * moved, now};
	if (d < tolerance) return {smoothed, lastResync};
	// When it is ahead, the clock runs at half speed and does not step back, so objects do not see
	// time reverse.
	return {interpolatedPos + moved / 2.0, now};
}

long RovaBeatmap::getInterpolatedMusicPos() {
	if (m_music == nullptr) return 0;
	const long raw = static_cast<long>(m_music->getPositionMS());
	if (!rova_interpolate_music_pos.getBool() || isLoading()) return raw;

	const double now = engine->getTimeRunning();
	// With the music halted or just moved there is nothing to smooth, so all three values are set
	// afresh. Old ones would make the next step count the whole gap as movement.
	if (!m_music->isPlaying() || m_bWasSeeked) {
		m_fInterpolatedMusicPos = static_cast<double>(raw);
		m_fLastAudioTimeAccurateSet = now;
		m_fLastRealTimeForInterpolationDelta = now;
		return raw;
	}
	const Interpolation next = interpolateMusicPos(m_fInterpolatedMusicPos, m_fLastAudioTimeAccurateSet, now,
	                                               m_fLastRealTimeForInterpolationDelta, static_cast<double>(raw), getSpeedMultiplier());
	m_fInterpolatedMusicPos = next.pos;
	m_fLastAudioTimeAccurateSet = next.lastResync;
	m_fLastRealTimeForInterpolationDelta = now;
	long pos = std::lround(m_fInterpolatedMusicPos);

	const float speed = getSpeedMultiplier();
	// Slowed music without those two mods gets a small shift forward: at speed 0.5 it is 0.5 /
	// 0.75 * 5, cut to 3 ms.
	if (m_rova != nullptr && !m_rova->isModNC() && !m_rova->isModDC() && speed < 1.0f && rova_compensate_music_speed.getBool())
		pos += static_cast<long>((1.0f - speed) / 0.75f * 5.0f);
	return pos;
}

// ---- watched replay -----------------------------------------------------------------------------------

Vector2 RovaBeatmap::replayCoords2Pixels(Vector2 coords) const {
	const Vector2 screen = rovaGetScreenSize();
	const float scale = m_fScaleFactor;
	Vector2 pixels(coords.x * scale + (screen.x - RovaGameRules::PLAYFIELD_WIDTH * scale) / 2.0f,
	               coords.y * scale + (screen.y - RovaGameRules::PLAYFIELD_HEIGHT * scale) / 2.0f);
	// The line above centres the playfield vertically. Outside the fps mod this takes that margin
	// off again and uses the playfield's real offset.
	if (!rova_mod_fps.getBool()) pixels.y += m_vPlayfieldOffset.y - (screen.y - RovaGameRules::PLAYFIELD_HEIGHT * scale) / 2.0f;
	return pixels;
}

void RovaBeatmap::updateWatchedReplay() {
	RovaHUD *hud = m_rova != nullptr ? m_rova->getHUD() : nullptr;
	RovaScore *score = m_rova != nullptr ? m_rova->getScore() : nullptr;
	const auto count = [&](int key) {
		// Presses in breaks and skippable parts still show on the overlay but are not added to the
		// key counts, as in keyPressed.
		if (!m_bIsInBreak && !m_bIsSkippable && score != nullptr) score->addKeyCount(key);
	};
	// Catches up on every frame due by now, so short presses between two screen frames are not
	// lost. The last frame is never made the current one, which leaves a frame to move towards.
	while (m_iWatchedFrameIndex + 2 < m_watchedReplayFrames.size() &&
	       m_watchedReplayFrames[m_iWatchedFrameIndex + 1].time <= m_iJudgingTime) {
		m_iWatchedFrameIndex++;
		const RovaReplayFile::Frame &frame = m_watchedReplayFrames[m_iWatchedFrameIndex];
		const uint8_t old = m_iWatchedKeys;
		uint8_t keys = frame.keys;
		// A keyboard press is stored as both K and M, so the M bit is dropped to count it once: K1
		// with M1 becomes K1 alone. If the mouse was already held, the old M1 turns into a K1
		// press and gives a click.
		if (keys & K1) keys &= static_cast<uint8_t>(~M1);
		if (keys & K2) keys &= static_cast<uint8_t>(~M2);
		m_iWatchedKeys = keys;
		const Click click{static_cast<long>(frame.time), replayCoords2Pixels(Vector2(frame.x, frame.y))};

		const struct {
			uint8_t bit;
			int overlay;
		} keyOrder[] = {{K1, 1}, {M1, 3}, {K2, 2}, {M2, 4}};
		for (const auto &k : keyOrder) {
			const bool wasDown = (old & k.bit) != 0, isDown = (keys & k.bit) != 0;
			if (wasDown && !isDown && hud != nullptr) hud->animateInputoverlay(k.overlay, false);
			if (!wasDown && isDown) {
				if (k.bit == K1 || k.bit == M1) m_bLastKeyDownKey1 = true;
				if (k.bit == K2 || k.bit == M2) m_bLastKeyDownKey1 = false;
				if (hud != nullptr) hud->animateInputoverlay(k.overlay, true);
				// The click carries the recorded time and place, not those of the screen frame
				// that plays it.
				m_clicks.push_back(click);
				count(k.overlay);
			}
		}
	}

	// The cursor between the current and the next frame.
	if (m_watchedReplayFrames.empty()) return;
	const RovaReplayFile::Frame &current = m_watchedReplayFrames[m_iWatchedFrameIndex];
	// At the end of the list, next is the current frame itself, so the cursor stays put.
	const RovaReplayFile::Frame &next = m_watchedReplayFrames[std::min<size_t>(m_iWatchedFrameIndex + 1, m_watchedReplayFrames.size() - 1)];
	// A frame's delta is the time since the one before it. With the current frame at 1000, a next
	// delta of 20 and the clock at 1005, the cursor is a quarter of the way. A delta below 1 would
	// mean dividing by zero.
	const float percent =
	    next.delta < 1 ? 0.0f : std::clamp(static_cast<float>(m_iJudgingTime - current.time) / static_cast<float>(next.delta), 0.0f, 1.0f);
	m_vReplayCursor = replayCoords2Pixels(Vector2(current.x + (next.x - current.x) * percent, current.y + (next.y - current.y) * percent));
}

// ---- the judging loop ----------------------------------------------------------------------------------

void RovaBeatmap::updateHitObjects() {
	const long c = m_iJudgingTime;
	// All these values are rebuilt from nothing in each call. A next object time of 0 means that
	// none has been found yet, and it stays 0 once the last object has started.
	m_currentHitObject = nullptr;
	m_iNextHitObjectTime = 0;
	m_iPreviousHitObjectEndTime = 0;
	m_iFollowPointStartIndex = 0;
	m_iNumObjectsNearNow = 0;
	m_iNumVisibleObjects = 0;
	m_iNumCirclesDone = m_iNumSlidersDone = m_iNumSpinnersDone = 0;
	m_iNumObjectsUpdated = 0;
	m_iCurrentHitObjectIndex = 0;

	const int n = static_cast<int>(m_hitObjects.size());
	long W = getVisibleWindow();
	if (rova_mod_orvane.getBool() && n > 0) {
		const int index = std::min(m_iCurrentHitObjectIndex + rova_mod_orvane_render_livesize.getInt() + 1, n - 1);
		W = m_hitObjects[index]->getTime() - c + 1500;
	}
	const int noteLock = rova_notelock_type.getInt();
	const long tolerance = rova_notelock_stable_tolerance2b.getInt();
	const bool pvs = rova_pvs.getBool();
	const float speed = getSpeedMultiplier();
	// Half a second of real time expressed in song time, so at speed 1.5 objects within 750 ms
	// count as near.
	const float nearWindow = m_music == nullptr ? 500.0f : (speed < 0.05f ? 25.0f : 500.0f * speed);
	const long prevFadeTime = rova_followpoints_prevfadetime.getInt();
	bool blockNext = false;

	const auto countDone = [&](const RovaHitObject *o) {
		if (o->isCircle()) m_iNumCirclesDone++;
		if (o->isSlider()) m_iNumSlidersDone++;
		if (o->isSpinner()) m_iNumSpinnersDone++;
	};

	for (int i = 0; i < n; i++) {
		RovaHitObject *o = m_hitObjects[i];
		// Until the first object that has not started is found, each one passed becomes the
		// current one. This relies on the list being in order of start time.
		if (m_iNextHitObjectTime == 0) {
			if (c < o->getTime()) {
				m_iNextHitObjectTime = o->getTime();
			} else {
				m_currentHitObject = o;
				m_iPreviousHitObjectEndTime = o->getEndTime();
				// Marks the latest started object whose end is more than the fade time ago, so
				// follow points before it can be left out.
				if (o->getEndTime() + prevFadeTime < c) m_iFollowPointStartIndex = i;
			}
		}

		if (pvs) {
			// Finished objects far behind the clock are not updated, but they still have to be
			// counted, or the totals would fall as they leave the window.
			if (o->isFinished() && c - W > o->getEndTime()) {
				countDone(o);
				m_iCurrentHitObjectIndex = i;
				continue;
			}
			// Objects are in start order, so nothing beyond this one can be inside the window
			// either.
			if (o->getTime() > c + W) break;
		}
		if (o->getEndTime() <= c) m_iCurrentHitObjectIndex = i;

		o->update(c);
		m_iNumObjectsUpdated++;

		if (noteLock > 0) {
			// An object gets the lock left by the ones before it, and only then can it set the
			// lock for its followers.
			o->setBlocked(blockNext);
			if (!o->isFinished()) {
				const bool headOpen = o->isSlider() && !static_cast<RovaSlider *>(o)->isStartFinished();
				// Type 2 locks the next object behind an open circle or slider head. After an
				// object without an open head ending at 2000, and with a tolerance of 3, an object
				// at 2003 is free and one at 2004 is locked.
				if (noteLock == 2) {
					if (o->isCircle() || headOpen) {
						blockNext = true;
					} else if (i + 1 < n) {
						// A spinner, or a slider whose head was judged: only when the next object
						// starts after its end.
						blockNext = o->getEndTime() + tolerance < m_hitObjects[i + 1]->getTime();
					}
				} else if (noteLock == 3) {
					// Type 3 locks only until this object's own start time. From then on the next
					// one can be hit, and the loop further down turns the skipped one into a miss.
					if (o->isCircle()) blockNext = c <= o->getTime();
					if (o->isSlider()) blockNext = headOpen && c <= o->getTime();
				}
			}
		} else {
			o->setBlocked(false);
		}

		// Read after update and before the clicks, so justFinished means that a click ended the
		// object, not that it ran out of time.
		const bool wasFinished = o->isFinished();
		const bool headWasOpen = o->isSlider() && !static_cast<RovaSlider *>(o)->isStartFinished();
		if (!m_clicks.empty()) o->onClickEvent(m_clicks);
		const bool justFinished = !wasFinished && o->isFinished();

		// A click that just judged a slider's head frees an object starting within its end.
		if (noteLock == 2 && headWasOpen && static_cast<RovaSlider *>(o)->isStartFinished() && i + 1 < n &&
		    m_hitObjects[i + 1]->getTime() <= o->getEndTime() + tolerance)
			blockNext = false;

		if (justFinished) {
			if (noteLock == 2) {
				// A click that finishes this object opens the next one in the same frame, so two
				// quick clicks can hit both.
				blockNext = false;
			} else if (noteLock == 1 || noteLock == 3) {
				// Read before the loop below hands out misses, so an object that is only now being
				// missed still counts as open.
				const bool previousFinished = i == 0 || m_hitObjects[i - 1]->isFinished();
				// Hitting an object misses the open ones directly before it, back to the first
				// finished one. With circles at 1000 and 1100 and the clock at 1090, a hit on the
				// second misses the first. Type 3 also requires the earlier object to have
				// started.
				for (int j = i - 1; j >= 0 && !m_hitObjects[j]->isFinished(); j--) {
					RovaHitObject *earlier = m_hitObjects[j];
					if ((earlier->isSlider() || o->isCircle()) && earlier->getEndTime() < o->getTime() &&
					    (noteLock == 1 || earlier->getTime() < c))
						earlier->miss(c);
				}
				if (previousFinished) blockNext = false;
			}
		}

		if (o->isFinished()) {
			countDone(o);
			m_iCurrentHitObjectIndex = i;
		}
		if (std::abs(static_cast<float>(o->getTime() - c)) < nearWindow) m_iNumObjectsNearNow++;
		if (o->isVisible()) m_iNumVisibleObjects++;
	}

	// Misaim marks: a click that judged nothing marks the nearest open object on the hit-error bar.
	if (rova_hiterrorbar_misaims.getBool() && !m_clicks.empty()) {
		m_misaimObjects.clear();
		const float od = getOD();
		// The window runs from min at OD 0 through mid at OD 5 to max at OD 10. With mid 150 and
		// max 100, OD 7 gives 150 - 50 * 2 / 5 = 130.
		const float w50f = od > 5.0f ? rova_hitwindow_50_mid.getFloat() + (rova_hitwindow_50_max.getFloat() - rova_hitwindow_50_mid.getFloat()) * (od - 5.0f) / 5.0f
		                             : rova_hitwindow_50_mid.getFloat() - (rova_hitwindow_50_mid.getFloat() - rova_hitwindow_50_min.getFloat()) * (5.0f - od) / 5.0f;
		const long w50 = static_cast<long>(w50f);
		RovaHitObject *lastStarted = nullptr;
		// Collects the open objects that start within the window ahead. Of those already started
		// only the latest is kept, and the loop ends at the first one too far away.
		for (RovaHitObject *o : m_hitObjects) {
			if (o->isFinished()) continue;
			if (c >= o->getTime()) {
				lastStarted = o;
			} else if (o->getTime() - c >= w50) {
				break;
			} else {
				m_misaimObjects.push_back(o);
			}
		}
		// Put at the front, because the clicks try the list in order and this object is the
		// earliest.
		if (lastStarted != nullptr && std::labs(lastStarted->getTime() - c) < w50) m_misaimObjects.insert(m_misaimObjects.begin(), lastStarted);
		RovaHUD *hud = m_rova != nullptr ? m_rova->getHUD() : nullptr;
		for (const Click &click : m_clicks) {
			for (RovaHitObject *o : m_misaimObjects) {
				// The flag lets each object take one mark only, so a second stray click moves on
				// to the next object in the list.
				if (o->isMisAimed()) continue;
				o->setMisAimed(true);
				if (hud != nullptr) hud->addHitError(click.musicPos - o->getTime(), false, true);
				break;
			}
		}
	}
}

// ---- skipping -------------------------------------------------------------------------------------------

void RovaBeatmap::updateSkippable() {
	if (m_hitObjects.empty()) return;
	const long N = m_iNextHitObjectTime;
	const long P = m_iPreviousHitObjectEndTime;
	const long c = m_iJudgingTime;
	const long d = N - c;
	const bool objectStarted = P >= m_hitObjects[0]->getTime();
	// Either an object starts right now, or none is left and N is 0, which makes d negative. The
	// rest can then be skipped, unless the play ends by itself after the last object.
	if (d < 1) {
		m_bIsSkippable = !rova_end_skip.getBool() && d < 0;
	} else {
		// A gap can be skipped while it is long enough ahead and at least a second behind the last
		// object. With a skip time of 5000, the end at 10000 and the next start at 20000, that is
		// from 11001 to 14999.
		m_bIsSkippable = d > rova_skip_time.getInt() && c > P + (objectStarted ? 1000 : 0);
	}
	// In a multiplayer map only the part before the first objects can be skipped.
	if (parlo.is_playing_a_multi_map() && m_iCurrentHitObjectIndex > 0) m_bIsSkippable = false;

	const long G = P + (objectStarted ? 1000 : 0);
	bool warning = false;
	// Blinks ahead of the next object in gaps longer than a second: on at 1601 to 1700 ms before
	// it, off for the next 100 ms, on again at 1401 to 1500, and so on down to 401.
	if (N - G > 1000)
		for (long start = 401; start <= 1601; start += 200)
			if (d >= start && d <= start + 99) warning = true;
	m_bIsBreakEndWarning = warning;
}

void RovaBeatmap::skipEmptySection() {
	if (!m_bIsSkippable) return;
	m_bIsSkippable = false;
	const float speed = getSpeedMultiplier();
	// The lead before the next object shrinks with slow music so that the real wait stays about
	// 2.5 s. At speed 0.5 and a next object at 30000, the music goes to 30000 - 1250 = 28750.
	float f = 1.0f;
	if (speed <= 0.2f)
		f = 0.2f;
	else if (speed < 0.74f)
		f = speed;
	const long c = m_iJudgingTime;
	if (m_music != nullptr) {
		if (m_iNextHitObjectTime - c >= 0 || rova_end_skip.getBool())
			m_music->setPositionMS(static_cast<unsigned long>(std::max(0L, m_iNextHitObjectTime - static_cast<long>(f * 2500.0f))));
		else
			m_music->setPositionMS(m_music->getLengthMS() > 0 ? m_music->getLengthMS() - 1 : 0);
		// Makes the clock snap to the new position on the next frame and not glide towards it.
		m_bWasSeeked = true;
	}
	if (RovaSkin *skin = getSkin(); skin != nullptr && skin->menuHit != nullptr) engine->getSound()->play(skin->menuHit);
}

// ---- game keys ------------------------------------------------------------------------------------------

void RovaBeatmap::keyPressed1(bool mouse) { keyPressed(1, mouse); }
void RovaBeatmap::keyPressed2(bool mouse) { keyPressed(2, mouse); }
void RovaBeatmap::keyReleased1(bool mouse) { keyReleased(1, mouse); }
void RovaBeatmap::keyReleased2(bool mouse) { keyReleased(2, mouse); }

// One press of game key 1 or 2: overlay numbers 1 K1, 2 K2, 3 M1, 4 M2.
void RovaBeatmap::keyPressed(int key, bool mouse) {
	if (m_bIsWatchingReplay) return;
	// The resume click is handled first and then goes on through the rest as a normal press.
	if (m_bContinueScheduled) handleContinueClick();
	const bool first = key == 1;
	// Full alternate: the same key twice only sounds the combo break.
	if (rova_mod_fullalternate.getBool() && m_bLastKeyDownKey1 == first && m_iFullAlternateFreeUntilIndex < m_iCurrentHitObjectIndex) {
		if (RovaSkin *skin = getSkin(); skin != nullptr && skin->comboBreak != nullptr) engine->getSound()->play(skin->comboBreak);
		return;
	}
	const int overlay = mouse ? (first ? 3 : 4) : key;
	if (m_rova != nullptr && m_rova->getHUD() != nullptr) m_rova->getHUD()->animateInputoverlay(overlay, true);
	// After a fail the overlay still reacts to keys, but nothing is counted, clicked or recorded.
	if (m_bFailed) return;
	if (!m_bIsInBreak && !m_bIsSkippable && m_bIsPlaying && m_rova != nullptr && m_rova->getScore() != nullptr)
		m_rova->getScore()->addKeyCount(overlay);
	// Remembered for the full-alternate check above, and therefore set only for presses that were
	// accepted.
	m_bLastKeyDownKey1 = first;
	(first ? m_bKey1Down : m_bKey2Down) = true;
	if (!(m_rova != nullptr && (m_rova->getModAuto() || m_rova->getModRelax()) && rova_auto_and_relax_block_user_input.getBool()))
		m_clicks.push_back({m_iJudgingTime, getCursorPos()});
	// The mouse sets the M bit alone and the keyboard sets M and K together, so key 1 on the
	// keyboard gives M1 | K1. updateWatchedReplay undoes this pairing.
	const uint8_t mouseBit = first ? M1 : M2;
	m_iCurrentKeys |= mouse ? mouseBit : static_cast<uint8_t>(mouseBit | (first ? K1 : K2));
	// Written at once, so the frame holds the clock and cursor of the press itself.
	writeReplayFrame();
}

void RovaBeatmap::keyReleased(int key, bool mouse) {
	(void)mouse;
	if (m_bIsWatchingReplay) return;
	const bool first = key == 1;
	if (m_rova != nullptr && m_rova->getHUD() != nullptr) {
		// Mouse and keyboard share one state per game key, so releasing either one lets go of both
		// overlay keys and both bits.
		m_rova->getHUD()->animateInputoverlay(first ? 1 : 2, false);
		m_rova->getHUD()->animateInputoverlay(first ? 3 : 4, false);
	}
	(first ? m_bKey1Down : m_bKey2Down) = false;
	m_iCurrentKeys &= static_cast<uint8_t>(~(first ? (M1 | K1) : (M2 | K2)));
	writeReplayFrame();
}

// A watched replay answers from its recorded bits, since the live key flags do not change while
// one is shown.
bool RovaBeatmap::isKey1Down() const { return m_bIsWatchingReplay ? (m_iWatchedKeys & (M1 | K1)) != 0 : m_bKey1Down; }
bool RovaBeatmap::isKey2Down() const { return m_bIsWatchingReplay ? (m_iWatchedKeys & (M2 | K2)) != 0 : m_bKey2Down; }

Vector2 RovaBeatmap::getCursorPos() const {
	Vector2 pos;
	// The order decides: the automatic cursor, then the screen centre of the fps mod, then the
	// replay, and the real mouse last. While paused the middle two are passed over, so the mouse
	// can be used in the menu.
	if (m_rova != nullptr && (m_rova->getModAuto() || m_rova->getModAutopilot()))
		pos = m_vAutoCursorPos;
	else if (rova_mod_fps.getBool() && !m_bIsPaused)
		pos = m_vPlayfieldCenter;
	else if (m_bIsWatchingReplay && !m_bIsPaused)
		pos = m_vReplayCursor;
	else
		pos = engine->getMouse()->getPos();
	if (rova_mod_pelisk.getBool() && m_rova != nullptr && m_rova->getScore() != nullptr && m_rova->getScore()->getCombo() > 0) {
		// The sway grows with the combo: 50 against a setting of 100 gives at most half a pixel
		// per axis. The floor of 1 avoids dividing by zero.
		const float k = static_cast<float>(m_rova->getScore()->getCombo()) / std::max(1.0f, rova_mod_pelisk_combo.getFloat());
		const float t = static_cast<float>(m_iCurMusicPos) / 20.0f;
		pos += Vector2(std::sin(t * 1.15f), std::cos(t * 1.3f)) * k;
	}
	return pos;
}

// ---- results ---------------------------------------------------------------------------------------------

void RovaBeatmap::restartByMod() {
	if (RovaSkin *skin = getSkin(); skin != nullptr && skin->failSound != nullptr) engine->getSound()->stop(skin->failSound);
	if (m_bIsWaiting && m_bIsPaused)
		pause(false);
	else {
		// Only a flag is set, so a caller in the middle of a judgement can finish its frame before
		// anything is reset.
		m_bIsRestartScheduled = true;
		m_bIsQuickRestart = false;
	}
}

RovaScore::HIT RovaBeatmap::addHitResult(RovaHitObject *hitObject, RovaScore::HIT hit, long delta, bool isEndOfCombo, bool ignoreOnHitErrorBar,
                                         bool hitErrorBarOnly, bool ignoreCombo, bool ignoreScore, bool ignoreHealth) {
	const bool relax = m_rova != nullptr && m_rova->getModRelax();
	// Key presses write their own replay frame, but slider ticks and relax results can come
	// without one, so the cursor is recorded here.
	if (!hitErrorBarOnly && (hit == RovaScore::HIT_SLIDER10 || hit == RovaScore::HIT_SLIDER30 || hit == RovaScore::HIT_MISS_SLIDERBREAK ||
	                         (relax && (hit == RovaScore::HIT_MISS || hit == RovaScore::HIT_50 || hit == RovaScore::HIT_100 ||
	                                    hit == RovaScore::HIT_300))))
		writeReplayFrame();

	// SS accepts full hits, slider parts and spinner points. Anything else restarts the play and
	// returns before score, combo or health change.
	if (m_rova != nullptr && m_rova->getModSS() && !hitErrorBarOnly && hit != RovaScore::HIT_300 && hit != RovaScore::HIT_300G &&
	    hit != RovaScore::HIT_SLIDER10 && hit != RovaScore::HIT_SLIDER30 && hit != RovaScore::HIT_SPINNERSPIN &&
	    hit != RovaScore::HIT_SPINNERBONUS) {
		restartByMod();
		return RovaScore::HIT_MISS;
	}
	if (m_rova != nullptr && m_rova->getModSD() && hit == RovaScore::HIT_MISS) {
		if (rova_mod_suddendeath_restart.getBool() && !parlo.is_in_a_multi_room())
			restartByMod();
		else
			fail();
		return RovaScore::HIT_MISS;
	}

	// The sound has to come before the score takes the result, because playComboBreakSound reads
	// the combo that is being broken.
	if (hit == RovaScore::HIT_MISS) playComboBreakSound();
	RovaScore *score = m_rova != nullptr ? m_rova->getScore() : nullptr;

	if (score == nullptr) return RovaScore::HIT_MISS;
	score->addHitResult(this, hitObject, hit, delta, ignoreOnHitErrorBar, hitErrorBarOnly, ignoreCombo, ignoreScore);
	if (!ignoreHealth) addHealth(RovaScore::getHealthIncrease(this, hit), true);

	// HIT_MISS doubles as the value for no bonus, both here and in what the caller gets back.
	RovaScore::HIT bonus = RovaScore::HIT_MISS;
	if (isEndOfCombo) {
		// Neither bit set gives the 300G bonus. Bit 2 gives only the health for ending a combo,
		// and none on a miss. Bit 1 alone gives 100K or 300K, depending on whether the last hit
		// was a 100 or a 300.
		const int bits = score->getComboEndBitmask();
		if ((bits & 3) == 0) {
			bonus = RovaScore::HIT_300G;
		} else if (bits & 2) {
			if (hit != RovaScore::HIT_MISS) addHealth(RovaScore::getHealthIncrease(this, RovaScore::HIT_COMBO_END), true);
		} else if (hit == RovaScore::HIT_100) {
			bonus = RovaScore::HIT_100K;
		} else if (hit == RovaScore::HIT_300) {
			bonus = RovaScore::HIT_300K;
		}
		if (bonus != RovaScore::HIT_MISS) {
			addHealth(RovaScore::getHealthIncrease(this, bonus), true);
			score->addHitResultComboEnd(bonus);
		}
		// Cleared after every end of combo, or one poor hit would also spoil the bonus of the next
		// combo.
		score->setComboEndBitmask(0);
	}
	return bonus;
}

void RovaBeatmap::addSliderBreak() {
	// The two mods end the attempt here, so neither the sound nor the score sees this break.
	if (m_rova != nullptr && m_rova->getModSS()) {
		restartByMod();
		return;
	}
	if (m_rova != nullptr && m_rova->getModSD()) {
		if (rova_mod_suddendeath_restart.getBool())
			restartByMod();
		else
			fail();
		return;
	}
	playComboBreakSound();
	if (m_rova != nullptr && m_rova->getScore() != nullptr) m_rova->getScore()->addSliderBreak();
}

// The first break of a combo sounds, and so does any break of a long one.
void RovaBeatmap::playComboBreakSound() {
	RovaScore *score = m_rova != nullptr ? m_rova->getScore() : nullptr;
	if (score == nullptr) return;
	const int combo = score->getCombo();
	// With a limit of 20, the first break sounds at any combo above 0. Later ones are silent at 15
	// and sound at 21.
	if ((m_bAllowFirstComboBreakSound && combo > 0) || combo > rova_combobreak_sound_combo.getInt()) {
		m_bAllowFirstComboBreakSound = false;
		if (RovaSkin *skin = getSkin(); skin != nullptr && skin->comboBreak != nullptr) engine->getSound()->play(skin->comboBreak);
	}
}

void RovaBeatmap::addScorePoints(int points, bool isSpinner) {
	if (m_rova != nullptr && m_rova->getScore() != nullptr) m_rova->getScore()->addPoints(points, isSpinner);
}

// ---- live replay -----------------------------------------------------------------------------------------

// Written when the keys change (at the change, with that moment's clock and cursor), at each
// judgement that needs it, and at least every 1/60 s.
void RovaBeatmap::writeReplayFrame() {
	if (!m_bIsPlaying || m_bFailed || m_bIsWatchingReplay) return;
	const long time = m_iJudgingTime;
	// Time never runs backwards in the recording, so frames after a step back are dropped until
	// the clock has passed the last one. A second frame at the same time is kept only if the keys
	// differ, with a delta of 0.
	if (time < m_iLastReplayFrameTime || (time == m_iLastReplayFrameTime && m_iCurrentKeys == m_iLastReplayFrameKeys)) return;

	Vector2 pos = pixels2RovaCoords(getCursorPos());
	// Mirroring is undone before storing, so the replay holds plain playfield coordinates. The
	// vertical setting flips x and the horizontal one flips y.
	if (rova_playfield_mirror_vertical.getBool()) pos.x = RovaGameRules::PLAYFIELD_WIDTH - pos.x;
	if (rova_playfield_mirror_horizontal.getBool()) pos.y = RovaGameRules::PLAYFIELD_HEIGHT - pos.y;
	// The delta counts from the frame before, which is what updateWatchedReplay expects when it
	// moves the cursor.
	m_replayFrames.push_back({time, time - m_iLastReplayFrameTime, pos.x, pos.y, m_iCurrentKeys});
	m_iLastReplayFrameTime = time;
	m_iLastReplayFrameKeys = m_iCurrentKeys;
	m_fLastReplayFrameEngineTime = engine->getTimeRunning();
}

// ---- hitsounds ---------------------------------------------------------------------------------------------

void RovaBeatmap::updateTimingPointSamples(long musicPos) {
	RovaSkin *skin = getSkin();
	if (m_selectedDifficulty == nullptr || skin == nullptr) return;
	const long at = musicPos + rova_timingpoints_offset.getInt();
	// The time is handed over unsigned, which is why updatePlay calls this only once the judging
	// clock has reached 0.
	const RovaDatabaseBeatmap::TimingInfo info = m_selectedDifficulty->getTimingInfoForTime(static_cast<uint32_t>(at));
	skin->sampleSet = info.sampleType;
	// Timing point volumes are percentages, so 70 becomes 0.7.
	skin->setSampleVolume(std::clamp(static_cast<float>(info.volume) / 100.0f, 0.0f, 1.0f));
}

// The skin's hit sound of the sample type's normal set (sample sets and additions join with the
// skin's hitsounds).
void RovaBeatmap::playHitCircleSound(int sampleType, float pan) {
	RovaSkin *skin = getSkin();
	if (skin == nullptr) return;
	// Sample set 2 is soft, 3 is drum and every other value falls back to normal.
	Sound *normal = skin->sampleSet == 2 ? skin->softHitNormal : (skin->sampleSet == 3 ? skin->drumHitNormal : skin->normalHitNormal);
	if (normal != nullptr) engine->getSound()->play(normal, pan);
	// The additions are bits and can play together with the normal sound: a type of 6 adds whistle
	// and finish, and 0 adds nothing.
	const struct {
		int bit;
		Sound *sound;
	} additions[] = {{2, skin->normalHitWhistle}, {4, skin->normalHitFinish}, {8, skin->normalHitClap}};
	for (const auto &a : additions)
		if ((sampleType & a.bit) != 0 && a.sound != nullptr) engine->getSound()->play(a.sound, pan);
}

Color RovaBeatmap::getComboColorForCounter(int counter, int offset) const {
	const RovaSkin *skin = getSkin();
	if (skin == nullptr) return 0xffffffff;
	// Colours that come with the beatmap win over the skin's own, and white is used if both lists
	// are empty.
	const std::vector<Color> &colors = !skin->beatmapComboColors.empty() ? skin->beatmapComboColors : skin->comboColors;
	if (colors.empty()) return 0xffffffff;
	const long index = static_cast<long>(counter) + offset;
	const long size = static_cast<long>(colors.size());
	// The second modulo handles negative indexes, for which % gives a negative result in C++. With
	// four colours, -1 becomes (-1 + 4) % 4 = 3, the last colour.
	return colors[static_cast<size_t>(((index % size) + size) % size)];
}
