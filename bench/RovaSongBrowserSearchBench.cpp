// The song browser's search over a library of 100,000 generated difficulties, on the headless game:
// - the main thread's part of a search start (the job armed with the library's numbers as they
//   stand, 100 of them changed by star results while the run before held them; the job queued);
// - one full matcher run on the calling thread, and "x_plain_loop": its ratio to a plain loop doing
//   the same case-insensitive finds over the same lower-cased texts;
// - applying a result: the visible list rebuilt with the carousel;
// - one typed character (the main thread's part: the text edited, the search scheduled);
// - rebuilding the Collections grouping's folders for 50 collections of 1,000 entries each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "Engine.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "data/Packet.h"
#include "data/PacketBuffers.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaSongBrowserBackgroundSearchMatcher.h"
#include "songbrowser/RovaUISongBrowserButton.h"
#include "support/RovaTestSupport.h"
#include "support/SyntheticLibrary.h"
#include "SongBrowserBenchAccess.h"


namespace {

struct SearchBench {
	SearchBench() {
		game = std::make_unique<RovaHeadless>();
		browser = game->app->getSongBrowser();
		browser->setVisible(true);
		for (int i = 0; i < 20000 && browser->isLoadingBeatmaps(); i++) game->frame();
		library = SyntheticLibrary::generate(100000);
		browser->buildCarousel(library.sets);
	}
	~SearchBench() {
		browser->stopSearchMatcher();
		browser->buildCarousel({});
		game.reset();
	}
	void waitForSearch() {
		while (!browser->getSearchMatcher()->isDead()) {
			game->frame();
			std::this_thread::yield();
		}
	}
	std::unique_ptr<RovaHeadless> game;
	RovaSongBrowser *browser = nullptr;
	SyntheticLibrary library;
};

void BM_SearchStart(benchmark::State &state) {
	SearchBench bench;
	RovaSongBrowserTestAccess::setSearchText(bench.browser, "alpha");
	bench.browser->startSearch();  // the first start also makes the texts' snapshot
	bench.waitForSearch();
	std::vector<RovaDatabaseBeatmap *> difficulties;
	for (RovaDatabaseBeatmap *set : bench.library.sets)
		for (RovaDatabaseBeatmap *d : set->getDifficulties()) difficulties.push_back(d);
	int i = 0;
	size_t next = 0;
	for (auto _ : state) {
		RovaSongBrowserTestAccess::setSearchText(bench.browser, (i++ % 2) == 0 ? "beta stars>3" : "alpha");
		bench.browser->startSearch();
		state.PauseTiming();
		for (int k = 0; k < 100; k++, next = (next + 997) % difficulties.size()) {
			difficulties[next]->starsNoMod += 0.5f;
			RovaSongBrowserTestAccess::noteSearchNumbersChanged(bench.browser, difficulties[next]);
		}
		bench.waitForSearch();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_SearchStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchMatcherRun(benchmark::State &state) {
	SearchBench bench;
	auto snapshot = std::make_shared<RovaSearchSnapshot>();
	for (RovaUISongBrowserButton *set : bench.browser->getSongButtons())
		for (RovaUISongBrowserButton *b : set->getChildren().empty() ? std::vector<RovaUISongBrowserButton *>{set} : set->getChildren()) {
			snapshot->buttons.push_back(b);
			snapshot->texts.emplace_back(*b->getDatabaseBeatmap());
		}
	auto records = std::make_shared<std::vector<RovaSearchRecord>>();
	for (size_t i = 0; i < snapshot->buttons.size(); i++) records->emplace_back(*snapshot->buttons[i]->getDatabaseBeatmap(), &snapshot->texts[i]);

	// The same finds in a plain loop: every word in every text until one holds.
	const std::u16string words[] = {u"mapper", u"zz"};
	double plain = 1e9;
	for (int round = 0; round < 3; round++) {
		const auto start = std::chrono::steady_clock::now();
		size_t hits = 0;
		for (const RovaSearchTexts &t : snapshot->texts) {
			bool all = true;
			for (const std::u16string &w : words) {
				bool found = false;
				for (const std::u16string *text : {&t.title, &t.artist, &t.creator, &t.difficultyName, &t.source, &t.tags, &t.beatmapId, &t.beatmapSetId})
					if (!text->empty() && text->find(w) != std::u16string::npos) {
						found = true;
						break;
					}
				all = all && found;
			}
			hits += all ? 1 : 0;
		}
		benchmark::DoNotOptimize(hits);
		plain = std::min(plain, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}

	RovaSongBrowserBackgroundSearchMatcher matcher;
	double best = 1e9;
	for (auto _ : state) {
		matcher.arm("mapper zz", "", 1.0f, snapshot, records);
		matcher.revive();
		const auto start = std::chrono::steady_clock::now();
		matcher.reload();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	state.counters["difficulties"] = static_cast<double>(records->size());
	state.counters["run_ms"] = best * 1000.0;
	state.counters["x_plain_loop"] = plain > 0.0 ? best / plain : 0.0;
}
BENCHMARK(BM_SearchMatcherRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchApply(benchmark::State &state) {
	SearchBench bench;
	RovaSongBrowserTestAccess::setSearchText(bench.browser, "alpha");
	bench.browser->startSearch();
	bench.waitForSearch();
	for (auto _ : state) bench.browser->rebuildVisibleButtons(true, true);
	state.counters["visible"] = static_cast<double>(bench.browser->getVisibleButtons().size());
}
BENCHMARK(BM_SearchApply)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchTypedCharacter(benchmark::State &state) {
	SearchBench bench;
	RovaSongBrowserTestAccess::setSearchText(bench.browser, "");
	// Under the search text's cap of 1,024 units for every iteration.
	for (auto _ : state) {
		KeyboardEvent e('a');
		bench.browser->onChar(e);
	}
	state.counters["text_units"] = static_cast<double>(bench.browser->getSearchText().length());
}
BENCHMARK(BM_SearchTypedCharacter)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_RecreateCollectionsButtons(benchmark::State &state) {
	SearchBench bench;
	// 50 collections of 1,000 difficulties drawn from the library, written as a collections file
	// and read into the browser's database against the generated library.
	std::unordered_map<Md5HexDigest, RovaDatabaseBeatmap *> md5ToBeatmap, md5ToBeatmapSet;
	std::vector<RovaDatabaseBeatmap *> difficulties;
	for (RovaDatabaseBeatmap *set : bench.library.sets)
		for (RovaDatabaseBeatmap *d : set->getDifficulties()) {
			md5ToBeatmap[d->md5hash] = d;
			md5ToBeatmapSet[d->md5hash] = set;
			difficulties.push_back(d);
		}
	std::mt19937 random(7);
	WriteBuffer buffer;
	write_u32(&buffer.packet, 20220110);
	write_u32(&buffer.packet, 50);
	for (int c = 0; c < 50; c++) {
		write_string(&buffer.packet, ("Collection " + std::to_string(c)).c_str());
		write_u32(&buffer.packet, 1000);
		for (int e = 0; e < 1000; e++) write_string(&buffer.packet, difficulties[random() % difficulties.size()]->md5hash.hash);
	}
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("rova_bench_collections_" + std::to_string(getpid()));
	std::filesystem::create_directories(folder);
	const std::string path = (folder / "collections.db").string();
	save_db(&buffer.packet, path);
	bench.browser->getDatabase()->loadCollections(path, false, md5ToBeatmap, md5ToBeatmapSet);
	std::filesystem::remove_all(folder);

	for (auto _ : state) bench.browser->recreateCollectionsButtons();
	state.counters["collections"] = static_cast<double>(bench.browser->getDatabase()->getCollections().size());
	state.counters["folders"] = static_cast<double>(bench.browser->getCollectionFolders().size());
}
BENCHMARK(BM_RecreateCollectionsButtons)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
