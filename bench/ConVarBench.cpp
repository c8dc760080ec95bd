// Cost of finding a ConVar by name among a full registry, and of the per-frame getters.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ConVar.h"

namespace {

// The shipped system registers a little over 800 ConVars; fill the registry to that size once.
void fillRegistry() {
	static std::vector<std::unique_ptr<ConVar>> filler;
	if (!filler.empty()) return;
	for (int i = convar->getNumConVars(); i < 842; i++) {
		filler.push_back(std::make_unique<ConVar>(EngineString::format("bench_setting_%03d", i), static_cast<float>(i), FCVAR_NONE));
	}
}

void BM_GetConVarByName(benchmark::State &state) {
	fillRegistry();
	const EngineString name("bench_setting_500");
	for (auto _ : state) benchmark::DoNotOptimize(convar->getConVarByName(name, false));
}
BENCHMARK(BM_GetConVarByName);

void BM_GetConVarByNameMissing(benchmark::State &state) {
	fillRegistry();
	const EngineString name("bench_setting_none");
	for (auto _ : state) benchmark::DoNotOptimize(convar->getConVarByName(name, false));
}
BENCHMARK(BM_GetConVarByNameMissing);

void BM_GetFloat(benchmark::State &state) {
	ConVar plain("bench_plain", 1.0f, FCVAR_UNREGISTERED);
	for (auto _ : state) benchmark::DoNotOptimize(plain.getFloat());
}
BENCHMARK(BM_GetFloat);

void BM_GetFloatFlagged(benchmark::State &state) {
	ConVar cheat("bench_cheat", 1.0f, FCVAR_UNREGISTERED | FCVAR_CHEAT | FCVAR_NONVANILLA);
	for (auto _ : state) benchmark::DoNotOptimize(cheat.getFloat());
}
BENCHMARK(BM_GetFloatFlagged);

}  // namespace
