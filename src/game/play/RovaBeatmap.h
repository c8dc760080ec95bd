// The beatmap being played or previewed: its clock, hit objects, judging and life cycle.
//
// Stand-in until issue 28 builds it. It declares what the application's frame asks of a play;
// each operation is virtual so a test can drive the frame with a beatmap that records the calls.
// As a stand-in it never plays: not loading, not paused, nothing to skip.
#pragma once

#include <cstdint>
#include <vector>

#include "RovaGameServices.h"
#include "Vectors.h"
#include "data/RovaDatabase.h"
#include "play/RovaReplayFile.h"

class Graphics;
class KeyboardEvent;
class Rova;
class Sound;

class RovaBeatmap : public RovaPlayedBeatmap {
public:
	explicit RovaBeatmap(Rova *app) : m_rova(app) {}
	~RovaBeatmap() override = default;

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
	// The two game keys, from the keyboard (mouse false) or the mouse buttons (mouse true).
	virtual void keyReleased1(bool mouse) { (void)mouse; }
	virtual void keyReleased2(bool mouse) { (void)mouse; }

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
	uint32_t getLength() const override { return 0; }
	// The current music position in ms (signed: negative during the lead-in).
	virtual long getTime() const { return 0; }

	// State the HUD draws: health 0..1, breaks (ms, in time order), the lead-in wait, section
	// pictures' alphas (0: not shown), the blinking warning arrows, the statistics' live values.
	struct Break {
		long startTime, endTime;
	};
	virtual double getHealth() const { return 1.0; }
	virtual bool isInBreak() const { return false; }
	virtual float getBreakBackgroundFadeAnim() const { return 0.0f; }
	virtual bool isWaiting() const { return false; }
	virtual bool isSpinnerActive() const { return false; }
	virtual bool isBreakEndWarning() const { return false; }
	virtual float getSectionPassAlpha() const { return 0.0f; }
	virtual float getSectionFailAlpha() const { return 0.0f; }
	virtual Vector2 getContinuePos() const { return Vector2(); }
	virtual const std::vector<Break> &getBreaks() const { return s_none.breaks; }
	virtual float getPercentFinishedPlayable() const { return 0.0f; }
	virtual float getHitcircleDiameter() const { return 0.0f; }
	virtual int getMaxPossibleCombo() const { return 0; }
	virtual int getMostCommonBPM() const { return 0; }
	virtual int getNPS() const { return 0; }
	virtual int getND() const { return 0; }
	virtual const std::vector<double> &getAimStars() const { return s_none.stars; }
	virtual const std::vector<double> &getSpeedStars() const { return s_none.stars; }
	virtual float getSpeedMultiplier() const { return 1.0f; }
	// Effective difficulty values; 5 without a selected difficulty.
	float getAR() const override { return 5.0f; }
	virtual float getCS() const { return 5.0f; }
	float getOD() const override { return 5.0f; }
	virtual float getHP() const { return 5.0f; }
	bool hasSelectedDifficulty() const override { return false; }

	virtual Sound *getMusic() const { return nullptr; }
	virtual void unloadMusic() {}

	// What the application's key handling asks of a play: the keys it passes on, the presses of
	// the two game keys, pause, seeking by the finished fraction of the song, the preview music of
	// the boss key and watching the play so far again from a fraction of the song on.
	virtual void onKeyDown(KeyboardEvent &e) { (void)e; }
	virtual void keyPressed1(bool mouse) { (void)mouse; }
	virtual void keyPressed2(bool mouse) { (void)mouse; }
	virtual void pause(bool quitIfWaiting = true) { (void)quitIfWaiting; }
	virtual void seekPercent(double percent) { (void)percent; }
	virtual bool watch(const RovaDatabase::Score &score, double startPercent) { return (void)score, (void)startPercent, false; }
	// With toggle false the music only pauses; with true it toggles.
	virtual void pausePreviewMusic(bool toggle = true) { (void)toggle; }
	virtual bool isPreviewMusicPlaying() const { return false; }
	// Forgets the preview position and unloads the hit objects; the selection stays.
	virtual void deselect() {}
	// The fail animation runs.
	virtual bool isFailed() const { return false; }
	virtual bool isRestartScheduled() const { return false; }
	// The music position as a fraction of the song length.
	virtual float getPercentFinished() const { return 0.0f; }
	// The frames the play recorded so far.
	virtual const std::vector<RovaReplayFile::Frame> &getReplayFrames() const { return m_replayFrames; }
	// The vanilla status of the play being prepared; it can only be lost.
	virtual void andVanilla(bool vanilla) { m_bVanilla = m_bVanilla && vanilla; }
	bool isVanilla() const { return m_bVanilla; }

protected:
	struct Nothing {
		std::vector<Break> breaks;
		std::vector<double> stars;
	};
	static inline const Nothing s_none{};

	Rova *m_rova;
	bool m_bVanilla = true;
	std::vector<RovaReplayFile::Frame> m_replayFrames;
};
