// The music browser's costs: sorting a folder's names in natural order against a plain byte sort,
// and opening a folder of 10,000 entries into a column (listing, sorting and one button each).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Engine.h"
#include "musicplayer/SFMusicBrowser.h"
#include "musicplayer/SFNaturalOrder.h"
#include "platform/NullEnvironment.h"
#include "platform/SDLFiles.h"
#include "resources/ResourceManager.h"

namespace {

constexpr int NAMES = 10000;
constexpr const char *FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Names as a music folder holds them: numbered tracks, mixed case, spaces and extensions.
std::vector<std::string> musicNames() {
	static const char *artists[] = {"Alpha", "beta band", "Gamma Ray", "delta", "EPSILON", "zeta 7"};
	static const char *extensions[] = {".ogg", ".mp3", ".flac", ".wav", ".txt"};
	std::mt19937 random(7);
	std::vector<std::string> names;
	names.reserve(NAMES);
	for (int i = 0; i < NAMES; i++) {
		std::string name = artists[random() % 6];
		name += " - Track ";
		name += std::to_string(random() % 500);
		if (random() % 4 == 0) name += "  (live 1." + std::to_string(random() % 100) + ")";
		name += extensions[random() % 5];
		names.push_back(std::move(name));
	}
	return names;
}

void BM_SortNamesNaturalLess(benchmark::State &state) {
	const std::vector<std::string> names = musicNames();
	for (auto _ : state) {
		std::vector<std::string> copy = names;
		sortNatural(copy);
		benchmark::DoNotOptimize(copy.data());
	}
	state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_SortNamesNaturalLess)->Unit(benchmark::kMillisecond);

void BM_SortNamesStrcmp(benchmark::State &state) {
	const std::vector<std::string> names = musicNames();
	for (auto _ : state) {
		std::vector<std::string> copy = names;
		std::sort(copy.begin(), copy.end(), [](const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
		benchmark::DoNotOptimize(copy.data());
	}
	state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_SortNamesStrcmp)->Unit(benchmark::kMillisecond);

// The platform's folder listing under the null environment.
class ListingEnvironment : public NullEnvironment {
public:
	std::vector<std::string> getFilesInFolder(std::string folder) override { return SDLFiles::getFilesInFolder(folder); }
	std::vector<std::string> getFoldersInFolder(std::string folder) override { return SDLFiles::getFoldersInFolder(folder); }
	std::vector<EngineString> getLogicalDrives() override { return {EngineString("/")}; }
};

// A folder of 10,000 empty files (the names above, made unique), made once and removed at exit.
// The path lives on the heap, so the exit handler still finds it after static destruction.
const std::string *bigFolderPath = nullptr;

std::string bigFolder() {
	if (bigFolderPath == nullptr) {
		bigFolderPath = new std::string(std::filesystem::temp_directory_path().string() + "/rova_sonaflux_bench_" +
		                                std::to_string(getpid()) + "/");
		std::filesystem::create_directories(*bigFolderPath);
		const std::vector<std::string> names = musicNames();
		for (int i = 0; i < NAMES; i++) std::ofstream(*bigFolderPath + std::to_string(i) + " " + names[static_cast<size_t>(i)]);
		std::atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(*bigFolderPath, ignored);
		});
	}
	return *bigFolderPath;
}

void BM_MusicBrowserOpenFolderOf10000Entries(benchmark::State &state) {
	const std::string folder = bigFolder();
	new Engine(new ListingEnvironment(), "");
	KlFont *font = engine->getResourceManager()->loadFont(FONT_FILE, "SF_BENCH_FONT", 15, true, 96);
	{
		SFMusicBrowser browser(0, 0, 1000, 600, font);
		for (auto _ : state) {
			browser.updateFolder(folder, 0);
			benchmark::DoNotOptimize(browser.getColumns().back().buttons.size());
		}
	}
	delete engine;
	state.SetItemsProcessed(state.iterations() * NAMES);
}
BENCHMARK(BM_MusicBrowserOpenFolderOf10000Entries)->Unit(benchmark::kMillisecond);

}  // namespace
