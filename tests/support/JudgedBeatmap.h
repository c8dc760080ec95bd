// The beatmap being played, with its judging clock in the test's hands: the test says the time,
// queues clicks at playfield positions and runs one judging pass, without waiting for music.
// Later gameplay tests (sliders, spinners, the live score) judge through it too.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "play/RovaHitObject.h"
#include "support/BeatmapFiles.h"
#include "support/RovaTestSupport.h"

class JudgedBeatmap : public RovaBeatmap {
public:
	using RovaBeatmap::RovaBeatmap;

	// Leaves the waiting phase: the play runs and the clock is the test's.
	void startPlaying() {
		m_bIsWaiting = false;
		m_bIsPlaying = true;
		m_bIsPreloadingSliderBuffers = false;
	}
	// One judging pass at clock t: every object in the window updates, the queued clicks are
	// offered, what nobody took is dropped.
	void judgeAt(long t) {
		setClock(t);
		if (m_bIsWatchingReplay) updateWatchedReplay();
		updateHitObjects();
		m_clicks.clear();
		updateSkippable();
	}
	// One play frame of that length at clock t, as the frame update runs it: judging, breaks,
	// drain, the section pictures and the fail checks.
	void frameAt(long t, double frameSeconds = 1.0 / 60.0) {
		engine->setFrameTime(frameSeconds);
		judgeAt(t);
		updateBreak();
		updateDrain();
		updateSectionPassFail(false);
		updateFailChecks();
	}
	// Game key 1 held or let go, without a click.
	void holdKey(bool down) { m_bKey1Down = down; }
	void setHealth(double health) { m_fHealth = health; }
	void setClock(long t) {
		m_iJudgingTime = t;
		m_iCurMusicPos = t;
		updatePlayfieldMetrics();
		updateHitobjectMetrics();
	}
	// A click at the clock's time on a playfield position (or a screen position).
	void clickAt(long t, Vector2 rovaCoords) { m_clicks.push_back({t, rovaCoords2Pixels(rovaCoords)}); }
	void clickAtPixels(long t, Vector2 pixels) { m_clicks.push_back({t, pixels}); }
	// A live replay frame now, as the frame update writes one every 1/60 s.
	void recordFrame() { writeReplayFrame(); }
	size_t queuedClicks() const { return m_clicks.size(); }

	void resetHitObjects(long curPos) { RovaBeatmap::resetHitObjects(curPos); }
	RovaHitObject *object(size_t i) const { return m_hitObjects.at(i); }
	// The judgement of an object from its first hit-result slot (HIT_NULL before one).
	RovaScore::HIT resultOf(size_t i) const {
		const RovaHitObject::HitResultAnim &a = m_hitObjects.at(i)->getHitResultAnim(0);
		return a.startTime > -9999.0f ? a.result : RovaScore::HIT_NULL;
	}
	long deltaOf(size_t i) const { return m_hitObjects.at(i)->getHitResultAnim(0).delta; }
	long nextObjectTime() const { return m_iNextHitObjectTime; }
	// Takes the live star lists over once their job is done, as the frame update does.
	void takeStarCache() { takeStarCacheResults(); }
};

// The game headless with one judged beatmap: load() writes the beatmap, starts its play and hands
// the clock to the test.
class JudgedPlay : public ::testing::Test {
protected:
	JudgedBeatmap &load(const TestBeatmap &spec, const char *folder = "judged") {
		difficulty = writeTestBeatmap(game.app, folder, spec);
		beatmap = std::make_unique<JudgedBeatmap>(game.app);
		beatmap->selectDifficulty(difficulty.get());
		EXPECT_TRUE(beatmap->play());
		beatmap->startPlaying();
		return *beatmap;
	}
	// The mods as their keywords in `rova_mods` ("hd", "auto" ...).
	void setMods(const char *mods) {
		convar->getConVarByName("rova_mods")->setValue(mods);
		game.app->updateMods();
	}

	RovaHeadless game;
	std::unique_ptr<RovaDatabaseBeatmap> difficulty;
	std::unique_ptr<JudgedBeatmap> beatmap;
};
