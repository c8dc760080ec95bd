// Beatmap sets built in memory for the song browser's tests and benchmarks: every field the
// carousel groups and sorts by is set directly, no file is read. The library owns its sets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/RovaDatabaseBeatmap.h"

// Turns plain descriptions of beatmap sets into database records on the heap. A set spec nests its
// difficulty specs; add() makes one record per difficulty, then the set record built from them,
// and generate() feeds add() with pseudo-random specs until the wanted number of difficulties is
// reached. Each set is kept twice in the order of adding: m_owned deletes it, and sets is the raw
// view for tests, so its pointers are valid only while the library, or the one it was moved into,
// lives.
struct SyntheticDifficulty {
	float stars = 0.0f;
	uint32_t lengthMS = 120000;
	int bpm = 120;
	float ar = 5.0f, cs = 5.0f, hp = 5.0f, od = 5.0f;
	int64_t lastModificationTime = 0;
	std::string name = "Normal";
};

struct SyntheticSet {
	std::string artist = "Artist", creator = "Mapper", title = "Title";
	// A spec starts with one default difficulty, so asking for an empty set means clearing this
	// list first.
	std::vector<SyntheticDifficulty> difficulties{SyntheticDifficulty{}};
};

class SyntheticLibrary {
public:
	SyntheticLibrary() = default;
	SyntheticLibrary(const SyntheticLibrary &) = delete;
	SyntheticLibrary &operator=(const SyntheticLibrary &) = delete;
	// Moving hands over the vectors and leaves the records where they are on the heap, so pointers
	// from add() stay valid under the new owner.
	SyntheticLibrary(SyntheticLibrary &&) = default;
	SyntheticLibrary &operator=(SyntheticLibrary &&) = default;

	// A set of the given difficulties; a set without difficulties is an empty set record.
	RovaDatabaseBeatmap *add(const SyntheticSet &spec) {
		std::vector<RovaDatabaseBeatmap *> difficulties;
		for (const SyntheticDifficulty &d : spec.difficulties) {
			auto *difficulty = new RovaDatabaseBeatmap(nullptr, std::string(), std::string());
			difficulty->artist = spec.artist.c_str();
			difficulty->creator = spec.creator.c_str();
			difficulty->title = spec.title.c_str();
			difficulty->difficultyName = d.name.c_str();
			difficulty->starsNoMod = d.stars;
			difficulty->lengthMS = d.lengthMS;
			difficulty->mostCommonBPM = difficulty->minBPM = difficulty->maxBPM = d.bpm;
			difficulty->AR = d.ar;
			difficulty->CS = d.cs;
			difficulty->HP = d.hp;
			difficulty->OD = d.od;
			difficulty->lastModificationTime = d.lastModificationTime;
			char md5[33];
			// Counts up across all sets of this library, so no two difficulties share a hash: the
			// 26th gets thirty zeros and then "1a". Another library starts at 1 again and repeats
			// the same hashes. The buffer holds 32 digits and the terminator.
			std::snprintf(md5, sizeof(md5), "%032llx", static_cast<unsigned long long>(++m_nextHash));
			difficulty->md5hash = Md5HexDigest(md5);
			difficulties.push_back(difficulty);
		}
		RovaDatabaseBeatmap *set = difficulties.empty() ? new RovaDatabaseBeatmap(nullptr, std::string(), std::string())
		                                                 : new RovaDatabaseBeatmap(nullptr, difficulties);
		// With no difficulty to carry them, the names go straight onto the set record.
		if (difficulties.empty()) {
			set->artist = spec.artist.c_str();
			set->creator = spec.creator.c_str();
			set->title = spec.title.c_str();
		}
		m_owned.emplace_back(set);
		sets.push_back(set);
		return set;
	}

	// About four difficulties per set, with first characters of every folder kind (digits, "_",
	// non-ASCII letters, both cases), empty fields, and the star and length boundaries.
	static SyntheticLibrary generate(size_t numDifficulties, uint32_t seed = 1) {
		// The literals 10, 11 and 7 used with random() below are the lengths of these three
		// tables; a table that changes length needs its literal changed too.
		static const char *const firsts[] = {"9Lives", "_under", "\xc3\x89mile", "alpha", "Alpha", "beta", "Zeta", "", "omega", "Kappa"};
		static const float stars[] = {0.0f, 0.99f, 1.0f, 4.2f, 5.3f, 10.99f, 11.0f, 25.0f, -1.0f, 3.7f, 6.1f};
		static const uint32_t lengths[] = {60000, 60001, 300000, 600000, 600001, 90000, 200000};
		// The standard fixes this engine's output and the code reduces it with plain remainders,
		// so a seed gives the same library on every platform.
		std::mt19937 random(seed);
		SyntheticLibrary library;
		size_t made = 0;
		for (int i = 0; made < numDifficulties; i++) {
			SyntheticSet spec;
			// Artists may repeat, while the title ends in the running number. An empty first word
			// gives an artist with a leading space, a title of digits only and an empty creator.
			spec.artist = std::string(firsts[random() % 10]) + " " + std::to_string(i % 997);
			spec.creator = std::string(firsts[random() % 10]);
			spec.title = std::string(firsts[random() % 10]) + std::to_string(i);
			spec.difficulties.clear();
			// Rolls 1 to 7, cut to what is left so the total comes out exact: with 8 of 10 made, a
			// roll of 5 becomes 2. The loop condition leaves at least one, so each round makes
			// progress.
			const size_t count = std::min<size_t>(1 + random() % 7, numDifficulties - made);
			for (size_t d = 0; d < count; d++) {
				SyntheticDifficulty difficulty;
				difficulty.stars = stars[random() % 11];
				difficulty.lengthMS = lengths[random() % 7];
				difficulty.bpm = static_cast<int>(random() % 320);
				difficulty.ar = static_cast<float>(random() % 11);
				difficulty.lastModificationTime = static_cast<int64_t>(random() % 100000);
				difficulty.name = "Diff " + std::to_string(d);
				spec.difficulties.push_back(difficulty);
			}
			made += count;
			library.add(spec);
		}
		return library;
	}

	std::vector<RovaDatabaseBeatmap *> sets;

private:
	std::vector<std::unique_ptr<RovaDatabaseBeatmap>> m_owned;
	uint64_t m_nextHash = 0;
};
