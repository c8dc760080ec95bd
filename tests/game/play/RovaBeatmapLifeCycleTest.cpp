// The life cycle of a play on the real music clock (dummy audio output): load errors, the
// waiting phase and the music start, pause and continue, quick restart, skipping, music that
// cannot be opened, and the preview of a selected difficulty.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "ConVar.h"
#include "Engine.h"
#include "resources/ResourceManager.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "screens/RovaMainMenu.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "support/BeatmapFiles.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

class PlayLifeCycle : public ::testing::Test {
protected:
	RovaBeatmap &select(const TestBeatmap &spec, const char *folder = "lifecycle") {
		difficulty = writeTestBeatmap(game.app, folder, spec);
		difficulty->loadMetadata();  // as the library has read it
		beatmap = std::make_unique<RovaBeatmap>(game.app);
		beatmap->selectDifficulty(difficulty.get());
		return *beatmap;
	}
	// Updates every millisecond until the condition holds or the time runs out.
	template <typename F>
	bool runUntil(F condition, double seconds = 5.0) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (std::chrono::steady_clock::now() < end) {
			beatmap->update();
			if (condition()) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return false;
	}
	void setMods(const char *mods) {
		convar->getConVarByName("rova_mods")->setValue(mods);
		game.app->updateMods();
	}
	static TestBeatmap circleAt(long time, double musicSeconds = 14.0) {
		TestBeatmap spec;
		spec.circles = {{256, 192, time}, {300, 192, time + 200}};
		spec.musicSeconds = musicSeconds;
		return spec;
	}

	RovaHeadless game;
	std::unique_ptr<RovaDatabaseBeatmap> difficulty;
	std::unique_ptr<RovaBeatmap> beatmap;
};

}  // namespace

TEST_F(PlayLifeCycle, ALoadErrorNamesTheFileAndThePlayDoesNotStart) {
	TestBeatmap noObjects = circleAt(1000);
	noObjects.circles.clear();
	TestBeatmap noTiming = circleAt(1000);
	noTiming.timingPoints = false;  // the metadata read already refuses it
	const struct {
		TestBeatmap spec;
		const char *line;
	} cases[] = {{noObjects, "Rova Error: No hitobjects in beatmap "}, {noTiming, "Rova Error: Couldn't load beatmap metadata "}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		RovaBeatmap &b = select(c.spec);
		LogCapture log;
		EXPECT_FALSE(b.play());
		EXPECT_FALSE(b.isPlaying());
		EXPECT_TRUE(log.contains(c.line + difficulty->filePath)) << log.text();
	}
}

TEST_F(PlayLifeCycle, APlayWaitsOutTheLeadInThenStartsTheMusicAndTheClockFollowsIt) {
	RovaBeatmap &b = select(circleAt(1000));
	ASSERT_TRUE(b.play());
	EXPECT_TRUE(b.isWaiting());
	EXPECT_TRUE(b.isPlaying());
	// A first object before 1.5 s gives the player 1.5 s to read it.
	ASSERT_TRUE(runUntil([&] { return !b.isLoading(); }));
	beatmap->update();
	EXPECT_LT(b.getJudgingTime(), -1000);
	ASSERT_TRUE(runUntil([&] { return !b.isWaiting(); }, 3.0));
	ASSERT_NE(b.getMusic(), nullptr);
	EXPECT_TRUE(b.getMusic()->isPlaying());
	ASSERT_TRUE(runUntil([&] { return b.getJudgingTime() >= 300; }, 3.0));
	EXPECT_NEAR(static_cast<double>(b.getJudgingTime()), static_cast<double>(b.getMusic()->getPositionMS()), 40.0);
}

TEST_F(PlayLifeCycle, PausingTwiceAsksForAContinueClickUnlessAutoPlays) {
	for (const char *mods : {"", "auto"}) {
		SCOPED_TRACE(mods);
		setMods(mods);
		RovaBeatmap &b = select(circleAt(5000));
		ASSERT_TRUE(b.play());
		ASSERT_TRUE(runUntil([&] { return !b.isWaiting(); }));
		b.pause();
		EXPECT_TRUE(b.isPaused());
		EXPECT_FALSE(b.getMusic()->isPlaying());
		b.pause();
		const bool autoPlays = mods[0] != '\0';
		EXPECT_EQ(b.isContinueScheduled(), !autoPlays);
		EXPECT_EQ(b.isPlaying(), autoPlays);
		if (!autoPlays) {
			b.keyPressed1(false);
			b.update();
			EXPECT_TRUE(b.isPlaying());
			EXPECT_FALSE(b.isContinueScheduled());
		}
		EXPECT_TRUE(b.getMusic()->isPlaying());
	}
	setMods("");
}

TEST_F(PlayLifeCycle, AQuickRestartOnAMapStartingAt10sStartsTheMusicAt8s) {
	RovaBeatmap &b = select(circleAt(10000));
	ASSERT_TRUE(b.play());
	ASSERT_TRUE(runUntil([&] { return !b.isWaiting(); }));
	b.restart(true);
	EXPECT_TRUE(b.isRestartScheduled());
	ASSERT_TRUE(runUntil([&] { return !b.isWaiting(); }));
	EXPECT_NEAR(static_cast<double>(b.getMusic()->getPositionMS()), 8000.0, 50.0);
}

TEST_F(PlayLifeCycle, ASkipLeaves2500msOfMusicBeforeTheFirstObjectAndHalfThatAtHalfSpeed) {
	const struct {
		float speed;
		double left;
	} cases[] = {{1.0f, 2500.0}, {0.75f, 2500.0}, {0.5f, 1250.0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.speed);
		ScopedConVar speed("rova_speed_override", c.speed);
		RovaBeatmap &b = select(circleAt(9000));
		ASSERT_TRUE(b.play());
		ASSERT_TRUE(runUntil([&] { return !b.isWaiting() && b.isInSkippableSection(); }));
		b.skipEmptySection();
		EXPECT_FALSE(b.isInSkippableSection());
		EXPECT_NEAR(9000.0 - static_cast<double>(b.getMusic()->getPositionMS()), c.left, 30.0);
	}
}

TEST_F(PlayLifeCycle, MusicOutsideTheBeatmapFolderIsNotOpenedAndThePlayStops) {
	for (const char *name : {"../audio.wav", "/etc/passwd", "missing.wav"}) {
		SCOPED_TRACE(name);
		TestBeatmap spec = circleAt(1000);
		spec.audioFileName = name;
		RovaBeatmap &b = select(spec);
		ASSERT_TRUE(b.play());
		EXPECT_EQ(b.getMusic(), nullptr);
		EXPECT_TRUE(runUntil([&] { return !b.isPlaying(); }, 4.0)) << "the play should stop once the music never comes";
	}
}

TEST_F(PlayLifeCycle, SelectingADifficultyWithoutPreviewTimePreviewsAt40Percent) {
	game.app->getMainMenu()->setVisible(false);  // the main menu plays its songs from the start
	RovaBeatmap &b = select(circleAt(1000, 10.0));
	ASSERT_NE(b.getMusic(), nullptr);
	ASSERT_TRUE(b.isPreviewMusicPlaying());
	EXPECT_NEAR(static_cast<double>(b.getMusic()->getPositionMS()), 4000.0, 100.0);
}

namespace {

// The HUD's live stars switch. Its owner is not part of this build yet; a stand-in is made once
// for the process (settings live as long as the program).
ConVar *liveStarsSetting() {
	if (ConVar *cv = convar->getConVarByName("rova_draw_statistics_livestars", false)) return cv;
	return new ConVar("rova_draw_statistics_livestars", false, FCVAR_NONE, "draw live stars");
}

}  // namespace

TEST_F(PlayLifeCycle, WithLiveStarsDrawnThePlayWaitsForTheStarCacheAndASpeedChangeStartsItAgain) {
	ConVar *liveStars = liveStarsSetting();
	liveStars->setValue(1.0f);
	TestBeatmap spec = circleAt(3000);
	for (int i = 0; i < 40; i++) spec.circles.push_back({100 + (i % 8) * 40, 100 + (i % 5) * 30, 3400 + i * 150L});
	RovaBeatmap &b = select(spec);
	ASSERT_TRUE(b.play());
	EXPECT_TRUE(b.isLoading());
	const auto settled = [&] {
		engine->getResourceManager()->update();
		return !b.isLoading();
	};
	ASSERT_TRUE(runUntil(settled, 20.0));
	b.update();
	// One value per object, the last one the rating of the whole map.
	ASSERT_EQ(b.getAimStars().size(), b.getHitObjects().size());
	EXPECT_EQ(b.getSpeedStars().size(), b.getHitObjects().size());
	EXPECT_EQ(b.getAimSliderFactors().size(), b.getHitObjects().size());
	EXPECT_GT(b.getAimStars().back(), b.getAimStars().front());
	const std::vector<double> atNormalSpeed = b.getSpeedStars();

	// A faster play rates every prefix anew: the lists are dropped until the new job is done.
	setMods("dt");
	b.onModUpdate();
	EXPECT_TRUE(b.isStarCacheLoading());
	EXPECT_TRUE(b.getSpeedStars().empty());
	ASSERT_TRUE(runUntil(settled, 20.0));
	b.update();
	ASSERT_EQ(b.getSpeedStars().size(), atNormalSpeed.size());
	EXPECT_GT(b.getSpeedStars().back(), atNormalSpeed.back());

	// Stopping kills a running job, and a killed job hands nothing over.
	setMods("");
	b.onModUpdate();
	EXPECT_TRUE(b.isStarCacheLoading());
	b.stop(true);
	EXPECT_FALSE(b.isStarCacheLoading());
	liveStars->setValue(0.0f);
}
