// The game rules: approach times, hit windows and judgements, circle sizes, the playfield,
// spinners and the effective values under a speed change.
#include "data/RovaGameRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

namespace {

// Defaults to a selected difficulty at AR 5 and OD 5 with length 0, so a test sets just the fields
// its case is about.
struct FakeBeatmap : RovaPlayedBeatmap {
	float ar = 5.0f;
	float od = 5.0f;
	bool selected = true;
	uint32_t length = 0;
	float getAR() const override { return ar; }
	float getOD() const override { return od; }
	bool hasSelectedDifficulty() const override { return selected; }
	uint32_t getLength() const override { return length; }
};

// Publishes itself through the global rovaAppServices for as long as it lives. Two must not
// overlap: the destructor writes null instead of putting an earlier pointer back.
struct FakeApp : RovaAppServices {
	Vector2 size;
	explicit FakeApp(Vector2 size) : size(size) { rovaAppServices = this; }
	~FakeApp() override { rovaAppServices = nullptr; }
	Vector2 getScreenSize() const override { return size; }
};

// Sets settings by name for one test and restores them afterwards.
class RovaGameRulesTest : public ::testing::Test {
protected:
	// Going through set() saves sv_cheats before any setting a test changes, so the backwards walk
	// in TearDown restores it last.
	void SetUp() override { set("sv_cheats", 1.0f); }
	void TearDown() override {
		// Newest first, because a setting changed twice has two entries. After set(x, 1) and
		// set(x, 0) the later entry holds "1" and the earlier one the value from before the test;
		// walking forwards would leave x at 1.
		for (auto it = saved.rbegin(); it != saved.rend(); ++it) it->first->setValue(it->second);
	}
	// A failed ASSERT in this helper leaves only the helper: the failure is recorded, but the
	// calling test runs on with the setting unchanged.
	void set(const char *name, float value) {
		ConVar *cv = convar->getConVarByName(name, false);
		ASSERT_NE(cv, nullptr) << name;
		saved.emplace_back(cv, cv->getString());
		cv->setValue(value);
	}
	// One entry per set() call, in call order, each with the text the setting had just before that
	// call.
	std::vector<std::pair<ConVar *, EngineString>> saved;
};

// Turns judgements into words so that a failed comparison prints "miss" against "100" instead of
// bare enum numbers. Values not listed share "other" and would compare as equal.
const char *hitName(RovaScore::HIT hit) {
	switch (hit) {
		case RovaScore::HIT_NULL: return "none";
		case RovaScore::HIT_MISS: return "miss";
		case RovaScore::HIT_50: return "50";
		case RovaScore::HIT_100: return "100";
		case RovaScore::HIT_300: return "300";
		default: return "other";
	}
}

}  // namespace

TEST_F(RovaGameRulesTest, DifficultyMappingAndApproachTimes) {
	struct Case {
		float AR;
		float approach;
	};
	// Two straight lines meet at AR 5: 120 ms per step below it (1800 - 2.5 * 120 = 1500) and 150
	// ms above it (1200 - 4 * 150 = 600). AR -1 and 11 show that the lines run on past 0 and 10
	// without a clamp.
	const Case cases[] = {{0, 1800}, {2.5f, 1500}, {5, 1200}, {9, 600}, {10, 450}, {11, 300}, {-1, 1920}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.AR);
		EXPECT_FLOAT_EQ(RovaGameRules::getRawApproachTime(c.AR), c.approach);
		FakeBeatmap beatmap;
		beatmap.ar = c.AR;
		EXPECT_FLOAT_EQ(RovaGameRules::getApproachTime(beatmap), c.approach);
	}

	// With no difficulty selected the map's own AR 10 (450 ms) must be ignored in favour of the
	// 1200 ms of AR 5.
	FakeBeatmap none;
	none.selected = false;
	none.ar = 10;
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachTime(none), 1200.0f);

	set("rova_mod_halvine", 1);
	EXPECT_FLOAT_EQ(RovaGameRules::getRawApproachTime(5), 2400.0f);
	EXPECT_FLOAT_EQ(RovaGameRules::getRawApproachTime(10), 900.0f);
	set("rova_mod_halvine", 0);

	// Under this mod the approach lasts twice the map length, 2 * 90000 ms, whatever the AR.
	FakeBeatmap map;
	map.length = 90000;
	set("rova_mod_orvane", 1);
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachTime(map), 180000.0f);
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachTimeForStacking(map), 1200.0f);  // stacking ignores it
	set("rova_stacking_ar_override", 10);
	// The override replaces even an AR passed in directly: 450 ms belongs to AR 10, while AR 3
	// would give 1440.
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachTimeForStacking(3.0f), 450.0f);
}

TEST_F(RovaGameRulesTest, HitWindowsFollowOd) {
	struct Case {
		float OD;
		float w300, w100, w50;
	};
	// Each window shrinks by a fixed step per OD: 80 - 6 * OD, 140 - 8 * OD and 200 - 10 * OD. OD
	// 11 gives 14, 52 and 90, so there is no clamp at 10.
	const Case cases[] = {{0, 80, 140, 200}, {5, 50, 100, 150}, {10, 20, 60, 100}, {11, 14, 52, 90}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.OD);
		FakeBeatmap beatmap;
		beatmap.od = c.OD;
		EXPECT_FLOAT_EQ(RovaGameRules::getHitWindow300(beatmap), c.w300);
		EXPECT_FLOAT_EQ(RovaGameRules::getHitWindow100(beatmap), c.w100);
		EXPECT_FLOAT_EQ(RovaGameRules::getHitWindow50(beatmap), c.w50);
	}
	EXPECT_FLOAT_EQ(RovaGameRules::getHitWindowMiss(), 400.0f);
	// Past about OD 13.3 the 300 window is negative: nothing but a perfect click can reach it.
	EXPECT_LT(RovaGameRules::getRawHitWindow300(14), 0.0f);
	// At OD 14 the windows are -4 and 28 ms, so a click 1 ms late misses the 300 and falls into
	// the 100.
	EXPECT_EQ(RovaGameRules::getHitResult(1, 14), RovaScore::HIT_100);
}

TEST_F(RovaGameRulesTest, ClickJudgements) {
	struct Case {
		const char *mod;  // setting switched on, or null
		long delta;
		RovaScore::HIT result;
	};
	// The beatmap keeps its default OD 5, so the edges are 50, 100 and 150 ms, with 400 for the
	// miss window; beyond that a click gets no judgement at all. Positive deltas are late. The
	// half window mod is one-sided: 60 ms late is a miss, 60 ms early still a 100.
	const Case cases[] = {
	    {nullptr, 0, RovaScore::HIT_300},
	    {nullptr, 50, RovaScore::HIT_300},  // the edge is inside
	    {nullptr, -50, RovaScore::HIT_300},
	    {nullptr, 51, RovaScore::HIT_100},  // a late click past the 300 window
	    {nullptr, -100, RovaScore::HIT_100},
	    {nullptr, 101, RovaScore::HIT_50},
	    {nullptr, 150, RovaScore::HIT_50},
	    {nullptr, 151, RovaScore::HIT_MISS},
	    {nullptr, -400, RovaScore::HIT_MISS},
	    {nullptr, 401, RovaScore::HIT_NULL},
	    {nullptr, -401, RovaScore::HIT_NULL},
	    {"rova_mod_no100s", 80, RovaScore::HIT_MISS},
	    {"rova_mod_no100s", 30, RovaScore::HIT_300},
	    {"rova_mod_no100s", 500, RovaScore::HIT_NULL},
	    {"rova_mod_no50s", 80, RovaScore::HIT_100},
	    {"rova_mod_no50s", 120, RovaScore::HIT_MISS},
	    {"rova_mod_dovrek", 80, RovaScore::HIT_50},
	    {"rova_mod_dovrek", 160, RovaScore::HIT_MISS},
	    {"rova_mod_halfwindow", 10, RovaScore::HIT_300},
	    {"rova_mod_halfwindow", 60, RovaScore::HIT_MISS},
	    {"rova_mod_halfwindow", -60, RovaScore::HIT_100},
	    {"rova_mod_halfwindow", 401, RovaScore::HIT_NULL},
	};
	for (const Case &c : cases) {
		// The null check matters: building a std::string from a null pointer is undefined.
		SCOPED_TRACE(std::string(c.mod ? c.mod : "no mod") + " " + std::to_string(c.delta));
		if (c.mod) set(c.mod, 1);
		FakeBeatmap beatmap;
		EXPECT_STREQ(hitName(RovaGameRules::getHitResult(c.delta, beatmap)), hitName(c.result));
		// Switched off again right away, since TearDown restores only after the whole test and the
		// mods would otherwise pile up from case to case.
		if (c.mod) set(c.mod, 0);
	}

	// Several judgement mods: the first in the order dovrek, no100s, no50s decides.
	set("rova_mod_no50s", 1);
	set("rova_mod_no100s", 1);
	// 80 ms lies in the 100 window. The no50s mod alone would leave it a 100, so the miss shows
	// that no100s decided.
	EXPECT_EQ(RovaGameRules::getHitResult(80, 5.0f), RovaScore::HIT_MISS);
	set("rova_mod_dovrek", 1);
	EXPECT_EQ(RovaGameRules::getHitResult(80, 5.0f), RovaScore::HIT_50);

	// Without 300s allowed, every late click inside the miss window is a miss.
	set("rova_mod_halfwindow", 1);
	set("rova_mod_halfwindow_allow_300s", 0);
	EXPECT_EQ(RovaGameRules::getHitResult(10, 5.0f), RovaScore::HIT_MISS);
	EXPECT_EQ(RovaGameRules::getHitResult(0, 5.0f), RovaScore::HIT_300);
}

TEST_F(RovaGameRulesTest, CircleDiameter) {
	struct Case {
		float CS;
		float diameter;
	};
	// The diameter falls by about 8.9637 per CS and reaches zero near CS 12.143. 12.15 is just
	// past that point, where the line would turn slightly negative, so it checks the clamp at 0.
	const Case cases[] = {{0, 108.84461f}, {5, 64.02624f}, {10, 19.20787f}, {12.15f, 0}, {20, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.CS);
		EXPECT_NEAR(RovaGameRules::getRawHitCircleDiameter(c.CS), c.diameter, 1e-3);
	}
}

TEST_F(RovaGameRulesTest, PlayfieldOnScreen) {
	struct Case {
		float width, height;
		bool fpsMod;
		float scale;
		Vector2 size, offset, center;
	};
	// The size is 512 by 384 times the scale: 2.25 gives 1152 x 864. At 1920 x 1080 an exact
	// vertical centring would put the top at (1080 - 864) / 2 = 108, which is what the fps mod
	// gives; without it the field sits 18 lower. In the 800 wide case the scale is 800 / 512, and
	// "centred" holds for x only.
	const Case cases[] = {
	    {1024, 768, false, 1.6015625f, {820, 615}, {102, 88.5f}, {512, 396}},
	    {1920, 1080, false, 2.25f, {1152, 864}, {384, 126}, {960, 558}},
	    {1920, 1080, true, 2.25f, {1152, 864}, {384, 108}, {960, 540}},
	    // Narrower than the borders leave room for: the width limits, still centred.
	    {800, 1080, false, 1.5625f, {800, 600}, {0, 390}, {400, 690}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		set("rova_mod_fps", c.fpsMod ? 1 : 0);
		// Must live to the end of the loop body, because the getters below take no arguments and
		// read the screen size through the global.
		FakeApp app({c.width, c.height});
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldScaleFactor(), c.scale);
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldSize().x, c.size.x);
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldSize().y, c.size.y);
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldOffset().x, c.offset.x);
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldOffset().y, c.offset.y);
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldCenter().x, c.center.x);
		EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldCenter().y, c.center.y);
	}
	// Without an application the reference screen stands in.
	EXPECT_EQ(rovaAppServices, nullptr);
	EXPECT_FLOAT_EQ(RovaGameRules::getPlayfieldScaleFactor(), RovaGameRules::getPlayfieldScaleFactor({640, 480}));
}

TEST_F(RovaGameRulesTest, Spinners) {
	struct Case {
		float OD;
		long duration;
		float speed;
		float rotations;
	};
	// The counts fit half the spins per second times the seconds, rounded down: at OD 10, 7.5 * 2
	// / 2 = 7.5 gives 7. Speed 1.5 shortens 3000 ms to 2000 and lowers 7 to 5, but speed 0.75 does
	// not raise the count.
	const Case cases[] = {
	    {5, 3000, 1.0f, 7}, {5, 3000, 1.5f, 5}, {5, 3000, 0.75f, 7}, {0, 2000, 1.0f, 3}, {10, 2000, 1.0f, 7}, {5, 0, 1.0f, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.OD) + " " + std::to_string(c.speed));
		FakeBeatmap beatmap;
		beatmap.od = c.OD;
		EXPECT_EQ(RovaGameRules::getSpinnerRotationsForSpeedMultiplier(beatmap, c.duration, c.speed), c.rotations);
	}
	EXPECT_FLOAT_EQ(RovaGameRules::getSpinnerSpinsPerSecond(0.0f), 3.0f);
	EXPECT_FLOAT_EQ(RovaGameRules::getSpinnerSpinsPerSecond(10.0f), 7.5f);
}

TEST_F(RovaGameRulesTest, EffectiveValuesUnderSpeed) {
	// The time is divided by the speed and mapped back to an AR: 600 / 1.5 = 400 ms, and 5 + (1200
	// - 400) / 150 = 10.3333.
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(9, 1.5f), 10.3333f, 1e-3);
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(5, 0.75f), 1.6667f, 1e-3);
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachRateForSpeedMultiplier(7, 1.0f), 7.0f);
	// The same through the 300 window: 50 / 1.5 = 33.33 ms, and (80 - 33.33) / 6 = 7.7778.
	EXPECT_NEAR(RovaGameRules::getOverallDifficultyForSpeedMultiplier(5, 1.5f), 7.7778f, 1e-3);
	// The approach-time mod does not change the effective AR.
	set("rova_mod_halvine", 1);
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(9, 1.5f), 10.3333f, 1e-3);
}

// For display a speed of 0 (the speed override at 0), a negative or an undefined speed count as 1,
// and two equal anchors give the mid point instead of a division by zero.
TEST_F(RovaGameRulesTest, EffectiveValuesGuardTheSpeedAndEqualAnchors) {
	const float speeds[] = {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
	for (float speed : speeds) {
		SCOPED_TRACE(speed);
		EXPECT_FLOAT_EQ(RovaGameRules::getApproachRateForSpeedMultiplier(9, speed), 9.0f);
		EXPECT_FLOAT_EQ(RovaGameRules::getOverallDifficultyForSpeedMultiplier(3, speed), 3.0f);
	}

	FakeBeatmap beatmap;
	beatmap.ar = 9.0f;
	// Chosen so that twice the length is exactly the 1200 ms of AR 5, well apart from the map's
	// own AR 9.
	beatmap.length = 600;
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(beatmap, 1.5f), 10.3333f, 1e-3);
	// With everything visible the approach lasts twice the map length: 1200 ms is AR 5.
	set("rova_mod_orvane", 1);
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachRateForSpeedMultiplier(beatmap, 1.0f), 5.0f);
	// 1200 / 1.5 = 800 ms, and 5 + (1200 - 800) / 150 = 7.6667.
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(beatmap, 1.5f), 7.6667f, 1e-3);
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachRateForSpeedMultiplier(beatmap, 0.0f), 5.0f);
	// Whatever AR is asked about.
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(beatmap, 2.0f, 1.5f), 7.6667f, 1e-3);
	set("rova_mod_orvane", 0);
	EXPECT_NEAR(RovaGameRules::getApproachRateForSpeedMultiplier(beatmap, 7.0f, 1.5f), 9.0f, 1e-3);

	set("rova_approachtime_max", 1200);
	// The setting moves the high AR anchor onto the 1200 ms of AR 5, so the range above AR 5 has
	// no width and its mid point 5 comes back.
	EXPECT_FLOAT_EQ(RovaGameRules::getApproachRateForSpeedMultiplier(9, 1.5f), 5.0f);
	set("rova_hitwindow_300_min", 50);
	// Here the range below OD 5 collapses: both its ends are 50 ms, and 50 / 0.75 = 66.7 ms falls
	// on that side.
	EXPECT_FLOAT_EQ(RovaGameRules::getOverallDifficultyForSpeedMultiplier(5, 0.75f), 5.0f);
	EXPECT_FLOAT_EQ(RovaGameRules::difficultyForTime(50, 50, 50, 20), 5.0f);
}

TEST_F(RovaGameRulesTest, FadeTimesAndHittableDim) {
	EXPECT_EQ(RovaGameRules::getFadeInTime(1.0f, 1.0f), 400);
	EXPECT_EQ(RovaGameRules::getFadeInTime(1.5f, 1.0f), 600);
	EXPECT_FLOAT_EQ(RovaGameRules::getFadeOutTime(1.0f), 0.293f);
	EXPECT_FLOAT_EQ(RovaGameRules::getFadeOutTime(0.25f), 0.586f);  // the speed factor is held at 0.5

	struct Case {
		long curPos;
		float brightness;
	};
	// Brightening starts when the object at 1000 comes within the 400 ms miss window, at 600, and
	// takes 100 ms. At 650 it is halfway between 0.7647 and 1.
	const Case cases[] = {{0, 0.7647f}, {600, 0.7647f}, {650, 0.5f + 0.7647f * 0.5f}, {700, 1.0f}, {2000, 1.0f}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.curPos);
		EXPECT_FLOAT_EQ(RovaGameRules::getHittableDimBrightness(1000, c.curPos), c.brightness);
	}
	set("rova_hitobject_hittable_dim_duration", 0);
	// A duration of 0 must turn the ramp into a step at 600, with no division by the duration.
	EXPECT_FLOAT_EQ(RovaGameRules::getHittableDimBrightness(1000, 599), 0.7647f);
	EXPECT_FLOAT_EQ(RovaGameRules::getHittableDimBrightness(1000, 600), 1.0f);
	set("rova_hitobject_hittable_dim", 0);
	EXPECT_FLOAT_EQ(RovaGameRules::getHittableDimBrightness(1000, 0), 1.0f);
}
