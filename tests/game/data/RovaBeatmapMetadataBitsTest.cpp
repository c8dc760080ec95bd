// The metadata parse gives the same values to the last bit as it always has: every fixture and a
// generated set of beatmaps of every shape (integer and fractional times, inherited and
// uninherited points, exponents, blanks, unsorted lines, hit objects after them) are parsed, and
// a digest of every value read (as raw bits) is compared with the one recorded before the parse
// was made faster.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Md5.h"
#include "data/RovaDatabaseBeatmap.h"
#include "support/AudioFixtures.h"

namespace {

// A small deterministic generator, so the set is the same on every machine.
struct Lcg {
	uint32_t state;
	uint32_t next() { return state = state * 1664525u + 1013904223u; }
	int below(int n) { return static_cast<int>(next() >> 8) % n; }
};

std::string generatedBeatmap(uint32_t seed) {
	Lcg r{seed};
	std::ostringstream out;
	out << "rova file format v" << (5 + r.below(10)) << "\r\n\r\n[General]\r\nAudioFilename:  song " << seed << ".mp3 \r\nPreviewTime: "
	    << r.below(90000) - 1 << "\r\nStackLeniency: 0." << r.below(10) << "\r\nMode: 0\r\n\r\n[Metadata]\r\nTitle: Map " << seed
	    << " \r\nArtist:Gen\r\nCreator:Rova\r\nVersion:Shape " << seed % 7 << "\r\nTags:a b c\r\nBeatmapID:" << seed * 11
	    << "\r\nBeatmapSetID:" << seed * 3 << "\r\n\r\n[Difficulty]\r\nHPDrainRate:" << r.below(11) << "." << r.below(10)
	    << "\r\nCircleSize:" << r.below(8) << "\r\nOverallDifficulty:" << r.below(11) << "\r\n";
	if (r.below(3) != 0) out << "ApproachRate:" << r.below(10) << ".5\r\n";
	out << "SliderMultiplier:1." << r.below(100) << "\r\nSliderTickRate:" << 1 + r.below(4) << "\r\n\r\n[Events]\r\n0,0,\"bg" << seed
	    << ".jpg\",0,0\r\n2,1000,3000\r\n\r\n[TimingPoints]\r\n";
	const int points = 1 + r.below(seed % 5 == 0 ? 3000 : 200);
	double time = r.below(2000) - 500;
	for (int i = 0; i < points; i++) {
		time += r.below(4) == 0 ? 0.0 : r.below(5000) / (r.below(2) ? 1.0 : 7.0);
		switch (r.below(6)) {
			case 0: out << static_cast<long>(time) << ",500,4,1,0,100,1,0\r\n"; break;
			case 1: out << time << "," << 60000.0 / (60 + r.below(240)) << ",4,2,1," << r.below(101) << ",1," << r.below(2) << "\r\n"; break;
			case 2: out << static_cast<long>(time) << ",-" << 10 + r.below(990) << ",4,2,0,60,0,1\r\n"; break;
			case 3: out << " " << static_cast<long>(time) << " , -" << r.below(100) << "." << r.below(1000) << " ,3,1,0,80,0\r\n"; break;
			case 4: out << static_cast<long>(time) << "," << r.below(1000) << "e-1,4\r\n"; break;
			default: out << static_cast<long>(time) - r.below(3000) << ",333.333333333333,4,0,0,100,1,0\r\n"; break;
		}
	}
	out << "\r\n[Colours]\r\nCombo1 : 255,0,0\r\n\r\n[HitObjects]\r\n";
	for (int i = 0; i < 50 + r.below(500); i++) out << r.below(512) << "," << r.below(384) << "," << i * 200 << ",1,0,0:0:0:0:\r\n";
	return out.str();
}

template <typename T>
void put(std::string &bytes, const T &value) {
	char raw[sizeof(T)];
	std::memcpy(raw, &value, sizeof(T));
	bytes.append(raw, sizeof(T));
}

// Every value the metadata parse sets, as bytes.
std::string valuesOf(RovaDatabaseBeatmap &map, bool loaded) {
	std::string bytes;
	put(bytes, loaded);
	bytes += map.md5hash.hash;
	for (const EngineString *text : {&map.title, &map.artist, &map.creator, &map.difficultyName}) bytes += std::string(text->toUtf8()) + "|";
	for (const std::string *text : {&map.source, &map.tags, &map.audioFileName, &map.backgroundImageFileName}) bytes += *text + "|";
	for (float f : {map.AR, map.CS, map.HP, map.OD, map.stackLeniency, map.sliderMultiplier, map.sliderTickRate}) put(bytes, f);
	for (int i : {map.version, map.gameMode, map.previewTime, map.beatmapID, map.beatmapSetID, map.minBPM, map.maxBPM, map.mostCommonBPM})
		put(bytes, i);
	for (const RovaDatabaseBeatmap::TimingPoint &tp : map.timingpoints) {
		put(bytes, tp.offset);
		put(bytes, tp.msPerBeat);
		put(bytes, tp.sampleType);
		put(bytes, tp.sampleSet);
		put(bytes, tp.volume);
		put(bytes, tp.timingChange);
		put(bytes, tp.kiai);
		put(bytes, tp.sortHack);
	}
	return bytes;
}

}  // namespace

TEST(RovaBeatmapMetadataBits, EveryFixtureAndGeneratedShapeParsesToTheRecordedBits) {
	namespace fs = std::filesystem;
	std::vector<std::string> paths;
	for (const auto &entry : fs::directory_iterator(std::string(ROVA_SOURCE_DIR) + "/tests/game/data/fixtures"))
		if (entry.path().extension() == ".rova") paths.push_back(entry.path().string());
	std::sort(paths.begin(), paths.end());
	const std::string dir = AudioFixtures::scratchDir() + "/metadata_bits/";
	fs::remove_all(dir);
	fs::create_directories(dir);
	for (uint32_t seed = 1; seed <= 60; seed++) {
		const std::string path = dir + std::to_string(seed) + ".rova";
		std::ofstream(path, std::ios::binary) << generatedBeatmap(seed);
		paths.push_back(path);
	}

	Md5 digest;
	size_t timingPoints = 0;
	for (const std::string &path : paths) {
		RovaDatabaseBeatmap map(nullptr, path, fs::path(path).parent_path().string() + "/");
		const bool loaded = map.loadMetadata();
		timingPoints += map.timingpoints.size();
		// Only the file name, so the digest does not depend on where the tree is.
		const std::string bytes = fs::path(path).filename().string() + valuesOf(map, loaded);
		digest.update(bytes.data(), static_cast<unsigned>(bytes.size()));
	}
	EXPECT_GT(timingPoints, 10000u) << "the set has shapes with many timing points";
	EXPECT_EQ(digest.finalize().hexdigest(), "465d263906184210177b1ac82830118a");
}
