// Cost of the main menu per frame.
//
// On the null renderer: one update and one draw of the menu (cube, title letters, corner widgets,
// the idle turns as they come) against the engine's own frame without an application; the
// benchmark reports the ratio as "x_engine_frame".
//
// In a window (run under scripts/with-xvfb.sh): the whole frame of the game on the main menu,
// cleared, drawn and finished with glFinish, with the title as sliders (argument 1) or as text
// (argument 0). It runs in the tests' working folder, where the generated default skin is.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "BenchWindow.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "gui/Console.h"
#include "platform/NullEnvironment.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"
#include "renderer/NullGraphicsInterface.h"
#include "screens/RovaMainMenu.h"
#include "support/RovaTestSupport.h"

namespace {

constexpr double FRAME_TIME = 1.0 / 240.0;

// The folder whose materials/default/ holds the generated skin: the current one, or the tests'
// working folder when run from the source tree or from the build folder.
std::string folderWithDefaultSkin() {
	for (const char *candidate : {".", "build/testwork", "../testwork", "testwork"})
		if (std::filesystem::exists(std::string(candidate) + "/materials/default/skin.ini")) return candidate;
	return ".";
}

// The best of a few rounds, so one descheduled round does not decide the figure.
template <typename Frame>
double secondsPerFrame(Frame frame, int frames) {
	double best = 1e9;
	for (int round = 0; round < 5; round++) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < frames; i++) frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames);
	}
	return best;
}

double emptyEngineFrame() {
	g_bRunning = true;
	Engine::setAppFactory(nullptr);
	auto *bare = new Engine(new NullEnvironment(), "");
	bare->getGraphics()->onResolutionChange(bare->getScreenSize());
	const double seconds = secondsPerFrame(
	    [bare] {
		    bare->setFrameTime(FRAME_TIME);
		    bare->onUpdate();
		    bare->onPaint();
	    },
	    5000);
	delete bare;
	Console::commandQueue.clear();
	g_bRunning = true;
	return seconds;
}

void BM_MainMenuUpdateAndDraw(benchmark::State &state) {
	const double baseline = emptyEngineFrame();

	RovaHeadless game;
	RovaMainMenu *menu = game.app != nullptr ? game.app->getMainMenu() : nullptr;
	if (menu == nullptr) {
		state.SkipWithError("no main menu");
		return;
	}
	NullGraphicsInterface g;
	g.onResolutionChange(Vector2(1280, 720));
	bool propagateClicks = true;
	auto frame = [&] {
		engine->setFrameTime(FRAME_TIME);
		menu->update(&propagateClicks);
		menu->draw(&g);
	};
	const double withMenu = secondsPerFrame(frame, 5000);
	for (auto _ : state) frame();
	state.counters["x_engine_frame"] = baseline > 0.0 ? withMenu / baseline : 0.0;
}
BENCHMARK(BM_MainMenuUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_MainMenuFrameInWindow(benchmark::State &state) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(folderWithDefaultSkin());
	if (!std::filesystem::exists("materials/default/skin.ini")) {
		state.SkipWithError("the generated default skin was not found");
		std::filesystem::current_path(previous);
		return;
	}
	// Gone before the folder is left: the engine writes its data folders where it runs.
	std::optional<BenchWindowEngine> bench;
	bench.emplace(state);
	if (!bench->ok()) {
		std::filesystem::current_path(previous);
		return;
	}
	SDL_ShowWindow(bench->window());
	{
		ConVarSnapshot settings;
		convar->getConVarByName("rova_main_menu_use_slider_text")->setValue(static_cast<float>(state.range(0)));
		convar->getConVarByName("rova_draw_fps")->setValue(0.0f);
		auto *app = new Rova(0);
		Graphics *g = engine->getGraphics();
		const Vector2 size = g->getResolution();
		auto frame = [&] {
			engine->setFrameTime(1.0 / 60.0);
			engine->onUpdate();
			app->update();
			g->beginScene();
			g->setColor(0xff000000);
			g->fillRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
			app->draw(g);
			glFinish();
			g->endScene();
		};
		for (int i = 0; i < 120; i++) frame();  // the start-up animation and the letters have grown in
		for (auto _ : state) frame();
		state.counters["slider_text"] = app->getMainMenu()->hasSliderText() ? 1.0 : 0.0;
		delete app;
	}
	bench.reset();
	std::filesystem::current_path(previous);
}
BENCHMARK(BM_MainMenuFrameInWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
