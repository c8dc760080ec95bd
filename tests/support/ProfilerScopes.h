// A fake clock and the engine's profiler scope names, shared by the profiler core and overlay tests.
#pragma once

namespace profiler_test {

inline double g_now = 0.0;
inline double fakeClock() { return g_now; }

// Nodes are matched by the address of their name, and the linker merges equal string literals, so
// each name is an array of its own (the two "Scope" texts too).
inline constexpr char kMain[] = "Main";
inline constexpr char kUpdate[] = "Engine::onUpdate";
inline constexpr char kPaint[] = "Engine::onPaint";
inline constexpr char kAppDraw[] = "App::draw";
inline constexpr char kSwap[] = "Graphics::endScene";
inline constexpr char kLimiter[] = "FPSLimiter";
inline constexpr char kScopeA[] = "Scope";
inline constexpr char kScopeB[] = "Scope";

}  // namespace profiler_test
