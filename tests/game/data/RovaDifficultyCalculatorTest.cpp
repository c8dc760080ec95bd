// Star rating and pp: hand-computed values on tiny maps (two to four circles, a slider, a spinner),
// the special rules (settings, mods, prefixes, lazy curves, the dead flag), degenerate inputs, and
// properties on generated maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "ConVar.h"
#include "RovaGameServices.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaDifficultyCalculator.h"
#include "data/RovaDifficultyHitObject.h"
#include "play/RovaSliderCurves.h"
#include "support/ScopedConVar.h"

namespace {

using Calc = RovaDifficultyCalculator;
using Obj = RovaDifficultyHitObject;
using Scoring = Obj::SLIDER_SCORING_TIME;

// Relative tolerance: far below any formula change, above float rounding of positions.
constexpr double REL = 1e-5;
#define EXPECT_REL(actual, expected) EXPECT_NEAR((actual), (expected), std::fabs(expected) * REL + 1e-12)

constexpr double ZERO_SKILL_STARS = 0.1410269301207;

Obj circle(float x, float y, int t) { return Obj(Obj::TYPE::CIRCLE, Vector2(x, y), t); }
Obj spinner(int t, int endT) { return Obj(Obj::TYPE::SPINNER, Vector2(256, 192), t, endT); }

// A straight slider from (x, y) of the given length to the right, one span, its end scoring time as
// the full load places it (36 ms before the end, at least half way).
Obj slider(float x, float y, int t, float length, float spanMs, bool curveNow = true) {
	const int end = t + static_cast<int>(spanMs);
	std::vector<Scoring> scoring = {{Scoring::TYPE::END, std::max(end - 36, t + static_cast<int>(spanMs) / 2)}};
	return Obj(Obj::TYPE::SLIDER, Vector2(x, y), t, end, spanMs, 'L', {Vector2(x, y), Vector2(x + length, y)}, length, scoring, 1,
	           curveNow);
}

struct Result {
	double stars = -1, aim = -1, factor = -1, speed = -1, notes = -1;
	std::vector<double> aimPeaks, speedPeaks;
};

Result stars(std::vector<Obj> &objs, float CS = 5, float OD = 5, float speedMul = 1, bool relax = false, bool touch = false,
             int upTo = -1) {
	Result r;
	r.stars = Calc::calculateStars(objs, CS, OD, speedMul, relax, touch, &r.aim, &r.factor, &r.speed, &r.notes, upTo, &r.aimPeaks,
	                               &r.speedPeaks);
	return r;
}

// A generated map of typical density: circles, sliders of two curve types (some with repeats and
// ticks) and an occasional spinner, with times divided by the speed as the full load does.
std::vector<Obj> generatedMap(unsigned seed, int count, float speedMul = 1.0f, bool curvesNow = true) {
	std::mt19937 rng(seed);
	std::uniform_int_distribution<int> coord(0, 400), gap(0, 3), kind(0, 19);
	auto scaled = [&](double t) { return static_cast<int>(t / speedMul); };
	std::vector<Obj> out;
	double t = 1000;
	float x = 256, y = 192;
	for (int i = 0; i < count; i++) {
		const int k = kind(rng);
		x = std::clamp(x + static_cast<float>(coord(rng) - 200) * 0.6f, 0.0f, 512.0f);
		y = std::clamp(y + static_cast<float>(coord(rng) - 200) * 0.45f, 0.0f, 384.0f);
		if (k == 0 && i > 0) {
			out.emplace_back(Obj::TYPE::SPINNER, Vector2(256, 192), scaled(t), scaled(t + 1500));
			t += 2000;
		} else if (k < 8) {
			const int repeats = 1 + k % 3;
			const double span = 150 + 50 * (k % 4);
			std::vector<Scoring> sc;
			for (int j = 0; j < repeats; j++) {
				sc.push_back({Scoring::TYPE::TICK, scaled(t + j * span + span / 2)});
				if (j + 1 < repeats) sc.push_back({Scoring::TYPE::REPEAT, scaled(t + (j + 1) * span)});
			}
			const double total = span * repeats;
			sc.push_back({Scoring::TYPE::END, scaled(std::max(t + total - 36, t + total / 2))});
			const std::vector<Vector2> pts = k % 2 ? std::vector<Vector2>{{x, y}, {x + 80, y + 40}}
			                                       : std::vector<Vector2>{{x, y}, {x + 40, y - 60}, {x + 100, y}};
			out.emplace_back(Obj::TYPE::SLIDER, Vector2(x, y), scaled(t), scaled(t + total), static_cast<float>(span / speedMul),
			                 k % 2 ? 'L' : 'B', pts, 100.0f, sc, repeats, curvesNow);
			t += total + 150 * (1 + gap(rng) % 2);
		} else {
			out.emplace_back(Obj::TYPE::CIRCLE, Vector2(x, y), scaled(t));
			t += 150 * (1 + gap(rng) % 3);
		}
	}
	return out;
}

bool allFinite(const Result &r) {
	for (double v : {r.stars, r.aim, r.factor, r.speed, r.notes})
		if (!std::isfinite(v)) return false;
	for (double v : r.aimPeaks)
		if (!std::isfinite(v)) return false;
	for (double v : r.speedPeaks)
		if (!std::isfinite(v)) return false;
	return true;
}

}  // namespace

// ---- totals from skills ----------------------------------------------------------------------

TEST(RovaDifficultyCalculatorTest, TotalStarsFromSkills) {
	// Zero skills are one point each: (5 x 1 - 4)^3 / 1e5.
	EXPECT_REL(Calc::calculateTotalStarsFromSkills(0, 0), ZERO_SKILL_STARS);
	// Both skills at 2 x 0.0675 are bases of 6^3 / 1e5: the cube root is 6 and the total 10 x 0.0282...
	EXPECT_REL(Calc::calculateTotalStarsFromSkills(0.135, 0.135), 10 * 0.02820538602414);
	EXPECT_REL(Calc::calculateTotalStarsFromSkills(0.135, 0.0), 0.2501047911014592);
	EXPECT_REL(Calc::calculateTotalStarsFromSkills(0.0, 0.135), 0.2501047911014592);
}

// ---- tiny maps computed by hand ----------------------------------------------------------------

TEST(RovaDifficultyCalculatorTest, TooFewObjects) {
	std::vector<Obj> none;
	EXPECT_EQ(stars(none).stars, 0.0);

	std::vector<Obj> one;
	one.push_back(circle(100, 100, 1000));
	const Result r = stars(one);
	EXPECT_EQ(r.stars, 0.0);
	EXPECT_EQ(r.aim, 0.0);
	EXPECT_EQ(r.speed, 0.0);

	// A lone slider runs the calculation: every strain is 0, so the zero-skill total.
	std::vector<Obj> lone;
	lone.push_back(slider(100, 100, 1000, 200, 500));
	EXPECT_REL(stars(lone).stars, ZERO_SKILL_STARS);
}

TEST(RovaDifficultyCalculatorTest, TwoCircles) {
	// CS 5: radius 32, scaling 50 / 32. The jump of 100 is 156.25, capped at 125 for speed:
	// e = (1 + 1) / 500, strain 0.004 x 1375 = 5.5. Peaks [0, 5.5]; the top peak is weighted 0.75,
	// then x 1.04. No aim before the third object.
	std::vector<Obj> objs;
	objs.push_back(circle(100, 100, 1000));
	objs.push_back(circle(200, 100, 1500));
	const Result r = stars(objs);
	EXPECT_REL(r.speed, std::sqrt(5.5 * 0.75 * 1.04) * 0.0675);
	EXPECT_EQ(r.aim, 0.0);
	EXPECT_EQ(r.factor, 1.0);
	// The two notes' logistic weights 1/(1+e^6) and 1/(1+e^-6) add up to one note.
	EXPECT_REL(r.notes, 1.0);
	EXPECT_REL(r.stars, 0.25823326781502715);
	ASSERT_EQ(r.speedPeaks.size(), 2u);
	EXPECT_EQ(r.speedPeaks[0], 0.0);
	EXPECT_REL(r.speedPeaks[1], 5.5);
}

TEST(RovaDifficultyCalculatorTest, FourCirclesOnASquare) {
	// Every jump 156.25 in 250 ms. Speed strains 11, 11 x 0.3^0.25 + 11, ... and aim only for the
	// fourth circle: vCur = 0.625, no angle bonus (the second circle has no angle) and no change in
	// velocity, so 0.625 x 23.55.
	std::vector<Obj> objs;
	objs.push_back(circle(100, 100, 1000));
	objs.push_back(circle(200, 100, 1250));
	objs.push_back(circle(200, 200, 1500));
	objs.push_back(circle(100, 200, 1750));
	const Result r = stars(objs);

	const double d = std::pow(0.3, 0.25);
	const double sC = 11 * d + 11, sD = sC * d + 11;
	ASSERT_EQ(r.speedPeaks.size(), 3u);
	EXPECT_EQ(r.speedPeaks[0], 0.0);
	EXPECT_REL(r.speedPeaks[1], sC);
	// The last section starts from the third circle's strain decayed to the section's end.
	EXPECT_REL(r.speedPeaks[2], std::max(sC * std::pow(0.3, 0.1), sD));
	EXPECT_REL(r.speed, 0.39972938198972857);

	ASSERT_EQ(r.aimPeaks.size(), 3u);
	EXPECT_REL(r.aimPeaks[2], 0.625 * 23.55);
	EXPECT_REL(r.aim, std::sqrt(0.625 * 23.55 * 0.75 * 1.06) * 0.0675);
	EXPECT_REL(r.factor, 1.0);
}

TEST(RovaDifficultyCalculatorTest, SliderTravel) {
	// A slider from (100, 100) 200 to the right over 500 ms, its end point at 464 ms (progress 0.928,
	// x 285.6). The cursor starts at the head; the end point, shortened to the cursor's end, is 185.6
	// away = 290 scaled units, of which 90 may stay inside the follow circle: the cursor moves 200
	// scaled units, 128 playfield units.
	std::vector<Obj> objs;
	objs.push_back(slider(100, 100, 1000, 200, 500));
	Calc::StrainObject so;
	so.record = &objs[0];
	so.cursorEndPos = objs[0].pos;
	Calc::computeSliderTravel(so, 32.0f);
	EXPECT_TRUE(so.travelComputed);
	EXPECT_DOUBLE_EQ(so.trackingTime, 464.0);
	EXPECT_NEAR(so.cursorTravel, 200.0, 1e-3);
	EXPECT_NEAR(so.cursorEndPos.x, 228.0f, 1e-3);
	EXPECT_NEAR(so.cursorEndPos.y, 100.0f, 1e-3);

	// Once per object.
	Calc::computeSliderTravel(so, 32.0f);
	EXPECT_NEAR(so.cursorTravel, 200.0, 1e-3);

	// Without a curve nothing happens and the travel stays open.
	std::vector<Obj> lazy;
	lazy.push_back(slider(100, 100, 1000, 200, 500, false));
	Calc::StrainObject ls;
	ls.record = &lazy[0];
	Calc::computeSliderTravel(ls, 32.0f);
	EXPECT_FALSE(ls.travelComputed);
	EXPECT_EQ(ls.cursorTravel, 0.0);
}

TEST(RovaDifficultyCalculatorTest, CircleAfterASlider) {
	// Two circles lead into the slider above; the last circle at (300, 200) follows it.
	// Its jump starts at the cursor's end (228, 100): |(72, 100)| x 1.5625 = 192.54; its minimum jump
	// is min(192.54 - 30, tail distance 156.25 - 120) = 36.25 in 1000 - 464 = 536 ms.
	// With sliders: vCur = max(192.54 / 1000, 200 / 464 + 36.25 / 536), plus the change bonus, plus
	// the slider's travel velocity x 1.35; without: 192.54 / 1000 plus the same change bonus.
	std::vector<Obj> objs;
	objs.push_back(circle(0, 100, 500));
	objs.push_back(circle(50, 100, 750));
	objs.push_back(slider(100, 100, 1000, 200, 500));
	objs.push_back(circle(300, 200, 2000));
	const Result r = stars(objs);

	const double withSliders = 1.080933481774323, withoutSliders = 0.1929083869651106;
	ASSERT_FALSE(r.aimPeaks.empty());
	EXPECT_REL(r.aimPeaks.back(), withSliders * 23.55);
	EXPECT_REL(r.aim, std::sqrt(withSliders * 23.55 * 0.75 * 1.06) * 0.0675);
	EXPECT_REL(r.factor, std::sqrt(withoutSliders / withSliders));
}

TEST(RovaDifficultyCalculatorTest, SpinnerAndSectionBoundaries) {
	// Two circles then a spinner: the spinner adds no speed (its rhythm is 0) but the second
	// circle's strain decays into the spinner's section. A spinner at exactly the section end (2000)
	// belongs to that section; one ms later it opens another.
	for (const int spinnerTime : {2000, 2001}) {
		SCOPED_TRACE(spinnerTime);
		std::vector<Obj> objs;
		objs.push_back(circle(100, 100, 1000));
		objs.push_back(circle(200, 100, 1500));
		objs.push_back(spinner(spinnerTime, spinnerTime + 1000));
		const Result r = stars(objs);
		EXPECT_EQ(r.aim, 0.0);
		if (spinnerTime == 2000) {
			ASSERT_EQ(r.speedPeaks.size(), 3u);
			EXPECT_REL(r.speedPeaks[2], 5.5 * std::pow(0.3, 0.1));
			EXPECT_REL(r.speed, 0.1936589109823794);
			EXPECT_REL(r.notes, 1.002472623156635);
		} else {
			ASSERT_EQ(r.speedPeaks.size(), 4u);
			EXPECT_REL(r.speedPeaks[2], 5.5 * std::pow(0.3, 0.1));
			EXPECT_REL(r.speedPeaks[3], 5.5 * std::pow(0.3, 0.5));
		}
	}
}

TEST(RovaDifficultyCalculatorTest, RhythmAndTheHitWindowOnStackedCircles) {
	// Circles on one spot: no distance, so each speed evaluation is bonus x tap factor / t. A slow
	// stretch speeding up to 100-150 ms alternations makes a rhythm above 1 from the seventh circle
	// on (1.2030, 1.1716, 1.1487, ...). In the second row the gaps of 90 and 80 ms fall inside the
	// 300 window (2 x 50 = 100 ms), which caps their t at the window.
	struct Case {
		std::vector<int> times;
		std::vector<double> peaks;
	};
	const Case cases[] = {
	    {{0, 300, 450, 600, 700, 850, 1000, 1100, 1210}, {0, 4.583333333333334, 31.49255431979438, 56.374632785043715, 62.77305317197716}},
	    {{0, 300, 450, 600, 700, 850, 1000, 1090, 1170, 1400},
	     {0, 4.583333333333334, 31.49255431979438, 66.19413579362342, 63.84592070484441}},
	};
	for (const Case &c : cases) {
		std::vector<Obj> objs;
		for (int t : c.times) objs.push_back(circle(100, 100, t));
		const Result r = stars(objs);
		ASSERT_EQ(r.speedPeaks.size(), c.peaks.size());
		for (size_t i = 0; i < c.peaks.size(); i++) EXPECT_REL(r.speedPeaks[i], c.peaks[i]) << i;
		EXPECT_EQ(r.aim, 0.0);
	}
}

// A list out of time order (as a caller may hand one over) has each object's rhythm found by a walk
// back over the objects before it rather than by the steps of the list in order. Its results are
// kept to the bits they had before the rating was made faster: every output of two mod sets, the
// strain peaks included, folded into one hash of their bit patterns.
TEST(RovaDifficultyCalculatorTest, AListOutOfTimeOrderRatesToTheRecordedBits) {
	std::vector<Obj> objs = generatedMap(77, 600);
	for (size_t i : {size_t{40}, size_t{41}, size_t{300}}) std::swap(objs[i], objs[i + 7]);
	std::swap(objs[500], objs[501]);
	uint64_t hash = 1469598103934665603ull;
	auto add = [&](double v) {
		hash ^= std::bit_cast<uint64_t>(v);
		hash *= 1099511628211ull;
	};
	for (const auto &[CS, OD] : {std::pair{4.0f, 8.0f}, std::pair{6.5f, 3.0f}}) {
		const Result r = stars(objs, CS, OD);
		for (double v : {r.stars, r.aim, r.factor, r.speed, r.notes}) add(v);
		for (double v : r.aimPeaks) add(v);
		for (double v : r.speedPeaks) add(v);
	}
	char hex[17];
	std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
	EXPECT_STREQ(hex, "9c0acf789153f021");
}

// ---- settings, mods and options ----------------------------------------------------------------

TEST(RovaDifficultyCalculatorTest, SimpleDistanceModel) {
	// Setting off: speed 2.5 for a scaled distance above 125, aim distance^0.99, both divided by
	// max(50, delta time); no slider factor, no relevant notes.
	ScopedConVar off("rova_stars_quorin_angles_sliders", 0);
	std::vector<Obj> objs;
	objs.push_back(circle(100, 100, 1000));
	objs.push_back(circle(200, 100, 1500));
	const Result r = stars(objs);
	EXPECT_REL(r.speedPeaks[1], 2.5 / 500 * 1375);
	EXPECT_REL(r.aimPeaks[1], std::pow(156.25, 0.99) / 500 * 23.55);
	EXPECT_EQ(r.factor, 1.0);
	EXPECT_EQ(r.notes, 0.0);

	// And no slider gets a path.
	EXPECT_FALSE(slider(0, 0, 0, 100, 300).hasKeptPath());
}

TEST(RovaDifficultyCalculatorTest, TouchDeviceAndRelax) {
	std::vector<Obj> map = generatedMap(7, 200);
	const Result plain = stars(map);
	ASSERT_GT(plain.aim, 0.0);
	ASSERT_GT(plain.speed, 0.0);

	// Relax changes nothing with the default settings.
	const Result relax = stars(map, 5, 5, 1, true);
	EXPECT_EQ(relax.stars, plain.stars);

	const Result touch = stars(map, 5, 5, 1, false, true);
	EXPECT_REL(touch.aim, std::pow(plain.aim, 0.8));
	EXPECT_REL(touch.speed, plain.speed);
	EXPECT_REL(touch.factor, plain.factor);

	// With the nerfs on: speed 0, aim x 0.9 after the touch power.
	ScopedConVar nerf("rova_stars_and_pp_zirra_relax_autopilot_nerf_disabled", 0);
	const Result nerfed = stars(map, 5, 5, 1, true, true);
	EXPECT_EQ(nerfed.speed, 0.0);
	EXPECT_REL(nerfed.aim, std::pow(plain.aim, 0.8) * 0.9);
	EXPECT_REL(nerfed.stars, Calc::calculateTotalStarsFromSkills(nerfed.aim, 0));
}

TEST(RovaDifficultyCalculatorTest, PrefixEqualsTheTruncatedMap) {
	std::vector<Obj> map = generatedMap(11, 120);
	const Result full = stars(map);
	const Result last = stars(map, 5, 5, 1, false, false, static_cast<int>(map.size()) - 1);
	EXPECT_EQ(last.stars, full.stars);

	const int k = 60;
	const Result prefix = stars(map, 5, 5, 1, false, false, k);
	std::vector<Obj> truncated = generatedMap(11, 120);
	truncated.erase(truncated.begin() + k + 1, truncated.end());
	const Result cut = stars(truncated);
	EXPECT_EQ(prefix.stars, cut.stars);
	EXPECT_EQ(prefix.aimPeaks, cut.aimPeaks);
	EXPECT_LT(prefix.stars, full.stars + 1e-12);

	// An index past the end is the whole map.
	EXPECT_EQ(stars(map, 5, 5, 1, false, false, 100000).stars, full.stars);
}

// A rating keeps what it read of each slider's path in the record. Lazily built curves are freed
// as soon as that is taken; later ratings of the list, under other mods or after the stack moved,
// give exactly what a fresh list gives.
TEST(RovaDifficultyCalculatorTest, SlidersKeepTheirTravelPathsBetweenRatings) {
	for (const bool curvesNow : {false, true}) {
		SCOPED_TRACE(curvesNow ? "curves built at construction" : "lazily built curves");
		std::vector<Obj> map = generatedMap(3, 150, 1.0f, curvesNow);
		const Result first = stars(map);
		EXPECT_GT(first.aim, 0.0);
		EXPECT_TRUE(allFinite(first));
		int sliders = 0, withPath = 0, withCurve = 0;
		for (const Obj &o : map) {
			sliders += o.isSlider();
			withPath += o.travelPath().has_value();
			withCurve += o.hasKeptPath();
		}
		EXPECT_GT(withPath, sliders * 3 / 4);
		EXPECT_EQ(withCurve, curvesNow ? sliders : 0);

		for (const float CS : {5.0f, 2.0f, 7.0f}) {
			std::vector<Obj> fresh = generatedMap(3, 150, 1.0f, curvesNow);
			const Result again = stars(map, CS), expected = stars(fresh, CS);
			EXPECT_EQ(again.stars, expected.stars) << CS;
			EXPECT_EQ(again.factor, expected.factor) << CS;
			EXPECT_EQ(again.aimPeaks, expected.aimPeaks) << CS;
			EXPECT_EQ(again.speedPeaks, expected.speedPeaks) << CS;
		}

		// A stack that moves takes the path along.
		std::vector<Obj> fresh = generatedMap(3, 150, 1.0f, curvesNow);
		for (std::vector<Obj> *list : {&map, &fresh})
			for (Obj &o : *list) {
				o.stack = 2;
				o.updateStackPosition(3.0f);
			}
		const Result moved = stars(map), expected = stars(fresh);
		EXPECT_EQ(moved.stars, expected.stars);
		EXPECT_EQ(moved.aimPeaks, expected.aimPeaks);
		for (size_t i = 0; i < map.size(); i++)
			if (map[i].travelPath() && fresh[i].travelPath()) {
				EXPECT_EQ(map[i].travelPath()->tail.x, fresh[i].travelPath()->tail.x) << i;
				EXPECT_EQ(map[i].travelPath()->tail.y, fresh[i].travelPath()->tail.y) << i;
			}
	}
}

TEST(RovaDifficultyCalculatorTest, DeadFlagStopsWithoutOutputs) {
	std::vector<Obj> map = generatedMap(5, 100);
	std::atomic<bool> dead{true};
	double aim = -7, factor = -7, speed = -7, notes = -7;
	std::vector<double> peaks = {42};
	EXPECT_EQ(Calc::calculateStars(map, 4, 8, 1, false, false, &aim, &factor, &speed, &notes, -1, &peaks, nullptr, dead), 0.0);
	EXPECT_EQ(aim, -7);
	EXPECT_EQ(factor, -7);
	EXPECT_EQ(speed, -7);
	EXPECT_EQ(notes, -7);
	EXPECT_EQ(peaks, std::vector<double>{42});
}

// ---- degenerate input never divides by zero ----------------------------------------------------

TEST(RovaDifficultyCalculatorTest, DegenerateMapsStayFinite) {
	struct Case {
		const char *name;
		std::vector<Obj> (*make)();
		float CS, OD, speed;
	};
	const Case cases[] = {
	    {"all objects at one time",
	     [] {
		     std::vector<Obj> v;
		     for (int i = 0; i < 8; i++) v.push_back(circle(static_cast<float>(i * 30), 100, 1000));
		     v.push_back(slider(0, 0, 1000, 100, 300));
		     return v;
	     },
	     4, 8, 1},
	    {"zero-length sliders and zero span",
	     [] {
		     std::vector<Obj> v;
		     for (int i = 0; i < 6; i++) {
			     v.push_back(Obj(Obj::TYPE::SLIDER, Vector2(100, 100), 1000 + i * 100, 1000 + i * 100, 0.0f, 'B',
			                     {Vector2(100, 100), Vector2(100, 100)}, 0.0f, {{Scoring::TYPE::END, 1000 + i * 100}}, 1, true));
		     }
		     return v;
	     },
	     4, 8, 1},
	    {"sliders without points or scoring times",
	     [] {
		     std::vector<Obj> v;
		     for (int i = 0; i < 6; i++)
			     v.push_back(Obj(Obj::TYPE::SLIDER, Vector2(50.0f * i, 0), i * 300, i * 300 + 200, 200, 'L',
			                     i % 2 ? std::vector<Vector2>{} : std::vector<Vector2>{{0, 0}, {50, 0}}, 50, {}, 2, true));
		     return v;
	     },
	     4, 8, 1},
	    {"spinners only", [] { return std::vector<Obj>{}; }, 4, 8, 1},
	    {"positions that are not numbers",
	     [] {
		     std::vector<Obj> v = generatedMap(13, 30);
		     v.push_back(circle(NAN, 100, 100000));
		     v.push_back(circle(100, INFINITY, 100100));
		     v.push_back(circle(100, 100, 100200));
		     return v;
	     },
	     4, 8, 1},
	    {"not-a-number settings", [] { return generatedMap(9, 40); }, NAN, NAN, NAN},
	    {"zero speed and extreme values", [] { return generatedMap(9, 40); }, 100, 20, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Obj> objs = c.make();
		if (objs.empty())
			for (int i = 0; i < 4; i++) objs.push_back(spinner(i * 1000, i * 1000 + 800));
		const Result r = stars(objs, c.CS, c.OD, c.speed);
		EXPECT_TRUE(allFinite(r));
		EXPECT_GE(r.stars, 0.0);
	}
}

// ---- generated maps ----------------------------------------------------------------------------

TEST(RovaDifficultyCalculatorTest, SpeedChangesAndCircleSizeOrderTheStars) {
	// Times divided by the speed: faster notes have higher strains and decay less between them.
	for (unsigned seed = 1; seed <= 5; seed++) {
		SCOPED_TRACE(seed);
		std::vector<Obj> nomod = generatedMap(seed, 300, 1.0f), dt = generatedMap(seed, 300, 1.5f), ht = generatedMap(seed, 300, 0.75f);
		const Result n = stars(nomod, 4, 8, 1.0f), d = stars(dt, 4, 8, 1.5f), h = stars(ht, 4, 8, 0.75f);
		EXPECT_GT(d.stars, n.stars);
		EXPECT_LT(h.stars, n.stars);
		EXPECT_GT(d.speed, n.speed);
		EXPECT_GT(d.aim, n.aim);
		// Smaller circles scale every distance up: more aim.
		std::vector<Obj> again = generatedMap(seed, 300);
		EXPECT_GT(stars(again, 6.5f, 8, 1.0f).aim, n.aim);
		EXPECT_TRUE(allFinite(d));
	}
}

TEST(RovaDifficultyCalculatorTest, ThreadsComputeTheSameResult) {
	std::vector<Obj> reference = generatedMap(21, 400, 1.0f, false);
	const double expected = stars(reference).stars;
	std::vector<double> got(4, -1);
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&got, i] {
			std::vector<Obj> own = generatedMap(21, 400, 1.0f, false);
			double sum = 0;
			for (int k = 0; k < 3; k++) sum = stars(own).stars;
			got[i] = sum;
		});
	}
	for (auto &t : threads) t.join();
	for (double g : got) EXPECT_EQ(g, expected);
}

// A thread keeps its working lists from rating to rating and lets go of those grown past a few
// megabytes: whatever the thread rated before, small or large, and however the lists were left,
// each rating gives the bits a fresh thread gives, strain peaks included.
TEST(RovaDifficultyCalculatorTest, ARatingOwesNothingToTheRatingsBeforeItOnItsThread) {
	auto ratedOnAFreshThread = [](unsigned seed, int count) {
		Result r;
		std::thread([&] {
			std::vector<Obj> objs = generatedMap(seed, count);
			r = stars(objs);
		}).join();
		return r;
	};
	auto sameBits = [](const Result &a, const Result &b) {
		for (auto [x, y] : {std::pair{a.stars, b.stars}, {a.aim, b.aim}, {a.factor, b.factor}, {a.speed, b.speed}, {a.notes, b.notes}})
			if (std::bit_cast<uint64_t>(x) != std::bit_cast<uint64_t>(y)) return false;
		return a.aimPeaks == b.aimPeaks && a.speedPeaks == b.speedPeaks;
	};
	// 30,000 objects keep more than 4 MB of working records, which the thread lets go afterwards.
	const std::vector<std::pair<unsigned, int>> sequence = {{5, 300}, {6, 30000}, {5, 300}, {7, 40}, {6, 30000}, {8, 1200}, {7, 40}};
	std::vector<Result> expected;
	for (auto [seed, count] : sequence) expected.push_back(ratedOnAFreshThread(seed, count));

	std::thread([&] {
		for (size_t i = 0; i < sequence.size(); i++) {
			std::vector<Obj> objs = generatedMap(sequence[i].first, sequence[i].second);
			EXPECT_TRUE(sameBits(stars(objs), expected[i])) << "rating " << i << " of " << sequence[i].second << " objects";
		}
		// A rating the dead flag stops returns 0, whether set before it starts or on the way
		// (where the lists are left part filled), and the next one starts afresh all the same.
		// Stopped on the way, the rating may also win the race and finish: then it is the full one.
		std::vector<Obj> objs = generatedMap(6, 30000);
		double aim, factor, speed, notes;
		std::atomic<bool> deadBefore{true};
		EXPECT_EQ(Calc::calculateStars(objs, 5, 5, 1, false, false, &aim, &factor, &speed, &notes, -1, nullptr, nullptr, deadBefore), 0.0);
		std::vector<Obj> small = generatedMap(5, 300);
		EXPECT_TRUE(sameBits(stars(small), expected[0]));
		for (int delayUs : {200, 1000, 3000}) {
			std::atomic<bool> deadOnTheWay{false};
			std::vector<Obj> fresh = generatedMap(6, 30000);
			std::thread stopper([&deadOnTheWay, delayUs] {
				std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
				deadOnTheWay = true;
			});
			const double stopped =
			    Calc::calculateStars(fresh, 5, 5, 1, false, false, &aim, &factor, &speed, &notes, -1, nullptr, nullptr, deadOnTheWay);
			stopper.join();
			EXPECT_TRUE(stopped == 0.0 || std::bit_cast<uint64_t>(stopped) == std::bit_cast<uint64_t>(expected[1].stars)) << delayUs;
			EXPECT_TRUE(sameBits(stars(small), expected[0])) << delayUs;
			std::vector<Obj> large = generatedMap(6, 30000);
			EXPECT_TRUE(sameBits(stars(large), expected[1])) << delayUs;
		}
	}).join();
}

// ---- performance points ------------------------------------------------------------------------

namespace {

struct Play {
	int mods = 0;
	double speedMul = 1, AR = 9, OD = 8, aim = 2.0, factor = 0.9, speed = 1.5, notes = 50;
	int objects = 100, circles = 60, sliders = 40, spinners = 0, maxCombo = 200, combo = -1, misses = 0, c300 = -1, c100 = 0, c50 = 0;
	double pp() const {
		return Calc::calculatePP(mods, speedMul, AR, OD, aim, factor, speed, notes, objects, circles, sliders, spinners, maxCombo, combo,
		                         misses, c300, c100, c50);
	}
};

}  // namespace

TEST(RovaDifficultyCalculatorPPTest, HandComputedPlays) {
	// Perfect play: aim 29.216, speed 12.341, accuracy 34.971 pp, combined by the 1.1-norm x 1.14.
	Play perfect;
	EXPECT_REL(perfect.pp(), 79.56437127430122);

	// Two misses, three 100s, one 50 and combo 150: the miss, combo, slider, speed-accuracy and
	// 50s terms all apply.
	Play worse;
	worse.combo = 150;
	worse.misses = 2;
	worse.c100 = 3;
	worse.c50 = 1;
	EXPECT_REL(worse.pp(), 30.26646628829892);

	// The same counts given explicitly.
	Play explicitCounts = worse;
	explicitCounts.c300 = 94;
	EXPECT_REL(explicitCounts.pp(), 30.26646628829892);
}

TEST(RovaDifficultyCalculatorPPTest, ModMultipliers) {
	// No accuracy value (no circles outside ScoreV2), so HD scales aim and speed alike.
	Play base;
	base.circles = 0;
	const double plain = base.pp();
	ASSERT_GT(plain, 0.0);

	struct Case {
		const char *name;
		int mods;
		double AR, speedMul;
		int misses;
		double ratio;  // to the same play without the mod
	};
	const Case cases[] = {
	    {"NF, 2 misses", 0x1, 9, 1, 2, 0.96},
	    {"NF, 10 misses keeps the floor", 0x1, 9, 1, 10, 0.9},
	    {"HD at AR 9", 0x8, 9, 1, 0, 1.12},
	    {"HD above AR 12 has no factor", 0x8, 12, 1.5, 0, 1.0},  // AR 12 at 1.5 plays as 12.33
	    {"FL without accuracy value", 0x400, 9, 1, 0, 1.0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Play without = base;
		without.AR = c.AR;
		without.speedMul = c.speedMul;
		without.misses = c.misses;
		Play with = without;
		with.mods = c.mods;
		EXPECT_REL(with.pp() / without.pp(), c.ratio);
	}

	// SO: 1 - (spinners / hits)^0.85.
	Play spun = base;
	spun.spinners = 10;
	Play spunOut = spun;
	spunOut.mods = 0x1000;
	EXPECT_REL(spunOut.pp() / spun.pp(), 1.0 - std::pow(0.1, 0.85));
}

TEST(RovaDifficultyCalculatorPPTest, AccuracyCountsCirclesOrEveryHitUnderScoreV2) {
	Play onlySliders;
	onlySliders.aim = 0;
	onlySliders.speed = 0;
	onlySliders.circles = 0;
	// Zero skills still give (5 - 4)^3 / 1e5 each, and no accuracy value.
	const double tiny = onlySliders.pp();
	EXPECT_LT(tiny, 0.01);
	Play v2 = onlySliders;
	v2.mods = 0x20000000;
	// Under ScoreV2 all 100 hits count: 1.52163^8 x 2.83 x 0.1^0.3, and the norm barely moves it.
	EXPECT_NEAR(v2.pp() / 1.14, std::pow(1.52163, 8) * 2.83 * std::pow(0.1, 0.3), 0.05);
}

TEST(RovaDifficultyCalculatorPPTest, ComboMissesAndDefaults) {
	Play p;
	// A combo of 0 is no play at all; -1 is the full combo.
	p.combo = 0;
	EXPECT_EQ(p.pp(), 0.0);
	p.maxCombo = 0;
	p.combo = -1;
	EXPECT_EQ(p.pp(), 0.0);

	// A full combo has no combo-based misses: breaking it below max - 0.1 x sliders counts
	// (max - 4) / combo misses, at most the non-300 count.
	Play full;
	Play dropped;
	dropped.combo = 195;
	dropped.c100 = 2;
	EXPECT_LT(dropped.pp(), full.pp());

	// Zero hits: no accuracy, no divisions.
	Play empty;
	empty.objects = 0;
	empty.combo = 10;
	EXPECT_TRUE(std::isfinite(empty.pp()));

	// Counts that do not add up never turn negative (c300 from too small an object count).
	Play bad;
	bad.objects = 5;
	bad.misses = 10;
	EXPECT_TRUE(std::isfinite(bad.pp()));
	EXPECT_GE(bad.pp(), 0.0);

	Play nan;
	nan.aim = NAN;
	nan.speedMul = 0;
	nan.notes = -3;
	EXPECT_TRUE(std::isfinite(nan.pp()));
}

TEST(RovaDifficultyCalculatorPPTest, PerfectPlayIsTheBestOnGeneratedMaps) {
	// From the formulas: replacing 300s by misses lowers accuracy, raises the miss estimate and
	// shortens the combo, and each only lowers the pp; more skill only raises it.
	for (unsigned seed = 1; seed <= 4; seed++) {
		SCOPED_TRACE(seed);
		std::vector<Obj> map = generatedMap(seed, 250);
		Result r = stars(map, 4, 8);
		int circles = 0, sliders = 0, spinners = 0;
		for (const Obj &o : map) (o.isCircle() ? circles : o.isSlider() ? sliders : spinners)++;
		const int n = static_cast<int>(map.size());
		const int maxCombo = n + sliders * 2;
		auto pp = [&](double aim, double speed, int combo, int misses, int c100) {
			return Calc::calculatePP(0, 1, 9, 8, aim, r.factor, speed, r.notes, n, circles, sliders, spinners, maxCombo, combo, misses, -1,
			                         c100, 0);
		};
		const double perfect = pp(r.aim, r.speed, -1, 0, 0);
		EXPECT_GT(perfect, 0.0);
		double last = perfect;
		for (int misses = 1; misses <= 20; misses += 3) {
			const double v = pp(r.aim, r.speed, maxCombo / (misses + 1), misses, 0);
			EXPECT_LT(v, last);
			last = v;
		}
		EXPECT_LE(pp(r.aim, r.speed, -1, 0, 5), perfect);
		EXPECT_GT(pp(r.aim * 1.1, r.speed, -1, 0, 0), perfect);
		EXPECT_GT(pp(r.aim, r.speed * 1.1, -1, 0, 0), perfect);
	}
}

TEST(RovaDifficultyCalculatorPPTest, PlayedBeatmapSuppliesARAndOD) {
	struct Played : RovaPlayedBeatmap {
		float getAR() const override { return 9; }
		float getOD() const override { return 8; }
		bool hasSelectedDifficulty() const override { return true; }
		uint32_t getLength() const override { return 60000; }
	} played;
	Play p;
	EXPECT_EQ(Calc::calculatePPForBeatmap(&played, 0, 1.0f, p.aim, p.factor, p.speed, p.notes, p.objects, p.circles, p.sliders, p.spinners,
	                                      p.maxCombo, -1, 0, -1, 0, 0),
	          p.pp());
	EXPECT_EQ(Calc::calculatePPForBeatmap(nullptr, 0, 1.0f, 1, 1, 1, 1, 1, 1, 0, 0, 1, -1, 0, -1, 0, 0), 0.0);
}

// ---- from the full load ------------------------------------------------------------------------

TEST(RovaDifficultyCalculatorTest, RatesTheRecordsOfTheFullLoad) {
	// The two circles of the hand-computed case, in a beatmap file.
	const std::string path = "difficulty_two_circles.rova";
	{
		std::ofstream f(path);
		f << "rova file format v14\n[TimingPoints]\n0,500,4,2,0,100,1,0\n[HitObjects]\n100,100,1000,1,0\n200,100,1500,1,0\n";
	}
	RovaDatabaseBeatmap::DifficultyObjectsResult nomod = RovaDatabaseBeatmap::loadDifficultyHitObjects(path, 5, 5, 1.0f);
	ASSERT_EQ(nomod.errorCode, 0);
	EXPECT_REL(stars(nomod.diffobjects).stars, 0.25823326781502715);

	// Double time: 334 ms apart, in a window of 2 x 50 / 1.5.
	RovaDatabaseBeatmap::DifficultyObjectsResult dt = RovaDatabaseBeatmap::loadDifficultyHitObjects(path, 5, 5, 1.5f);
	ASSERT_EQ(dt.errorCode, 0);
	const Result d = stars(dt.diffobjects, 5, 5, 1.5f);
	EXPECT_REL(d.speedPeaks.back(), 2.0 / 334 * 1375);
	std::remove(path.c_str());
}

TEST(RovaDifficultyCalculatorTest, EveryLoadedFixtureRatesFinitely) {
	// Whatever the full load produces (stacks, every curve type, repeats, ticks, both stacking
	// versions, the inaccurate mode without curves), under mod-like speeds and sizes.
	const char *files[] = {"curves.rova", "combos.rova", "slider_lines.rova", "stack_v14.rova", "stack_v5.rova", "ticks_v7.rova", "ticks_v8.rova"};
	for (const char *file : files) {
		const std::string path = std::string(ROVA_SOURCE_DIR) + "/tests/game/data/fixtures/" + file;
		for (const float speedMul : {0.75f, 1.0f, 1.5f}) {
			for (const bool inaccurate : {false, true}) {
				SCOPED_TRACE(std::string(file) + " speed " + std::to_string(speedMul) + (inaccurate ? " inaccurate" : ""));
				RovaDatabaseBeatmap::DifficultyObjectsResult res =
				    RovaDatabaseBeatmap::loadDifficultyHitObjects(path, 9.0f, 4.0f, speedMul, inaccurate);
				ASSERT_EQ(res.errorCode, 0);
				for (const float CS : {2.0f, 7.0f}) {
					const Result r = stars(res.diffobjects, CS, 8.0f, speedMul);
					EXPECT_TRUE(allFinite(r));
					EXPECT_GE(r.stars, 0.0);
					const double pp = Calc::calculatePP(0x8, speedMul, 9, 8, r.aim, r.factor, r.speed, r.notes,
					                                    static_cast<int>(res.diffobjects.size()), 1, 1, 0, res.maxPossibleCombo, -1, 0, -1, 0, 0);
					EXPECT_TRUE(std::isfinite(pp));
					EXPECT_GE(pp, 0.0);
				}
			}
		}
	}
}

TEST(RovaDifficultyCalculatorTest, TheWholeTimeRangeKeepsTheStrainGraphBounded) {
	// Two circles at the ends of the 32-bit time range span 5.4 million sections, nearly all of
	// them decayed to exactly 0. The lists for the graph stop at their bound, equally long; the
	// stars are those of the same call without the lists.
	std::vector<Obj> objs;
	objs.push_back(circle(100, 100, 0));
	objs.push_back(circle(300, 200, 2147483647));
	const Result r = stars(objs);
	EXPECT_TRUE(allFinite(r));
	EXPECT_EQ(r.aimPeaks.size(), Calc::MAX_STRAIN_GRAPH_SECTIONS);
	EXPECT_EQ(r.speedPeaks.size(), Calc::MAX_STRAIN_GRAPH_SECTIONS);
	EXPECT_EQ(r.aimPeaks.back(), 0.0);
	double aim = -1, factor = -1, speed = -1, notes = -1;
	EXPECT_EQ(Calc::calculateStars(objs, 5, 5, 1, false, false, &aim, &factor, &speed, &notes), r.stars);
	EXPECT_EQ(aim, r.aim);
	EXPECT_EQ(speed, r.speed);
}

// A skill's value is its 400 ms peaks sorted from the largest, the top ten scaled down, sorted
// again and summed with weights falling by 0.9 a rank. The peaks of strain lists of every shape the
// peak sort treats apart (a few peaks, a typical spread, one crowded cluster between two far
// outliers, many equal peaks, zeros and negative strains, a long map of which only the head is
// sorted) give that very sum, to the bit.
TEST(RovaDifficultyCalculatorTest, SkillValuesWeighTheSortedPeaks) {
	auto reference = [](std::vector<double> peaks) {
		std::sort(peaks.begin(), peaks.end(), std::greater<double>());
		for (size_t j = 0; j < std::min<size_t>(10, peaks.size()); j++)
			peaks[j] *= 0.75 + 0.25 * std::log10(1.0 + 9.0 * std::min(1.0, static_cast<double>(j) / 10.0));
		std::sort(peaks.begin(), peaks.end(), std::greater<double>());
		double value = 0.0, weight = 1.0;
		for (double p : peaks) {
			value += p * weight;
			weight *= 0.9;
		}
		return value * 1.06;
	};
	struct Shape {
		const char *name;
		size_t count;
		std::function<double(size_t, std::mt19937 &)> strain;
	};
	auto uniform = [](double lo, double hi) {
		return [lo, hi](size_t, std::mt19937 &rng) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
	};
	const std::vector<Shape> shapes = {
	    {"a few", 40, uniform(1.0, 300.0)},
	    {"a typical spread", 450, uniform(20.0, 400.0)},
	    {"a cluster between outliers", 600,
	     [](size_t i, std::mt19937 &rng) {
		     if (i == 7) return 1e-300;
		     if (i == 300) return 1e300;
		     return std::uniform_real_distribution<double>(100.0, 100.001)(rng);
	     }},
	    {"many equal", 500, [](size_t i, std::mt19937 &) { return i % 50 == 0 ? 7.0 + static_cast<double>(i) : 64.0; }},
	    {"zeros and negatives", 400,
	     [](size_t i, std::mt19937 &rng) {
		     if (i % 5 == 0) return 0.0;
		     if (i % 7 == 0) return -std::uniform_real_distribution<double>(1.0, 50.0)(rng);
		     return std::uniform_real_distribution<double>(1.0, 500.0)(rng);
	     }},
	    {"a long map", 5000, uniform(0.5, 900.0)},
	};
	const std::atomic<bool> dead{false};
	for (const Shape &shape : shapes) {
		std::mt19937 rng(99);
		// One circle at the start of every section, its strain set directly.
		std::vector<Obj> records;
		for (size_t i = 0; i < shape.count; i++) records.push_back(circle(0, 0, static_cast<int>(400 * i + 1)));
		std::vector<Calc::StrainObject> objects(shape.count);
		for (size_t i = 0; i < shape.count; i++) {
			objects[i].record = &records[i];
			objects[i].strains[Calc::SKILL_AIM_SLIDERS] = shape.strain(i, rng);
		}
		std::vector<double> peaks;
		const double value = Calc::skillDifficulty(Calc::SKILL_AIM_SLIDERS, objects, &peaks, nullptr, dead);
		ASSERT_EQ(peaks.size(), shape.count) << shape.name;
		EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(reference(peaks))) << shape.name;
	}
}
