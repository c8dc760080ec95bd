// Per-frame cost of the profiler's scope marks with `vprof` off and on.
#include <benchmark/benchmark.h>

#include "Profiler.h"

namespace {

const char kMain[] = "Main";
const char kWindows[] = "Windows";
const char kUpdate[] = "Engine::onUpdate";
const char kAnim[] = "AnimationHandler::update";
const char kPaint[] = "Engine::onPaint";
const char kAppDraw[] = "App::draw";
const char kSwap[] = "Graphics::endScene";
const char kLimiter[] = "FPSLimiter";

// The scopes of one engine frame: eight marks, two levels deep.
void frame(Profiler &p) {
	p.beginFrame();
	p.enterScope(kMain, "Root");
	p.enterScope(kWindows, "WndProc");
	p.exitScope();
	p.enterScope(kUpdate, "Update");
	p.enterScope(kAnim, "Update");
	p.exitScope();
	p.exitScope();
	p.enterScope(kPaint, "Draw");
	p.enterScope(kAppDraw, "Draw");
	p.exitScope();
	p.enterScope(kSwap, "SwapBuffers");
	p.exitScope();
	p.exitScope();
	p.enterScope(kLimiter, "Sleep");
	p.exitScope();
	p.exitScope();
}

void BM_ProfilerFrameVprofOff(benchmark::State &state) {
	Profiler p(true);
	for (auto _ : state) {
		frame(p);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ProfilerFrameVprofOff);

void BM_ProfilerFrameVprofOn(benchmark::State &state) {
	Profiler p(true);
	p.onEnabledChange(true);
	frame(p);  // builds the tree once
	for (auto _ : state) {
		frame(p);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ProfilerFrameVprofOn);

}  // namespace
