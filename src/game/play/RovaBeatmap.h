// The beatmap being played or previewed: its music, clock, hit objects, judging and life cycle.
//
// The song browser owns one; the application drives it (update, draw, the game keys) and brackets
// each play. Its operations are virtual so that a test can drive the application's frame with a
// beatmap that records the calls. The class is large by design and split along its seams:
//
//   RovaBeatmap.cpp         settings, construction, play start, watching, music loading, pause,
//                           continue, restart, stop, the fail rule and the automatic end
//   RovaBeatmapPlay.cpp     the music clock, game keys and clicks, the judging loop, result
//                           dispatch, the live replay, skipping
//   RovaBeatmapObjects.cpp  sort, stacking, effective difficulty values, hit-object metrics,
//                           mod updates
//   RovaBeatmapDraw.cpp     the playfield transform and the drawing of a play
//   RovaBeatmapMusic.cpp    selection, preview music, progress queries and seeking
//   RovaBeatmapHealth.cpp   health, the drain rate and the per-frame drain, the fail checks, the
//                           section pass and fail pictures of breaks
//   RovaBeatmapAuto.cpp     the Auto and Autopilot cursor
//   RovaBeatmapEnd.cpp      the end of a play: final stars and pp, storing and submitting the score
#pragma once

#include <cstdint>
#include <vector>

#include "Color.h"
#include "RovaGameServices.h"
#include "Vectors.h"
#include "data/RovaDatabase.h"
#include "play/RovaReplayFile.h"
#include "play/RovaScore.h"

class ConVar;
class RovaBackgroundStarCacheLoader;
class Graphics;
class KeyboardEvent;
class Rova;
class RovaDatabaseBeatmap;
class RovaHitObject;
class RovaSkin;
class Sound;

class RovaBeatmap : public RovaPlayedBeatmap {
public:
	// One game-key press of the current frame: the judging clock at the press and the cursor in
	// screen pixels.
	struct Click {
		long musicPos;
		Vector2 pos;
	};

	// Game-key bits of the live and the watched replay.
	enum KEYS : uint8_t { M1 = RovaReplayFile::M1, M2 = RovaReplayFile::M2, K1 = RovaReplayFile::K1, K2 = RovaReplayFile::K2 };

	explicit RovaBeatmap(Rova *app);
	~RovaBeatmap() override;
	RovaBeatmap(const RovaBeatmap &) = delete;
	RovaBeatmap &operator=(const RovaBeatmap &) = delete;

	// ---- frame ----------------------------------------------------------------------------------
	virtual void update();
	virtual void draw(Graphics *g);
	virtual void onKeyDown(KeyboardEvent &e);

	// ---- selection and preview ------------------------------------------------------------------
	virtual void selectDifficulty(RovaDatabaseBeatmap *difficulty);
	virtual void reselect();
	virtual void deselect();
	void handlePreviewPlay();
	// With toggle false the music only pauses; with true it toggles.
	virtual void pausePreviewMusic(bool toggle = true);
	virtual bool isPreviewMusicPlaying() const;
	// The music volume (`rova_volume_music`).
	virtual void setVolume(float volume);
	virtual void setSpeed(float speed);

	// ---- play control ---------------------------------------------------------------------------
	virtual bool play();
	// Watches a stored play: its replay frames drive the input from startPercent of the music on.
	// Fewer than 3 frames are refused.
	virtual bool watch(const std::vector<RovaReplayFile::Frame> &frames, double startPercent = 0.0);
	// Watches a stored score's replay.
	virtual bool watch(const RovaDatabase::Score &score, double startPercent);
	virtual void pause(bool quitIfWaiting = true);
	// Schedules a restart for the next update (while waiting and paused it only unpauses).
	virtual bool restart(bool quick = false);
	virtual void stop(bool quit = true);
	virtual void fail();
	virtual void cancelFailing();
	virtual void skipEmptySection();
	virtual void seekPercent(double percent);
	virtual void seekPercentPlayable(double percent);
	// Clears the score, the live replay and the key state without moving the music.
	virtual void resetScore();
	virtual void onModUpdate(bool rebuildSliderVertexBuffers = true, bool recomputeDrainRate = true);

	// ---- game keys (key 1 and key 2; mouse or keyboard) -----------------------------------------
	virtual void keyPressed1(bool mouse);
	virtual void keyPressed2(bool mouse);
	virtual void keyReleased1(bool mouse);
	virtual void keyReleased2(bool mouse);

	// ---- what hit objects report -----------------------------------------------------------------
	// Every judgement goes through here; returns the combo-end bonus it earned, else HIT_MISS.
	RovaScore::HIT addHitResult(RovaHitObject *hitObject, RovaScore::HIT hit, long delta, bool isEndOfCombo,
	                            bool ignoreOnHitErrorBar = false, bool hitErrorBarOnly = false, bool ignoreCombo = false,
	                            bool ignoreScore = false, bool ignoreHealth = false);
	void addSliderBreak();
	void addScorePoints(int points, bool isSpinner = false);
	void addHealth(double percent, bool isFromHitResult);
	// The drain rate and the health multipliers of this play, from its objects (drain types 2, 3).
	void computeDrainRate();
	// Health per second lost to time, and the multipliers the health increases are scaled by.
	double getDrainRate() const { return m_fDrainRate; }
	double getDrainObjectMultiplier() const { return m_fDrainObjectMultiplier; }
	double getDrainComboMultiplier() const { return m_fDrainComboMultiplier; }
	// Sample set and volume of the timing point at that time, for the hitsounds played now.
	void updateTimingPointSamples(long musicPos);
	// The hit circle sound of a sample type, panned (-1 left .. 1 right).
	void playHitCircleSound(int sampleType, float pan);
	// The combo colour of a counter and offset: the beatmap's colours when it has any, else the
	// skin's; white without either.
	Color getComboColorForCounter(int counter, int offset) const;

	// ---- state read by the frame ------------------------------------------------------------------
	virtual bool isPlaying() const { return m_bIsPlaying; }
	virtual bool isPaused() const { return m_bIsPaused; }
	virtual bool isWaiting() const { return m_bIsWaiting; }
	virtual bool isLoading() const;
	// Its own music, slider buffers and live stars still load; a match may wait for the others after.
	bool isLoadingItself() const;
	virtual bool isInSkippableSection() const { return m_bIsSkippable; }
	virtual bool isInBreak() const { return m_bIsInBreak; }
	// The fail animation runs.
	virtual bool isFailed() const { return m_bFailed; }
	virtual bool isSpinnerActive() const { return m_bIsSpinnerActive; }
	virtual bool isBreakEndWarning() const { return m_bIsBreakEndWarning; }
	// Waits for a click on the cursor's last position before the play continues.
	virtual bool isContinueScheduled() const { return m_bContinueScheduled; }
	virtual bool isRestartScheduled() const { return m_bIsRestartScheduled; }
	virtual bool isWatchingReplay() const { return m_bIsWatchingReplay; }
	virtual int getHitObjectIndexForCurrentTime() const { return m_iCurrentHitObjectIndex; }
	virtual Vector2 getCursorPos() const;
	// Where Auto and Autopilot put the cursor this frame, in screen pixels (RovaBeatmapAuto.cpp).
	Vector2 getAutoCursorPos() const { return m_vAutoCursorPos; }
	bool isKey1Down() const;
	bool isKey2Down() const;
	bool isClickHeld() const { return isKey1Down() || isKey2Down(); }
	bool isLastKeyDownKey1() const { return m_bLastKeyDownKey1; }

	// Times in ms: the start of the first object, the playable length and the song length.
	virtual uint32_t getStartTimePlayable() const;
	virtual uint32_t getLengthPlayable() const;
	uint32_t getLength() const override;
	// The raw music position in ms; 0 without a ready music sound.
	virtual long getTime() const;
	long getCurMusicPos() const { return m_iCurMusicPos; }
	long getJudgingTime() const { return m_iJudgingTime; }
	// The music position as a fraction of the song length.
	virtual float getPercentFinished() const;
	virtual float getPercentFinishedPlayable() const;
	virtual int getMostCommonBPM() const;
	// The music's speed (at least 0.05), 1 without music.
	virtual float getSpeedMultiplier() const;

	// State the HUD draws: health 0..1, breaks (ms, in time order), the section pictures' alphas
	// (0: not shown), the fade of the break background, the continue position, and the
	// statistics' live values (notes per second, note density, live stars), empty until the
	// live score and the star-cache loader fill them.
	struct Break {
		long startTime, endTime;
	};
	virtual double getHealth() const { return m_fHealth; }
	virtual float getBreakBackgroundFadeAnim() const { return m_fBreakBackgroundFade; }
	virtual float getSectionPassAlpha() const { return m_fSectionPassAlpha; }
	virtual float getSectionFailAlpha() const { return m_fSectionFailAlpha; }
	virtual Vector2 getContinuePos() const { return m_vContinuePos; }
	virtual const std::vector<Break> &getBreaks() const { return m_breaks; }
	virtual int getNPS() const { return 0; }
	virtual int getND() const { return 0; }
	virtual const std::vector<double> &getAimStars() const { return m_aimStars; }
	virtual const std::vector<double> &getSpeedStars() const { return m_speedStars; }
	// The other two live lists of the star cache (index i: objects 0..i), for the live pp.
	const std::vector<double> &getAimSliderFactors() const { return m_aimSliderFactors; }
	const std::vector<double> &getSpeedNotes() const { return m_speedNotes; }
	// The live star cache's job is running (queued and not yet ready).
	bool isStarCacheLoading() const;

	virtual Sound *getMusic() const { return m_music; }
	virtual void unloadMusic();
	// The vanilla status of the play being prepared; it can only be lost.
	virtual void andVanilla(bool vanilla) { m_bVanilla = m_bVanilla && vanilla; }
	bool isVanilla() const { return m_bVanilla; }

	Rova *getApp() const { return m_rova; }
	RovaSkin *getSkin() const;
	RovaDatabaseBeatmap *getSelectedDifficulty() const { return m_selectedDifficulty; }
	const std::vector<RovaHitObject *> &getHitObjects() const { return m_hitObjects; }
	const std::vector<RovaHitObject *> &getHitObjectsSortedByEndTime() const { return m_hitObjectsSortedByEndTime; }
	// The frames the play recorded so far.
	virtual const std::vector<RovaReplayFile::Frame> &getReplayFrames() const { return m_replayFrames; }
	int getNumVisibleObjects() const { return m_iNumVisibleObjects; }
	int getNumObjectsNearNow() const { return m_iNumObjectsNearNow; }
	// How many objects the last judging pass updated (the visible set keeps this small).
	int getNumObjectsUpdated() const { return m_iNumObjectsUpdated; }
	int getNumCirclesDone() const { return m_iNumCirclesDone; }
	int getNumSlidersDone() const { return m_iNumSlidersDone; }
	int getNumSpinnersDone() const { return m_iNumSpinnersDone; }
	// The summed length of the breaks, in ms.
	uint32_t getBreakDurationTotal() const;
	// The largest combo part ScoreV2 can reach on this beatmap.
	uint64_t getScoreV2ComboPortionMaximum() const { return m_iScoreV2ComboPortionMaximum; }
	virtual int getMaxPossibleCombo() const { return m_iMaxPossibleCombo; }
	int getRandomSeed() const { return m_iRandomSeed; }
	// The aim and speed stars of the last play that ended, from its file.
	float getFinalAimStars() const { return m_fFinalAimStars; }
	float getFinalSpeedStars() const { return m_fFinalSpeedStars; }

	// ---- difficulty values and metrics (RovaBeatmapObjects.cpp) ------------------------------------
	float getRawAR() const;
	float getAR() const override;
	virtual float getCS() const;
	virtual float getHP() const;
	float getRawOD() const;
	float getOD() const override;
	bool hasSelectedDifficulty() const override { return m_selectedDifficulty != nullptr; }
	int getVisibleWindow() const;
	virtual float getHitcircleDiameter() const { return m_fHitcircleDiameter; }
	float getRawHitcircleDiameter() const { return m_fRawHitcircleDiameter; }
	float getNumberScale() const { return m_fNumberScale; }
	float getHitcircleOverlapScale() const { return m_fHitcircleOverlapScale; }
	float getSliderFollowCircleDiameter() const { return m_fSliderFollowCircleDiameter; }
	float getRawSliderFollowCircleDiameter() const { return m_fRawSliderFollowCircleDiameter; }
	void calculateStacks();
	void updateHitobjectMetrics();
	// Rebuilds every slider's body mesh for the current playfield transform and diameter.
	void updateSliderVertexBuffers();
	// Slider body meshes share one vertex budget per play (rova_slider_vertex_budget_mb); a mesh
	// that does not fit is refused, with one log line a play.
	bool takeSliderVertexBudget(size_t vertices);
	void releaseSliderVertexBudget(size_t vertices);

	// ---- playfield (RovaBeatmapDraw.cpp) ---------------------------------------------------------
	Vector2 rovaCoords2Pixels(Vector2 coords) const;
	Vector2 rovaCoords2VertexSpace(Vector2 coords) const;
	Vector2 pixels2RovaCoords(Vector2 pixels) const;
	void updatePlayfieldMetrics();
	float getPlayfieldScale() const { return m_fScaleFactor; }
	float getWobbleRotation() const { return m_fWobbleRotation; }
	Vector2 getPlayfieldOffset() const { return m_vPlayfieldOffset; }
	Vector2 getPlayfieldSize() const { return m_vPlayfieldSize; }
	Vector2 getPlayfieldCenter() const { return m_vPlayfieldCenter; }

	// The clock interpolation rule on its own: the new interpolated position and resync time from
	// the last ones, the raw position, the seconds since the last interpolation and the speed.
	struct Interpolation {
		double pos;
		double lastResync;
	};
	static Interpolation interpolateMusicPos(double interpolatedPos, double lastResync, double now, double lastInterpolation,
	                                         double rawPos, double speed);

protected:
	// ---- internals shared by the source files ------------------------------------------------------
	void updatePlay();
	void updateWaiting();
	void updateContinue();
	bool updateScheduledRestart();
	void updateHitObjects();
	void updateWatchedReplay();
	void updateSkippable();
	void updateBreak();
	void updateDrain();
	void updateSectionPassFail(bool wasSeeked);
	void updateFailChecks();
	void updateAutoCursorPos();
	// RovaBeatmapEnd.cpp: the final values, the record and where it goes.
	void saveAndSubmitScore(bool quit);
	RovaDatabase::Score buildScoreRecord(bool quit) const;
	void writeReplayFrame();
	long getInterpolatedMusicPos();
	void handleContinueClick();
	void unloadObjects();
	void resetHitObjects(long curPos);
	void loadMusic(bool prescan);
	void restartByMod();
	void interruptStarCacheLoader();
	void restartStarCacheLoader();
	void takeStarCacheResults();
	bool isLiveStarsDrawn() const;
	void drawBackground(Graphics *g);
	void drawFollowPoints(Graphics *g);
	void drawHitObjects(Graphics *g);
	void recordPause();
	Vector2 replayCoords2Pixels(Vector2 coords) const;
	Vector2 flipPlayfield(Vector2 coords) const;
	void keyPressed(int key, bool mouse);
	void keyReleased(int key, bool mouse);
	void playComboBreakSound();

	Rova *m_rova;
	bool m_bVanilla = true;

	// live replay
	std::vector<RovaReplayFile::Frame> m_replayFrames;
	double m_fLastReplayFrameEngineTime = 0.0;
	long m_iLastReplayFrameTime = -1;
	uint8_t m_iCurrentKeys = 0;
	uint8_t m_iLastReplayFrameKeys = 0;

	// watched replay
	std::vector<RovaReplayFile::Frame> m_watchedReplayFrames;
	Vector2 m_vReplayCursor;
	bool m_bIsWatchingReplay = false;
	unsigned m_iWatchedFrameIndex = 0;
	uint8_t m_iWatchedKeys = 0;

	// play state
	bool m_bIsPlaying = false;
	bool m_bIsPaused = false;
	bool m_bIsWaiting = false;
	bool m_bIsRestartScheduled = false;
	bool m_bIsQuickRestart = false;
	bool m_bIsSkippable = false;
	bool m_bIsBreakEndWarning = false;
	bool m_bIsInBreak = false;
	bool m_bContinueScheduled = false;
	bool m_bFailed = false;
	bool m_bIsSpinnerActive = false;
	bool m_bWasSeeked = false;
	bool m_bAllowFirstComboBreakSound = true;
	bool m_bIsPreloadingSliderBuffers = false;
	size_t m_iPreloadIndex = 0;
	bool m_bMatchLoadCompleteSent = false;
	int m_iPreviewPosition = 0;
	double m_fWaitEndTime = 0.0;
	RovaDatabaseBeatmap *m_selectedDifficulty = nullptr;
	Vector2 m_vContinuePos;

	// music
	Sound *m_music = nullptr;
	float m_fMusicFrequency = 0.0f;
	int m_iMusicNotReadyCount = 0;
	double m_fMusicFinishedEngineTime = -1.0;
	long m_iCurMusicPos = 0;
	long m_iJudgingTime = 0;
	double m_fInterpolatedMusicPos = 0.0;
	double m_fLastAudioTimeAccurateSet = 0.0;
	double m_fLastRealTimeForInterpolationDelta = 0.0;

	// health, drain and failing
	double m_fHealth = 1.0;
	double m_fDrainRate = 0.0;
	double m_fDrainObjectMultiplier = 1.0;
	double m_fDrainComboMultiplier = 1.0;
	float m_fFailAnim = 1.0f;
	float m_fBreakBackgroundFade = 0.0f;
	float m_fSectionPassAlpha = 0.0f;
	float m_fSectionFailAlpha = 0.0f;
	long m_iLastSectionPassTime = -1;
	// The break between the previous object's end and the next object (-1: none).
	int m_iCurrentBreakIndex = -1;

	// keys: first key held, second key held, continue click seen
	bool m_bKey1Down = false;
	bool m_bKey2Down = false;
	bool m_bContinueClick = false;
	bool m_bLastKeyDownKey1 = false;
	int m_iFullAlternateFreeUntilIndex = 0;
	std::vector<Click> m_clicks;

	// objects
	std::vector<RovaHitObject *> m_hitObjects;
	std::vector<RovaHitObject *> m_hitObjectsSortedByEndTime;
	std::vector<RovaHitObject *> m_misaimObjects;
	std::vector<Break> m_breaks;
	// live star cache: its job, the diameter and speed it was started for, its lists once taken
	// over, and the time after which the progress text may show
	RovaBackgroundStarCacheLoader *m_starCacheLoader = nullptr;
	float m_fStarCacheHitcircleDiameter = 0.0f;
	float m_fStarCacheSpeed = 0.0f;
	double m_fPPLiveTimeoutTime = 0.0;
	std::vector<double> m_aimStars;
	std::vector<double> m_aimSliderFactors;
	std::vector<double> m_speedStars;
	std::vector<double> m_speedNotes;
	int m_iRandomSeed = 0;
	int m_iNumObjectsNearNow = 0;
	int m_iNumVisibleObjects = 0;
	int m_iNumObjectsUpdated = 0;
	int m_iCurrentHitObjectIndex = 0;
	int m_iNumCirclesDone = 0;
	int m_iNumSlidersDone = 0;
	int m_iNumSpinnersDone = 0;
	int m_iMaxPossibleCombo = 0;
	uint64_t m_iScoreV2ComboPortionMaximum = 0;
	size_t m_iSliderVerticesInUse = 0;
	bool m_bSliderVertexBudgetLogged = false;
	RovaHitObject *m_currentHitObject = nullptr;
	long m_iNextHitObjectTime = 0;
	long m_iPreviousHitObjectEndTime = 0;
	int m_iFollowPointStartIndex = -1;

	// auto cursor: its position and the dance's turn (only the parity of an object index counts)
	Vector2 m_vAutoCursorPos;
	int m_iAutoCursorDanceIndex = 0;
	float m_fFinalAimStars = 0.0f;
	float m_fFinalSpeedStars = 0.0f;

	// playfield metrics
	float m_fScaleFactor = 1.0f;
	Vector2 m_vPlayfieldCenter;
	Vector2 m_vPlayfieldOffset;
	Vector2 m_vPlayfieldSize;
	float m_fWobbleRotation = 0.0f;

	// hit-object metrics
	float m_fRawHitcircleDiameter = 54.7f;
	float m_fHitcircleDiameter = 0.0f;
	float m_fNumberScale = 1.0f;
	float m_fHitcircleOverlapScale = 1.0f;
	float m_fSliderFollowCircleDiameter = 0.0f;
	float m_fRawSliderFollowCircleDiameter = 0.0f;

	// what the stacks were computed for
	float m_fPrevHitCircleDiameter = 0.0f;
	bool m_bWasHRActive = false;
	bool m_bWasEZActive = false;
	bool m_bWasHorizontalMirrorEnabled = false;
	bool m_bWasVerticalMirrorEnabled = false;
	float m_fPrevPlayfieldStretchX = 0.0f;
	float m_fPrevPlayfieldStretchY = 0.0f;
	bool m_bWasOrvaneActive = false;
	float m_fPrevPlayfieldRotation = 0.0f;

	// settings of other files, looked up once by name
	ConVar *m_rova_volume_music_ref = nullptr;
	ConVar *m_rova_draw_hud_ref = nullptr;
	ConVar *m_rova_mod_fprova_ref = nullptr;
	ConVar *m_rova_debug_ref = nullptr;
	ConVar *m_rova_draw_statistics_pp_ref = nullptr;
	ConVar *m_rova_draw_statistics_livestars_ref = nullptr;
};
