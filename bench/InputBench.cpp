// Cost of the per-event input path (key table, typed text, the listener chain) and of the mouse's
// per-frame position update, which runs in every frame before anything else.
#include <benchmark/benchmark.h>

#include <vector>

#include "ConVar.h"
#include "Environment.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardListener.h"
#include "Mouse.h"
#include "platform/NullEnvironment.h"
#include "platform/SDLKeyMap.h"

namespace {

void BM_KeyTableLookup(benchmark::State &state) {
	const SDL_Keycode keys[] = {SDLK_a, SDLK_z, SDLK_F24, SDLK_KP_9, SDLK_RSHIFT, SDLK_QUOTE, 0x0444, SDLK_UNKNOWN};
	for (auto _ : state)
		for (SDL_Keycode k : keys) benchmark::DoNotOptimize(SDLKeyMap::toVirtualKey(k, SDL_SCANCODE_A));
}
BENCHMARK(BM_KeyTableLookup);

void BM_TypedTextToUnits(benchmark::State &state) {
	const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // one unit of each width, the widest a pair
	for (auto _ : state) benchmark::DoNotOptimize(SDLKeyMap::utf16Units(text));
}
BENCHMARK(BM_TypedTextToUnits);

struct PassingListener : KeyboardListener {
	void onKeyDown(KeyboardEvent &e) override { benchmark::DoNotOptimize(e.getKeyCode()); }
	void onKeyUp(KeyboardEvent &) override {}
	void onChar(KeyboardEvent &) override {}
};

// A key that no listener consumes walks the whole chain.
void BM_KeyDownThroughListenerChain(benchmark::State &state) {
	Keyboard keyboard;
	std::vector<PassingListener> listeners(static_cast<size_t>(state.range(0)));
	for (PassingListener &l : listeners) keyboard.addListener(&l);
	for (auto _ : state) keyboard.onKeyDown('Z');
}
BENCHMARK(BM_KeyDownThroughListenerChain)->Arg(2)->Arg(32);

// The engine-driven path: hidden cursor, sensitivity 2, the warp back every frame.
struct HiddenCursorEnvironment : NullEnvironment {
	bool isCursorVisible() override { return false; }
	Vector2 getMousePos() override { return pos; }
	void setMousePos(int x, int y) override { pos = Vector2(static_cast<float>(x), static_cast<float>(y)); }
	Vector2 pos{100.0f, 100.0f};
};

void BM_MouseUpdateWithSensitivity(benchmark::State &state) {
	HiddenCursorEnvironment environment;
	Environment *previous = env;
	env = &environment;
	ConVar *sensitivity = convar->getConVarByName("mouse_sensitivity", false);
	sensitivity->setValue(2.0f);
	Mouse mouse;
	for (auto _ : state) {
		environment.pos.x += 1.0f;
		mouse.update();
		if (environment.pos.x > 700.0f) environment.pos.x = 100.0f;
	}
	sensitivity->setValue(1.0f);
	env = previous;
}
BENCHMARK(BM_MouseUpdateWithSensitivity);

} // namespace
