// Stacking of the difficulty records: the walk that goes object by object where the stack time
// holds few objects and jumps through the grids and trees where it holds many gives the levels of
// the plain walk of the stacking rule, on sparse, crowded and mixed maps of both rule versions.
#include "data/RovaDifficultyStacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "data/RovaGameRules.h"

namespace {

using Obj = RovaDifficultyHitObject;

bool isNear(Vector2 a, Vector2 b) { return a.distance(b) < 3.0f; }

// The stacking rule as written, object by object (quadratic for objects at one time), on the
// objects' unstacked spots. Returns the levels.
std::vector<int> levelsOfThePlainWalk(const std::vector<Obj> &objects, int version, float stackThreshold) {
	const int n = static_cast<int>(objects.size());
	std::vector<int> stack(objects.size(), 0);
	auto pos = [&](int i) { return objects[i].getOriginalRawPosAt(objects[i].time); };
	auto end = [&](int i) { return objects[i].getOriginalRawPosAt(objects[i].endTime); };
	auto time = [&](int i) { return static_cast<float>(objects[i].time); };
	auto endTime = [&](int i) { return static_cast<float>(objects[i].endTime); };

	if (version < 6) {
		for (int i = 0; i < n; i++) {
			if (stack[i] != 0 && !objects[i].isSlider()) continue;
			float startTime = endTime(i);
			if (i + 1 < n && time(i + 1) - stackThreshold > startTime) continue;
			int sliderStack = 0;
			const Vector2 curPos = pos(i);
			const Vector2 curEnd = objects[i].isSlider() ? end(i) : curPos;
			for (int j = i + 1; j < n; j++) {
				if (time(j) - stackThreshold > startTime) break;
				if (isNear(pos(j), curPos)) {
					stack[i]++;
					startTime = endTime(j);
				} else if (isNear(pos(j), curEnd)) {
					sliderStack++;
					stack[j] -= sliderStack;
					startTime = endTime(j);
				}
			}
		}
		return stack;
	}
	for (int i = n - 1; i >= 0; i--) {
		if (stack[i] != 0 || objects[i].isSpinner()) continue;
		int cur = i;
		if (objects[cur].isCircle()) {
			for (int k = i - 1; k >= 0; k--) {
				if (objects[k].isSpinner()) continue;
				if (time(cur) - stackThreshold > endTime(k)) break;
				if (objects[k].endTime != objects[k].time && isNear(end(k), pos(cur))) {
					const int offset = stack[cur] - stack[k] + 1;
					for (int j = k + 1; j <= i; j++)
						if (isNear(pos(j), end(k))) stack[j] -= offset;
					break;
				}
				if (isNear(pos(k), pos(cur))) {
					stack[k] = stack[cur] + 1;
					cur = k;
				}
			}
		} else if (objects[cur].isSlider()) {
			for (int k = i - 1; k >= 0; k--) {
				if (objects[k].isSpinner()) continue;
				if (time(cur) - stackThreshold > time(k)) break;
				const Vector2 kEnd = objects[k].endTime != objects[k].time ? end(k) : pos(k);
				if (isNear(kEnd, pos(cur))) {
					stack[k] = stack[cur] + 1;
					cur = k;
				}
			}
		}
	}
	return stack;
}

Obj slider(Vector2 head, Vector2 tail, int time, int span) {
	return Obj(Obj::TYPE::SLIDER, head, time, time + span, static_cast<float>(span), 'L', std::vector<Vector2>{head, tail}, (tail - head).length(),
	           std::vector<Obj::SLIDER_SCORING_TIME>{{Obj::SLIDER_SCORING_TIME::TYPE::END, time + span - 36}}, 1, true);
}

// A crowded map: a few spots, exactly on them or with jitter around the near distance, many objects at equal times
// and gaps around the stack time, straight sliders ending on other spots, now and then a spinner. A pause well over
// the stack time comes on one gap in three; with pauseOneIn above 1, only on one in pauseOneIn of those, so that
// long crowded stretches lie between the pauses.
std::vector<Obj> crowdedMap(std::mt19937 &rng, int count, int pauseOneIn = 1) {
	std::uniform_int_distribution<int> spot(0, 5), kind(0, 9), gap(0, 5), jitter(-25, 25);
	const Vector2 spots[] = {{100, 100}, {102, 101}, {104, 100}, {200, 150}, {256, 192}, {300, 300}};
	std::vector<Obj> out;
	int t = 1000;
	for (int i = 0; i < count; i++) {
		const int g = gap(rng);
		const bool pause = g >= 4 && (pauseOneIn == 1 || std::uniform_int_distribution<int>(1, pauseOneIn)(rng) == 1);
		t += g < 2 ? 0 : g < 4 ? 50 * g : pause ? 400 * g : 50 * (g - 2);
		// Half of the objects exactly on a spot, the others up to 3.5 away.
		const bool exact = gap(rng) < 3;
		const Vector2 p = spots[spot(rng)] + (exact ? Vector2(0, 0) : Vector2(static_cast<float>(jitter(rng)) / 10.0f, static_cast<float>(jitter(rng)) / 10.0f));
		const int k = kind(rng);
		if (k == 0) {
			out.emplace_back(Obj::TYPE::SPINNER, p, t, t + 300);
		} else if (k < 4) {
			const Vector2 tail = spots[spot(rng)];
			const float length = (tail - p).length();
			if (length < 1.0f) {
				out.emplace_back(Obj::TYPE::CIRCLE, p, t);
				continue;
			}
			out.push_back(slider(p, tail, t, 100 + 50 * k));
		} else {
			out.emplace_back(Obj::TYPE::CIRCLE, p, t);
		}
	}
	return out;
}

}  // namespace

TEST(RovaDifficultyStacking, LevelsAreThoseOfThePlainWalk) {
	const std::atomic<bool> dead{false};
	constexpr float inf = std::numeric_limits<float>::infinity();
	std::mt19937 rng(21);
	// The first 120 maps pause often, so most walks are short; the others have long crowded
	// stretches between their pauses, where walks take their first steps one by one and go on by
	// jumps, or jump from the start.
	for (int round = 0; round < 240; round++) {
		const int version = round % 2 ? 5 : 14;
		const int pauseOneIn = round < 120 ? 1 : 4 << (2 * (round % 3));
		SCOPED_TRACE(testing::Message() << "round " << round << ", version " << version << ", pauses one in " << pauseOneIn);
		std::vector<Obj> objects = crowdedMap(rng, 20 + (round % 120) * 3, pauseOneIn);
		// Every fourth map also has a pair of circles far outside the playfield, so that its spots
		// spread too wide for the table of cells and go into the hash map instead.
		if (round % 4 == 3)
			for (int k = 1; k <= 2; k++) objects.emplace_back(Obj::TYPE::CIRCLE, Vector2(1e5f, 1e5f), objects.back().endTime + k);
		// Every fifth crowded map has circles on spots that are not finite in its middle.
		if (round >= 120 && round % 5 == 4)
			for (const Vector2 p : {Vector2(std::nanf(""), 100), Vector2(inf, inf), Vector2(100, -inf)}) {
				const size_t at = objects.size() / 2;
				objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(at) + 1, Obj(Obj::TYPE::CIRCLE, p, objects[at].time));
			}
		const float AR = static_cast<float>(round % 11);
		const float leniency = round % 3 == 0 ? 0.2f : 0.7f;
		const std::vector<int> expected = levelsOfThePlainWalk(objects, version, RovaGameRules::getApproachTimeForStacking(AR) * leniency);

		ASSERT_TRUE(stackDifficultyObjects(objects, version, AR, 4.0f, leniency, dead));
		std::vector<int> levels;
		for (const Obj &o : objects) levels.push_back(o.stack);
		EXPECT_EQ(levels, expected);
	}
}

TEST(RovaDifficultyStacking, ManyObjectsAtOneTimeStackAsThePlainWalkDoes) {
	// 2,000 circles at one time: on one spot they form one stack; spread out, only the ones that
	// happen to share a spot stack.
	const std::atomic<bool> dead{false};
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> x(0.0f, 512.0f), y(0.0f, 384.0f);
	for (const bool oneSpot : {true, false}) {
		for (const int version : {5, 14}) {
			SCOPED_TRACE(testing::Message() << (oneSpot ? "one spot" : "spread") << ", version " << version);
			std::vector<Obj> objects;
			for (int i = 0; i < 2000; i++) objects.emplace_back(Obj::TYPE::CIRCLE, oneSpot ? Vector2(256, 192) : Vector2(x(rng), y(rng)), 5000);
			const std::vector<int> expected = levelsOfThePlainWalk(objects, version, RovaGameRules::getApproachTimeForStacking(9.0f) * 0.7f);
			ASSERT_TRUE(stackDifficultyObjects(objects, version, 9.0f, 4.0f, 0.7f, dead));
			std::vector<int> levels;
			for (const Obj &o : objects) levels.push_back(o.stack);
			EXPECT_EQ(levels, expected);
			if (oneSpot) {
				EXPECT_EQ(levels.front(), 1999);
			}
		}
	}
}

TEST(RovaDifficultyStacking, LongWalksOverSparseStretchesStackAsThePlainWalkDoes) {
	// Each of these has few objects in any stack time, yet walks that go on far: one object at a
	// time at first, then by jumps. At AR 9 and leniency 0.7 the stack time is 420 ms.
	const std::atomic<bool> dead{false};
	const Vector2 a(100, 100), b(300, 200);
	auto stream = [](std::vector<Obj> &out, Vector2 p, int from, int count, int gap) {
		for (int k = 0; k < count; k++) out.emplace_back(Obj::TYPE::CIRCLE, p, from + k * gap);
	};
	struct Case {
		const char *name;
		std::function<std::vector<Obj>()> map;
	};
	const Case cases[] = {
	    {"60 circles on one spot, 100 ms apart", [&] {
		     std::vector<Obj> out;
		     stream(out, a, 1000, 60, 100);
		     return out;
	     }},
	    {"a slider ending on a spot, then 40 circles there", [&] {
		     std::vector<Obj> out;
		     out.push_back(slider(a, b, 1000, 200));
		     stream(out, b, 1300, 40, 100);
		     return out;
	     }},
	    {"a slider ending on a spot, then 6 circles there", [&] {
		     std::vector<Obj> out;
		     out.push_back(slider(a, b, 1000, 200));
		     stream(out, b, 1300, 6, 100);
		     return out;
	     }},
	    {"40 sliders, each starting where the one before ends", [&] {
		     std::vector<Obj> out;
		     for (int k = 0; k < 40; k++) out.push_back(slider(k % 2 ? b : a, k % 2 ? a : b, 1000 + k * 150, 100));
		     return out;
	     }},
	    {"a stream around 200 circles at one time, with spinners and spots that are not finite among them", [&] {
		     std::vector<Obj> out;
		     stream(out, a, 1000, 30, 100);
		     std::mt19937 rng(3);
		     std::uniform_int_distribution<int> spot(0, 3);
		     const Vector2 spots[] = {a, b, Vector2(std::nanf(""), 0), Vector2(std::numeric_limits<float>::infinity(), 200)};
		     for (int k = 0; k < 200; k++) {
			     if (k % 50 == 25)
				     out.emplace_back(Obj::TYPE::SPINNER, a, 4000, 4500);
			     else
				     out.emplace_back(Obj::TYPE::CIRCLE, spots[spot(rng)], 4000);
		     }
		     stream(out, a, 4100, 30, 100);
		     return out;
	     }},
	};
	for (const Case &c : cases) {
		for (const int version : {5, 14}) {
			SCOPED_TRACE(testing::Message() << c.name << ", version " << version);
			std::vector<Obj> objects = c.map();
			const std::vector<int> expected = levelsOfThePlainWalk(objects, version, RovaGameRules::getApproachTimeForStacking(9.0f) * 0.7f);
			ASSERT_TRUE(stackDifficultyObjects(objects, version, 9.0f, 4.0f, 0.7f, dead));
			std::vector<int> levels;
			for (const Obj &o : objects) levels.push_back(o.stack);
			EXPECT_EQ(levels, expected);
		}
	}
	// The stream on one spot is one stack, its first circle the highest.
	std::vector<Obj> objects = cases[0].map();
	ASSERT_TRUE(stackDifficultyObjects(objects, 14, 9.0f, 4.0f, 0.7f, dead));
	EXPECT_EQ(objects.front().stack, 59);
	EXPECT_EQ(objects.back().stack, 0);
}

TEST(RovaDifficultyStacking, PositionsFarOutOrNotANumberNeverStack) {
	const std::atomic<bool> dead{false};
	constexpr float inf = std::numeric_limits<float>::infinity();
	for (const int version : {5, 14}) {
		SCOPED_TRACE(version);
		std::vector<Obj> objects;
		for (const Vector2 p : {Vector2(inf, 0), Vector2(inf, 0), Vector2(std::nanf(""), 5), Vector2(std::nanf(""), 5), Vector2(3e38f, -3e38f),
		                        Vector2(3e38f, -3e38f)})
			objects.emplace_back(Obj::TYPE::CIRCLE, p, 1000);
		const std::vector<int> expected = levelsOfThePlainWalk(objects, version, RovaGameRules::getApproachTimeForStacking(5.0f) * 0.7f);
		ASSERT_TRUE(stackDifficultyObjects(objects, version, 5.0f, 4.0f, 0.7f, dead));
		std::vector<int> levels;
		for (const Obj &o : objects) levels.push_back(o.stack);
		EXPECT_EQ(levels, expected);
		// The two far-out circles on one spot are the only pair that is near.
		EXPECT_EQ(std::count(levels.begin(), levels.end(), 0), 5);
	}
}
