// Difficulty records: the path a slider's record keeps from its construction and the travel
// path it takes, from that path or from its pending control points, and when it is taken, kept
// and dropped.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "data/RovaDifficultyHitObject.h"
#include "play/RovaSliderCurves.h"

namespace {

using Obj = RovaDifficultyHitObject;
using Scoring = Obj::SLIDER_SCORING_TIME;

bool sameBits(Vector2 a, Vector2 b) {
	return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) && std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

struct SliderCase {
	const char *name;
	char type;
	std::vector<Vector2> points;
	float pixelLength;
	int repeats;
};

const SliderCase SLIDERS[] = {
    {"four-point Bezier", 'B', {{40, 40}, {80, 100}, {140, 60}, {180, 100}}, 140.0f, 1},
    {"Bezier of two pieces, two spans", 'B', {{100, 100}, {150, 250}, {250, 250}, {300, 100}, {300, 100}, {400, 50}}, 420.0f, 2},
    {"arc", 'P', {{100, 100}, {160, 70}, {220, 100}}, 140.0f, 2},
    {"line longer than its points", 'L', {{300, 200}, {320, 200}}, 90.0f, 1},
    {"Catmull-Rom", 'C', {{100, 100}, {150, 200}, {250, 150}, {350, 250}}, 330.0f, 3},
    {"Bezier of one repeated point (no pieces)", 'B', {{50, 50}, {50, 50}, {50, 50}}, 100.0f, 1},
    {"line of a negative length (no resampled points)", 'L', {{0, 0}, {100, 0}}, -40.0f, 2},
    {"line of no length", 'L', {{10, 10}, {100, 10}}, 0.0f, 1},
    {"arc past the coordinate clamp", 'P', {{0, 0}, {40000, 30000}, {80000, 0}}, 90000.0f, 1},
};

// A slider of 200 ms spans with a tick in the middle of each, a repeat at each span's end and the
// end 36 ms before it ends.
Obj sliderRecord(const SliderCase &c, bool curveNow) {
	constexpr int TIME = 1000, SPAN = 200;
	std::vector<Scoring> scoring;
	for (int j = 0; j < c.repeats; j++) {
		scoring.push_back({Scoring::TYPE::TICK, TIME + j * SPAN + SPAN / 2});
		if (j + 1 < c.repeats) scoring.push_back({Scoring::TYPE::REPEAT, TIME + (j + 1) * SPAN});
	}
	scoring.push_back({Scoring::TYPE::END, TIME + SPAN * c.repeats - 36});
	return Obj(Obj::TYPE::SLIDER, c.points[0], TIME, TIME + SPAN * c.repeats, static_cast<float>(SPAN), c.type, c.points, c.pixelLength, scoring,
	           c.repeats, curveNow);
}

void expectSamePath(const Obj::TravelPath &actual, const Obj::TravelPath &expected) {
	EXPECT_TRUE(sameBits(actual.tail, expected.tail));
	EXPECT_TRUE(sameBits(actual.cursorEnd, expected.cursorEnd));
	ASSERT_EQ(actual.atScoringTimes.size(), expected.atScoringTimes.size());
	for (size_t i = 0; i < actual.atScoringTimes.size(); i++) EXPECT_TRUE(sameBits(actual.atScoringTimes[i], expected.atScoringTimes[i])) << i;
}

// A record whose curve waits takes, from its control points, the very path the record built with
// its curve takes, stacked or not; the path stays until the stack moves, and is then taken again at
// the new stack.
TEST(RovaDifficultyHitObjectTest, PendingPointsGiveTheCurvesTravelPath) {
	for (const SliderCase &c : SLIDERS) {
		SCOPED_TRACE(c.name);
		Obj withCurve = sliderRecord(c, true);
		Obj pending = sliderRecord(c, false);
		ASSERT_TRUE(withCurve.hasKeptPath());
		ASSERT_TRUE(pending.scheduledCurveAlloc);
		ASSERT_FALSE(pending.hasKeptPath());

		for (const int stack : {0, 2, -1}) {
			SCOPED_TRACE(stack);
			for (Obj *o : {&withCurve, &pending}) {
				o->stack = stack;
				o->updateStackPosition(3.2f);
				EXPECT_FALSE(o->travelPath().has_value());
			}
			ASSERT_TRUE(withCurve.takeTravelPath());
			pending.buildPendingCurve();
			ASSERT_TRUE(pending.travelPath().has_value());
			expectSamePath(*pending.travelPath(), *withCurve.travelPath());
			EXPECT_FALSE(pending.hasKeptPath());  // nothing of the path is kept

			// Taken once: a second call keeps the path, its points where they were and as they were.
			const Vector2 *firstPoints = pending.travelPath()->atScoringTimes.data();
			pending.buildPendingCurve();
			EXPECT_EQ(pending.travelPath()->atScoringTimes.data(), firstPoints);
			expectSamePath(*pending.travelPath(), *withCurve.travelPath());
		}
	}
}

// A record whose path is built at construction keeps what the curve of its slider answers: every
// position along it, stacked or not (read at progresses and times before, along, between the spans
// of and past the path), and after a restack, to the bit.
TEST(RovaDifficultyHitObjectTest, KeptPathReadsAsTheCurve) {
	constexpr float SEPARATION = 20.0f;  // the star calculation's point separation
	constexpr float STACK_OFFSET = 3.2f;
	const float progresses[] = {0.0f, -0.0f, 0.1f, 0.25f, 0.5f, 0.74f, 0.999f, 1.0f, 1.5f, -0.5f, 2.0f};
	for (const SliderCase &c : SLIDERS) {
		SCOPED_TRACE(c.name);
		Obj record = sliderRecord(c, true);
		ASSERT_TRUE(record.hasKeptPath());
		auto curve = RovaSliderCurve::createCurve(c.type, c.points, c.pixelLength, SEPARATION, RovaSliderCurve::KEEP::PATH_ONLY);
		// Before any stacking both are read where they were built.
		for (const float t : progresses) EXPECT_TRUE(sameBits(record.keptPathPointAt(t), curve->pointAt(t))) << t;
		for (const int stack : {0, 2, -1}) {
			SCOPED_TRACE(stack);
			record.stack = stack;
			record.updateStackPosition(STACK_OFFSET);
			curve->updateStackPosition(static_cast<float>(stack) * STACK_OFFSET, false);
			for (const float t : progresses) EXPECT_TRUE(sameBits(record.keptPathPointAt(t), curve->pointAt(t))) << t;
			for (int32_t at = record.time - 50; at <= record.endTime + 50; at += 37) {
				const float t = at <= record.time      ? 0.0f
				                : at < record.endTime ? record.getSliderProgress(at, false)
				                                      : (record.repeats % 2 != 0 ? 1.0f : 0.0f);
				EXPECT_TRUE(sameBits(record.getOriginalRawPosAt(at), curve->originalPointAt(t))) << at;
			}
		}
		// A restack moves the kept path alone, as it moves the curve.
		record.restackCurve(2.0f * STACK_OFFSET);
		curve->updateStackPosition(static_cast<float>(record.stack) * 2.0f * STACK_OFFSET, false);
		for (const float t : progresses) EXPECT_TRUE(sameBits(record.keptPathPointAt(t), curve->pointAt(t))) << t;
	}
}

// Before its first stacking a kept path is read as built, not moved by an offset of 0: a move
// would turn a signalling NaN among its points into a quiet one, which the curve never did.
TEST(RovaDifficultyHitObjectTest, KeptPathUnstackedReadsKeepTheirBits) {
	const float signalling = std::bit_cast<float>(0x7fa00001u);
	const SliderCase line{"line to a signalling NaN", 'L', {{0, 0}, {signalling, 10}}, 50.0f, 1};
	const Obj record = sliderRecord(line, true);
	ASSERT_TRUE(record.hasKeptPath());
	auto curve = RovaSliderCurve::createCurve(line.type, line.points, line.pixelLength, 20.0f, RovaSliderCurve::KEEP::PATH_ONLY);
	for (const float t : {0.0f, 0.5f, 1.0f}) EXPECT_TRUE(sameBits(record.keptPathPointAt(t), curve->pointAt(t))) << t;
}

// The travel path's points lie in the record's own block, just after the path's head (its kept
// path or its pending control points).
void expectPathInOwnBlock(const Obj &record) {
	ASSERT_TRUE(record.travelPath().has_value());
	EXPECT_EQ(record.travelPath()->atScoringTimes.data(), record.pathPoints.data() + record.pathHeadPoints);
	EXPECT_EQ(record.travelPath()->atScoringTimes.size(), record.scoringTimes.size());
}

// The travel path's points live in the record's own block: records moved about (a list growing,
// a move assignment) keep their paths (and their kept paths), and a record whose scoring times changed after its
// construction gets room for all of them.
TEST(RovaDifficultyHitObjectTest, TravelPathsMoveWithTheirRecords) {
	std::vector<Obj> records;
	std::vector<Obj> expected;
	for (const SliderCase &c : SLIDERS) {
		records.push_back(sliderRecord(c, false));
		records.back().buildPendingCurve();
		expected.push_back(sliderRecord(c, true));
		ASSERT_TRUE(expected.back().takeTravelPath());
	}
	std::vector<Obj> moved;
	for (Obj &o : records) moved.push_back(std::move(o));  // grows, moving the records again
	for (size_t i = 0; i < moved.size(); i++) {
		SCOPED_TRACE(SLIDERS[i].name);
		ASSERT_TRUE(moved[i].travelPath().has_value());
		expectPathInOwnBlock(moved[i]);
		expectSamePath(*moved[i].travelPath(), *expected[i].travelPath());
		EXPECT_FALSE(records[i].travelPath().has_value());
	}
	// Records with kept paths carry both the kept path and the travel path with them.
	std::vector<Obj> kept;
	for (const SliderCase &c : SLIDERS) {
		kept.push_back(sliderRecord(c, true));
		ASSERT_TRUE(kept.back().takeTravelPath());
	}
	std::vector<Obj> keptMoved;
	for (Obj &o : kept) keptMoved.push_back(std::move(o));
	for (size_t i = 0; i < keptMoved.size(); i++) {
		SCOPED_TRACE(SLIDERS[i].name);
		ASSERT_TRUE(keptMoved[i].hasKeptPath());
		expectPathInOwnBlock(keptMoved[i]);
		expectSamePath(*keptMoved[i].travelPath(), *expected[i].travelPath());
		for (const float t : {0.0f, 0.3f, 1.0f}) EXPECT_TRUE(sameBits(keptMoved[i].keptPathPointAt(t), expected[i].keptPathPointAt(t))) << t;
	}

	Obj assigned = sliderRecord(SLIDERS[1], false);
	assigned = std::move(moved[1]);
	expectPathInOwnBlock(assigned);
	expectSamePath(*assigned.travelPath(), *expected[1].travelPath());

	for (const bool curveNow : {false, true}) {
		SCOPED_TRACE(curveNow);
		Obj more = sliderRecord(SLIDERS[4], curveNow);
		more.scoringTimes.insert(more.scoringTimes.begin(), {Scoring::TYPE::TICK, 1050});
		if (curveNow)
			ASSERT_TRUE(more.takeTravelPath());
		else
			more.buildPendingCurve();
		ASSERT_TRUE(more.travelPath().has_value());
		ASSERT_EQ(more.travelPath()->atScoringTimes.size(), more.scoringTimes.size());
		Obj fresh = sliderRecord(SLIDERS[4], true);
		fresh.scoringTimes = more.scoringTimes;
		ASSERT_TRUE(fresh.takeTravelPath());
		expectSamePath(*more.travelPath(), *fresh.travelPath());
	}
}

// buildPendingCurve only serves records with pending points: a record with its kept path keeps
// it and has no travel path until it takes one, and circles, spinners and sliders without a path
// (a single control point) get none.
TEST(RovaDifficultyHitObjectTest, OnlyPendingPointsAreBuilt) {
	Obj withCurve = sliderRecord(SLIDERS[0], true);
	withCurve.buildPendingCurve();
	EXPECT_FALSE(withCurve.travelPath().has_value());
	EXPECT_TRUE(withCurve.hasKeptPath());
	EXPECT_TRUE(withCurve.takeTravelPath());
	EXPECT_TRUE(withCurve.hasKeptPath());  // its owner keeps it

	Obj circle(Obj::TYPE::CIRCLE, Vector2(10, 20), 500);
	Obj spinner(Obj::TYPE::SPINNER, Vector2(256, 192), 500, 1500);
	Obj onePoint(Obj::TYPE::SLIDER, Vector2(50, 50), 500, 700, 200.0f, 'B', {Vector2(50, 50)}, 100.0f, {{Scoring::TYPE::END, 664}}, 1, false);
	for (Obj *o : {&circle, &spinner, &onePoint}) {
		EXPECT_FALSE(o->hasKeptPath());
		EXPECT_EQ(o->keptPathPointAt(0.5f), o->pos);
		o->buildPendingCurve();
		EXPECT_FALSE(o->travelPath().has_value());
		EXPECT_FALSE(o->takeTravelPath());
	}
}

}  // namespace
