// Cost of the play HUD per frame: one update and one draw of a full HUD (score, combo with its
// ghost, accuracy, score bar with its background, skip button, section picture) on the null
// renderer, with the generated default skin decoded from the tests' working folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "ConVar.h"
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

}  // namespace
