// The Auto and Autopilot cursor: the start below the playfield and the lead-in, arriving exactly
// at each object's time, eased long jumps and linear short ones, the dance, and Autopilot moving
// on from a circle missed by more than its lenience.
#include <gtest/gtest.h>

#include "support/JudgedBeatmap.h"
#include "support/ScopedConVar.h"

namespace {

using AutoCursor = JudgedPlay;

void expectNear(Vector2 actual, Vector2 expected, const char *what) {
	EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
	EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

}  // namespace

TEST_F(AutoCursor, LeavesFromBelowThePlayfieldAtTheLeadInAndArrivesAtTheFirstObjectsTime) {
	setMods("auto");
	const struct {
		float strength;
		float halfway;  // the share of the way covered halfway through the time
	} cases[] = {{0, 0.5f}, {1, 0.75f}, {2, 0.9375f}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.strength);
		ScopedConVar strength("rova_auto_snapping_strength", c.strength);
		TestBeatmap spec;
		spec.circles = {{100, 100, 500}};
		JudgedBeatmap &b = load(spec);
		const Vector2 start(b.getPlayfieldCenter().x, b.getPlayfieldCenter().y * 2.5f);
		const Vector2 circle = b.rovaCoords2Pixels(Vector2(100, 100));

		expectNear(b.autoCursorAt(-2000), start, "before the lead-in");
		expectNear(b.autoCursorAt(-1500), start, "at the start of the lead-in");
		expectNear(b.autoCursorAt(-500), start + (circle - start) * c.halfway, "halfway");
		expectNear(b.autoCursorAt(500), circle, "at the circle's time");
		expectNear(b.getCursorPos(), circle, "the clicks' cursor");
	}
}

TEST_F(AutoCursor, AShortJumpIsLinearAndDancesInAHalfCircleWhenAsked) {
	setMods("auto");
	TestBeatmap spec;
	spec.circles = {{200, 200, 1000}, {220, 200, 2000}};  // 20 units apart: under a diameter
	JudgedBeatmap &b = load(spec);
	const Vector2 a = b.rovaCoords2Pixels(Vector2(200, 200));
	const Vector2 z = b.rovaCoords2Pixels(Vector2(220, 200));
	expectNear(b.autoCursorAt(1500), (a + z) / 2.0f, "halfway is the middle");
	expectNear(b.autoCursorAt(1250), a + (z - a) * 0.25f, "a quarter of the way");

	ScopedConVar dance("rova_auto_cursordance", 1.0f);
	const Vector2 danced = b.autoCursorAt(1500);
	const Vector2 middle = (a + z) / 2.0f;
	EXPECT_NEAR(danced.x, middle.x, 0.01f);
	EXPECT_NEAR(std::abs(danced.y - middle.y), (z - a).length() / 2.0f, 0.01f) << "a quarter turn off the line";
	expectNear(b.autoCursorAt(2000), z, "arrives at the next circle");
}

TEST_F(AutoCursor, AutopilotWaitsOnAnOpenCircleThenLeavesItBehindPastItsLenience) {
	setMods("autopilot");
	ScopedConVar strength("rova_autopilot_snapping_strength", 0.0f);
	TestBeatmap spec;
	spec.circles = {{100, 100, 1000}, {400, 300, 3000}};
	JudgedBeatmap &b = load(spec);
	const Vector2 first = b.rovaCoords2Pixels(Vector2(100, 100));
	const Vector2 second = b.rovaCoords2Pixels(Vector2(400, 300));

	// OD 5: a 50 window of 150 ms, so the lenience is 112 ms.
	expectNear(b.autoCursorAt(1000), first, "at the circle");
	b.judgeAt(1050);
	expectNear(b.autoCursorAt(1050), first, "waits while it can still be hit");
	b.judgeAt(1112);
	expectNear(b.autoCursorAt(1112), first, "the lenience's last ms");
	EXPECT_EQ(b.object(0)->getAutopilotDelta(), 112);

	// Left behind: the move to the next circle starts from where it waited, 112 ms late.
	b.judgeAt(1113);
	const Vector2 moved = b.autoCursorAt(1112 + (3000 - 1112) / 2);
	expectNear(moved, (first + second) / 2.0f, "on the way to the next circle");
	expectNear(b.autoCursorAt(3000), second, "at the next circle on its time");
}

TEST_F(AutoCursor, InsideASliderTheDanceRunsFromJudgedPointToJudgedPointMeetingTheBallOnEach) {
	setMods("auto");
	ScopedConVar strength("rova_auto_snapping_strength", 0.0f);
	TestBeatmap spec;
	// 280 units at 140 a beat, one repeat: ticks at 1500 and 2500, the repeat at 2000, the end at 3000.
	spec.extraObjectLines = {"100,200,1000,2,0,L|400:200,2,280"};
	JudgedBeatmap &b = load(spec);
	const auto at = [&b](float x) { return b.rovaCoords2Pixels(Vector2(x, 200)); };

	// Without the dance the cursor rides the ball.
	b.judgeAt(1250);
	const Vector2 ridden = b.autoCursorAt(1250);
	expectNear(ridden, at(170), "on the ball a quarter through");

	ScopedConVar dance("rova_auto_cursordance", 1.0f);
	const struct {
		long time;
		float x;
	} judged[] = {{1000, 100}, {1500, 240}, {2000, 380}, {2500, 240}, {3000, 100}};
	for (const auto &j : judged) {
		SCOPED_TRACE(j.time);
		expectNear(b.autoCursorAt(j.time), at(j.x), "on the ball at a judged point");
	}
	// Between two points it swings a half circle off the path: a quarter turn halfway.
	const Vector2 danced = b.autoCursorAt(1250);
	EXPECT_NEAR(danced.x, at(170).x, 0.01f);
	EXPECT_NEAR(std::abs(danced.y - at(170).y), (at(240) - at(100)).length() / 2.0f, 0.01f);
	const Vector2 back = b.autoCursorAt(2750);
	EXPECT_NEAR(back.x, at(170).x, 0.01f);
	EXPECT_NEAR(std::abs(back.y - at(170).y), (at(240) - at(100)).length() / 2.0f, 0.01f);
}
