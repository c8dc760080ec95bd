// Stacking of the difficulty records: the grid-and-tree walk gives the levels of the plain walk of
// the stacking rule, object by object, on crowded maps of both rule versions.
#include "data/RovaDifficultyStacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// A crowded map: a few spots, exactly on them or with jitter around the near distance, many objects at equal times
// and gaps around the stack time, straight sliders ending on other spots, now and then a spinner.
std::vector<Obj> crowdedMap(std::mt19937 &rng, int count) {
	std::uniform_int_distribution<int> spot(0, 5), kind(0, 9), gap(0, 5), jitter(-25, 25);
	const Vector2 spots[] = {{100, 100}, {102, 101}, {104, 100}, {200, 150}, {256, 192}, {300, 300}};
	std::vector<Obj> out;
	int t = 1000;
	for (int i = 0; i < count; i++) {
		const int g = gap(rng);
		t += g < 2 ? 0 : g < 4 ? 50 * g : 400 * g;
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
			const int span = 100 + 50 * k;
			out.emplace_back(Obj::TYPE::SLIDER, p, t, t + span, static_cast<float>(span), 'L', std::vector<Vector2>{p, tail}, length,
			                 std::vector<Obj::SLIDER_SCORING_TIME>{{Obj::SLIDER_SCORING_TIME::TYPE::END, t + span - 36}}, 1, true);
		} else {
			out.emplace_back(Obj::TYPE::CIRCLE, p, t);
		}
	}
	return out;
}

}  // namespace

TEST(RovaDifficultyStacking, LevelsAreThoseOfThePlainWalk) {
	const std::atomic<bool> dead{false};
	std::mt19937 rng(21);
	for (int round = 0; round < 120; round++) {
		const int version = round % 2 ? 5 : 14;
		SCOPED_TRACE(testing::Message() << "round " << round << ", version " << version);
		std::vector<Obj> objects = crowdedMap(rng, 20 + round * 3);
		// Every fourth map also has a pair of circles far outside the playfield, so that its spots
		// spread too wide for the table of cells and go into the hash map instead.
		if (round % 4 == 3)
			for (int k = 1; k <= 2; k++) objects.emplace_back(Obj::TYPE::CIRCLE, Vector2(1e5f, 1e5f), objects.back().endTime + k);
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
