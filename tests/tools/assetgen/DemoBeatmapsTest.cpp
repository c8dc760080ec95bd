// The demo beatmap sets in the run folder: every difficulty loads whole through the beatmap
// parser and the play's load, its objects sit on the beat grid, the music outlasts them, the
// sets between them use what a player should meet (slider kinds, repeats, a spinner, a break,
// a skippable lead-in, the three sample sets with their additions, own combo colours), and the
// difficulties rate in their order; plus the run folder's configuration.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AssetGen.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

using DB = RovaDatabaseBeatmap;

// The laid-out run folder of the build: songs are looked up under data/Songs, the configuration
// under cfg.
const fs::path RUN = fs::path(ROVA_BUILD_DIR) / "run";

// Here set is the set's folder name, not its title; the rating test filters by it.
struct Difficulty {
	std::string set, name, path;
};

// Lists the difficulties in the generator's order, not the directory's, because the rating test
// compares neighbours by index.
std::vector<Difficulty> demoDifficulties() {
	std::vector<Difficulty> all;
	for (const AssetGen::DemoSet &set : AssetGen::demoSets()) {
		const fs::path folder = RUN / "data" / "Songs" / set.folder;
		std::vector<std::string> files;
		for (const auto &entry : fs::directory_iterator(folder))
			if (entry.path().extension() == ".rova") files.push_back(entry.path().string());
		std::sort(files.begin(), files.end());
		// Equal counts here and an existing file for each name below together mean that no
		// unlisted difficulty lies in the folder.
		EXPECT_EQ(files.size(), set.difficulties.size()) << set.folder;
		for (const std::string &name : set.difficulties) {
			const std::string path = (folder / (set.artist + " - " + set.title + " (Rova) [" + name + "].rova")).string();
			EXPECT_TRUE(fs::exists(path)) << path;
			all.push_back({set.folder, name, path});
		}
	}
	return all;
}

// A time lies on the grid of its uninherited timing point in quarter beats (to the rounding of
// the written milliseconds).
bool onGrid(double time, const std::vector<DB::TimingPoint> &points) {
	// The lookup takes whole milliseconds, so a fractional slider end is cut down for it, but the
	// distance below uses the full value.
	const DB::TimingInfo t = DB::getTimingInfoForTimeAndTimingPoints(static_cast<uint32_t>(time), points);
	const double quarter = t.beatLengthBase / 4.0;
	const double steps = (time - t.offset) / quarter;
	// The distance to the nearest step is turned back into milliseconds, so the tolerance is 1 ms
	// at any tempo. With 500 ms beats from offset 1000, a step is 125 ms: 1375.6 is 0.6 ms off
	// step 3 and passes, 1377 is 2 ms off and fails.
	return std::fabs(steps - std::round(steps)) * quarter <= 1.0;
}

// A file that cannot be opened counts as 0 seconds, which then fails the caller's 60 second
// minimum. Frames count once for all channels, so stereo does not double the length.
double musicSeconds(const std::string &path) {
	SF_INFO info{};
	SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
	if (file == nullptr) return 0;
	sf_close(file);
	return static_cast<double>(info.frames) / info.samplerate;
}

double starsOf(const std::string &path, float cs, float od) {
	DB::DifficultyObjectsResult objects = DB::loadDifficultyHitObjects(path, 5.0f, cs, 1.0f);
	// EXPECT rather than ASSERT, since a fatal assertion can only return from a void function.
	EXPECT_EQ(objects.errorCode, 0);
	// The call wants places for these partial results; only the star rating it returns is used.
	double aim = 0, sliderFactor = 0, speed = 0, notes = 0;
	return RovaDifficultyCalculator::calculateStars(objects.diffobjects, cs, od, 1.0f, false, false, &aim, &sliderFactor, &speed, &notes);
}

}  // namespace

TEST(DemoBeatmaps, EveryDifficultyLoadsWholeOnTheBeatGridWithinItsMusic) {
	// Has to exist before the first load, so that the check after the loop sees the messages of
	// every difficulty.
	LogCapture log;
	const std::vector<Difficulty> difficulties = demoDifficulties();
	// Also keeps the loop below from passing on an empty list.
	ASSERT_EQ(difficulties.size(), 4u);
	for (const Difficulty &d : difficulties) {
		SCOPED_TRACE(d.path);
		const std::string folder = fs::path(d.path).parent_path().string() + "/";
		DB record(nullptr, d.path, folder, false);
		ASSERT_TRUE(record.loadMetadata());
		EXPECT_EQ(record.difficultyName.toUtf8(), d.name);
		EXPECT_TRUE(fs::exists(record.fullSoundFilePath));
		EXPECT_TRUE(fs::exists(record.fullBackgroundImageFilePath));

		// Only the error code of the play's load matters here; the checks below work on a separate
		// parse of the same file.
		const DB::GameplayLoadResult play = DB::load(&record, nullptr);
		ASSERT_EQ(play.errorCode, 0);

		DB::ParsedObjects parsed = DB::parseBeatmapObjects(d.path, false);
		ASSERT_EQ(parsed.errorCode, 0);
		// The slider loop reads sliderTime to find each end, so this step must come before it.
		ASSERT_EQ(DB::computeSliderTimesAndTicks(parsed.version, parsed.sliders, parsed.timingpoints, parsed.sliderMultiplier, parsed.sliderTickRate),
		          0);
		// Circles, sliders and spinners come in separate lists, so the latest end is a running
		// maximum over all three.
		double lastEnd = 0;
		for (const auto &c : parsed.hitcircles) {
			EXPECT_TRUE(onGrid(static_cast<double>(c.time), parsed.timingpoints)) << "circle at " << c.time;
			lastEnd = std::max(lastEnd, static_cast<double>(c.time));
		}
		for (const auto &s : parsed.sliders) {
			// sliderTime is added once and not multiplied by the repeats: it is taken as the
			// duration of all passes together.
			const double end = static_cast<double>(s.time) + s.sliderTime;
			EXPECT_TRUE(onGrid(static_cast<double>(s.time), parsed.timingpoints)) << "slider at " << s.time;
			EXPECT_TRUE(onGrid(end, parsed.timingpoints)) << "slider end at " << end;
			// Tests the slider's listed points, with the edges of the 512 by 384 field counting as
			// inside.
			for (const auto &p : s.points) {
				EXPECT_TRUE(p.x >= 0 && p.x <= 512 && p.y >= 0 && p.y <= 384) << "slider at " << s.time << " leaves the playfield";
			}
			lastEnd = std::max(lastEnd, end);
		}
		for (const auto &s : parsed.spinners) {
			EXPECT_TRUE(onGrid(static_cast<double>(s.time), parsed.timingpoints) && onGrid(static_cast<double>(s.endTime), parsed.timingpoints));
			lastEnd = std::max(lastEnd, static_cast<double>(s.endTime));
		}
		const double music = musicSeconds(record.fullSoundFilePath);
		EXPECT_GE(music, 60.0);
		EXPECT_LE(music, 90.0);
		// Seconds become milliseconds here: if the last object ends at 70000, the music must run
		// longer than 71 seconds.
		EXPECT_GT(music * 1000, lastEnd + 1000) << "the music ends before the last object";
	}
	EXPECT_FALSE(log.contains("Invalid")) << log.text();
}

// Gathers what all difficulties use and asserts after the loop, so a feature may come from any one
// of them. The lead-in is the exception: every difficulty must have it, which is why its flag
// starts true and is joined with "and" while the others start false and are joined with "or".
TEST(DemoBeatmaps, BetweenThemTheSetsHoldEveryKindOfObjectAndSound) {
	std::set<char> curves;
	std::set<int> sampleSets, additions;
	bool repeats = false, spinner = false, longBreak = false, ownColours = false, skippableLeadIn = true;
	for (const Difficulty &d : demoDifficulties()) {
		const DB::ParsedObjects parsed = DB::parseBeatmapObjects(d.path, false);
		ASSERT_EQ(parsed.errorCode, 0);
		for (const auto &s : parsed.sliders) {
			curves.insert(s.type);
			repeats = repeats || s.repeat > 1;
			// The mask 14 keeps the bits 2, 4 and 8 and drops bit 1: a value of 5 is stored as 4.
			additions.insert(s.sampleType & 14);
			// The sounds at a slider's edges are listed apart from the sound of the slider itself,
			// so both are collected.
			for (const int edge : s.hitSounds) additions.insert(edge & 14);
		}
		for (const auto &c : parsed.hitcircles) additions.insert(c.sampleType & 14);
		spinner = spinner || !parsed.spinners.empty();
		for (const auto &b : parsed.breaks) longBreak = longBreak || b.endTime - b.startTime >= 5000;
		ownColours = ownColours || !parsed.combocolors.empty();
		for (const auto &t : parsed.timingpoints) sampleSets.insert(t.sampleType);
		// The skip button needs more than five seconds before the first object.
		long first = 1L << 40;
		for (const auto &c : parsed.hitcircles) first = std::min(first, c.time);
		for (const auto &s : parsed.sliders) first = std::min(first, s.time);
		// Asks for more than 6000 ms, a second beyond the limit named above.
		skippableLeadIn = skippableLeadIn && first > 6000;
	}
	EXPECT_TRUE(curves.count('L') && curves.count('B') && curves.count('P'));
	EXPECT_TRUE(repeats);
	EXPECT_TRUE(spinner);
	EXPECT_TRUE(longBreak);
	EXPECT_TRUE(ownColours);
	EXPECT_TRUE(skippableLeadIn);
	EXPECT_TRUE(sampleSets.count(1) && sampleSets.count(2) && sampleSets.count(3));
	// Stored values can combine additions, so each bit is tested instead of looking the number up:
	// a 10 counts for both 2 and 8.
	for (const int addition : {2, 4, 8}) {
		bool used = false;
		for (const int a : additions) used = used || (a & addition) != 0;
		EXPECT_TRUE(used) << "addition " << addition;
	}
}

TEST(DemoBeatmaps, TheThreeDifficultiesRateEasyBelowNormalBelowHard) {
	std::vector<double> stars;
	for (const Difficulty &d : demoDifficulties()) {
		// Only the first demo set is rated; its difficulties are expected to be listed from easy
		// to hard.
		if (d.set != AssetGen::demoSets()[0].folder) continue;
		DB record(nullptr, d.path, fs::path(d.path).parent_path().string() + "/", false);
		// CS and OD are read from the record for the rating, so the metadata has to be loaded
		// first.
		ASSERT_TRUE(record.loadMetadata());
		stars.push_back(starsOf(d.path, record.CS, record.OD));
	}
	// Stops the test before the indexing below if the set does not have exactly three
	// difficulties.
	ASSERT_EQ(stars.size(), 3u);
	EXPECT_LT(stars[0], stars[1]);
	EXPECT_LT(stars[1], stars[2]);
	EXPECT_GT(stars[0], 0.5);
}

TEST(RunFolder, UnderrideConfigPointsTheGameAtTheDemoLibraryAndIsNeverOverwritten) {
	// The build's own file names the absolute data folder, ending in "/", with the songs in it.
	std::ifstream in(RUN / "cfg" / "underride.cfg");
	std::string line;
	ASSERT_TRUE(std::getline(in, line));
	ASSERT_EQ(line.rfind("rova_folder ", 0), 0u) << line;
	// "rova_folder " is 12 characters long, so the rest of the line is the path.
	const std::string folder = line.substr(12);
	EXPECT_EQ(folder.front(), '/');
	EXPECT_EQ(folder.back(), '/');
	EXPECT_TRUE(fs::is_directory(folder + "Songs/" + AssetGen::demoSets()[0].folder));
	EXPECT_TRUE(fs::is_directory(folder + "Skins"));

	// Laid out in a fresh folder: written once, then left as the player edited it.
	char pattern[] = "/tmp/rova_runfolder_XXXXXX";
	// mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const fs::path scratch = pattern;
	const std::string command = std::string("\"") + ROVA_CMAKE + "\" -DRUN_DIR=" + scratch.string() + " -P \"" + ROVA_SOURCE_DIR +
	                            "/tools/assetgen/RunFolder.cmake\"";
	ASSERT_EQ(std::system(command.c_str()), 0);
	std::string written;
	std::getline(std::ifstream(scratch / "cfg" / "underride.cfg") >> std::ws, written);
	EXPECT_EQ(written, "rova_folder " + (scratch / "data").string() + "/");
	EXPECT_TRUE(fs::is_directory(scratch / "data" / "Skins"));
	// Replaces the file with a player's edit; the temporary stream closes with the statement, so
	// the second run finds the new text.
	std::ofstream(scratch / "cfg" / "underride.cfg") << "rova_folder /elsewhere/\n";
	// Same command, same folder: this run meets an existing file and has to leave its content
	// alone.
	ASSERT_EQ(std::system(command.c_str()), 0);
	std::string kept;
	std::getline(std::ifstream(scratch / "cfg" / "underride.cfg") >> std::ws, kept);
	EXPECT_EQ(kept, "rova_folder /elsewhere/");
	fs::remove_all(scratch);
}
