// The full beatmap load: parsing the whole text, slider timing and ticks, difficulty records with
// their stacking and speed scaling, the play's load, and every result code.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConVar.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyHitObject.h"
#include "play/RovaSliderCurves.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"

namespace {

using DB = RovaDatabaseBeatmap;

// Builds the path from the source tree's root, so the tests find their fixtures from any working
// directory. An empty name gives the fixture folder itself with its trailing slash, which the
// tests below pass as the beatmap's folder.
std::string fixture(const char *name) { return std::string(ROVA_SOURCE_DIR) + "/tests/game/data/fixtures/" + name; }

// Ends inside [HitObjects], so object lines can be appended to it directly. Its single uninherited
// point gives 500 ms a beat from time 0: at multiplier 1, 100 units take 500 ms and 200 units take
// 1000 ms.
const char *TIMING = "rova file format v14\n[TimingPoints]\n0,500,4,2,0,100,1,0\n[HitObjects]\n";

// The flag true makes the parser take the string as the beatmap's text; with false, as in the
// fixture tests, the same argument is a path to read.
DB::ParsedObjects parseText(const std::string &body) { return DB::parseBeatmapObjects(std::string(TIMING) + body, true); }

}  // namespace

// ---- parseBeatmapObjects -------------------------------------------------------------------

TEST(RovaDatabaseBeatmapParseTest, ReadsEverySectionOfTheFullText) {
	const DB::ParsedObjects c = DB::parseBeatmapObjects(fixture("curves.rova"), false);
	ASSERT_EQ(c.errorCode, 0);
	EXPECT_EQ(c.version, 14);
	EXPECT_FLOAT_EQ(c.stackLeniency, 0.5f);
	EXPECT_FLOAT_EQ(c.sliderMultiplier, 1.0f);
	ASSERT_EQ(c.breaks.size(), 1u);
	EXPECT_EQ(c.breaks[0].startTime, 5000);
	EXPECT_EQ(c.breaks[0].endTime, 7000);
	// Opaque, each channel masked to 8 bits.
	EXPECT_EQ(c.combocolors, (std::vector<Color>{COLOR(255, 255, 128, 0), COLOR(255, 255, 0, 1)}));
	ASSERT_EQ(c.timingpoints.size(), 1u);
	EXPECT_EQ(c.sliders.size(), 5u);
	EXPECT_EQ(c.spinners.size(), 1u);
	EXPECT_EQ(c.spinners[0].endTime, 9000);

	// Both of the last two sliders keep the letter 'P', although the points of the fifth lie on
	// one line and give no arc. The parser stores the letter as written; which curve it leads to
	// is settled later, in createCurve.
	const std::vector<char> types = {'B', 'L', 'C', 'P', 'P'};
	for (size_t i = 0; i < types.size(); i++) EXPECT_EQ(c.sliders[i].type, types[i]);
	// The repeated point must survive the parse: it marks where the Bezier curve splits into two
	// pieces, so dropping it as a duplicate would change the path.
	EXPECT_EQ(c.sliders[0].points, (std::vector<Vector2>{{0, 0}, {50, 50}, {50, 50}, {100, 0}}));
	// The head is put in front of the points.
	EXPECT_EQ(c.sliders[2].points, (std::vector<Vector2>{{10, 10}, {110, 10}}));
}

TEST(RovaDatabaseBeatmapParseTest, SliderAndSpinnerLinesAreCheckedPieceByPiece) {
	// Has to exist before the parse, as refused lines and points leave their trace in messages
	// logged while parsing, not in the error code.
	LogCapture log;
	const DB::ParsedObjects c = DB::parseBeatmapObjects(fixture("slider_lines.rova"), false);
	ASSERT_EQ(c.errorCode, 0);
	ASSERT_EQ(c.sliders.size(), 4u);

	// Only the type letter: two equal points at the slider's position.
	EXPECT_EQ(c.sliders[0].points, (std::vector<Vector2>{{100, 100}, {100, 100}}));
	// 1e5 is refused, 40000 clamped to the length bound.
	EXPECT_EQ(c.sliders[1].points, (std::vector<Vector2>{{100, 100}, {32768, 20}}));
	EXPECT_TRUE(log.contains("Invalid slider positions: 100,100,2000,2,0,B|1e5:20|40000:20,1,100"));
	EXPECT_EQ(c.sliders[2].repeat, 0);
	EXPECT_FLOAT_EQ(c.sliders[3].pixelLength, 0.0f);
	EXPECT_EQ(c.sliders[3].hitSounds, (std::vector<int>{2, 8, 8}));

	// A slider line that stops after its repeat count has no length and is dropped whole, and so
	// is a spinner line without an end time. Each is logged with the file and the line, and the
	// rest of the beatmap still loads with error code 0.
	EXPECT_TRUE(log.contains("Invalid slider in beatmap: " + fixture("slider_lines.rova") + "\n\ncurLine = 100,100,5000,2,0,B|200:100,1"));
	EXPECT_TRUE(log.contains("curLine = 100,100,6000,2,0,"));
	EXPECT_TRUE(log.contains("Invalid spinner in beatmap: " + fixture("slider_lines.rova") + "\n\ncurLine = 256,192,7000,8,0"));
	ASSERT_EQ(c.spinners.size(), 1u);
	EXPECT_EQ(c.spinners[0].endTime, 9000);
}

// Each piece of a slider or spinner line is read as the C library reads that piece alone: blanks in
// front, a line end kept by an in-memory text, hexadecimal forms, a NUL byte ending the number,
// pieces longer than a short buffer, numbers too large for their field and words that are none.
TEST(RovaDatabaseBeatmapParseTest, SliderAndSpinnerPiecesReadLikeTheirCText) {
	// One object line and what it must become. An empty point list means the line gives no slider,
	// and the slider fields after it are then not looked at.
	struct Case {
		std::string line;
		std::vector<Vector2> points;  // empty: no slider
		int repeat;
		float pixelLength;
		std::vector<int> hitSounds;
		long spinnerEnd;  // -1: no spinner
	};
	// 75 characters long, with its last digit far below what a float can hold, so the length must
	// still read as exactly 100. A reader that cut the text at a short buffer's end must not fail
	// on it either.
	const std::string longLength = "100." + std::string(70, '0') + "1";
	// The literal is in two parts because "\000" would be read as one octal escape and swallow the
	// two zeros. The x piece is then '2', NUL, '0', '0' and reads as 2, while the y after the
	// colon is still read as 100: the line is split into pieces first, and the NUL ends just the
	// number it stands in.
	const char nulInPoint[] = "100,100,1000,2,0,L|2\0" "00:100,1,100";
	// Some of the values traced: "0x10:2.5" gives (16, 2), hexadecimal read and the fraction cut;
	// 99999999999 is held to 32768 as a coordinate or length, to 9000 as a repeat count and to
	// INT32_MAX as a hit sound; a repeat of -3 becomes 0; the hit sound 010 is octal and gives 8,
	// and an empty one gives 0. A piece with three numbers, "1:2:3", adds no point. Spinner ends
	// are cut to whole milliseconds, 5000.7 to 5000, and "nan" falls back to the start time 1000.
	const std::vector<Case> cases = {
	    {"100,100,1000,2,0,B|200:100,2,150.5", {{100, 100}, {200, 100}}, 2, 150.5f, {}, -1},
	    {"100,100,1000,2,0,L|200:100,1,100\r", {{100, 100}, {200, 100}}, 1, 100.0f, {}, -1},
	    {"100,100,1000,2,0,B| 200 : 50 ,1, 80", {{100, 100}, {200, 50}}, 1, 80.0f, {}, -1},
	    {"100,100,1000,2,0,P|0x10:2.5|3:4,1,100", {{100, 100}, {16, 2}, {3, 4}}, 1, 100.0f, {}, -1},
	    {"100,100,1000,2,0,L|99999999999:-99999999999,99999999999,99999999999", {{100, 100}, {32768, -32768}}, 9000, 32768.0f, {}, -1},
	    {"100,100,1000,2,0,L|nan:5|inf:5|x:5|1:2:3,nan,nan", {{100, 100}, {32768, 5}, {0, 5}}, 0, 0.0f, {}, -1},
	    {"100,100,1000,2,0,L|200:100,1,100,2|0x8|010||-1|99999999999|+3", {{100, 100}, {200, 100}}, 1, 100.0f, {2, 8, 8, 0, -1, INT32_MAX, 3}, -1},
	    {"100,100,1000,2,0,B|,1,100", {{100, 100}}, 1, 100.0f, {}, -1},
	    {"100,100,1000,2,0,L|-0:+7,-3,1e2", {{100, 100}, {0, 7}}, 0, 100.0f, {}, -1},
	    {"100,100,1000,2,0,L|200:100,1," + longLength, {{100, 100}, {200, 100}}, 1, 100.0f, {}, -1},
	    {std::string(nulInPoint, sizeof(nulInPoint) - 1), {{100, 100}, {2, 100}}, 1, 100.0f, {}, -1},
	    {"100,100,1000,2,0,,1,100", {}, 0, 0.0f, {}, -1},
	    {"100,100,1000,2,0,L|200:100,1", {}, 0, 0.0f, {}, -1},
	    {"256,192,1000,12,0,5000.7", {}, 0, 0.0f, {}, 5000},
	    {"256,192,1000,8,0,nan", {}, 0, 0.0f, {}, 1000},
	    {"256,192,1000,8,0,-5e20,0:0:0:0:", {}, 0, 0.0f, {}, INT32_MIN},
	    {"256,192,1000,8,0", {}, 0, 0.0f, {}, -1},
	};
	LogCapture log;
	for (const Case &k : cases) {
		SCOPED_TRACE(k.line);
		const DB::ParsedObjects c = parseText(k.line + "\n");
		ASSERT_EQ(c.errorCode, 0);
		// The count is asserted before the first element is read, so a line that wrongly gives no
		// slider fails here instead of reading past the end of an empty list.
		ASSERT_EQ(c.sliders.size(), k.points.empty() ? 0u : 1u);
		if (!k.points.empty()) {
			EXPECT_EQ(c.sliders[0].points, k.points);
			EXPECT_EQ(c.sliders[0].repeat, k.repeat);
			EXPECT_EQ(c.sliders[0].pixelLength, k.pixelLength);
			EXPECT_EQ(c.sliders[0].hitSounds, k.hitSounds);
		}
		// The marker -1 can be told from a real end time because no case expects a spinner that
		// ends at -1.
		ASSERT_EQ(c.spinners.size(), k.spinnerEnd == -1 ? 0u : 1u);
		if (k.spinnerEnd != -1) {
			EXPECT_EQ(c.spinners[0].endTime, k.spinnerEnd);
		}
	}
}

TEST(RovaDatabaseBeatmapParseTest, ComboStateFollowsNewComboBitsAndSkips) {
	const DB::ParsedObjects c = DB::parseBeatmapObjects(fixture("combos.rova"), false);
	ASSERT_EQ(c.errorCode, 0);
	// The counter goes up by one for a new combo, however many colours it skips; the skipped ones
	// are added to the offset. The fourth circle shows it: the counter goes from 2 to 3 while the
	// offset goes from 0 to 2.
	struct Expect {
		int comboNumber, colorCounter, colorOffset;
	} expected[] = {
	    {1, 1, 0},  // new combo on the first object keeps colour 1
	    {2, 1, 0},
	    // type 4 creates nothing but starts a combo
	    {1, 2, 0},
	    {1, 3, 2},  // new combo skipping two colours
	    // the spinner's new combo resets the number only
	    {1, 3, 2},
	    {2, 3, 2},
	};
	ASSERT_EQ(c.hitcircles.size(), std::size(expected));
	for (size_t i = 0; i < c.hitcircles.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(c.hitcircles[i].comboNumber, expected[i].comboNumber);
		EXPECT_EQ(c.hitcircles[i].colorCounter, expected[i].colorCounter);
		EXPECT_EQ(c.hitcircles[i].colorOffset, expected[i].colorOffset);
	}
}

TEST(RovaDatabaseBeatmapParseTest, TimingPointsAreSortedAndBrokenOnesSkipped) {
	const DB::ParsedObjects c = DB::parseBeatmapObjects(
	    "rova file format v14\n[TimingPoints]\n1000,-50,4,1,0,80,0,1\n1000,400\nnan,500\n2000,inf\n-0.5,500,4,2,1,60,1,0\n", true);
	// Five lines go in and three points come out: the one with offset nan and the one with beat
	// length inf are dropped. The last line of the text sorts to the front, its offset -0.5
	// rounded away from zero to -1.
	ASSERT_EQ(c.timingpoints.size(), 3u);
	EXPECT_EQ(c.timingpoints[0].offset, -1);
	EXPECT_EQ(c.timingpoints[0].volume, 60);
	// At equal offsets the uninherited point comes first.
	EXPECT_EQ(c.timingpoints[1].offset, 1000);
	// This point comes from "1000,400", which has two fields; the missing ones are filled in, and
	// a point without the uninherited field counts as a timing change.
	EXPECT_FLOAT_EQ(c.timingpoints[1].msPerBeat, 400.0f);
	EXPECT_TRUE(c.timingpoints[1].timingChange);
	EXPECT_FLOAT_EQ(c.timingpoints[2].msPerBeat, -50.0f);
	EXPECT_FALSE(c.timingpoints[2].timingChange);
	EXPECT_TRUE(c.timingpoints[2].kiai);
}

TEST(RovaDatabaseBeatmapParseTest, UnusableDifficultyValuesKeepTheirDefaults) {
	for (const char *value : {"0", "-1.4", "nan", "inf"}) {
		SCOPED_TRACE(value);
		const std::string text = std::string("rova file format v14\n[Difficulty]\nSliderMultiplier:") + value + "\nSliderTickRate:" + value + "\n";
		const DB::ParsedObjects c = DB::parseBeatmapObjects(text, true);
		// Zero, negative and non-finite values are ignored, which leaves both fields at 1. The
		// slider timing guards itself against such a multiplier again, since callers can hand it
		// any value; SliderDurationsStayFiniteAndPositive tests that side.
		EXPECT_FLOAT_EQ(c.sliderMultiplier, 1.0f);
		EXPECT_FLOAT_EQ(c.sliderTickRate, 1.0f);
	}
}

// ---- result codes --------------------------------------------------------------------------

TEST(RovaDatabaseBeatmapLoadTest, FailuresReportTheirResultCodes) {
	const std::string generated = "generated_40001.rova";
	{
		// The inner block closes the stream, so the whole text is on disk before the loads below
		// open the file.
		std::ofstream out(generated);
		out << TIMING;
		for (int i = 0; i < 40001; i++) out << (i % 512) << ",192," << (1000 + i * 10) << ",1,0\n";
	}

	struct Case {
		const char *name;
		std::string path;
		int code;
	} cases[] = {
	    {"missing file", fixture("does_not_exist.rova"), DB::LOAD_RESULT_FILE_UNREADABLE},
	    {"no timing points", fixture("no_timing.rova"), DB::LOAD_RESULT_NO_TIMINGPOINTS},
	    {"40001 objects", generated, DB::LOAD_RESULT_TOO_MANY_HITOBJECTS},
	    {"fine", fixture("curves.rova"), DB::LOAD_RESULT_OK},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(DB::loadDifficultyHitObjects(c.path, 5.0f, 5.0f, 1.0f).errorCode, c.code);
	}
	// The parse alone already returns this code, so a beatmap with too many objects is refused
	// before any slider timing or stacking is worked out.
	EXPECT_EQ(DB::parseBeatmapObjects(generated, false).errorCode, DB::LOAD_RESULT_TOO_MANY_HITOBJECTS);

	{
		// A text without objects is tested through the play's load, the step that reports it here.
		DB empty(nullptr, fixture("no_objects.rova"), fixture(""), false);
		EXPECT_EQ(DB::load(&empty, nullptr).errorCode, DB::LOAD_RESULT_NO_HITOBJECTS);
	}

	// An interrupt set before or during the work stops every step.
	const std::atomic<bool> dead{true};
	EXPECT_EQ(DB::parseBeatmapObjects(fixture("curves.rova"), false, dead).errorCode, DB::LOAD_RESULT_INTERRUPTED);
	// Parsed again without the interrupt, so that the next call gets real sliders and timing
	// points and the code it returns comes from its own check of the flag.
	DB::ParsedObjects c = DB::parseBeatmapObjects(fixture("curves.rova"), false);
	EXPECT_EQ(DB::computeSliderTimesAndTicks(c.version, c.sliders, c.timingpoints, 1.0f, 1.0f, dead), DB::LOAD_RESULT_INTERRUPTED);
	EXPECT_EQ(DB::loadDifficultyHitObjects(fixture("curves.rova"), 5.0f, 5.0f, 1.0f, false, dead).errorCode, DB::LOAD_RESULT_INTERRUPTED);
}

TEST(RovaDatabaseBeatmapLoadTest, InterruptFromAnotherThreadStopsALongLoad) {
	std::atomic<bool> dead{false};
	std::string text = TIMING;
	// 20000 sliders make each parse long enough for the interrupt to land in the middle of one,
	// and stay below the 40001 objects that are refused.
	for (int i = 0; i < 20000; i++) text += std::to_string(i % 500) + ",100," + std::to_string(1000 + i * 50) + ",2,0,B|" + std::to_string(i % 500 + 5) + ":300,3,300\n";

	// Starts at a value that is no result of the load. It needs no atomic: the worker alone
	// touches it until join, and the test reads it after that.
	int code = -1;
	// The bound of 1000 rounds lets the test end with a failed check, not hang, should the parse
	// never notice the flag. The text is shared by reference and does not change while the worker
	// runs.
	std::thread worker([&] {
		// Keep loading until the interrupt lands.
		for (int round = 0; round < 1000 && code != DB::LOAD_RESULT_INTERRUPTED; round++) {
			code = DB::parseBeatmapObjects(text, true, dead).errorCode;
		}
	});
	// This may happen before the worker's first round or during any later one. Either way the flag
	// stays set, so the parse under way or the next one has to return the interrupted code.
	dead.store(true);
	worker.join();
	EXPECT_EQ(code, DB::LOAD_RESULT_INTERRUPTED);
}

TEST(RovaDatabaseBeatmapLoadTest, SlidersWithTooManyScoringTimesAreRefused) {
	// 2048 ticks a span, 9000 spans: far over the 32768 scoring times a slider may have.
	DB::ParsedObjects c = parseText("0,0,1000,2,0,L|32000:0,9000,32000\n");
	ASSERT_EQ(c.sliders.size(), 1u);
	EXPECT_EQ(c.sliders[0].repeat, 9000);
	// The parse accepts this line; the refusal comes when its scoring times would be laid out, as
	// 2048 times 9000 is over 18 million. Without the bound, one short line of text could ask for
	// that much memory.
	EXPECT_EQ(DB::computeSliderTimesAndTicks(c.version, c.sliders, c.timingpoints, 1.0f, 32.0f), DB::LOAD_RESULT_TOO_MANY_HITOBJECTS);
	// An empty list takes the place of the parsed timing points. Without a beat length no duration
	// can be worked out, so the step reports that and does not make up a value.
	EXPECT_EQ(DB::computeSliderTimesAndTicks(c.version, c.sliders, {}, 1.0f, 1.0f), DB::LOAD_RESULT_NO_TIMINGPOINTS);
}

// ---- slider timing and ticks ---------------------------------------------------------------

TEST(RovaDatabaseBeatmapTimingTest, TicksKeepTheirBeatSpacingFromVersion8) {
	struct Case {
		const char *file;
		// Positions as fractions of one span. 100 units on a 400 unit slider give steps of 0.25,
		// and there is no tick at 1, where the end or a repeat is scored instead.
		std::vector<float> ticks;
	} cases[] = {
	    {"ticks_v7.rova", {0.25f, 0.5f, 0.75f}},  // 100 units apart on a 400 slider
	    {"ticks_v8.rova", {0.5f}},                // twice that under the 0.5 multiplier
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		DB::ParsedObjects p = DB::parseBeatmapObjects(fixture(c.file), false);
		ASSERT_EQ(DB::computeSliderTimesAndTicks(p.version, p.sliders, p.timingpoints, p.sliderMultiplier, p.sliderTickRate), 0);
		// An exact comparison of floats works here because 0.25, 0.5 and 0.75 are held in binary
		// without rounding.
		EXPECT_EQ(p.sliders[0].ticks, c.ticks);
		// 400 units at 250 ms a beat and multiplier 1: 1000 ms.
		EXPECT_FLOAT_EQ(p.sliders[0].sliderTime, 1000.0f);
	}
}

TEST(RovaDatabaseBeatmapTimingTest, SliderDurationsStayFiniteAndPositive) {
	struct Case {
		const char *name;
		std::string timing;
		float sliderMultiplier;
		float pixelLength;
		// Milliseconds for one span: beat length times pixel length over 100 times the multiplier,
		// so 500 * 100 / (100 * 1) = 500. Where the beat or pixel length gives nothing usable the
		// span is 1 ms, so later divisions by it stay defined.
		float expectedSpan;
	} cases[] = {
	    {"zero pixel length", "0,500", 1.0f, 0.0f, 1.0f},
	    {"500 ms beat, 100 units", "0,500", 1.0f, 100.0f, 500.0f},
	    {"zero multiplier uses 1", "0,500", 0.0f, 100.0f, 500.0f},
	    {"negative multiplier uses 1", "0,500", -2.0f, 100.0f, 500.0f},
	    {"not-a-number multiplier uses 1", "0,500", NAN, 100.0f, 500.0f},
	    {"zero beat length", "0,0", 1.0f, 100.0f, 1.0f},
	    {"negative first beat length", "0,-100", 1.0f, 100.0f, 1.0f},
	    {"huge beat length is clamped", "0,3e38", 1.0f, 30000.0f, 2147483647.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DB::ParsedObjects p = DB::parseBeatmapObjects("rova file format v14\n[TimingPoints]\n" + c.timing + "\n[HitObjects]\n0,0,1000,2,0,L|300:0,2," +
		                                                  std::to_string(c.pixelLength) + "\n",
		                                              true);
		ASSERT_EQ(p.sliders.size(), 1u);
		// The multiplier comes from the case and not from the parsed text, which holds 1 here.
		// This is how zero, negative and not-a-number values reach the slider timing itself.
		ASSERT_EQ(DB::computeSliderTimesAndTicks(p.version, p.sliders, p.timingpoints, c.sliderMultiplier, 1.0f), 0);
		EXPECT_FLOAT_EQ(p.sliders[0].sliderTimeWithoutRepeats, c.expectedSpan);
		// The slider has two spans, so its total time is worked out from the clamped span and must
		// stay finite at the upper bound too.
		EXPECT_TRUE(std::isfinite(p.sliders[0].sliderTime));
		// The slider starts at 1000, so no scoring time may be earlier. In the clamped case the
		// start plus a span of 2147483647 no longer fits 32 bits; a sum that wrapped round would
		// show up here as a negative time.
		for (const auto &st : p.sliders[0].scoringTimesForStarCalculation) EXPECT_GE(st.time, 1000);
		if (c.pixelLength == 0.0f) {
			EXPECT_TRUE(p.sliders[0].ticks.empty());
		}
	}
}

TEST(RovaDatabaseBeatmapTimingTest, ScoringTimesCoverRepeatsTicksAndTheEnd) {
	// 200 units at 500 ms a beat: 1000 ms a span, one tick in the middle, two spans.
	DB::ParsedObjects p = parseText("0,0,1000,2,0,L|200:0,2,200\n");
	ASSERT_EQ(DB::computeSliderTimesAndTicks(p.version, p.sliders, p.timingpoints, 1.0f, 1.0f), 0);
	using T = DB::SliderScoringTime::TYPE;
	const auto &st = p.sliders[0].scoringTimesForStarCalculation;
	// The head is not in the list, and the entries follow in time order. The tick at half a span
	// comes at 1000 + 500 on the way out and at 2000 + 500 on the way back, with the repeat
	// between them.
	ASSERT_EQ(st.size(), 4u);
	EXPECT_EQ(st[0].type, T::TICK);
	EXPECT_EQ(st[0].time, 1500);
	EXPECT_EQ(st[1].type, T::REPEAT);
	EXPECT_EQ(st[1].time, 2000);
	EXPECT_EQ(st[2].type, T::TICK);
	EXPECT_EQ(st[2].time, 2500);
	EXPECT_EQ(st[3].type, T::END);
	// The slider really ends at 1000 + 2 * 1000 = 3000; its end is scored 36 ms before that.
	EXPECT_EQ(st[3].time, 3000 - 36);
}

// ---- difficulty records --------------------------------------------------------------------

TEST(RovaDatabaseBeatmapDifficultyTest, MaximumComboAgreesBetweenTheTwoChains) {
	// The star calculation and the play load the same file by separate calls, and their combos
	// must be equal. slider_lines.rova holds lines that are refused, so both have to drop the same
	// ones.
	for (const char *file : {"curves.rova", "slider_lines.rova", "ticks_v7.rova", "ticks_v8.rova"}) {
		SCOPED_TRACE(file);
		const DB::DifficultyObjectsResult diff = DB::loadDifficultyHitObjects(fixture(file), 5.0f, 5.0f, 1.0f);
		ASSERT_EQ(diff.errorCode, 0);
		DB difficulty(nullptr, fixture(file), fixture(""), false);
		const DB::GameplayLoadResult play = DB::load(&difficulty, nullptr);
		ASSERT_EQ(play.errorCode, 0);
		EXPECT_EQ(diff.maxPossibleCombo, play.maxPossibleCombo);
	}
	// ticks_v7 holds one slider of 3 ticks: head, end and the ticks.
	EXPECT_EQ(DB::loadDifficultyHitObjects(fixture("ticks_v7.rova"), 5, 5, 1).maxPossibleCombo, 5);
}

TEST(RovaDatabaseBeatmapDifficultyTest, RecordsAreSortedWithCurvesAndSlidersEndAfterTheirSpans) {
	DB::DifficultyObjectsResult r = DB::loadDifficultyHitObjects(fixture("curves.rova"), 5.0f, 5.0f, 1.0f);
	ASSERT_EQ(r.errorCode, 0);
	// Five sliders and one spinner.
	ASSERT_EQ(r.diffobjects.size(), 6u);
	for (size_t i = 1; i < r.diffobjects.size(); i++) EXPECT_LE(r.diffobjects[i - 1].time, r.diffobjects[i].time);

	// Index 3 is the fourth slider, the arc through (0, 0), (50, 50) and (100, 0): half a circle
	// of radius 50, so 50 * pi = 157.08 units. At 5 ms a unit that is 785.4 ms, cut to 785, and
	// half of it leads to the top of the arc at (50, 50).
	const RovaDifficultyHitObject &arc = r.diffobjects[3];
	EXPECT_TRUE(arc.isSlider());
	ASSERT_EQ(arc.keptPathKind, RovaDifficultyHitObject::KEPT_PATH::ARC);
	// 157.08 units at 500 ms a beat: 785 ms.
	EXPECT_EQ(arc.endTime, 4000 + 785);
	const Vector2 middle = arc.getOriginalRawPosAt(4000 + 392);
	EXPECT_NEAR(middle.x, 50.0f, 1.0f);
	EXPECT_NEAR(middle.y, 50.0f, 1.0f);
	EXPECT_TRUE(r.diffobjects[5].isSpinner());

	// Moving a record hands its path over.
	RovaDifficultyHitObject moved = std::move(r.diffobjects[3]);
	EXPECT_EQ(moved.keptPathKind, RovaDifficultyHitObject::KEPT_PATH::ARC);
	// Equal to the last bit, since the moved record reads the same kept path. The record it came
	// from must no longer claim one, which the next check covers.
	EXPECT_EQ(moved.getOriginalRawPosAt(4000 + 392), middle);
	EXPECT_FALSE(r.diffobjects[3].hasKeptPath());

	// Without accuracy there are no paths, points or scoring times.
	DB::DifficultyObjectsResult rough = DB::loadDifficultyHitObjects(fixture("curves.rova"), 5.0f, 5.0f, 1.0f, true);
	for (const auto &o : rough.diffobjects) {
		EXPECT_FALSE(o.hasKeptPath());
		EXPECT_TRUE(o.scoringTimes.empty());
	}
}

TEST(RovaDatabaseBeatmapDifficultyTest, RecordsOutOfFileOrderComeInTimeOrderCirclesFirstOnEqualTimes) {
	const std::string path = "time_order.rova";
	// The temporary stream is destroyed at the end of this statement, which flushes and closes the
	// file before it is loaded.
	std::ofstream(path) << TIMING
	                    << "300,300,3000,8,0,3500\n"
	                       "100,100,3000,2,0,L|200:100,1,100\n"
	                       "50,50,3000,1,0\n"
	                       "60,60,2000,1,0\n"
	                       "70,70,3000,1,0\n"
	                       "10,10,1000,2,0,L|40:10,1,30\n";
	const DB::DifficultyObjectsResult r = DB::loadDifficultyHitObjects(path, 5.0f, 5.0f, 1.0f);
	std::remove(path.c_str());
	ASSERT_EQ(r.errorCode, 0);
	using Type = RovaDifficultyHitObject::TYPE;
	// Four objects share the time 3000. The two circles come first and keep their file order, then
	// the slider, and the spinner comes last although it is the first line of the file. A sort
	// that did not settle equal times could give another order on another platform.
	const std::vector<std::pair<Type, Vector2>> expected = {{Type::SLIDER, {10, 10}},  {Type::CIRCLE, {60, 60}}, {Type::CIRCLE, {50, 50}},
	                                                        {Type::CIRCLE, {70, 70}},  {Type::SLIDER, {100, 100}}, {Type::SPINNER, {300, 300}}};
	std::vector<std::pair<Type, Vector2>> records;
	for (const RovaDifficultyHitObject &o : r.diffobjects) records.emplace_back(o.type, o.originalPos);
	EXPECT_EQ(records, expected);
}

TEST(RovaDatabaseBeatmapDifficultyTest, CirclesOnOneSpotStack) {
	struct Case {
		const char *file;
		// Expected levels in time order. In the group of three the earliest circle is highest, 2,
		// 1, 0, while the circle on the slider's end gets -1 and so moves the opposite way.
		std::vector<int> stacks;
	} cases[] = {
	    // Three circles 100 ms apart, a lone circle, then a circle on the end of a slider (which
	    // moves the other way). Old files stack forward, newer ones backward, to the same result.
	    {"stack_v14.rova", {2, 1, 0, 0, 0, -1}},
	    {"stack_v5.rova", {2, 1, 0, 0, 0, -1}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		const DB::DifficultyObjectsResult r = DB::loadDifficultyHitObjects(fixture(c.file), 5.0f, 5.0f, 1.0f);
		ASSERT_EQ(r.errorCode, 0);
		ASSERT_EQ(r.diffobjects.size(), c.stacks.size());
		for (size_t i = 0; i < c.stacks.size(); i++) {
			// A level of 2 moves x by -6.4 and a level of -1 by +3.2. The original position is
			// left as it was, so the shift can be checked against it.
			EXPECT_EQ(r.diffobjects[i].stack, c.stacks[i]) << i;
			// 3.2 units a level at CS 5.
			EXPECT_NEAR(r.diffobjects[i].pos.x, r.diffobjects[i].originalPos.x - 3.2f * c.stacks[i], 1e-3f);
		}
	}

	// With stacking off nothing moves.
	ScopedConVar stacking("rova_stars_stacking", 0.0f);
	// In a build without this setting there is nothing to switch off, so the check is left out.
	// The setting is changed after the loop above, whose cases need stacking on.
	if (stacking.exists()) {
		const DB::DifficultyObjectsResult r = DB::loadDifficultyHitObjects(fixture("stack_v14.rova"), 5.0f, 5.0f, 1.0f);
		for (const auto &o : r.diffobjects) EXPECT_EQ(o.stack, 0);
	}
}

TEST(RovaDatabaseBeatmapDifficultyTest, SpeedDividesEveryTime) {
	const DB::DifficultyObjectsResult normal = DB::loadDifficultyHitObjects(fixture("curves.rova"), 5.0f, 5.0f, 1.0f);
	const DB::DifficultyObjectsResult fast = DB::loadDifficultyHitObjects(fixture("curves.rova"), 5.0f, 5.0f, 1.5f);
	ASSERT_EQ(normal.diffobjects.size(), fast.diffobjects.size());
	for (size_t i = 0; i < normal.diffobjects.size(); i++) {
		const auto &a = normal.diffobjects[i];
		const auto &b = fast.diffobjects[i];
		// Times are divided and then cut to whole milliseconds: 1000 / 1.5 = 666.67 becomes 666.
		EXPECT_EQ(b.time, static_cast<int32_t>(a.time / 1.5f));
		// The end is divided from its own value, not rebuilt from the scaled start. For the arc,
		// 4785 / 1.5 = 3190, whereas the cut start 2666 plus the cut duration 523 would give 3189.
		EXPECT_EQ(b.endTime, static_cast<int32_t>(a.endTime / 1.5f));
		// The span stays a float and is not cut, so progress along the slider keeps its precision
		// at any speed.
		EXPECT_FLOAT_EQ(b.spanDuration, a.spanDuration / 1.5f);
		ASSERT_EQ(a.scoringTimes.size(), b.scoringTimes.size());
		for (size_t k = 0; k < a.scoringTimes.size(); k++) EXPECT_EQ(b.scoringTimes[k].time, static_cast<int32_t>(a.scoringTimes[k].time / 1.5f));
	}
}

TEST(RovaDifficultyHitObjectTest, SliderProgressFoldsOverTheSpans) {
	// Three spans of 1000 ms from 1000 to 4000 along a straight line of 100 units, so a folded
	// progress times 100 is the x position.
	RovaDifficultyHitObject slider(RovaDifficultyHitObject::TYPE::SLIDER, Vector2(0, 0), 1000, 4000, 1000.0f, 'L', {{0, 0}, {100, 0}}, 100.0f, {}, 3,
	                               true);
	struct Case {
		int time;
		// Raw progress counts spans from the start: (2250 - 1000) / 1000 = 1.25. Folded progress
		// is the place on the path: the second span runs backwards, so a quarter of it is 1 - 0.25
		// = 0.75, while the third runs forwards again and 2.5 gives 0.5.
		float raw, folded;
	} cases[] = {{1000, 0.0f, 0.0f}, {1250, 0.25f, 0.25f}, {2250, 1.25f, 0.75f}, {3500, 2.5f, 0.5f}};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(slider.getSliderProgress(c.time, true), c.raw) << c.time;
		EXPECT_FLOAT_EQ(slider.getSliderProgress(c.time, false), c.folded) << c.time;
	}
	// Three spans end at the far end; before the start it is the head.
	EXPECT_NEAR(slider.getOriginalRawPosAt(5000).x, 100.0f, 1e-3f);
	EXPECT_EQ(slider.getOriginalRawPosAt(0), Vector2(0, 0));
	EXPECT_NEAR(slider.getOriginalRawPosAt(2250).x, 75.0f, 0.5f);
}

// ---- the play's load -----------------------------------------------------------------------

TEST(RovaDatabaseBeatmapGameplayLoadTest, LoadFillsTheDifficultyAndHandsOverTheObjects) {
	LogCapture log;
	DB difficulty(nullptr, fixture("curves.rova"), fixture(""), false);
	const DB::GameplayLoadResult r = DB::load(&difficulty, nullptr);
	ASSERT_EQ(r.errorCode, 0);
	EXPECT_EQ(r.breaks.size(), 1u);
	EXPECT_EQ(r.combocolors.size(), 2u);
	EXPECT_EQ(r.sliders.size(), 5u);
	EXPECT_EQ(r.spinners.size(), 1u);
	// The total counts five sliders and one spinner together.
	EXPECT_TRUE(log.contains("RovaDatabaseBeatmap::load() loaded 6 hitobjects"));
}

TEST(RovaDatabaseBeatmapGameplayLoadTest, RandomModMovesObjectsByItsSeed) {
	ScopedConVar random("rova_mod_random", 1.0f);
	if (!random.exists()) GTEST_SKIP() << "the random mod's settings are not part of this build";

	auto positions = [](int seed) {
		// Set inside the lambda, so each call has its own seed for just the one load it makes.
		ScopedConVar fixed("rova_mod_random_seed", static_cast<float>(seed));
		DB difficulty(nullptr, fixture("combos.rova"), fixture(""), false);
		const DB::GameplayLoadResult r = DB::load(&difficulty, nullptr);
		// x and y go into one flat list, so two loads compare with a single equality and one range
		// check below covers both.
		std::vector<int> xy;
		for (const auto &h : r.hitcircles) {
			xy.push_back(h.x);
			xy.push_back(h.y);
		}
		return xy;
	};
	EXPECT_EQ(positions(1234), positions(1234));
	// The same call twice must give different places: seed 0 means a new random seed for each
	// load, whereas any test that needs repeatable positions has to set another value.
	EXPECT_NE(positions(0), positions(0));
	for (int v : positions(99)) {
		EXPECT_GE(v, 0);
		EXPECT_LE(v, 512);
	}
}

// ---- from the file to the path -------------------------------------------------------------

TEST(RovaDatabaseBeatmapCurvesTest, EverySliderOfTheFileBecomesItsPath) {
	const DB::ParsedObjects c = DB::parseBeatmapObjects(fixture("curves.rova"), false);
	ASSERT_EQ(c.sliders.size(), 5u);
	struct Expect {
		const char *name;
		// Where the path must be at half and at full length. In the first slider the corner (50,
		// 50) joins two straight pieces of equal length, so half the length lands exactly on it.
		Vector2 middle, end;
		bool arc;
	} expected[] = {
	    {"Bezier split at the repeated point", {50, 50}, {100, 0}, false},
	    {"linear", {50, 50}, {100, 0}, false},
	    {"Catmull-Rom through two points", {60, 10}, {110, 10}, false},
	    {"arc", {50, 50}, {100, 0}, true},
	    {"collinear arc points", {50, 0}, {100, 0}, false},
	};
	for (size_t i = 0; i < c.sliders.size(); i++) {
		SCOPED_TRACE(expected[i].name);
		const DB::SliderData &s = c.sliders[i];
		auto curve = RovaSliderCurve::createCurve(s.type, s.points, s.pixelLength);
		// The cast gives null for every other curve class. The fifth slider is also of type 'P',
		// but no circle passes through three points on one line, so it must come back as another
		// kind of curve.
		EXPECT_EQ(dynamic_cast<RovaSliderCurveCircumscribedCircle *>(curve.get()) != nullptr, expected[i].arc);
		EXPECT_NEAR(curve->pointAt(0.0f).x, s.points.front().x, 1e-3f);
		EXPECT_NEAR(curve->pointAt(0.0f).y, s.points.front().y, 1e-3f);
		EXPECT_NEAR(curve->pointAt(0.5f).x, expected[i].middle.x, 0.6f);
		EXPECT_NEAR(curve->pointAt(0.5f).y, expected[i].middle.y, 0.6f);
		EXPECT_NEAR(curve->pointAt(1.0f).x, expected[i].end.x, 0.6f);
		EXPECT_NEAR(curve->pointAt(1.0f).y, expected[i].end.y, 0.6f);
	}
}
