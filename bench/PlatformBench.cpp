// The desktop platform under the test display (run through scripts/with-xvfb.sh; skipped without
// a display): the time from nothing to the first painted frame (SDL start, window, environment,
// engine, first loading phase, first paint), and how closely the frame limiter holds fps_max 240
// with a real window pumping its events.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Engine.h"
#include "Environment.h"
#include "platform/FrameLimiter.h"
#include "platform/SDLEnvironment.h"
#include "platform/SDLMain.h"

namespace {

bool haveDisplay(benchmark::State &state) {
	if (std::getenv("DISPLAY") == nullptr) {
		state.SkipWithError("no display: run under scripts/with-xvfb.sh");
		return false;
	}
	return true;
}

struct Session {
	SDL_Window *window = nullptr;
	bool start() {
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
		window = SDLMain::createWindow();
		if (window == nullptr) return false;
		SDL_ShowWindow(window);
		SDLMain::resetWindowState();
		new Engine(new SDLEnvironment(window), "");
		engine->loadApp();
		return true;
	}
	void stop() {
		delete engine;
		if (window != nullptr) SDL_DestroyWindow(window);
		window = nullptr;
		SDL_Quit();
	}
};

void BM_StartupToFirstPaintedFrame(benchmark::State &state) {
	if (!haveDisplay(state)) return;
	for (auto _ : state) {
		Session session;
		if (!session.start()) {
			state.SkipWithError("could not start the window");
			return;
		}
		engine->setFrameTime(0.0);
		engine->onUpdate();
		engine->onPaint();
		state.PauseTiming();
		session.stop();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_StartupToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs 480 frames at fps_max 240 (two seconds) and reports the mean and worst deviation of a
// frame's duration from 1/240 s, in microseconds.
void BM_FramePacingAt240(benchmark::State &state) {
	if (!haveDisplay(state)) return;
	Session session;
	if (!session.start()) {
		state.SkipWithError("could not start the window");
		return;
	}
	FrameLimiterSettings settings;
	settings.fpsMax = 240.0f;
	const double target = 1.0 / 240.0;
	double meanError = 0.0, worstError = 0.0;
	for (auto _ : state) {
		FrameLimiter limiter;
		std::vector<double> durations;
		auto last = std::chrono::steady_clock::now();
		for (int i = 0; i < 480; i++) {
			SDL_Event event;
			while (SDL_PollEvent(&event)) SDLMain::handleEvent(event);
			engine->setFrameTime(target);
			engine->onUpdate();
			engine->onPaint();
			limiter.limit(false, settings);
			const auto now = std::chrono::steady_clock::now();
			durations.push_back(std::chrono::duration<double>(now - last).count());
			last = now;
		}
		double sum = 0.0;
		worstError = 0.0;
		for (size_t i = 1; i < durations.size(); i++) {
			const double error = std::fabs(durations[i] - target);
			sum += error;
			worstError = std::max(worstError, error);
		}
		meanError = sum / static_cast<double>(durations.size() - 1);
	}
	state.counters["mean_error_us"] = meanError * 1e6;
	state.counters["worst_error_us"] = worstError * 1e6;
	session.stop();
}
BENCHMARK(BM_FramePacingAt240)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
