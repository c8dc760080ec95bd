// Cost of the play HUD per frame: one update and one draw of a full HUD (score, combo with its
// ghost, accuracy, score bar with its background, skip button, section picture) on the null
// renderer, with the generated default skin decoded from the tests' working folder.
//
// BM_RovaHUDEverythingOn: the same frame with everything switched on besides: the 17 statistics,
// the hit-error bar at all four edges with 32 entries, six scoreboard rows, the input overlay and
// progress pie, the smooth cursor trail held at 2048 points and ripples.
// BM_RovaHUDUpdateScoreboard: re-ranking the scoreboard after a hit, with 100 and 1,000 stored
// scores for the difficulty.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "ConVar.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "Engine.h"
#include "Rova.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/NullGraphicsInterface.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/HUDTestSupport.h"

namespace {

// The folder whose materials/default/ holds the generated skin: the current one, or the tests'
// working folder when run from the source tree or from the build folder.
std::string folderWithDefaultSkin() {
	for (const char *candidate : {".", "build/testwork", "../testwork", "testwork"})
		if (std::filesystem::exists(std::string(candidate) + "/materials/default/skin.ini")) return candidate;
	return ".";
}

void BM_RovaHUDUpdateAndDraw(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	{
		RovaHeadless game(new DiskRovaTestEnvironment());
		for (int i = 0; i < 5000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		if (game.app->getSkin() == nullptr || game.app->getSkin()->score0 == RovaSkin::missingTexture) {
			state.SkipWithError("the generated default skin was not found");
			std::filesystem::current_path(previous);
			return;
		}

		RecordingHUDBeatmap beatmap(game.app);
		beatmap.health = 0.6;
		beatmap.skippable = true;
		beatmap.sectionPass = 0.5f;
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
		RovaScoreTestAccess::set(game.app->getScore(), 98765432, 1234, 0.9712f);

		RovaHUD *hud = game.app->getHUD();
		NullGraphicsInterface g;
		g.onResolutionChange(Vector2(1280, 720));
		bool propagateClicks = true;
		for (auto _ : state) {
			hud->animateCombo();  // a hit every frame keeps the ghost on screen
			hud->update(&propagateClicks);
			hud->draw(&g);
			hud->drawSkinnedScorebarBg(&g, 1.0f, 0.0f);
		}
		game.app->getSongBrowser()->setSelectedBeatmap(nullptr);
	}
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_RovaHUDUpdateAndDraw)->Unit(benchmark::kMicrosecond);

const char *const EVERY_STATISTIC[] = {
    "rova_draw_statistics_pp",         "rova_draw_statistics_perfectpp", "rova_draw_statistics_misses",
    "rova_draw_statistics_sliderbreaks", "rova_draw_statistics_maxpossiblecombo", "rova_draw_statistics_livestars",
    "rova_draw_statistics_totalstars", "rova_draw_statistics_bpm",       "rova_draw_statistics_ar",
    "rova_draw_statistics_cs",         "rova_draw_statistics_od",        "rova_draw_statistics_hp",
    "rova_draw_statistics_hitwindow300", "rova_draw_statistics_nps",     "rova_draw_statistics_nd",
    "rova_draw_statistics_ur",         "rova_draw_statistics_hitdelta",
};

// A play of a difficulty with stored scores (1,000,000 down in steps of 1,000).
struct ScoreboardPlay {
	explicit ScoreboardPlay(Rova *app, int storedScores) : beatmap(app), difficulty(app, "bench.txt", "bench/") {
		difficulty.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
		beatmap.setDifficulty(&difficulty);
		app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
		std::vector<RovaDatabase::Score> &list = app->getSongBrowser()->getDatabase()->getScores()[difficulty.md5hash];
		for (int k = 0; k < storedScores; k++) {
			RovaDatabase::Score score;
			score.playerName = "Player " + std::to_string(k);
			score.score = static_cast<uint64_t>(1000000 - 1000 * k);
			score.num300s = 300;
			list.push_back(score);
		}
		this->app = app;
	}
	~ScoreboardPlay() {
		app->getSongBrowser()->setSelectedBeatmap(nullptr);
		app->getSongBrowser()->getDatabase()->getScores().erase(difficulty.md5hash);
		beatmap.setDifficulty(nullptr);
	}
	Rova *app = nullptr;
	RecordingHUDBeatmap beatmap;
	RovaDatabaseBeatmap difficulty;
};

void BM_RovaHUDEverythingOn(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	{
		RovaHeadless game(new DiskRovaTestEnvironment());
		for (int i = 0; i < 5000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		if (game.app->getSkin() == nullptr || game.app->getSkin()->score0 == RovaSkin::missingTexture) {
			state.SkipWithError("the generated default skin was not found");
			std::filesystem::current_path(previous);
			return;
		}
		for (const char *name : EVERY_STATISTIC) convar->getConVarByName(name)->setValue(1.0f);
		for (const char *edge : {"rova_draw_hiterrorbar_top", "rova_draw_hiterrorbar_left", "rova_draw_hiterrorbar_right"})
			convar->getConVarByName(edge)->setValue(1.0f);
		convar->getConVarByName("rova_hud_hiterrorbar_entry_hit_fade_time")->setValue(1.0e6f);
		convar->getConVarByName("rova_cursor_trail_smooth_length")->setValue(1.0e6f);
		convar->getConVarByName("rova_cursor_trail_max_size")->setValue(2048.0f);
		convar->getConVarByName("rova_draw_cursor_ripples")->setValue(1.0f);

		ScoreboardPlay play(game.app, 20);
		play.beatmap.health = 0.6;
		RovaScoreTestAccess::set(game.app->getScore(), 985000, 1234, 0.9712f);
		RovaHUD *hud = game.app->getHUD();
		hud->resetScoreboard();
		for (int i = 0; i < 32; i++) hud->addHitError(i * 4 - 64);

		NullGraphicsInterface g;
		g.onResolutionChange(Vector2(1280, 720));
		bool propagateClicks = true;
		benchmark::IterationCount frame = 0;
		const auto sweep = [](benchmark::IterationCount f) { return f % 2 == 0 ? Vector2(200, 360) : Vector2(1080, 380); };
		for (int i = 0; i < 40; i++) hud->drawCursor(&g, sweep(frame++), 1.0f, false, true);
		for (auto _ : state) {
			hud->animateCombo();
			hud->addCursorRipple(sweep(frame));
			hud->update(&propagateClicks);
			hud->drawHitErrorBar(&g, &play.beatmap);
			hud->draw(&g);
			hud->drawCursor(&g, sweep(frame++), 1.0f, false, true);
		}
		state.counters["rows"] = static_cast<double>(hud->getScoreboardSlots().size());
		state.counters["trail"] = static_cast<double>(hud->getCursorTrail().size());
		state.counters["entries"] = static_cast<double>(hud->getHitErrors().size());
	}
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_RovaHUDEverythingOn)->Unit(benchmark::kMicrosecond);

void BM_RovaHUDUpdateScoreboard(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	{
		RovaHeadless game(new DiskRovaTestEnvironment());
		ScoreboardPlay play(game.app, static_cast<int>(state.range(0)));
		RovaHUD *hud = game.app->getHUD();
		RovaScoreTestAccess::set(game.app->getScore(), 0, 0, 1.0f);
		hud->resetScoreboard();
		// The player climbs through the list, a hit at a time.
		uint64_t total = 0;
		for (auto _ : state) {
			total += 997;
			RovaScoreTestAccess::set(game.app->getScore(), total % 1100000, 0, 1.0f);
			hud->updateScoreboard(true);
		}
	}
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_RovaHUDUpdateScoreboard)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
