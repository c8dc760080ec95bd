// A replay gives back the play it recorded. An Auto play on the disk audio output scores every
// object a 300 and stores nothing; its frames, compressed and watched back under the replay's own
// mods, score the same. A play by scripted key presses, one on the edge of the 50 window, lands in
// "scores.db" with its replay at the safe path, and watching that replay from disk scores the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "play/RovaBeatmap.h"
#include "play/RovaReplayFile.h"
#include "play/RovaReplayScores.h"
#include "play/RovaScore.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/AudioFixtures.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/WorkFolder.h"

namespace {

// Circles before and after a break.
TestBeatmap circlesAroundABreak() {
	TestBeatmap spec;
	spec.OD = 5.0f;
	spec.musicSeconds = 5.0;
	spec.circles = {{100, 100, 800, false}, {300, 120, 1100, false}, {420, 300, 1400, false}, {200, 250, 3600, true}, {260, 180, 3900, false}};
	spec.eventLines = {"2,1700,3300"};
	return spec;
}

// The same with a slider after the circles (a tick on each of its two spans, one repeat) and a
// spinner to end on, so a perfect play's combo counts their parts too.
TestBeatmap everyKindAroundABreak() {
	TestBeatmap spec = circlesAroundABreak();
	spec.musicSeconds = 7.5;
	spec.extraObjectLines = {"100,300,4200,2,0,L|240:300,2,210", "256,192,5900,12,0,6700"};
	return spec;
}

// Two plays are the same when their scores without the spinner's turn points are: under Auto a
// spinner turns by the time each frame took, in the play and when it is watched back alike, so how
// many turns it makes before its end depends on how the frames fell (a slow frame turns it less),
// not on the replay.
struct Result {
	int num300s, num100s, num50s, numMisses, comboMax;
	uint64_t score, scoreWithoutTurns;
};

Result resultOf(const RovaScore &s) {
	return {s.getNum300s(), s.getNum100s(), s.getNum50s(), s.getNumMisses(), s.getComboMax(), s.getScore(), s.getScore() - s.getBonusPoints()};
}

void expectSame(const Result &a, const Result &b) {
	EXPECT_EQ(a.num300s, b.num300s);
	EXPECT_EQ(a.num100s, b.num100s);
	EXPECT_EQ(a.num50s, b.num50s);
	EXPECT_EQ(a.numMisses, b.numMisses);
	EXPECT_EQ(a.comboMax, b.comboMax);
	EXPECT_EQ(a.scoreWithoutTurns, b.scoreWithoutTurns);
}

// Frames the real game until the running play (or watched replay) ends by itself.
void frameUntilTheEnd(RovaHeadless &game, RovaBeatmap *beatmap, double seconds) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
	// Each frame takes the time that really passed, as the music does: an auto-spun spinner
	// turns by frame time, and a fixed frame time would spin it a different amount every run.
	auto last = std::chrono::steady_clock::now();
	while (std::chrono::steady_clock::now() < end && (beatmap->isPlaying() || beatmap->isPaused())) {
		const auto now = std::chrono::steady_clock::now();
		game.frame(std::chrono::duration<double>(now - last).count());
		last = now;
		std::this_thread::sleep_for(std::chrono::microseconds(900));
	}
	EXPECT_FALSE(beatmap->isPlaying()) << "the play ends by itself";
}

class DiskAudio {
public:
	DiskAudio() {
		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILE", (AudioFixtures::scratchDir() + "/replay_mix.raw").c_str(), 1);
	}
	~DiskAudio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

}  // namespace

TEST(RovaReplayEndToEnd, AnAutoPlayIsPerfectStoresNothingAndItsReplayWatchedBackScoresTheSame) {
	DiskAudio audio;
	RovaHeadless game;
	WorkFolder folder("replay_e2e_auto");
	std::unique_ptr<RovaDatabaseBeatmap> difficulty = writeTestBeatmap(game.app, "replay_auto", everyKindAroundABreak());
	difficulty->loadMetadata();
	// Restored before the difficulty goes: the change reaches the beatmap that still selects it.
	ScopedConVar mods("rova_mods", std::string("auto"));
	game.app->updateMods();

	RovaSongBrowser *browser = game.app->getSongBrowser();
	browser->onDifficultySelected(difficulty.get(), true);
	RovaBeatmap *beatmap = game.app->getSelectedBeatmap();
	ASSERT_TRUE(beatmap != nullptr && beatmap->isPlaying());
	frameUntilTheEnd(game, beatmap, 12.0);

	const RovaScore &live = *game.app->getScore();
	EXPECT_EQ(live.getNum300s(), 7);
	EXPECT_EQ(live.getNumMisses(), 0);
	// Five circles, the slider's head, two ticks, repeat and end, and the spinner.
	EXPECT_EQ(beatmap->getMaxPossibleCombo(), 11);
	EXPECT_EQ(live.getComboMax(), beatmap->getMaxPossibleCombo());
	EXPECT_FLOAT_EQ(live.getAccuracy(), 1.0f);
	EXPECT_EQ(live.getGrade(), RovaScore::GRADE_X);
	EXPECT_EQ(live.getIndex(), -1);
	EXPECT_TRUE(browser->getDatabase()->getScores()[difficulty->md5hash].empty());
	EXPECT_FALSE(std::filesystem::exists(folder.root / "replays")) << "no replay file";
	const Result played = resultOf(live);

	// Compressed and read back, the frames drive the same beatmap under the replay's mods alone.
	RovaDatabase::Score score;
	score.md5hash = difficulty->md5hash;
	score.modsLegacy = live.getModsLegacy();
	const std::vector<uint8_t> compressed = RovaReplayFile::compressFrames(beatmap->getReplayFrames());
	score.replay = RovaReplayFile::decompressFrames(compressed.data(), static_cast<int>(compressed.size()));
	ASSERT_GE(score.replay.size(), 3u);
	convar->getConVarByName("rova_mods")->setValue(EngineString(""));
	game.app->updateMods();
	ASSERT_FALSE(game.app->getModAuto());

	ASSERT_TRUE(beatmap->watch(score, 0.0));
	EXPECT_TRUE(game.app->getModAuto()) << "the replay's mods";
	frameUntilTheEnd(game, beatmap, 12.0);
	expectSame(resultOf(*game.app->getScore()), played);
	EXPECT_EQ(game.app->getScore()->getIndex(), -1) << "a watched replay is not stored";
}

namespace {

// The full game with the judged beatmap as the song browser's, its library loaded in a scratch
// working folder so "scores.db" is written there.
class ScriptedPlayEndToEnd : public JudgedPlay {
protected:
	void SetUp() override {
		RovaDatabase *library = game.app->getSongBrowser()->getDatabase();
		library->load();
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while ((library->isLoading() || !library->isFinished()) && std::chrono::steady_clock::now() < deadline) {
			game.frame();
			library->update();
		}
		ASSERT_TRUE(library->isFinished());
	}

	// A press of key 1 on a playfield point at clock t, released at once; a frame every 16 ms.
	void press(JudgedBeatmap &b, long t, Vector2 at) {
		b.setClock(t);
		engine->getMouse()->onPosChange(b.rovaCoords2Pixels(at));
		b.keyPressed1(false);
		b.judgeAt(t);
		b.keyReleased1(false);
	}

	WorkFolder folder{"replay_e2e_scripted"};
};

}  // namespace

TEST_F(ScriptedPlayEndToEnd, AStoredPlayWithAPressOnTheWindowEdgeWatchedFromDiskScoresTheSame) {
	const TestBeatmap spec = circlesAroundABreak();
	JudgedBeatmap &b = load(spec);
	game.app->getSongBrowser()->setSelectedBeatmap(&b);
	game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);

	// On time, 60 ms late (a 100), and the third exactly on the 50 window's edge (OD 5: 150 ms).
	const long offsets[] = {0, 60, 150, -20, 0};
	size_t next = 0;
	for (long t = 0; t <= 4700; t++) {
		if (next < spec.circles.size() && t == spec.circles[next].time + offsets[next]) {
			press(b, t, Vector2(static_cast<float>(spec.circles[next].x), static_cast<float>(spec.circles[next].y)));
			next++;
			continue;
		}
		b.judgeAt(t);
		if (t % 16 == 0) b.recordFrame();
	}
	ASSERT_EQ(b.resultOf(2), RovaScore::HIT_50);
	const Result played = resultOf(*game.app->getScore());
	EXPECT_EQ(played.num300s, 3);
	EXPECT_EQ(played.num100s, 1);
	EXPECT_EQ(played.num50s, 1);
	b.stop(false);
	ASSERT_EQ(game.app->getScore()->getIndex(), 0) << "stored";

	// "scores.db" as the next start reads it, and the replay beside it.
	RovaDatabase next_run(nullptr);
	RovaDatabase::ScoresRead read;
	next_run.loadScores(read);
	ASSERT_EQ(read.scores[difficulty->md5hash].size(), 1u);
	RovaDatabase::Score stored = read.scores[difficulty->md5hash][0];
	EXPECT_EQ(stored.num50s, 1);
	EXPECT_EQ(stored.score, played.score);
	EXPECT_TRUE(std::filesystem::exists(folder.root / "replays" / (std::to_string(stored.unixTimestamp) + ".replay.lzma")));

	ASSERT_TRUE(RovaReplayFile::loadReplayForScore(stored, nullptr));
	ASSERT_GE(stored.replay.size(), 3u);
	ASSERT_TRUE(b.watch(stored, 0.0));
	b.startPlaying();
	for (long t = 0; t <= 4700; t++) b.judgeAt(t);
	expectSame(resultOf(*game.app->getScore()), played);
	EXPECT_EQ(b.resultOf(2), RovaScore::HIT_50);
	EXPECT_EQ(b.deltaOf(2), 150);
	b.stop(true);
}
