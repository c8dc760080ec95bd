// The beatmap being played or previewed: its clock, hit objects, judging and life cycle.
//
// Stand-in until issue 28 builds it. It declares what the application's frame asks of a play;
// each operation is virtual so a test can drive the frame with a beatmap that records the calls.
// As a stand-in it never plays: not loading, not paused, nothing to skip.
#pragma once

#include <cstdint>

#include "Vectors.h"

class Graphics;
class Rova;
class Sound;

class RovaBeatmap {
public:
	explicit RovaBeatmap(Rova *app) : m_rova(app) {}
	virtual ~RovaBeatmap() = default;

	virtual void update() {}
	virtual void draw(Graphics *g) { (void)g; }

	// Play control.
	virtual void stop(bool quit = true) { (void)quit; }
	virtual bool restart(bool quick = false) { (void)quick; return false; }
	virtual void skipEmptySection() {}
	virtual void cancelFailing() {}
	virtual void seekPercentPlayable(double percent) { (void)percent; }
	// Clears the score and the judged objects without moving the music (smooth scrubbing).
	virtual void resetScore() {}
	virtual void onModUpdate(bool rebuildSliderVertexBuffers = true, bool recomputeDrainRate = true) {
		(void)rebuildSliderVertexBuffers, (void)recomputeDrainRate;
	}
	virtual void setSpeed(float speed) { (void)speed; }
	// The music volume (`rova_volume_music`).
	virtual void setVolume(float volume) { (void)volume; }

	// State read by the frame.
	virtual bool isPlaying() const { return false; }
	virtual bool isPaused() const { return false; }
	virtual bool isLoading() const { return false; }
	virtual bool isInSkippableSection() const { return false; }
	// Waits for a click on the cursor's last position before the play continues.
	virtual bool isContinueScheduled() const { return false; }
	virtual bool isWatchingReplay() const { return false; }
	virtual int getHitObjectIndexForCurrentTime() const { return 0; }
	virtual Vector2 getCursorPos() const { return Vector2(); }

	// Times in ms: the start of the first object, the playable length and the song length.
	virtual uint32_t getStartTimePlayable() const { return 0; }
	virtual uint32_t getLengthPlayable() const { return 0; }
	virtual uint32_t getLength() const { return 0; }
	// The current music position in ms (signed: negative during the lead-in).
	virtual long getTime() const { return 0; }

	virtual Sound *getMusic() const { return nullptr; }
	virtual void unloadMusic() {}
	// The vanilla status of the play being prepared; it can only be lost.
	virtual void andVanilla(bool vanilla) { m_bVanilla = m_bVanilla && vanilla; }
	bool isVanilla() const { return m_bVanilla; }

protected:
	Rova *m_rova;
	bool m_bVanilla = true;
};
