// Difficulty-calculation records: construction with their curves, stacking and positions in time.
#include "data/RovaDifficultyHitObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "ConVar.h"
#include "play/RovaSliderCurves.h"

// The star calculation's settings that the records themselves read.
static ConVar rova_stars_quorin_angles_sliders("rova_stars_quorin_angles_sliders", true, FCVAR_NONE,
                                               "completely enables/disables the new star/pp calc algorithm");
static ConVar rova_stars_slider_curve_points_separation("rova_stars_slider_curve_points_separation", 20.0f, FCVAR_NONE,
                                                        "massively reduce curve accuracy for star calculations to save memory/performance");

namespace {

// Every construction takes the next number: the tie-breaker for objects with equal times.
std::atomic<uint64_t> s_sortHackCounter{0};

// Back and forth over the spans: 0..1 on even spans, 1..0 on odd ones.
[[gnu::always_inline]] inline float fold(float x) {
	// Above 0 and below 2^23 the whole part of x is exact (the int conversion truncates as trunc
	// does, and the whole part converts back exactly), and so are x less it (the remainder by 1, +0
	// on whole numbers as the remainder gives it) and its parity (whether the remainder by 2 is 1
	// or more): the same bits without the two remainders.
	if (x > 0.0f && x < 8388608.0f) {
		const int32_t whole = static_cast<int32_t>(x);
		const float f = x - static_cast<float>(whole);
		return (whole & 1) != 0 ? 1.0f - f : f;
	}
	const float m = std::fmod(x, 2.0f);
	const float f = std::fmod(x, 1.0f);
	return m >= 1.0f ? 1.0f - f : f;
}

// What the star rating reads of a slider's stacked path, with pointAt(t) the position at progress
// t on it: the record's tail and cursor end, and the points at the scoring times, one per scoring
// time, in out.
template <class PointAt>
void takeTravelPathOf(RovaDifficultyHitObject &o, std::span<Vector2> out, PointAt pointAt) {
	auto progressAt = [&](double ms) { return o.spanDuration > 0.0f ? fold(static_cast<float>(ms / o.spanDuration)) : 0.0f; };
	const Vector2 tail = pointAt(o.repeats % 2 != 0 ? 1.0f : 0.0f);
	const double trackingTime = o.scoringTimes.empty() ? 0.0 : static_cast<double>(static_cast<int64_t>(o.scoringTimes.back().time) - o.time);
	o.travelTail = tail;
	o.travelCursorEnd = pointAt(progressAt(trackingTime));

	const double duration = std::max(0.0, static_cast<double>(static_cast<int64_t>(o.endTime) - o.time));
	for (size_t i = 0; i < o.scoringTimes.size(); i++) {
		const RovaDifficultyHitObject::SLIDER_SCORING_TIME &st = o.scoringTimes[i];
		if (st.type == RovaDifficultyHitObject::SLIDER_SCORING_TIME::TYPE::END) {
			out[i] = tail;
		} else {
			const double ms = std::clamp(static_cast<double>(static_cast<int64_t>(st.time) - o.time), 0.0, duration);
			out[i] = pointAt(progressAt(ms));
		}
	}
	o.hasTravelPath = true;
}

// The path a record on this thread builds (one at a time); its lists keep their capacity from
// slider to slider.
RovaSliderCurvePath &threadPath() {
	thread_local RovaSliderCurvePath path;
	return path;
}

}  // namespace

RovaDifficultyHitObject::RovaDifficultyHitObject(TYPE type, Vector2 pos, int32_t time)
    : RovaDifficultyHitObject(type, pos, time, time) {}

// Circles and spinners have nothing but their place and times: no lists to hand over, no path.
RovaDifficultyHitObject::RovaDifficultyHitObject(TYPE type, Vector2 pos, int32_t time, int32_t endTime)
    : pos(pos), time(time), endTime(endTime), type(type), originalPos(pos), sortHack(s_sortHackCounter++) {}

RovaDifficultyHitObject::RovaDifficultyHitObject(TYPE type, Vector2 pos, int32_t time, int32_t endTime, float spanDuration, char curveType,
                                                 const std::vector<Vector2> &controlPoints, float pixelLength,
                                                 std::vector<SLIDER_SCORING_TIME> scoringTimes, int32_t repeats,
                                                 bool calculateCurveInConstructor)
    : pos(pos),
      time(time),
      endTime(endTime),
      type(type),
      curveType(curveType),
      originalPos(pos),
      sortHack(s_sortHackCounter++),
      spanDuration(spanDuration),
      pixelLength(pixelLength),
      repeats(repeats),
      scoringTimes(std::move(scoringTimes)) {
	if (type != TYPE::SLIDER || !rova_stars_quorin_angles_sliders.getBool() || controlPoints.size() < 2) return;
	// One block for the path's head and the travel path's points, allocated once.
	if (calculateCurveInConstructor) {
		// The path's positions are read again after the construction (the stacking reads the
		// unstacked ends, the rating the travel path once the stack is known), so what they are read
		// from is kept: for a chain its few resampled points, for an arc its figures. The flattened
		// pieces, the curve's drawing lists and copies are never needed.
		RovaSliderCurvePath &path = threadPath();
		path.build(curveType, controlPoints, pixelLength, rova_stars_slider_curve_points_separation.getFloat());
		pathHeadPoints = static_cast<uint32_t>(path.keptSize());
		pathPoints.resize(pathHeadPoints + this->scoringTimes.size());
		const RovaKeptSliderPath kept = path.keep(std::span<Vector2>(pathPoints).first(pathHeadPoints));
		keptPathKind = kept.arc ? KEPT_PATH::ARC : KEPT_PATH::CHAIN;
		keptPathSteps = kept.steps;
		keptPathShift = 0.0f;
	} else {
		scheduledCurveAlloc = true;
		pathHeadPoints = static_cast<uint32_t>(controlPoints.size());
		pathPoints.resize(controlPoints.size() + this->scoringTimes.size());
		std::copy(controlPoints.begin(), controlPoints.end(), pathPoints.begin());
	}
}

RovaDifficultyHitObject::RovaDifficultyHitObject(RovaDifficultyHitObject &&other) noexcept { *this = std::move(other); }

RovaDifficultyHitObject &RovaDifficultyHitObject::operator=(RovaDifficultyHitObject &&other) noexcept {
	if (this == &other) return *this;
	pos = other.pos;
	time = other.time;
	endTime = other.endTime;
	stack = other.stack;
	type = other.type;
	curveType = other.curveType;
	keptPathKind = other.keptPathKind;
	scheduledCurveAlloc = other.scheduledCurveAlloc;
	keptPathStacked = other.keptPathStacked;
	hasTravelPath = other.hasTravelPath;
	originalPos = other.originalPos;
	sortHack = other.sortHack;
	spanDuration = other.spanDuration;
	pixelLength = other.pixelLength;
	repeats = other.repeats;
	if (other.hasKeptPath())
		keptPathShift = other.keptPathShift;
	else
		scheduledCurveAllocStackOffset = other.scheduledCurveAllocStackOffset;
	scoringTimes = std::move(other.scoringTimes);
	// The kept path and the travel path's points stay where they are: the block moves over whole.
	pathPoints = std::move(other.pathPoints);
	pathHeadPoints = other.pathHeadPoints;
	keptPathSteps = other.keptPathSteps;
	travelTail = other.travelTail;
	travelCursorEnd = other.travelCursorEnd;

	other.hasTravelPath = false;
	other.scheduledCurveAlloc = false;
	other.keptPathKind = KEPT_PATH::NONE;
	other.scoringTimes.clear();
	other.pathPoints.clear();
	other.pathHeadPoints = 0;
	other.scheduledCurveAllocStackOffset = 0.0f;  // what a record without a kept path holds
	return *this;
}

RovaKeptSliderPath RovaDifficultyHitObject::keptPath() const {
	return RovaKeptSliderPath{keptPathKind == KEPT_PATH::ARC, keptPathSteps, std::span<const Vector2>(pathPoints).first(pathHeadPoints)};
}

void RovaDifficultyHitObject::updateStackPosition(float stackOffset) {
	hasTravelPath = false;
	const float shift = static_cast<float>(stack) * stackOffset;
	pos = originalPos - Vector2(shift, shift);
	// A kept path reads its shift, every other record the offset (see keptPathShift).
	if (hasKeptPath())
		stackKeptPath(shift);
	else
		scheduledCurveAllocStackOffset = stackOffset;
}

void RovaDifficultyHitObject::restackCurve(float stackOffset) {
	hasTravelPath = false;
	if (hasKeptPath()) stackKeptPath(static_cast<float>(stack) * stackOffset);
}

void RovaDifficultyHitObject::stackKeptPath(float shift) {
	keptPathStacked = true;
	keptPathShift = shift;
}

void RovaDifficultyHitObject::buildPendingCurve() {
	// A record has either its kept path or its pending control points, never both (the
	// constructor keeps one of them, and a move hands both on as they are): one with a kept path
	// takes its travel path through takeTravelPath.
	if (!scheduledCurveAlloc || hasTravelPath) return;
	// The few points read are worked out along the path itself; nothing of it is kept.
	RovaSliderCurvePath &path = threadPath();
	const std::span<Vector2> out = travelPointsRoom();
	path.build(curveType, std::span<const Vector2>(pathPoints).first(pathHeadPoints), pixelLength,
	           rova_stars_slider_curve_points_separation.getFloat());
	const float shift = static_cast<float>(stack) * scheduledCurveAllocStackOffset;
	takeTravelPathOf(*this, out, [&](float t) { return path.pointAt(t, shift); });
}

bool RovaDifficultyHitObject::takeTravelPath() {
	if (hasTravelPath) return true;
	if (!hasKeptPath()) return false;
	const std::span<Vector2> out = travelPointsRoom();
	takeTravelPathOf(*this, out, [this](float t) { return keptPathPointAt(t); });
	return true;
}

Vector2 RovaDifficultyHitObject::keptPathPointAt(float t) const {
	if (!hasKeptPath()) return pos;
	const RovaKeptSliderPath kept = keptPath();
	return keptPathStacked ? kept.pointAt(t, keptPathShift) : kept.originalPointAt(t);
}

Vector2 RovaDifficultyHitObject::getOriginalRawPosAt(int32_t atTime) const {
	if (type != TYPE::SLIDER || !hasKeptPath()) return originalPos;

	float t;
	if (atTime <= time)
		t = 0.0f;
	else if (atTime < endTime)
		t = getSliderProgress(atTime, false);
	else
		t = repeats % 2 != 0 ? 1.0f : 0.0f;
	return keptPath().originalPointAt(t);
}

float RovaDifficultyHitObject::getSliderProgress(int32_t atTime, bool raw) const {
	// A span without duration has no progress to measure.
	if (!(spanDuration > 0.0f)) return 0.0f;
	const float p = static_cast<float>(static_cast<int64_t>(atTime) - time) / spanDuration;
	if (raw) return p;
	const float f = std::floor(p);
	const bool even = std::fmod(f, 2.0f) == 0.0f;
	return even ? p - f : f + 1.0f - p;
}
