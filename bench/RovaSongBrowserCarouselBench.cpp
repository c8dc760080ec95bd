// Cost of the song browser's carousel over a library of 100,000 generated difficulties in about
// 25,000 sets, on the null renderer with the generated default skin:
// - building it: the load's end to a laid-out carousel;
// - each sorting over every list, with "x_std_sort", the ratio to a std::sort of the same number
//   of precomputed keys;
// - an idle frame (update and draw) with the whole library in "No Grouping";
// - the heap memory per button ("bytes_per_button").
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "renderer/NullGraphicsInterface.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "support/RovaTestSupport.h"
#include "support/SyntheticLibrary.h"

namespace {

constexpr size_t DIFFICULTIES = 100000;

std::string folderWithDefaultSkin() {
	for (const char *candidate : {".", "build/testwork", "../testwork", "testwork"})
		if (std::filesystem::exists(std::string(candidate) + "/materials/default/skin.ini")) return candidate;
	return ".";
}

// The application with its song browser shown over an empty library; the carousel is built from
// the generated sets.
struct CarouselBench {
	CarouselBench() : previous(std::filesystem::current_path()) {
		std::filesystem::current_path(folderWithDefaultSkin());
		game = std::make_unique<RovaHeadless>();
		library = SyntheticLibrary::generate(DIFFICULTIES);
		browser = game->app->getSongBrowser();
		browser->setVisible(true);
		for (int i = 0; i < 20000 && browser->isLoadingBeatmaps(); i++) game->frame();
	}
	~CarouselBench() {
		browser->buildCarousel({});
		game.reset();
		std::filesystem::current_path(previous);
	}
	size_t buttonCount() const {
		size_t n = 0;
		for (const RovaUISongBrowserButton *b : browser->getSongButtons()) n += 1 + b->getChildren().size();
		return n;
	}
	std::filesystem::path previous;
	std::unique_ptr<RovaHeadless> game;
	SyntheticLibrary library;
	RovaSongBrowser *browser = nullptr;
};

void BM_CarouselBuild(benchmark::State &state) {
	CarouselBench bench;
	size_t bytes = 0;
	for (auto _ : state) {
		state.PauseTiming();
		bench.browser->buildCarousel({});
		const size_t before = mallinfo2().uordblks;
		state.ResumeTiming();
		bench.browser->buildCarousel(bench.library.sets);
		state.PauseTiming();
		bytes = mallinfo2().uordblks - before;
		state.ResumeTiming();
	}
	state.counters["sets"] = static_cast<double>(bench.library.sets.size());
	state.counters["buttons"] = static_cast<double>(bench.buttonCount());
	state.counters["bytes_per_button"] = static_cast<double>(bytes) / static_cast<double>(bench.buttonCount());
}
BENCHMARK(BM_CarouselBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every sorting over every list the screen sorts (the song buttons and the children of every
// group folder); the ratio compares it with a std::sort of the same lists' precomputed keys (the
// lower-cased texts for the text sortings, numbers for the others) with the creation tie-break.
void BM_CarouselSort(benchmark::State &state) {
	CarouselBench bench;
	bench.browser->buildCarousel(bench.library.sets);
	const int types[] = {0, 1, 2, 3, 4, 5, 7};
	const char *names[] = {"By Artist", "By BPM", "By Creator", "By Date Added", "By Difficulty", "By Length", "By Title"};
	const int type = types[state.range(0)];
	std::vector<std::vector<RovaUISongBrowserButton *>> lists{bench.browser->getSongButtons()};
	for (int group : {1, 3, 5, 6, 7}) {
		bench.browser->onGroupChange("", group);
		for (const RovaUISongBrowserButton *folder : bench.browser->getVisibleButtons()) lists.push_back(folder->getChildren());
	}
	bench.browser->onGroupChange("", 0);
	size_t entries = 0;
	for (const auto &list : lists) entries += list.size();

	std::mt19937 random(3);
	double plain = 1e9;
	for (int round = 0; round < 3; round++) {
		std::vector<std::vector<std::pair<std::u16string, int64_t>>> textKeys;
		std::vector<std::vector<std::pair<double, int64_t>>> numberKeys;
		for (const auto &list : lists) {
			std::vector<std::pair<std::u16string, int64_t>> t;
			std::vector<std::pair<double, int64_t>> n;
			for (const RovaUISongBrowserButton *b : list) {
				const RovaDatabaseBeatmap *m = b->getDatabaseBeatmap();
				EngineString text = type == 0 ? m->artist : (type == 2 ? m->creator : m->title);
				text.lowerCase();
				t.emplace_back(std::u16string(text.wc_str(), static_cast<size_t>(text.length())), b->getSortCounter());
				n.emplace_back(static_cast<double>(random() % 1000), b->getSortCounter());
			}
			textKeys.push_back(std::move(t));
			numberKeys.push_back(std::move(n));
		}
		const bool byText = type == 0 || type == 2 || type == 7;
		const auto start = std::chrono::steady_clock::now();
		if (byText)
			for (auto &keys : textKeys) std::sort(keys.begin(), keys.end());
		else
			for (auto &keys : numberKeys) std::sort(keys.begin(), keys.end());
		plain = std::min(plain, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}

	double best = 1e9;
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<std::vector<RovaUISongBrowserButton *>> copies = lists;
		for (auto &copy : copies) std::shuffle(copy.begin(), copy.end(), random);
		state.ResumeTiming();
		const auto start = std::chrono::steady_clock::now();
		for (auto &copy : copies) RovaSongBrowser::sortButtons(copy, type);
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	state.SetLabel(names[state.range(0)]);
	state.counters["entries"] = static_cast<double>(entries);
	state.counters["x_std_sort"] = plain > 0.0 ? best / plain : 0.0;
	state.counters["sort_ms"] = best * 1000.0;
	state.counters["std_sort_ms"] = plain * 1000.0;
}
BENCHMARK(BM_CarouselSort)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole sorting change as the menu makes it: every list sorted, the carousel rebuilt and laid out.
void BM_CarouselSortChange(benchmark::State &state) {
	CarouselBench bench;
	bench.browser->buildCarousel(bench.library.sets);
	for (auto _ : state) {
		bench.browser->onSortChange("By Title", false);
		bench.browser->onSortChange("By Difficulty", false);
	}
}
BENCHMARK(BM_CarouselSortChange)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CarouselIdleFrame(benchmark::State &state) {
	CarouselBench bench;
	bench.browser->buildCarousel(bench.library.sets);
	NullGraphicsInterface g;
	g.onResolutionChange(Vector2(1280, 720));
	bool propagateClicks = true;
	auto frame = [&] {
		engine->setFrameTime(1.0 / 240.0);
		bench.browser->update(&propagateClicks);
		bench.browser->draw(&g);
	};
	for (int i = 0; i < 60; i++) frame();
	for (auto _ : state) frame();
	state.counters["song_buttons"] = static_cast<double>(bench.browser->getSongButtons().size());
}
BENCHMARK(BM_CarouselIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
