// Loading a folder of small PNGs through the resource manager's loader threads, the way a skin
// loads: every image requested asynchronously, then `update` in a loop until the queue drains.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <lodepng.h>

#include "ConVar.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "support/DecodedImage.h"

namespace {

constexpr int NUM_IMAGES = 1000;
const std::string FOLDER = (std::filesystem::temp_directory_path() / "rova_bench_pngs").string();

// 64 x 64 pictures of noise, so that every file really has to be inflated.
void makeImages() {
	static bool made = false;
	if (made) return;
	std::filesystem::create_directories(FOLDER);
	std::vector<unsigned char> rgba(64 * 64 * 4);
	unsigned seed = 1;
	for (int i = 0; i < NUM_IMAGES; i++) {
		for (auto &byte : rgba) {
			seed = seed * 1103515245u + 12345u;
			byte = static_cast<unsigned char>(seed >> 16);
		}
		lodepng::encode(FOLDER + "/image" + std::to_string(i) + ".png", rgba, 64, 64);
	}
	made = true;
}

void BM_LoadPngsAsync(benchmark::State &state) {
	makeImages();
	ConVar *numThreads = convar->getConVarByName("rm_numthreads", false);
	numThreads->setValue(static_cast<float>(state.range(0)));
	{
		ResourceManager rm;
		for (auto _ : state) {
			for (int i = 0; i < NUM_IMAGES; i++) {
				rm.requestNextLoadAsync();
				rm.loadResource(new DecodedImage(FOLDER + "/image" + std::to_string(i) + ".png"), true);
			}
			while (rm.isLoading()) {
				rm.update();
				std::this_thread::yield();
			}
			state.PauseTiming();
			rm.destroyResources();
			state.ResumeTiming();
		}
	}
	numThreads->setValue(numThreads->getDefaultString());
	state.SetItemsProcessed(state.iterations() * NUM_IMAGES);
}
BENCHMARK(BM_LoadPngsAsync)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
