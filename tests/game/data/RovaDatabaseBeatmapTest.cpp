// The beatmap record: metadata parsing of hand-written `.rova` texts, the tempo summary, the
// timing lookup and the set summary.
#include "data/RovaDatabaseBeatmap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "ConVar.h"
#include "Md5.h"
#include "data/RovaBeatmapText.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

using TimingPoint = RovaDatabaseBeatmap::TimingPoint;

// An in-memory difficulty with its metadata loaded.
struct Parsed {
	// The record is owned here, so references taken into it, such as the timing points, hold only
	// while the Parsed value lives.
	std::unique_ptr<RovaDatabaseBeatmap> map;
	// The answer of loadMetadata(). The record is handed back on a refusal as well, so a test can
	// look at both.
	bool ok;
};

// Builds the record from the text itself instead of a path (the last argument) and loads it at
// once. "folder/" is the prefix that comes back in the full sound and background paths.
Parsed parse(const std::string &text) {
	auto map = std::make_unique<RovaDatabaseBeatmap>(nullptr, text, "folder/", true);
	// Kept in a variable because the braces below are evaluated left to right: by the time a
	// second element called map->loadMetadata(), the pointer would already have been moved away.
	const bool ok = map->loadMetadata();
	return {std::move(map), ok};
}

// About the least a text needs to be accepted: one timing point. A beat of 500 ms is 60000 / 500 =
// 120 BPM.
const char *const TIMING_ONLY = "rova file format v14\n[TimingPoints]\n0,500\n";

std::string str(const EngineString &s) { return s.toUtf8(); }

}  // namespace

TEST(RovaDatabaseBeatmap, OneTimingPointGivesOneTempoAndArFollowsOd) {
	const Parsed p = parse(TIMING_ONLY);
	ASSERT_TRUE(p.ok);
	EXPECT_EQ(p.map->minBPM, 120);
	EXPECT_EQ(p.map->maxBPM, 120);
	EXPECT_EQ(p.map->mostCommonBPM, 120);
	// The text has no [Difficulty] section, so OD keeps its default of 5 and AR takes the same
	// value.
	EXPECT_EQ(p.map->AR, 5.0f);
	EXPECT_EQ(p.map->OD, 5.0f);
	EXPECT_EQ(p.map->version, 14);
	// The hash covers the whole text as passed in, version line included.
	EXPECT_EQ(std::string(p.map->md5hash.hash), md5(TIMING_ONLY));
	ASSERT_EQ(p.map->timingpoints.size(), 1u);
	const TimingPoint &tp = p.map->timingpoints[0];
	// The line gives only an offset and a beat length. The fields left out fall back to an
	// uninherited point, full volume and no kiai.
	EXPECT_TRUE(tp.timingChange);
	EXPECT_EQ(tp.volume, 100);
	EXPECT_FALSE(tp.kiai);
}

// Minimum and maximum count each uninherited point however short it lasts; the most common tempo
// is the one with the greatest total duration, each point lasting until the next uninherited one.
TEST(RovaDatabaseBeatmap, TempoSummary) {
	struct Case {
		const char *what;
		const char *points;
		int minBPM, maxBPM, mostCommonBPM;
	};
	// In "two tempos" the 500 ms beat runs from 0 to 2000 and the 400 ms beat lasts nothing, so
	// 120 is most common. In the tie, 500 and 400 each last 1000 ms and 60000 / 400 = 150 wins,
	// while the final 300 still sets the maximum to 200. In the last but one, 333.333 lasts 1000 +
	// 1500 ms against 500 ms for 300, giving 180.
	const Case cases[] = {
	    // The first tempo counts from 0; the last point lasts nothing.
	    {"two tempos", "1000,500\n2000,400\n", 120, 150, 120},
	    {"longer second tempo", "0,500\n1000,400\n5000,400\n", 120, 150, 150},
	    // Equal durations: the faster tempo wins.
	    {"tie goes to the faster", "0,500\n1000,400\n2000,300\n", 120, 200, 150},
	    {"inherited points are not tempos", "0,500\n1000,-50\n3000,400\n", 120, 150, 120},
	    {"same length to three decimals", "0,333.3331\n1000,300\n1500,333.3334\n3000,300\n", 180, 200, 180},
	    {"no uninherited point", "0,-100\n", 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// There is no version line in front, which is accepted: the record then keeps its default
		// version.
		const Parsed p = parse(std::string("[TimingPoints]\n") + c.points);
		ASSERT_TRUE(p.ok);
		EXPECT_EQ(p.map->minBPM, c.minBPM);
		EXPECT_EQ(p.map->maxBPM, c.maxBPM);
		EXPECT_EQ(p.map->mostCommonBPM, c.mostCommonBPM);
	}
}

TEST(RovaDatabaseBeatmap, MetadataKeys) {
	// One text with the awkward forms mixed in: a byte order mark, spaces around keys and values,
	// a commented-out key, a key that begins with another key's name, and a section that comes
	// back after the hit objects.
	const Parsed p = parse(
	    "\xEF\xBB\xBFrova file format v14\n"
	    "\n"
	    "[General]\n"
	    "AudioFilename:   audio.mp3  \n"
	    "PreviewTime: 12345\n"
	    "StackLeniency: 0.5\n"
	    "Mode: 0\n"
	    "// Mode: 3\n"
	    "[Metadata]\n"
	    "Title: Song Title \n"
	    "TitleUnicode:Other\n"
	    "Artist:\xc3\x89l\xc3\xa8ve\n"
	    "Creator :  someone\n"
	    "Version:Hard\n"
	    "Source: a  game \n"
	    "Tags:one two three\n"
	    "BeatmapID:4711\n"
	    "BeatmapSetID: 0x10\n"
	    "[Difficulty]\n"
	    "HPDrainRate:6\n"
	    "CircleSize:4.2\n"
	    "OverallDifficulty:8\n"
	    "ApproachRate:9\n"
	    "SliderMultiplier:1.4\n"
	    "SliderTickRate:2\n"
	    "[Events]\n"
	    "//Background and Video events\n"
	    "0,0,\"bg.jpg\",0,0\n"
	    "Video,0,\"video.avi\"\n"
	    "1,0,\"other.jpg\"\n"
	    "[TimingPoints]\n"
	    "1000.6,500,4,2,1,60,1,1\n"
	    "-0.5,500,4,1,0,70,1\n"
	    "3000,-50,4,1,0,80,0,0\n"
	    "not a timing line\n"
	    "[HitObjects]\n"
	    "[Difficulty]\n"
	    "ApproachRate:1\n");
	ASSERT_TRUE(p.ok);
	const RovaDatabaseBeatmap &m = *p.map;
	// Without a matched version line this would be the default 128, so 14 shows that the byte
	// order mark does not hide the first line.
	EXPECT_EQ(m.version, 14);
	EXPECT_EQ(m.audioFileName, "audio.mp3");
	EXPECT_EQ(m.fullSoundFilePath, "folder/audio.mp3");
	EXPECT_EQ(m.previewTime, 12345);
	EXPECT_EQ(m.stackLeniency, 0.5f);
	// The commented "Mode: 3" stands after the real line, so it would have replaced the 0 had it
	// been read.
	EXPECT_EQ(m.gameMode, 0);
	// "TitleUnicode" begins with "Title" but must not match it, or the title would end up as
	// "Other".
	EXPECT_EQ(str(m.title), "Song Title");
	EXPECT_EQ(str(m.artist), "\xc3\x89l\xc3\xa8ve");
	// Spaces are allowed before the colon as well as after it.
	EXPECT_EQ(str(m.creator), "someone");
	EXPECT_EQ(str(m.difficultyName), "Hard");
	// Trimming touches only the ends; the double space inside the value stays.
	EXPECT_EQ(m.source, "a  game");
	EXPECT_EQ(m.tags, "one two three");
	EXPECT_EQ(m.beatmapID, 4711);
	// The id is read with its base prefix: 0x10 is 16, while the plain 4711 above is decimal.
	EXPECT_EQ(m.beatmapSetID, 16);
	EXPECT_EQ(m.HP, 6.0f);
	EXPECT_EQ(m.CS, 4.2f);
	EXPECT_EQ(m.OD, 8.0f);
	EXPECT_EQ(m.AR, 9.0f);  // read in [Difficulty]; the one after [HitObjects] is never reached
	EXPECT_EQ(m.sliderMultiplier, 1.4f);
	EXPECT_EQ(m.sliderTickRate, 2.0f);
	// Only the "0,0," event names the background. The video line and the later "1,0," line must
	// not replace it, and the quotes are dropped.
	EXPECT_EQ(m.backgroundImageFileName, "bg.jpg");
	EXPECT_EQ(m.fullBackgroundImageFilePath, "folder/bg.jpg");

	// Sorted by offset; offsets rounded half away from zero.
	ASSERT_EQ(m.timingpoints.size(), 3u);
	// Four lines give three points, as the one that is no timing line is dropped. -0.5 becomes -1
	// and 1000.6 becomes 1001.
	EXPECT_EQ(m.timingpoints[0].offset, -1);
	EXPECT_EQ(m.timingpoints[0].volume, 70);
	EXPECT_FALSE(m.timingpoints[0].kiai);
	// sortHack is the place the line had in the text, counted from 0. This point was the second
	// line and now stands first, so sorting leaves the number alone.
	EXPECT_EQ(m.timingpoints[0].sortHack, 1u);
	EXPECT_EQ(m.timingpoints[1].offset, 1001);
	// The fourth field is the sample type and the fifth the sample set; their values differ here
	// so that a swap would show.
	EXPECT_EQ(m.timingpoints[1].sampleType, 2);
	EXPECT_EQ(m.timingpoints[1].sampleSet, 1);
	EXPECT_TRUE(m.timingpoints[1].kiai);
	// The seventh field is 0, which makes the point inherited. Its negative beat length is stored
	// as written and only interpreted by the lookup.
	EXPECT_FALSE(m.timingpoints[2].timingChange);
	EXPECT_EQ(m.timingpoints[2].msPerBeat, -50.0f);
}

TEST(RovaDatabaseBeatmap, LineRulesOfTheFormat) {
	struct Case {
		const char *what;
		std::string text;
		std::string title;
		float AR;
	};
	// Appended to each case, since a text without timing points is refused and ok would be false.
	const std::string timing = "[TimingPoints]\n0,500\n";
	// The expected AR is 5 wherever no usable number is found: OD stays at its default and AR
	// follows it. 1e40 is beyond the float range of about 3.4e38, so it counts as absent instead
	// of becoming infinity.
	const Case cases[] = {
	    {"a header inside a value switches the section", "[Metadata]\nTitle:x [General] y\n" + timing, "", 5.0f},
	    {"AR is read when present", "[Difficulty]\nOverallDifficulty:8\nApproachRate:9\n" + timing, "", 9.0f},
	    {"AR follows OD when absent", "[Difficulty]\nOverallDifficulty:8\n" + timing, "", 8.0f},
	    {"keys of other sections do not match", "[General]\nTitle:Nope\nApproachRate:9\n" + timing, "", 5.0f},
	    {"an empty value does not match", "[Metadata]\nTitle:\n" + timing, "", 5.0f},
	    {"nan is no number", "[Difficulty]\nOverallDifficulty:nan\nApproachRate:inf\n" + timing, "", 5.0f},
	    {"too large is no number", "[Difficulty]\nApproachRate:1e40\n" + timing, "", 5.0f},
	    {"trailing text after a number is ignored", "[Difficulty]\nApproachRate: 7.5 extra\n" + timing, "", 7.5f},
	    {"a comment line is skipped", "[Metadata]\n//[Difficulty]\nTitle:T\n" + timing, "T", 5.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Parsed p = parse(c.text);
		ASSERT_TRUE(p.ok);
		EXPECT_EQ(str(p.map->title), c.title);
		EXPECT_EQ(p.map->AR, c.AR);
	}
}

TEST(RovaDatabaseBeatmap, NumbersIgnoreTheUserLocale) {
	const char *previous = std::setlocale(LC_NUMERIC, nullptr);
	// Copied because the next setlocale call may overwrite the string that the returned pointer
	// refers to.
	const std::string saved = previous ? previous : "C";
	// Any installed locale with a decimal comma would do; without one the test still checks "C".
	std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
	const Parsed p = parse("[Difficulty]\nCircleSize:4.5\n[TimingPoints]\n0.4,333.5\n");
	// Restored before the checks: a failed ASSERT leaves the function at once and would let the
	// changed locale leak into later tests.
	std::setlocale(LC_NUMERIC, saved.c_str());
	ASSERT_TRUE(p.ok);
	// A locale-dependent reader that expects a comma would stop at the dot and give 4.
	EXPECT_EQ(p.map->CS, 4.5f);
	EXPECT_EQ(p.map->timingpoints[0].msPerBeat, 333.5f);
}

TEST(RovaDatabaseBeatmap, RefusedFiles) {
	// The log is compared in full, so the comparison is made only when this setting is missing or
	// off.
	ConVar *debug = convar->getConVarByName("rova_debug", false);
	struct Case {
		const char *what;
		std::string text;
		std::string log;
	};
	// Reading ends at [HitObjects], so timing points below it count as none. Only the refused
	// version leaves a log line; the other refusals are silent.
	const Case cases[] = {
	    {"version above the limit", "rova file format v129\n[TimingPoints]\n0,500\n", "Ignoring unknown/invalid beatmap version 129\n"},
	    {"another mode", "[General]\nMode: 1\n[TimingPoints]\n0,500\n", ""},
	    {"no timing points", "rova file format v14\n[General]\nMode: 0\n", ""},
	    {"timing points only after the hit objects", "[HitObjects]\n[TimingPoints]\n0,500\n", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Must exist before the parse, whose output it is to collect; a fresh one per case keeps
		// the texts apart.
		LogCapture log;
		const Parsed p = parse(c.text);
		EXPECT_FALSE(p.ok);
		if (debug == nullptr || !debug->getBool()) {
			EXPECT_EQ(log.text(), c.log);
		}
	}

	// The limit is a setting; without a version line the default stays.
	const Parsed noVersion = parse("[TimingPoints]\n0,500\n");
	EXPECT_TRUE(noVersion.ok);
	EXPECT_EQ(noVersion.map->version, 128);

	// A set is never parsed itself.
	RovaDatabaseBeatmap set(nullptr, {new RovaDatabaseBeatmap(nullptr, TIMING_ONLY, "", true)});
	// The single difficulty inside has a text that would load, so the refusal comes from the
	// record being a set.
	EXPECT_FALSE(set.loadMetadata());
}

TEST(RovaDatabaseBeatmap, FilesOnDiskAndInMemory) {
	const fs::path dir = "beatmaptest_tmp";
	// Clears what an earlier run may have left when it stopped before the cleanup at the end.
	fs::remove_all(dir);
	fs::create_directories(dir);
	const std::string crlf = "rova file format v14\r\n[General]\r\nAudioFilename: a.mp3\r\n[TimingPoints]\r\n0,500\r\n";
	const std::string path = (dir / "map.rova").string();
	// Binary mode keeps the line ends exactly as given, which the hash check needs. The temporary
	// stream closes at the end of this statement, so the file is complete before it is read.
	std::ofstream(path, std::ios::binary) << crlf;

	RovaDatabaseBeatmap onDisk(nullptr, path, dir.string() + "/");
	ASSERT_TRUE(onDisk.loadMetadata());
	EXPECT_EQ(onDisk.audioFileName, "a.mp3");
	// The hash is taken over the raw bytes with each "\r", although the values read from disk come
	// without it.
	EXPECT_EQ(std::string(onDisk.md5hash.hash), md5(crlf));

	// An in-memory text is split at "\n" only: the value keeps its "\r".
	const Parsed inMemory = parse(crlf);
	ASSERT_TRUE(inMemory.ok);
	EXPECT_EQ(inMemory.map->audioFileName, "a.mp3\r");

	LogCapture log;
	RovaDatabaseBeatmap missing(nullptr, (dir / "missing.rova").string(), "");
	EXPECT_FALSE(missing.loadMetadata());
	EXPECT_TRUE(log.contains("Rova Error: Couldn't read file " + (dir / "missing.rova").string() + "\n"));
	fs::remove_all(dir);
}

TEST(RovaDatabaseBeatmap, TimingLookup) {
	// The sample set is derived from the volume, and order becomes sortHack, the tie-breaker for
	// points of equal offset.
	auto point = [](int32_t offset, float msPerBeat, bool uninherited, int volume, uint64_t order) {
		TimingPoint tp;
		tp.offset = offset;
		tp.msPerBeat = msPerBeat;
		tp.timingChange = uninherited;
		tp.volume = volume;
		tp.sampleSet = volume / 10;
		tp.sortHack = order;
		return tp;
	};
	// Two points share offset 1000. Their order numbers keep the uninherited one first, so the
	// inherited one applies on top of it.
	std::vector<TimingPoint> points = {
	    point(1000, 500, true, 50, 0), point(1000, -50, false, 60, 1), point(2000, -5, false, 70, 2),
	    point(3000, -2000, false, 80, 3), point(4000, 0, false, 90, 4), point(5000, 400, true, 40, 5),
	};
	RovaBeatmapText::sortTimingPoints(points);

	struct Case {
		int64_t position;
		int32_t offset;
		float beatLengthBase, beatLength, volume;
	};
	// An inherited beat length is a negative percentage of the base: -50 gives 0.5 * 500 = 250, -5
	// would give 0.05 and is raised to 0.1, so 50, and -2000 would give 20 and is lowered to 10,
	// so 5000. The offset comes from the uninherited point in force, the volume from the latest
	// point of either kind: at 2500 that is 1000 and 70.
	const Case cases[] = {
	    {0, 1000, 500, 500, 50},        // before the first point: index 0, multiplier 1
	    {1000, 1000, 500, 250, 60},     // the inherited point at the same offset applies at once
	    {2500, 1000, 500, 50, 70},      // -5 clamps to 0.1
	    {3000, 1000, 500, 5000, 80},    // -2000 clamps to 10
	    {4500, 1000, 500, 500, 90},     // 0 on an inherited point means 1
	    {6000, 5000, 400, 400, 40},     // a new uninherited point resets the multiplier
	    {-1, 5000, 400, 400, 40},       // unsigned: a negative position is after everything
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.position);
		// The cast wraps negative positions: -1 becomes 4294967295.
		const auto ti = RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(static_cast<uint32_t>(c.position), points);
		EXPECT_EQ(ti.offset, c.offset);
		EXPECT_FLOAT_EQ(ti.beatLengthBase, c.beatLengthBase);
		EXPECT_FLOAT_EQ(ti.beatLength, c.beatLength);
		EXPECT_EQ(ti.volume, c.volume);
		EXPECT_FALSE(ti.isNaN);
	}

	// A negative offset never counts for a non-negative position, but a negative position is
	// after every non-negative offset.
	const std::vector<TimingPoint> early = {point(-100, 300, true, 10, 0), point(100, 600, true, 20, 1), point(200, 700, true, 30, 2)};
	// As an unsigned value the offset -100 is 4294967196, far beyond 150, so the point at 100
	// applies.
	EXPECT_EQ(RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(150, early).beatLengthBase, 600.0f);
	EXPECT_EQ(RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(static_cast<uint32_t>(-50), early).beatLengthBase, 700.0f);
	// -150 wraps to 4294967146, which is past 200 but still before the wrapped -100.
	EXPECT_EQ(RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(static_cast<uint32_t>(-150), early).beatLengthBase, 700.0f);

	// With no points at all the result has a beat length of 1, not 0, and full volume.
	const auto none = RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(100, {});
	EXPECT_EQ(none.beatLength, 1.0f);
	EXPECT_EQ(none.volume, 100.0f);
}

// The indexed lookup the loader uses for every slider answers as the scan does, on any list:
// unsorted, with negative offsets, equal offsets, only inherited or only uninherited points.
TEST(RovaDatabaseBeatmap, TimingLookupAnswersAsTheScanOnAnyList) {
	// A fixed seed, so a round that fails does so again on the next run.
	std::mt19937 rng(21);
	std::uniform_int_distribution<int> offset(-3000, 3000), kind(0, 3), volume(0, 100);
	// Exact comparison of the floats is intended: the index must give the very same values as the
	// scan, not close ones.
	auto same = [](const RovaDatabaseBeatmap::TimingInfo &a, const RovaDatabaseBeatmap::TimingInfo &b) {
		return a.offset == b.offset && a.beatLengthBase == b.beatLengthBase && a.beatLength == b.beatLength && a.volume == b.volume &&
		       a.sampleType == b.sampleType && a.sampleSet == b.sampleSet && a.isNaN == b.isNaN;
	};
	for (int round = 0; round < 200; round++) {
		SCOPED_TRACE(round);
		// Sizes run from 0 to 12, so rounds 0, 13, 26 and so on cover the empty list.
		std::vector<TimingPoint> points(static_cast<size_t>(round % 13));
		for (size_t i = 0; i < points.size(); i++) {
			TimingPoint &tp = points[i];
			// The integer division cuts toward zero, leaving multiples of 1000 from -3000 to 3000:
			// 1234 becomes 1000 and -999 becomes 0.
			tp.offset = round % 5 == 0 ? offset(rng) / 1000 * 1000 : offset(rng);  // some rounds with many equal offsets
			// Each seventh round is uninherited throughout and the one after it inherited
			// throughout; otherwise about one point in four is uninherited.
			const int k = round % 7 == 0 ? 0 : round % 7 == 1 ? 3 : kind(rng);
			tp.timingChange = k == 0;
			tp.msPerBeat = k == 0 ? 300.0f + static_cast<float>(i) : -25.0f * static_cast<float>(k + static_cast<int>(i));
			tp.volume = volume(rng);
			// Unique within the list, so two answers that chose different points cannot look
			// equal.
			tp.sampleSet = static_cast<int>(i);
		}
		// Odd rounds stay in random order, which both lookups must treat alike.
		if (round % 2 == 0) RovaBeatmapText::sortTimingPoints(points);
		const RovaDatabaseBeatmap::TimingLookup lookup(points);
		// The ends of the signed and unsigned ranges. -1 and 4294967295 are the same position
		// after the cast.
		std::vector<int64_t> positions = {0, 1, -1, INT32_MAX, INT32_MIN, 4294967295LL};
		for (const TimingPoint &tp : points) {
			positions.push_back(tp.offset);
			// One step to either side of an offset catches a mix-up of "before" and "at or
			// before".
			positions.push_back(tp.offset - 1);
			positions.push_back(tp.offset + 1);
		}
		for (const int64_t position : positions) {
			const uint32_t at = static_cast<uint32_t>(position);
			EXPECT_TRUE(same(lookup.at(at), RovaDatabaseBeatmap::getTimingInfoForTimeAndTimingPoints(at, points))) << position;
		}
	}
}

TEST(RovaDatabaseBeatmap, SetSummaryAndOwnership) {
	// Fills the fields by hand without loading anything, so the summary can be checked against
	// chosen numbers. OD is one below AR to tell the two apart.
	auto difficulty = [](const char *title, float ar, uint32_t length, int minBPM, int maxBPM, int64_t modified) {
		auto *d = new RovaDatabaseBeatmap(nullptr, "", "");
		d->title = title;
		d->AR = ar;
		d->OD = ar - 1;
		d->lengthMS = length;
		d->minBPM = minBPM;
		d->maxBPM = maxBPM;
		d->mostCommonBPM = maxBPM;
		d->lastModificationTime = modified;
		d->backgroundImageFileName = std::string(title) + ".jpg";
		return d;
	};
	// Title and background come from the first difficulty; AR, OD, length, maximum BPM and
	// modification time are the highest of the two, wherever they stand.
	RovaDatabaseBeatmap set(nullptr, {difficulty("First", 7, 1000, 100, 180, 5), difficulty("Second", 9, 900, 0, 200, 3)});
	EXPECT_TRUE(set.isSet());
	EXPECT_EQ(str(set.title), "First");
	EXPECT_EQ(set.backgroundImageFileName, "First.jpg");
	EXPECT_EQ(set.AR, 9.0f);
	EXPECT_EQ(set.OD, 8.0f);
	EXPECT_EQ(set.lengthMS, 1000u);
	EXPECT_EQ(set.minBPM, 0);  // a difficulty without tempo pulls the set down
	EXPECT_EQ(set.maxBPM, 200);
	EXPECT_EQ(set.lastModificationTime, 5);

	set.getDifficulties()[1]->AR = 10;
	// The summary is stored in the set, so a changed difficulty shows only after this call.
	set.updateSetHeuristics();
	EXPECT_EQ(set.AR, 10.0f);

	RovaDatabaseBeatmap empty(nullptr, std::vector<RovaDatabaseBeatmap *>{});
	// A record built from an empty list does not count as a set, and its summary stays at the
	// defaults.
	EXPECT_FALSE(empty.isSet());
	EXPECT_EQ(empty.minBPM, 0);
	EXPECT_EQ(str(empty.title), "");

	// Creation numbers increase, and a scanned record's modification time sorts after stored ones.
	RovaDatabaseBeatmap a(nullptr, "", ""), b(nullptr, "", "");
	EXPECT_EQ(b.sortHack, a.sortHack + 1);
	EXPECT_EQ(a.lastModificationTime, RovaDatabaseBeatmap::LAST_MODIFICATION_TIME_UNKNOWN + static_cast<int64_t>(a.sortHack));
}
