// Judging sliders on the beatmap being played, on a clock and a cursor the test scripts: the events
// a slider is built with, the head, the parts, the end's share rule with its lenience, strict
// tracking, the fat-finger rule, Relax, Auto and the slider without spans.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "play/RovaScore.h"
#include "play/RovaSlider.h"
#include "play/RovaSliderCurves.h"
#include "support/JudgedBeatmap.h"
#include "support/ScopedConVar.h"

namespace {

// The test beatmaps run at 500 ms a beat with a slider multiplier of 1.4 and one tick a beat: a
// span of length 140 takes 500 ms and has no tick; every further 140 adds 500 ms and one tick.
constexpr const char *SHORT_SLIDER = "100,192,1000,6,0,L|400:192,1,140";                       // 1000..1500, no events
constexpr const char *FOUR_TICK_SLIDER = "100,192,1000,6,0,L|500:192|500:380|100:380,1,700";  // 1000..3500, ticks every 500 ms
constexpr const char *REPEAT3_TWO_TICKS = "100,192,1000,6,0,L|500:192|500:300,3,420";          // spans of 1500 ms, 2 ticks each

class SliderJudging : public JudgedPlay {
protected:
	JudgedBeatmap &loadSliders(std::vector<std::string> lines, std::vector<TestBeatmap::Circle> circles = {}, int version = 14) {
		TestBeatmap fixture;
		fixture.version = version;
		fixture.circles = std::move(circles);
		fixture.extraObjectLines = std::move(lines);
		return load(fixture, "sliders");
	}
	RovaSlider *slider(size_t i = 0) const { return dynamic_cast<RovaSlider *>(beatmap->object(i)); }
	RovaScore *score() const { return game.app->getScore(); }

	void cursorTo(Vector2 pixels) { engine->getMouse()->onPosChange(pixels); }
	// The cursor on the ball of a slider at time t.
	void cursorOnBall(RovaSlider *s, long t) { cursorTo(beatmap->rovaCoords2Pixels(s->getRawPosAt(t))); }
	// Presses key 1 (or 2) on the head at its time, with the cursor there.
	void hitHead(RovaSlider *s, long delta = 0, int key = 1) {
		const long t = s->getTime() + delta;
		beatmap->judgeAt(t - 1);
		beatmap->setClock(t);
		cursorOnBall(s, s->getTime());
		key == 1 ? beatmap->keyPressed1(false) : beatmap->keyPressed2(false);
		beatmap->judgeAt(t);
	}
	// Runs the clock from..to (inclusive) in steps with the cursor on the ball.
	void follow(RovaSlider *s, long from, long to, long step = 5) {
		for (long t = from; t <= to; t += step) {
			cursorOnBall(s, t);
			beatmap->judgeAt(t);
		}
		cursorOnBall(s, to);
		beatmap->judgeAt(to);
	}
};

}  // namespace

TEST_F(SliderJudging, ARepeat3SliderWithTwoTicksASpanHasItsEventsInOrderAndACombo10) {
	JudgedBeatmap &b = loadSliders({REPEAT3_TWO_TICKS});
	RovaSlider *s = slider();
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->getCombo(), 10);
	EXPECT_EQ(b.getMaxPossibleCombo(), 10);

	// Repeats first (the first at the end point, the second back at the head), then the ticks span
	// by span in tick order: forward, backward, forward.
	const struct {
		int type;
		long time;
		bool sliderend;
		int tickIndex;
	} expected[] = {{0, 2500, true, 0}, {0, 4000, false, 0}, {1, 1500, false, 0}, {1, 2000, false, 1},
	                {1, 3500, false, 0}, {1, 3000, false, 1}, {1, 4500, false, 0}, {1, 5000, false, 1}};
	ASSERT_EQ(s->getClicks().size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		SCOPED_TRACE(i);
		const RovaSlider::SliderClick &c = s->getClicks()[i];
		EXPECT_EQ(c.type, expected[i].type);
		EXPECT_NEAR(static_cast<double>(c.time), static_cast<double>(expected[i].time), 1.0);
		if (c.type == 0) {
			EXPECT_EQ(c.sliderend, expected[i].sliderend);
		} else {
			EXPECT_EQ(c.tickIndex, expected[i].tickIndex);
		}
	}
	EXPECT_EQ(s->getEndTime(), 1000 + 4500);

	// The drain calculation walks the same parts in time order.
	const std::vector<RovaHitObject::JudgedPoint> points = s->getJudgedPoints();
	const long times[] = {1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000};
	const bool ticks[] = {true, true, false, true, true, false, true, true};
	ASSERT_EQ(points.size(), std::size(times));
	for (size_t i = 0; i < std::size(times); i++) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(static_cast<double>(points[i].time), static_cast<double>(times[i]), 1.0);
		EXPECT_EQ(points[i].isTick, ticks[i]);
	}
}

TEST_F(SliderJudging, ATrackedSliderEnds300WithEveryPartAndTheBallRunsBackOnOddSpans) {
	JudgedBeatmap &b = loadSliders({REPEAT3_TWO_TICKS});
	RovaSlider *s = slider();
	hitHead(s);
	EXPECT_EQ(s->getStartResult(), RovaScore::HIT_300);
	EXPECT_TRUE(game.app->isHoldingSlider());

	follow(s, 1000, 2200);
	EXPECT_FALSE(s->isInReverse());
	follow(s, 2200, 3000);
	EXPECT_TRUE(s->isInReverse()) << "the second span runs from the end back to the head";
	follow(s, 3000, 5500);

	EXPECT_EQ(s->getEndResult(), RovaScore::HIT_300);
	EXPECT_TRUE(s->isFinished());
	EXPECT_TRUE(s->isHeldTillEnd());
	for (const RovaSlider::SliderClick &c : s->getClicks()) EXPECT_TRUE(c.successful) << c.time;
	EXPECT_FALSE(game.app->isHoldingSlider());
	EXPECT_EQ(score()->getCombo(), 10);
	EXPECT_EQ(score()->getNumSliderBreaks(), 0);
	EXPECT_EQ(score()->getNum300s(), 1);
	// Two repeats (30), six ticks (10), head and end parts (30 each) and the 300 with its combo.
	EXPECT_GT(score()->getScore(), 2u * 30u + 6u * 10u + 2u * 30u);
	(void)b;
}

TEST_F(SliderJudging, TheEndIsJudgedByTheShareOfHeldParts) {
	// A four-tick slider: six parts (head, four ticks, end).
	const struct {
		const char *name;
		bool hitHead;
		bool holdAfter;
		const char *mods;
		const char *noFifties;
		RovaScore::HIT expected;
	} cases[] = {
	    {"head missed, all else held: 5/6", false, true, "", "0", RovaScore::HIT_100},
	    {"head hit, nothing held: 1/6", true, false, "", "0", RovaScore::HIT_50},
	    {"head hit, nothing held, no 50s", true, false, "", "1", RovaScore::HIT_MISS},
	    {"head missed, nothing held: 0/6", false, false, "", "0", RovaScore::HIT_MISS},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ScopedConVar no50s("rova_mod_no50s", c.noFifties);
		loadSliders({FOUR_TICK_SLIDER});
		setMods(c.mods);
		RovaSlider *s = slider();
		if (c.hitHead) {
			hitHead(s);
			beatmap->keyReleased1(false);
		} else {
			follow(s, 900, 1151);
			EXPECT_EQ(s->getStartResult(), RovaScore::HIT_MISS) << "missed once the 50 window passed";
			if (c.holdAfter) beatmap->keyPressed1(false);
		}
		follow(s, 1155, 3600);
		beatmap->keyReleased1(false);
		EXPECT_EQ(s->getEndResult(), c.expected);
		EXPECT_TRUE(s->isFinished());
	}
}

TEST_F(SliderJudging, UnderScoreV2AllHeldEndsWithTheHeadsJudgementAtBest) {
	const struct {
		long headDelta;
		RovaScore::HIT expected;
	} cases[] = {{0, RovaScore::HIT_300}, {-70, RovaScore::HIT_100}, {-120, RovaScore::HIT_50}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.headDelta);
		loadSliders({FOUR_TICK_SLIDER});
		setMods("v2");
		RovaSlider *s = slider();
		hitHead(s, c.headDelta);
		follow(s, s->getTime() + c.headDelta, 3600);
		beatmap->keyReleased1(false);
		EXPECT_EQ(s->getEndResult(), c.expected);
	}
}

TEST_F(SliderJudging, TheEndCountsAsHeldWhenHeldAtItsCheck36msBeforeTheEndOrHalfwayThroughAShortSlider) {
	const struct {
		const char *line;
		long releaseAt;
		RovaScore::HIT expected;
	} cases[] = {
	    {SHORT_SLIDER, 1470, RovaScore::HIT_300},             // released 30 ms before the end, after the check at 1464
	    {SHORT_SLIDER, 1460, RovaScore::HIT_100},             // released before the check: head only
	    {"100,192,1000,6,0,L|400:192,1,14", 1026, RovaScore::HIT_300},  // a 50 ms slider checks at 1025
	    {"100,192,1000,6,0,L|400:192,1,14", 1024, RovaScore::HIT_100},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.releaseAt);
		loadSliders({c.line});
		RovaSlider *s = slider();
		hitHead(s);
		follow(s, 1001, c.releaseAt - 1, 1);
		beatmap->keyReleased1(false);
		follow(s, c.releaseAt, s->getEndTime() + 5, 1);
		EXPECT_EQ(s->getEndResult(), c.expected);
	}
}

TEST_F(SliderJudging, StrictTrackingBreaksAndMissesAtOnceWhenTheCursorLeavesAndAddsNothingAtTheEnd) {
	ScopedConVar strict("rova_mod_strict_tracking", 1);
	loadSliders({FOUR_TICK_SLIDER});
	RovaSlider *s = slider();
	hitHead(s);
	follow(s, 1001, 1700);
	ASSERT_EQ(score()->getNumSliderBreaks(), 0);

	// One frame far off the ball.
	cursorTo(Vector2(5, 5));
	beatmap->judgeAt(1705);
	EXPECT_EQ(score()->getNumSliderBreaks(), 1);
	EXPECT_EQ(s->getEndResult(), RovaScore::HIT_MISS);
	EXPECT_EQ(beatmap->resultOf(0), RovaScore::HIT_MISS) << "the whole slider is missed at that moment";
	EXPECT_FALSE(s->isFinished());

	// Back on the ball: the remaining ticks still count; the end adds no second break.
	follow(s, 1710, 3600);
	EXPECT_TRUE(s->isFinished());
	EXPECT_EQ(score()->getNumSliderBreaks(), 1);
	EXPECT_EQ(s->getEndResult(), RovaScore::HIT_MISS);
	int successfulTicks = 0;
	for (const RovaSlider::SliderClick &c : s->getClicks()) successfulTicks += c.successful ? 1 : 0;
	EXPECT_EQ(successfulTicks, 4) << "the tick before and the three after the break were judged as held";
}

TEST_F(SliderJudging, AKeyHeldBeforeTheHeadDoesNotTrackUntilItIsLetGo) {
	loadSliders({FOUR_TICK_SLIDER});
	RovaSlider *s = slider();
	// Key 2 already held away from the slider, then key 1 hits the head.
	beatmap->judgeAt(800);
	cursorTo(Vector2(5, 5));
	beatmap->keyPressed2(false);
	beatmap->judgeAt(801);
	hitHead(s, 0, 1);
	EXPECT_EQ(s->getFatFingerKey(), 2);

	// Releasing key 1 with key 2 still down: the first tick (1500) is not held.
	follow(s, 1001, 1300);
	beatmap->keyReleased1(false);
	follow(s, 1301, 1600);
	EXPECT_FALSE(s->getClicks()[0].successful);

	// Key 2 let go and pressed again: it counts now.
	beatmap->keyReleased2(false);
	follow(s, 1601, 1700);
	EXPECT_EQ(s->getFatFingerKey(), 0);
	beatmap->keyPressed2(false);
	follow(s, 1701, 2100);
	EXPECT_TRUE(s->getClicks()[1].successful);
}

TEST_F(SliderJudging, RelaxJudgesTheHeadOnceAfterALagFramePastThe50Window) {
	loadSliders({SHORT_SLIDER});
	setMods("relax");
	RovaSlider *s = slider();
	beatmap->judgeAt(900);
	cursorOnBall(s, 1000);
	beatmap->judgeAt(1200);
	EXPECT_TRUE(s->isStartFinished());
	EXPECT_EQ(s->getStartResult(), RovaScore::HIT_MISS);
	EXPECT_EQ(score()->getNumSliderBreaks(), 1) << "judged by Relax once, not again as a late miss";
}

TEST_F(SliderJudging, AutoPlaysEverySliderTo300WithAllItsParts) {
	loadSliders({REPEAT3_TWO_TICKS, "300,100,6000,6,0,P|350:50|400:100,2,160", "100,300,7500,6,0,B|150:250|250:350|300:300,1,280"});
	setMods("auto");
	for (long t = 900; t <= 9000; t += 16) beatmap->judgeAt(t);
	for (size_t i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(slider(i)->getEndResult(), RovaScore::HIT_300);
		for (const RovaSlider::SliderClick &c : slider(i)->getClicks()) EXPECT_TRUE(c.successful);
	}
	EXPECT_EQ(score()->getNumSliderBreaks(), 0);
	EXPECT_EQ(score()->getCombo(), beatmap->getMaxPossibleCombo());
}

TEST_F(SliderJudging, ASliderWithoutSpansIsCompleteFromItsTimeOnWithoutNaN) {
	loadSliders({"100,192,1000,6,0,L|400:192,0,140"});
	setMods("auto");
	RovaSlider *s = slider();
	ASSERT_EQ(s->getSliderTime(), 0.0f);
	beatmap->judgeAt(999);
	EXPECT_EQ(s->getActualSlidePercent(), 0.0f);
	beatmap->judgeAt(1000);
	beatmap->judgeAt(1001);
	EXPECT_TRUE(std::isfinite(s->getCurPointRaw().x) && std::isfinite(s->getCurPointRaw().y));
	EXPECT_TRUE(s->isFinished());
	EXPECT_EQ(s->getEndResult(), RovaScore::HIT_300);
}

TEST_F(SliderJudging, AResetPutsTheSliderInTheStateOfThatPosition) {
	loadSliders({FOUR_TICK_SLIDER});
	RovaSlider *s = slider();
	hitHead(s);
	follow(s, 1001, 3600);
	ASSERT_TRUE(s->isFinished());

	beatmap->resetHitObjects(2100);
	EXPECT_TRUE(s->isStartFinished());
	EXPECT_FALSE(s->isFinished());
	EXPECT_EQ(s->getEndResult(), RovaScore::HIT_NULL);
	for (const RovaSlider::SliderClick &c : s->getClicks()) EXPECT_EQ(c.finished, c.time < 2100) << c.time;

	beatmap->resetHitObjects(0);
	EXPECT_FALSE(s->isStartFinished());
	for (const RovaSlider::SliderTick &t : s->getTicks()) EXPECT_FALSE(t.finished);
}

TEST_F(SliderJudging, ACircleOnASliderEndStacksTheOtherWayOnAVersion6Beatmap) {
	loadSliders({"100,100,1000,6,0,L|240:100,1,140"}, {{240, 100, 1600, false}}, 6);
	RovaHitObject *circle = beatmap->object(1);
	ASSERT_TRUE(circle->isCircle());
	EXPECT_LT(circle->getStack(), 0);
}

TEST_F(SliderJudging, UnderNoteLock2ASliderWithAnOpenHeadBlocksTheNextCircleUntilItsHeadIsHit) {
	loadSliders({SHORT_SLIDER}, {{400, 300, 1100, true}});
	RovaSlider *s = slider(0);
	RovaHitObject *circle = beatmap->object(1);
	beatmap->judgeAt(1050);
	beatmap->clickAt(1060, Vector2(400, 300));
	beatmap->judgeAt(1060);
	EXPECT_FALSE(circle->isFinished()) << "blocked while the head is open";

	hitHead(s, 70);
	EXPECT_TRUE(s->isStartFinished());
	beatmap->clickAt(1080, Vector2(400, 300));
	beatmap->judgeAt(1080);
	EXPECT_TRUE(circle->isFinished()) << "free once the head is judged, as it starts within the slider";
}
