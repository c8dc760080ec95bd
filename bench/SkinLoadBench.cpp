// Time to a ready skin: the first skin of a process (which loads the whole default skin and waits
// for it in its constructor) and a second skin made while the first is current (which gets the
// default images back by name and reads only its animated frames again). Both with the three
// loader threads of `rm_numthreads`, on a default skin written once into a scratch folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <lodepng.h>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinCatalogue.h"
#include "resources/ResourceManager.h"
#include "support/DiskEnvironment.h"
#include "support/FakeSkinHost.h"
#include "support/HeadlessEngine.h"
#include "support/SkinFiles.h"

namespace {

const std::string SCRATCH = (std::filesystem::temp_directory_path() / ("rova_bench_skin_" + std::to_string(::getpid()))).string();

// The scratch folder goes with the process.
struct RemoveScratchAtExit {
	~RemoveScratchAtExit() { std::filesystem::remove_all(SCRATCH); }
} removeScratchAtExit;

// Noise, so that every file really has to be inflated.
void writeNoisePng(const std::string &path, unsigned size) {
	static unsigned seed = 1;
	std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
	for (auto &byte : rgba) {
		seed = seed * 1103515245u + 12345u;
		byte = static_cast<unsigned char>((seed >> 16) | 1);
	}
	lodepng::encode(path, rgba, size, size);
}

// Every catalogue element in the default skin: images as 1x and 2x files (128 and 256 pixels),
// animated elements as two small frames, sounds as short WAVs.
void writeDefaultSkin() {
	static bool written = false;
	if (written) return;
	const std::string folder = SCRATCH + "/materials/default/";
	std::filesystem::create_directories(folder);
	std::filesystem::create_directories(SCRATCH + "/Skins/second");
	for (const RovaSkinElement &element : rovaSkinCatalogue()) {
		const std::string name = SkinFiles::elementStem(element);
		const std::string extension = SkinFiles::elementExtension(element);
		switch (element.kind) {
			case RovaSkinElement::KIND::IMAGE:
				writeNoisePng(folder + name + extension, 128);
				writeNoisePng(folder + name + "@2x" + extension, 256);
				break;
			case RovaSkinElement::KIND::ANIMATED:
				writeNoisePng(folder + name + "-0.png", 64);
				writeNoisePng(folder + name + "-1.png", 64);
				break;
			case RovaSkinElement::KIND::SOUND:
				SkinFiles::writeWav(folder + name + extension);
				break;
		}
	}
	written = true;
}

// A headless engine whose images decode, working in the scratch folder.
struct SkinBenchEngine {
	SkinBenchEngine() : previous(std::filesystem::current_path().string()) {
		writeDefaultSkin();
		engine = std::make_unique<HeadlessEngine>(new DiskEnvironment());
		engine->loadApp();
		std::filesystem::current_path(SCRATCH);
	}
	~SkinBenchEngine() {
		std::filesystem::current_path(previous);
		engine.reset();
	}
	std::string previous;
	std::unique_ptr<HeadlessEngine> engine;
};

void BM_FirstDefaultSkinReady(benchmark::State &state) {
	convar->getConVarByName("rm_numthreads", false)->setValue(3.0f);
	for (auto _ : state) {
		state.PauseTiming();
		auto bench = std::make_unique<SkinBenchEngine>();
		state.ResumeTiming();

		auto skin = std::make_unique<RovaSkin>(nullptr, EngineString("default"), "./Skins/default/", true);
		benchmark::DoNotOptimize(skin->isReady());

		state.PauseTiming();
		skin.reset();
		bench.reset();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_FirstDefaultSkinReady)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SecondSkinReady(benchmark::State &state) {
	convar->getConVarByName("rm_numthreads", false)->setValue(3.0f);
	SkinBenchEngine bench;
	ResourceManager *resources = engine->getResourceManager();
	FakeSkinHost host;
	auto first = std::make_unique<RovaSkin>(nullptr, EngineString("default"), "./Skins/default/", true);
	host.current = first.get();

	for (auto _ : state) {
		auto second = std::make_unique<RovaSkin>(&host, EngineString("second"), "./Skins/second/", false);
		while (!second->isReady()) {
			resources->update();
			env->sleep(0);
		}
		state.PauseTiming();
		second.reset();
		while (resources->isLoading()) resources->update();
		state.ResumeTiming();
	}
	first.reset();
}
BENCHMARK(BM_SecondSkinReady)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
