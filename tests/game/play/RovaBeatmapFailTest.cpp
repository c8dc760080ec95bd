// A whole play on the real music clock (dummy audio output) that the player loses: a map with a
// spinner and a break, every object missed, health running out. The fail animation slows the
// music down and ends in the pause menu; with rova_drain_kill off the player is told once and
// plays on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "audio/Sound.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "screens/RovaPauseMenu.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/BeatmapFiles.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

constexpr const char *FAILED_TEXT = "You have failed, but you can keep playing!";

class PlayFail : public ::testing::Test {
protected:
	void TearDown() override {
		game.app->getSongBrowser()->setSelectedBeatmap(nullptr);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(false);
		beatmap.reset();
	}

	// Circle, spinner, a 1.5 s break, then circles nobody clicks; HP 10 makes each miss cost a
	// fifth of the bar.
	void start() {
		TestBeatmap spec;
		spec.HP = 10.0f;
		spec.musicSeconds = 8.0;
		spec.circles.push_back({256, 192, 200});
		for (long t = 2600; t <= 4200; t += 100) spec.circles.push_back({static_cast<int>(100 + (t / 10) % 300), 192, t});
		spec.extraObjectLines = {"256,192,300,12,0,900"};
		spec.breaks = {{1000, 2500}};
		difficulty = writeTestBeatmap(game.app, "play_fail", spec);
		difficulty->loadMetadata();
		beatmap = std::make_unique<RovaBeatmap>(game.app);
		beatmap->selectDifficulty(difficulty.get());
		game.app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
		game.app->onBeforePlayStart();
		ASSERT_TRUE(beatmap->play());
		game.app->onPlayStart();
	}
	// Application frames at the real pace until the condition holds or the time runs out.
	template <typename F>
	bool runUntil(F condition, double seconds = 10.0) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		auto last = std::chrono::steady_clock::now();
		while (std::chrono::steady_clock::now() < end) {
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			const auto now = std::chrono::steady_clock::now();
			game.frame(std::chrono::duration<double>(now - last).count());
			last = now;
			if (condition()) return true;
		}
		return false;
	}

	RovaHeadless game;
	std::unique_ptr<RovaDatabaseBeatmap> difficulty;
	std::unique_ptr<RovaBeatmap> beatmap;
};

}  // namespace

TEST_F(PlayFail, MissesEmptyTheBarAndTheSlowedDownMusicEndsInThePauseMenu) {
	ScopedConVar failTime("rova_fail_time", 1.0f);
	start();
	ASSERT_TRUE(runUntil([&] { return beatmap->getJudgingTime() > 1100; }));
	EXPECT_FALSE(beatmap->isFailed());
	EXPECT_LT(beatmap->getHealth(), 0.7) << "the circle and the spinner were missed";
	EXPECT_TRUE(beatmap->isInBreak());

	ASSERT_TRUE(runUntil([&] { return beatmap->isFailed(); }));
	EXPECT_EQ(beatmap->getHealth(), 0.0);
	EXPECT_TRUE(game.app->getScore()->isDead());
	Sound *music = beatmap->getMusic();
	ASSERT_NE(music, nullptr);
	const float rate = music->getFrequency();
	ASSERT_GT(rate, 0.0f);

	// The music slows down with the animation, never below 100 Hz.
	float lowest = rate;
	ASSERT_TRUE(runUntil([&] {
		if (music->isPlaying()) lowest = std::min(lowest, music->getFrequency());
		return beatmap->isPaused();
	}));
	EXPECT_LT(lowest, rate * 0.5f);
	EXPECT_GE(lowest, 100.0f);
	EXPECT_FALSE(music->isPlaying());
	EXPECT_TRUE(game.app->getPauseMenu()->isVisible());
}

TEST_F(PlayFail, WithoutTheKillTheFailIsToldOnceAndThePlayGoesOn) {
	ScopedConVar kill("rova_drain_kill", 0.0f);
	start();
	ASSERT_TRUE(runUntil([&] { return game.app->getScore()->isDead(); }));
	EXPECT_FALSE(beatmap->isFailed());
	EXPECT_EQ(game.app->getNotificationOverlay()->getCurrent().text, EngineString(FAILED_TEXT));

	const int misses = game.app->getScore()->getNumMisses();
	ASSERT_TRUE(runUntil([&] { return game.app->getScore()->getNumMisses() >= misses + 3; }));
	EXPECT_TRUE(beatmap->isPlaying());
	EXPECT_FALSE(beatmap->isPaused());
	EXPECT_FALSE(game.app->getNotificationOverlay()->getPrevious().text == EngineString(FAILED_TEXT)) << "told only once";
}
