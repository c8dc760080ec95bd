// The score database: reading and writing a "scores.db" of 100,000 scores beside reading and
// writing the same bytes bare (the bytes-per-second figures give the ratios), and sorting 1,000
// records with each of the six orders.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Md5.h"
#include "data/Packet.h"
#include "data/RovaDatabase.h"

namespace {

constexpr int NUM_SCORES = 100000;
constexpr int SCORES_PER_BEATMAP = 10;
constexpr int NUM_SORTED = 1000;

// Runs a benchmark in a folder of its own, where "scores.db" lives, and goes back after.
class ScoresFolder {
public:
	ScoresFolder() : m_home(std::filesystem::current_path()) {
		const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rova_bench_scores";
		std::filesystem::create_directories(folder);
		std::filesystem::current_path(folder);
	}
	~ScoresFolder() { std::filesystem::current_path(m_home); }
	ScoresFolder(const ScoresFolder &) = delete;
	ScoresFolder &operator=(const ScoresFolder &) = delete;

private:
	std::filesystem::path m_home;
};

RovaDatabase::Score randomScore(std::mt19937 &rng, uint64_t timestamp) {
	RovaDatabase::Score s;
	s.version = RovaDatabase::SCORE_VERSION;
	s.unixTimestamp = timestamp;
	s.playerName = "Bench Player";
	s.num300s = static_cast<int>(rng() % 2000);
	s.num100s = static_cast<int>(rng() % 100);
	s.num50s = static_cast<int>(rng() % 20);
	s.numMisses = static_cast<int>(rng() % 10);
	s.score = rng() % 100000000;
	s.comboMax = static_cast<int>(rng() % 3000);
	s.maxPossibleCombo = 3000;
	s.numHitObjects = 2000;
	s.numCircles = 1500;
	s.pp = static_cast<float>(rng() % 100000) / 100.0f;
	s.sortHack = rng();
	s.server = "scores.example";
	s.experimentalModsConVars = (rng() % 4 == 0) ? "rova_mod_wobble;" : "";
	return s;
}

// A library that has read an empty working folder, so it may write its score file.
void loadEmpty(RovaDatabase &database) {
	std::filesystem::remove(RovaDatabase::SCORES_FILE);
	database.load();  // without an engine the job runs at once and finds no beatmaps
	if (engine != nullptr) std::abort();  // another benchmark left its engine behind
}

// Fills the library with NUM_SCORES scores and writes them; the file's size in bytes.
size_t writeScoresFile(RovaDatabase &database) {
	loadEmpty(database);
	std::mt19937 rng(7);
	for (int i = 0; i < NUM_SCORES - 1; i++) {
		const std::string md5hash = md5(std::to_string(i / SCORES_PER_BEATMAP));
		database.addScoreRaw(md5hash.c_str(), randomScore(rng, static_cast<uint64_t>(i)));
	}
	RovaDatabase::Score last = randomScore(rng, NUM_SCORES);
	database.addScore(md5("last").c_str(), last);  // saves everything
	return std::filesystem::file_size(RovaDatabase::SCORES_FILE);
}

// The working folder with a written file of NUM_SCORES scores, and the library that wrote it.
struct WrittenScores {
	ScoresFolder folder;
	RovaDatabase database{nullptr};
	size_t bytes = writeScoresFile(database);
};

void BM_ScoresLoad(benchmark::State &state) {
	const WrittenScores written;
	for (auto _ : state) {
		RovaDatabase database(nullptr);
		RovaDatabase::ScoresRead read;
		database.loadScores(read);
		benchmark::DoNotOptimize(read.numOwn);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.bytes));
}
BENCHMARK(BM_ScoresLoad)->Unit(benchmark::kMillisecond);

void BM_ScoresFileReadBare(benchmark::State &state) {
	const WrittenScores written;
	for (auto _ : state) {
		Packet file = load_db(RovaDatabase::SCORES_FILE);
		benchmark::DoNotOptimize(file.memory);
		std::free(file.memory);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.bytes));
}
BENCHMARK(BM_ScoresFileReadBare)->Unit(benchmark::kMillisecond);

void BM_ScoresSave(benchmark::State &state) {
	WrittenScores written;
	RovaDatabase &database = written.database;
	RovaDatabase::Score again = database.getScores()[md5("last").c_str()].front();
	for (auto _ : state) {
		state.PauseTiming();  // one change, so the save has something to write
		database.deleteScore(again.md5hash, again.unixTimestamp);
		database.addScoreRaw(again.md5hash, again);
		state.ResumeTiming();
		benchmark::DoNotOptimize(database.saveScores());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.bytes));
}
BENCHMARK(BM_ScoresSave)->Unit(benchmark::kMillisecond);

void BM_ScoresFileWriteBare(benchmark::State &state) {
	const WrittenScores written;
	Packet file = load_db(RovaDatabase::SCORES_FILE);
	file.pos = file.size;  // the whole content, written as save_db writes any buffer
	for (auto _ : state) benchmark::DoNotOptimize(save_db(&file, "scores_bare.db"));
	std::free(file.memory);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.bytes));
}
BENCHMARK(BM_ScoresFileWriteBare)->Unit(benchmark::kMillisecond);

// Argument: the index of the order in the song browser's list.
void BM_SortScores(benchmark::State &state) {
	RovaDatabase database(nullptr);
	const RovaDatabase::SCORE_SORTING_METHOD &method = database.getScoreSortingMethods()[static_cast<size_t>(state.range(0))];
	ConVar *type = convar->getConVarByName("rova_songbrowser_scores_sortingtype");
	const EngineString oldType = type->getString();
	type->setValue(method.name);
	state.SetLabel(method.name.toUtf8());

	std::mt19937 rng(3);
	std::vector<RovaDatabase::Score> records;
	for (int i = 0; i < NUM_SORTED; i++) records.push_back(randomScore(rng, rng() % 100000));
	const Md5HexDigest md5hash(md5("sorted").c_str());
	for (auto _ : state) {
		state.PauseTiming();
		database.getScores()[md5hash] = records;
		state.ResumeTiming();
		database.sortScores(md5hash);
	}
	type->setValue(oldType);
}
BENCHMARK(BM_SortScores)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
