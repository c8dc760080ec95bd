// The engine on a real GL window, as the process entry builds it, for benchmarks that draw there:
// SDL's video, a window of the platform layer and the engine on it; with an application factory,
// the application loaded and its first frames run (the loading screen, then the application).
// Everything goes again, SDL included, when it goes. Needs a display: run under
// scripts/with-xvfb.sh.
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include "App.h"
#include "Engine.h"
#include "gui/Console.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"

class BenchWindowEngine {
public:
	// Without a display, video or a window the benchmark is skipped with the reason and ok() is
	// false; nothing is left open.
	explicit BenchWindowEngine(benchmark::State &state, AppFactory factory = nullptr) {
		if (std::getenv("DISPLAY") == nullptr) {
			state.SkipWithError("no display: run under scripts/with-xvfb.sh");
			return;
		}
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
			state.SkipWithError("no video");
			return;
		}
		m_window = SDLMain::createWindow();
		if (m_window == nullptr) {
			state.SkipWithError("could not open a GL window");
			SDL_Quit();
			return;
		}
		SDLMain::resetWindowState();
		if (factory != nullptr) Engine::setAppFactory(factory);
		new Engine(new SDLEnvironment(m_window, true), "");
		if (factory != nullptr) {
			engine->loadApp();
			SDLMain::FrameLoop loop(m_window, false);
			for (int i = 0; i < 3; i++) loop.iterate();
		}
	}
	~BenchWindowEngine() {
		if (m_window == nullptr) return;
		delete engine;
		Engine::setAppFactory(nullptr);
		Console::commandQueue.clear();
		SDL_DestroyWindow(m_window);
		SDLMain::resetWindowState();
		SDL_Quit();
	}
	BenchWindowEngine(const BenchWindowEngine &) = delete;
	BenchWindowEngine &operator=(const BenchWindowEngine &) = delete;

	bool ok() const { return m_window != nullptr; }
	SDL_Window *window() const { return m_window; }

private:
	SDL_Window *m_window = nullptr;
};
