// The difficulty load, star rating and pp give the same values to the last bit as they did before
// they were made faster. A generated library of 240 beatmaps of every shape (streams, jumps,
// stacks, sliders of each curve type with repeats, spinners, two maps of over 5,000 sliders whose
// curves are built during the rating, old and new file versions) is written at test time and rated
// under six mod sets; a digest of every value (stars, the four skill values, the strain peaks, pp
// of a perfect and of a flawed play, the object counts, the maximum combo and every record's
// times and position) is compared, as raw bits, with the one recorded for each sixth of the
// library, and every fixture. The test rates the first sixth; ROVA_DIFFICULTY_BITS_ALL=1 rates all six.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Md5.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "support/AudioFixtures.h"

namespace {

struct Lcg {
	uint32_t state;
	uint32_t next() { return state = state * 1664525u + 1013904223u; }
	int below(int n) { return static_cast<int>(next() >> 8) % n; }
};

constexpr int LIBRARY_SIZE = 240;
constexpr int PART_SIZE = 40;

// One beatmap of the library. The shape follows the seed; the two big slider maps are seeds 100
// and 200.
std::string generatedBeatmap(uint32_t seed) {
	Lcg r{seed * 7919u + 17u};
	const int shape = static_cast<int>(seed % 8);
	const bool huge = seed == 100 || seed == 200;
	std::ostringstream out;
	out << "rova file format v" << (shape == 5 ? 5 + r.below(5) : 14) << "\n[General]\nStackLeniency: 0." << r.below(10)
	    << "\n[Difficulty]\nHPDrainRate:5\nCircleSize:" << r.below(8) << "." << r.below(10) << "\nOverallDifficulty:" << r.below(11)
	    << "\nApproachRate:" << r.below(11) << "\nSliderMultiplier:" << 0.4 + r.below(30) / 10.0 << "\nSliderTickRate:" << 1 + r.below(4)
	    << "\n[TimingPoints]\n0," << 60000.0 / (90 + r.below(200)) << ",4,2,0,100,1,0\n";
	for (int i = 1; i < 1 + r.below(12); i++) out << i * 20000 << ",-" << 25 + r.below(300) << ",4,2,0,80,0,0\n";
	out << "[HitObjects]\n";
	const int count = huge ? 5200 : (shape == 7 ? 1 + r.below(3) : 20 + r.below(700));
	double t = 500 + r.below(1000);
	int x = 256, y = 192;
	for (int i = 0; i < count; i++) {
		const int spread = shape == 1 ? 300 : shape == 2 ? 0 : 90;  // jumps, stacks, the rest
		if (spread > 0) {
			x = std::clamp(x + r.below(2 * spread + 1) - spread, 0, 512);
			y = std::clamp(y + r.below(2 * spread + 1) - spread, 0, 384);
		}
		const int kind = huge ? 10 : r.below(shape == 3 ? 12 : shape == 4 ? 40 : 20);
		const int newCombo = r.below(8) == 0 ? 4 : 0;
		if (kind == 0 && !huge) {
			const int length = 300 + r.below(3000);
			out << "256,192," << static_cast<long>(t) << "," << (8 | newCombo) << ",0," << static_cast<long>(t) + length << "\n";
			t += length + 100 + r.below(400);
		} else if (kind < (shape == 3 ? 11 : 7) || huge) {
			static const char curves[] = {'B', 'L', 'P', 'C'};
			const char curve = curves[r.below(4)];
			out << x << "," << y << "," << static_cast<long>(t) << "," << (2 | newCombo) << ",0," << curve;
			for (int p = 0; p < (curve == 'L' ? 1 : curve == 'P' ? 2 : 2 + r.below(5)); p++)
				out << "|" << std::clamp(x + r.below(241) - 120, 0, 512) << ":" << std::clamp(y + r.below(241) - 120, 0, 384);
			const int repeats = 1 + r.below(shape == 3 ? 5 : 2);
			out << "," << repeats << "," << 20 + r.below(300) << "\n";
			t += repeats * (100 + r.below(600)) + 50;
		} else {
			out << x << "," << y << "," << static_cast<long>(t) << "," << (1 | newCombo) << ",0,0:0:0:0:\n";
			t += shape == 0 ? 60 + r.below(90) : shape == 6 ? r.below(3) * 37.5 : 100 + r.below(500);
		}
	}
	return out.str();
}

struct ModSet {
	int modsLegacy;
	float speed;
	bool hardRock, easy;
};

// No mod, hard rock, easy, hidden with double time, half time, and hidden, hard rock and double time.
constexpr ModSet MOD_SETS[] = {
    {0x0, 1.0f, false, false}, {0x10, 1.0f, true, false}, {0x2, 1.0f, false, true},
    {0x48, 1.5f, false, false}, {0x100, 0.75f, false, false}, {0x58, 1.5f, true, false},
};

template <typename T>
void put(Md5 &digest, const T &value) {
	char raw[sizeof(T)];
	std::memcpy(raw, &value, sizeof(T));
	digest.update(raw, sizeof(T));
}

// Every value rated from one beatmap under one mod set goes into the digest.
// Returns the stars, so the library can be checked for being rated at all.
double rate(Md5 &digest, const std::string &path, float AR, float CS, float OD, const ModSet &mods) {
	if (mods.hardRock) {
		AR = std::min(AR * 1.4f, 10.0f);
		CS = std::min(CS * 1.3f, 10.0f);
		OD = std::min(OD * 1.4f, 10.0f);
	}
	if (mods.easy) {
		AR *= 0.5f;
		CS *= 0.5f;
		OD *= 0.5f;
	}
	RovaDatabaseBeatmap::DifficultyObjectsResult loaded = RovaDatabaseBeatmap::loadDifficultyHitObjects(path, AR, CS, mods.speed);
	put(digest, loaded.errorCode);
	put(digest, loaded.maxPossibleCombo);
	int circles = 0, sliders = 0, spinners = 0;
	for (const RovaDifficultyHitObject &o : loaded.diffobjects) {
		circles += o.isCircle();
		sliders += o.isSlider();
		spinners += o.isSpinner();
		put(digest, o.time);
		put(digest, o.endTime);
		put(digest, o.spanDuration);
		put(digest, o.pos.x);
		put(digest, o.pos.y);
		put(digest, o.stack);
		for (const RovaDifficultyHitObject::SLIDER_SCORING_TIME &st : o.scoringTimes) put(digest, st.time);
	}
	for (int count : {circles, sliders, spinners}) put(digest, count);

	double aim = 0, factor = 0, speed = 0, notes = 0;
	std::vector<double> aimStrains, speedStrains;
	const double stars = RovaDifficultyCalculator::calculateStars(loaded.diffobjects, CS, OD, mods.speed, false, false, &aim, &factor, &speed,
	                                                              &notes, -1, &aimStrains, &speedStrains);
	for (double v : {stars, aim, factor, speed, notes}) put(digest, v);
	for (double v : aimStrains) put(digest, v);
	for (double v : speedStrains) put(digest, v);

	const int objects = circles + sliders + spinners;
	const double perfect = RovaDifficultyCalculator::calculatePP(mods.modsLegacy, mods.speed, AR, OD, aim, factor, speed, notes, objects, circles,
	                                                             sliders, spinners, loaded.maxPossibleCombo, -1, 0, -1, 0, 0);
	const double flawed = RovaDifficultyCalculator::calculatePP(mods.modsLegacy, mods.speed, AR, OD, aim, factor, speed, notes, objects,
	                                                            circles, sliders, spinners, loaded.maxPossibleCombo,
	                                                            loaded.maxPossibleCombo / 2, objects / 20, -1, objects / 10, objects / 30);
	put(digest, perfect);
	put(digest, flawed);

	// A prefix rating, as the live pp of a running play uses.
	if (objects > 2) {
		const double prefix = RovaDifficultyCalculator::calculateStars(loaded.diffobjects, CS, OD, mods.speed, false, false, &aim, &factor,
		                                                               &speed, &notes, objects / 2);
		for (double v : {prefix, aim, factor, speed, notes}) put(digest, v);
	}
	return stars;
}

std::string partDigest(int part) {
	namespace fs = std::filesystem;
	const std::string dir = AudioFixtures::scratchDir() + "/difficulty_bits_" + std::to_string(part) + "/";
	fs::remove_all(dir);
	fs::create_directories(dir);
	Md5 digest;
	int rated = 0;
	for (int seed = part * PART_SIZE + 1; seed <= (part + 1) * PART_SIZE; seed++) {
		const std::string path = dir + std::to_string(seed) + ".rova";
		std::ofstream(path, std::ios::binary) << generatedBeatmap(static_cast<uint32_t>(seed));
		RovaDatabaseBeatmap map(nullptr, path, dir);
		EXPECT_TRUE(map.loadMetadata()) << path;
		for (const ModSet &mods : MOD_SETS) rated += rate(digest, path, map.AR, map.CS, map.OD, mods) > 1.0;
	}
	EXPECT_GT(rated, PART_SIZE * 6 * 3 / 4) << "most maps of part " << part << " rate above a star";
	fs::remove_all(dir);
	return digest.finalize().hexdigest();
}

// Every fixture beatmap, rated the same way.
std::string fixturesDigest() {
	namespace fs = std::filesystem;
	std::vector<std::string> paths;
	for (const auto &entry : fs::directory_iterator(std::string(ROVA_SOURCE_DIR) + "/tests/game/data/fixtures"))
		if (entry.path().extension() == ".rova") paths.push_back(entry.path().string());
	std::sort(paths.begin(), paths.end());
	Md5 digest;
	for (const std::string &path : paths) {
		RovaDatabaseBeatmap map(nullptr, path, fs::path(path).parent_path().string() + "/");
		if (!map.loadMetadata()) continue;
		for (const ModSet &mods : MOD_SETS) rate(digest, path, map.AR, map.CS, map.OD, mods);
	}
	return digest.finalize().hexdigest();
}

// Recorded before the load and the rating were made faster.
const char *const RECORDED[LIBRARY_SIZE / PART_SIZE] = {
    "12108b44147968f57d0942c9520e33c8", "9939f1aff97423432a1854ba83e037fb", "222ea466f670302027cb1d79701a04b2",
    "d9643c38354509137c761e5496b80bf8", "f94dc88111ab73abbfcd94568b6b1742", "29a315d1b42e2167e2a11793d2658c9c",
};

}  // namespace

TEST(RovaDifficultyBits, TheGeneratedLibraryRatesToTheRecordedBitsUnderSixModSets) {
	const char *all = std::getenv("ROVA_DIFFICULTY_BITS_ALL");
	const int parts = all != nullptr && std::strcmp(all, "1") == 0 ? LIBRARY_SIZE / PART_SIZE : 1;
	EXPECT_EQ(fixturesDigest(), "47bc506d2980b3acc9f0bab0acdeb4d4") << "the fixtures";
	for (int part = 0; part < parts; part++) EXPECT_EQ(partDigest(part), RECORDED[part]) << "part " << part;
}
