// The spinner on a clock and a frame time the test sets, turned by a scripted cursor circling the
// playfield's centre: the ring buffer and the RPM at 60 and 1,000 updates a second, counted and
// bonus rotations, the end judgement with the judgement mods, auto-play, and the frames and
// spinners that would otherwise divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "play/RovaSpinner.h"
#include "support/BeatmapFiles.h"
#include "support/JudgedBeatmap.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

constexpr float PI = 3.14159265358979f;

// One spinner in the middle of the playfield from `time` for `duration` ms.
TestBeatmap spinnerMap(long time, long duration, float OD = 5.0f) {
	TestBeatmap spec;
	spec.OD = OD;
	spec.extraObjectLines = {"256,192," + std::to_string(time) + ",12,0," + std::to_string(time + duration)};
	return spec;
}

// The tests set clock and frame time themselves and call the spinner's update directly, so that a
// step's length does not depend on the machine. Keys are held through the beatmap, and points and
// results are read from the app's score.
class Spinners : public JudgedPlay {
protected:
	RovaSpinner &loadSpinner(long time, long duration, float OD = 5.0f) {
		JudgedBeatmap &b = load(spinnerMap(time, duration, OD));
		auto *spinner = dynamic_cast<RovaSpinner *>(b.object(0));
		EXPECT_NE(spinner, nullptr);
		return *spinner;
	}
	// The cursor circles the centre at omega radians per ms, one update every frameMS, from clock
	// `from` to `to`.
	void turn(RovaSpinner &spinner, double from, double to, double frameMS, float omega) {
		const Vector2 centre = beatmap->rovaCoords2Pixels(Vector2(256, 192));
		// The time stays a double because a frame at 60 updates a second lasts 16.67 ms; the clock
		// gets it cut to whole milliseconds. The end is left out, so a following call can begin
		// there without a repeated step.
		for (double t = from; t < to; t += frameMS) {
			angle += omega * static_cast<float>(frameMS);
			// Cursor, frame time and clock have to be in place before the update that reads them.
			// The frame time is in seconds.
			engine->getMouse()->onPosChange(centre + Vector2(std::cos(angle), std::sin(angle)) * 100.0f);
			engine->setFrameTime(frameMS / 1000.0);
			beatmap->setClock(static_cast<long>(t));
			spinner.update(static_cast<long>(t));
		}
	}
	// Whole turns straight into the counting, after one update has set the requirement.
	void rotateTurns(RovaSpinner &spinner, float turns) {
		engine->setFrameTime(0.001);
		beatmap->setClock(spinner.getTime());
		spinner.update(spinner.getTime());
		// rotate takes radians, so 7 turns are passed as 14 pi. The update before it is needed, as
		// the required turns are not set until then.
		spinner.rotate(turns * 2.0f * PI);
		// The next update measures the share; without a key it turns nothing more.
		beatmap->setClock(spinner.getTime() + 1);
		spinner.update(spinner.getTime() + 1);
	}
	RovaScore::HIT judgeEnd(RovaSpinner &spinner) {
		beatmap->setClock(spinner.getEndTime());
		const size_t judged = game.app->getScore()->getHitResults().size();
		spinner.update(spinner.getEndTime());
		const std::vector<RovaScore::HIT> &results = game.app->getScore()->getHitResults();
		// The count taken before the update keeps an older result from passing for this one:
		// HIT_NULL means the update judged nothing.
		return results.size() > judged ? results.back() : RovaScore::HIT_NULL;
	}

	// The angle carries over from one turn call to the next, so the cursor does not jump between
	// them.
	float angle = 0.0f;
};

}  // namespace

// The values fit 12 samples up to 2000 ms plus one for each further 83.3 ms: 4000 gives 12 + 24 =
// 36, and 5000 reaches the cap of 48. The extreme durations check that the limits hold where
// 32-bit arithmetic could overflow.
TEST(SpinnerSamples, TheRingBufferGrowsWithTheDurationFrom12To48) {
	const struct {
		long duration;
		int samples;
	} cases[] = {{0, 12}, {1000, 12}, {2000, 12}, {2083, 12}, {2084, 13}, {4000, 36}, {5000, 48}, {600000, 48},
	             {-5000, 12}, {2147483647L, 48}, {-2147483647L, 12}};
	for (const auto &c : cases) EXPECT_EQ(RovaSpinner::getSampleCountForDuration(c.duration), c.samples) << c.duration;
}

TEST_F(Spinners, ALoadedSpinnerHasTheSamplesOfItsDurationAndTakesOneClick) {
	RovaSpinner &spinner = loadSpinner(1000, 4000);
	EXPECT_EQ(spinner.getSampleCount(), 36);
	EXPECT_TRUE(spinner.isSpinner());

	beatmap->judgeAt(900);
	beatmap->clickAt(1100, Vector2(256, 192));
	beatmap->clickAt(1110, Vector2(256, 192));
	beatmap->setClock(1100);
	spinner.update(1100);
	// The spinner removes the click it takes from the list. The first call takes one; the second
	// finds the spinner already clicked and leaves the other.
	std::vector<RovaBeatmap::Click> clicks = {{1100, Vector2()}, {1110, Vector2()}};
	spinner.onClickEvent(clicks);
	spinner.onClickEvent(clicks);
	EXPECT_EQ(clicks.size(), 1u) << "a spinner keeps only its first click from later objects";
	EXPECT_TRUE(spinner.isClickedOnce());
}

TEST_F(Spinners, ThreeSecondsAtOD5NeedSevenTurnsAndTheNinthIsTheFirstBonus) {
	RovaSpinner &spinner = loadSpinner(1000, 3000);
	// Zero turns just set the requirement: OD 5 x 3 s x 0.5 = 7.5, cut to 7.
	rotateTurns(spinner, 0.0f);
	EXPECT_EQ(spinner.getMaxRotations(), 7.0f);

	RovaScore *score = game.app->getScore();
	for (int turn = 1; turn <= 10; turn++) {
		SCOPED_TRACE(turn);
		const uint64_t before = score->getScoreV1();
		spinner.rotate(2.0f * PI);
		// Bonus points begin with the second turn beyond the requirement: turn 8 still gives 100,
		// turn 9 gives 1100.
		EXPECT_EQ(score->getScoreV1() - before, turn <= 8 ? 100u : 1100u);
	}
	EXPECT_EQ(score->getBonusPoints(), 8u * 100u + 2u * 1100u) << "every spinner point is bonus";
	// The share is measured in update and not in rotate, so one more update is needed before 10 /
	// 7 can be read.
	beatmap->setClock(2000);
	spinner.update(2000);
	EXPECT_NEAR(spinner.getPercent(), 10.0f / 7.0f, 1e-4f);
}

TEST_F(Spinners, TheShareOfTheRequiredTurnsJudgesTheEndWithTheJudgementMods) {
	// Of 7 required turns, 6.31 are 0.901 and 6.29 are 0.899, on either side of 0.9; 5.26 are
	// 0.751 and 5.24 are 0.749, on either side of 0.75.
	const struct {
		float turns;
		const char *mod;
		RovaScore::HIT result;
	} cases[] = {
	    {7.0f, nullptr, RovaScore::HIT_300},           {6.31f, nullptr, RovaScore::HIT_100},
	    {6.29f, nullptr, RovaScore::HIT_50},           {5.26f, nullptr, RovaScore::HIT_50},
	    {5.24f, nullptr, RovaScore::HIT_MISS},         {6.31f, "rova_mod_no100s", RovaScore::HIT_MISS},
	    {5.26f, "rova_mod_no100s", RovaScore::HIT_MISS}, {6.31f, "rova_mod_dovrek", RovaScore::HIT_50},
	    {5.26f, "rova_mod_no50s", RovaScore::HIT_MISS}, {6.31f, "rova_mod_no50s", RovaScore::HIT_100},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.mod != nullptr ? c.mod : "no mod") + " " + std::to_string(c.turns));
		std::unique_ptr<ScopedConVar> mod = c.mod != nullptr ? std::make_unique<ScopedConVar>(c.mod, 1.0f) : nullptr;
		RovaSpinner &spinner = loadSpinner(1000, 3000);
		rotateTurns(spinner, c.turns);
		EXPECT_EQ(judgeEnd(spinner), c.result);
		EXPECT_TRUE(spinner.isFinished());
	}
}

TEST_F(Spinners, AutoPlayTurnsAt477RpmAndIsAlwaysA300) {
	setMods("auto");
	RovaSpinner &spinner = loadSpinner(1000, 3000);
	// The scripted cursor stands still at omega 0, so the turning comes from auto-play. 477 RPM
	// are about 0.05 rad per ms.
	turn(spinner, 1000, 3900, 1000.0 / 60.0, 0.0f);
	EXPECT_NEAR(spinner.getRPM(), 477.0f, 1.0f);
	EXPECT_GT(spinner.getPercent(), 1.0f);

	const Vector2 centre = beatmap->rovaCoords2Pixels(Vector2(256, 192));
	const Vector2 start = spinner.getAutoCursorPos(1000);
	EXPECT_NEAR(start.x, centre.x, 0.01f);
	EXPECT_NEAR(start.y, centre.y - beatmap->getPlayfieldSize().y / 10.0f, 0.01f) << "auto starts above the centre";

	// Whatever it reached, auto-play judges a 300.
	RovaSpinner &again = loadSpinner(1000, 3000);
	rotateTurns(again, 0.0f);
	EXPECT_EQ(judgeEnd(again), RovaScore::HIT_300);
}

TEST_F(Spinners, TheRingBufferAndTheRpmFollowAScriptedCursorAtAnyUpdateRate) {
	// 0.02 rad per ms is 191 RPM.
	const float omega = 0.02f;
	const float rpm = omega * 1000.0f * 60.0f / (2.0f * PI);
	for (double updatesPerSecond : {60.0, 1000.0}) {
		SCOPED_TRACE(updatesPerSecond);
		RovaSpinner &spinner = loadSpinner(1000, 3000);
		beatmap->holdKey(true);
		angle = 0.0f;
		const double frame = 1000.0 / updatesPerSecond;
		turn(spinner, 1000, 2500, frame, omega);
		EXPECT_NEAR(spinner.getRPM(), rpm, rpm * 0.02f);
		// The credited rotation trails the cursor by at most the buffer's length of steps.
		const float turned = omega * 1500.0f * 180.0f / PI;
		// With 24 samples the lag is 24 x 16.67 ms x 0.02 = 8 rad or 458 degrees at 60 updates a
		// second, but 27.5 degrees at 1,000.
		const float lag = omega * static_cast<float>(spinner.getSampleCount() * frame) * 180.0f / PI;
		EXPECT_LE(spinner.getTotalRotation(), turned + 1.0f);
		EXPECT_GE(spinner.getTotalRotation(), turned - lag - 1.0f);
		EXPECT_GT(spinner.getDrawRotation(), 0.0f) << "turning clockwise on screen counts up";
	}
}

TEST_F(Spinners, WithoutAKeyTheAngleIsMeasuredButNothingCountsAndTheRpmDecays) {
	RovaSpinner &spinner = loadSpinner(1000, 4000);
	turn(spinner, 1000, 1500, 1000.0 / 60.0, 0.02f);
	EXPECT_EQ(spinner.getTotalRotation(), 0.0f);
	EXPECT_EQ(spinner.getRPM(), 0.0f);
	// The remainder brings the summed angle into -pi to pi: about 10 rad become -2.57.
	EXPECT_NEAR(spinner.getLastAngle(), std::remainder(angle, 2.0f * PI), 1e-3f) << "the reference angle follows the cursor";

	beatmap->holdKey(true);
	turn(spinner, 1500, 2500, 1000.0 / 60.0, 0.02f);
	const float spinning = spinner.getRPM();
	ASSERT_GT(spinning, 150.0f);
	beatmap->holdKey(false);
	turn(spinner, 2500, 3500, 1000.0 / 60.0, 0.02f);
	EXPECT_LT(spinner.getRPM(), spinning * 0.05f);
	// By now a second has passed without a key, longer than the 36 samples x 16.67 ms = 600 ms
	// that can still feed the rotation.
	const float total = spinner.getTotalRotation();
	turn(spinner, 3500, 4000, 1000.0 / 60.0, 0.02f);
	EXPECT_EQ(spinner.getTotalRotation(), total) << "once the buffer has run dry, turning without a key adds nothing";
}

TEST_F(Spinners, TurnsBelowAThousandthOfARadianAddUpBeforeTheyCount) {
	RovaSpinner &spinner = loadSpinner(1000, 4000);
	beatmap->holdKey(true);
	turn(spinner, 1000, 1001, 1.0, 0.0f);
	const float reference = spinner.getLastAngle();
	turn(spinner, 1001, 1002, 1.0, 0.0006f);
	EXPECT_EQ(spinner.getLastAngle(), reference) << "a change of 0.0006 rad keeps the reference";
	turn(spinner, 1002, 1003, 1.0, 0.0006f);
	EXPECT_NEAR(spinner.getLastAngle(), reference + 0.0012f, 1e-5f) << "together they pass 0.001 rad";
	// If the reference moved with each tiny change, none would reach 0.001 rad and the turn would
	// be lost. The 0.6 rad are 34.4 degrees; the tolerance covers what still sits in the buffer.
	turn(spinner, 1003, 2003, 1.0, 0.0006f);
	EXPECT_NEAR(spinner.getTotalRotation(), 1000.0f * 0.0006f * 180.0f / PI, 3.0f) << "a slow turn still counts in full";
}

TEST_F(Spinners, AFrameWithoutTimeSamplesNothing) {
	RovaSpinner &spinner = loadSpinner(1000, 3000);
	beatmap->holdKey(true);
	turn(spinner, 1000, 1500, 1000.0 / 60.0, 0.02f);
	const float rpm = spinner.getRPM();
	const float total = spinner.getTotalRotation();

	// The engine takes the first frames' time as measured, so a coarse timer can give 0.
	ASSERT_LT(engine->getFrameCount(), 3u);
	engine->setFrameTime(0.0);
	// This makes sure the zero got through, without which the update below would be an ordinary
	// frame.
	ASSERT_EQ(engine->getFrameTime(), 0.0);
	beatmap->setClock(1500);
	spinner.update(1500);
	EXPECT_EQ(spinner.getRPM(), rpm);
	EXPECT_EQ(spinner.getTotalRotation(), total);
	EXPECT_TRUE(std::isfinite(spinner.getPercent()));
}

TEST_F(Spinners, ASpinnerThatNeedsNoTurnHasMetItsRequirement) {
	// 100 ms at OD 5 needs 5 x 0.1 x 0.5 turns: none.
	RovaSpinner &spinner = loadSpinner(1000, 100);
	engine->setFrameTime(0.016);
	beatmap->setClock(1050);
	spinner.update(1050);
	EXPECT_EQ(spinner.getMaxRotations(), 0.0f);
	// A share of 0 turns out of 0 would not be a number; it counts as 1, which is why the end is a
	// 300 without a turn.
	EXPECT_EQ(spinner.getPercent(), 1.0f);
	EXPECT_EQ(judgeEnd(spinner), RovaScore::HIT_300);
}
