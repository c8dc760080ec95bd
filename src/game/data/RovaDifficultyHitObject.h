// The compact per-object record of the difficulty calculation.
//
// The full beatmap load produces one record per hit object with its position already stacked and
// its times already divided by the playback speed. A slider record builds its path at
// construction and keeps only what the positions along it need (the resampled points of a chain,
// or an arc's figures: RovaKeptSliderPath), in its own block of points; when a beatmap has very
// many sliders the record keeps its control points instead, and the star rating works out the few
// points it reads along the path when it gets there. Either way no curve object is built. Records
// are held by value and moved, never copied: a block has exactly one owner.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Vectors.h"

struct RovaKeptSliderPath;

class RovaDifficultyHitObject {
public:
	enum class TYPE : uint8_t {
		INVALID = 0,
		CIRCLE = 1,
		SPINNER = 2,
		SLIDER = 3,
	};

	struct SLIDER_SCORING_TIME {
		enum class TYPE : uint8_t {
			TICK = 0,
			REPEAT = 1,
			END = 2,
		};
		TYPE type;
		int32_t time;
	};

	// A circle; its end time is its time.
	RovaDifficultyHitObject(TYPE type, Vector2 pos, int32_t time);
	// A spinner.
	RovaDifficultyHitObject(TYPE type, Vector2 pos, int32_t time, int32_t endTime);
	// A slider. With calculateCurveInConstructor the path is built now and kept; without, the
	// control points are kept and the star calculation reads the path from them when it gets there.
	RovaDifficultyHitObject(TYPE type, Vector2 pos, int32_t time, int32_t endTime, float spanDuration, char curveType,
	                        const std::vector<Vector2> &controlPoints, float pixelLength, std::vector<SLIDER_SCORING_TIME> scoringTimes,
	                        int32_t repeats, bool calculateCurveInConstructor);

	RovaDifficultyHitObject(RovaDifficultyHitObject &&other) noexcept;
	RovaDifficultyHitObject &operator=(RovaDifficultyHitObject &&other) noexcept;
	RovaDifficultyHitObject(const RovaDifficultyHitObject &) = delete;
	RovaDifficultyHitObject &operator=(const RovaDifficultyHitObject &) = delete;

	// pos = originalPos - stack x stackOffset on both axes; the kept path follows.
	void updateStackPosition(float stackOffset);
	// Only the kept path moved to the record's stack, the record's position left as it is.
	void restackCurve(float stackOffset);

	// Whether the path was built at construction and is kept (a slider of a map of few sliders).
	bool hasKeptPath() const { return keptPathKind != KEPT_PATH::NONE; }
	// Position at progress t on the kept path as stacked (the curve's pointAt); pos without one.
	Vector2 keptPathPointAt(float t) const;
	// Unstacked position at a time: along the kept path for a slider with one, else originalPos.
	Vector2 getOriginalRawPosAt(int32_t time) const;
	// Progress along the slider: raw, or folded back and forth over the spans.
	float getSliderProgress(int32_t time, bool raw) const;

	bool isSlider() const { return type == TYPE::SLIDER; }
	bool isSpinner() const { return type == TYPE::SPINNER; }
	bool isCircle() const { return type == TYPE::CIRCLE; }

	// What the star rating reads of a slider's stacked path: the tail, the position at the last
	// scoring time (where a lazily following cursor heads), and the position at each scoring time
	// (the tail for the end). Taken from the curve once, so a record rated under several mod sets,
	// or for every prefix of its map, reads the curve only the first time.
	struct TravelPath {
		Vector2 tail;
		Vector2 cursorEnd;
		// One point per scoring time, in the record's pathPoints (which move with the record). A view
		// of the record's block: read the path through its record, and keep no copy of it past a
		// move, a restack or the record's end.
		std::span<const Vector2> atScoringTimes;
	};

	// The travel path once taken (dropped when the stack moves), else none. The record keeps its
	// tail and cursor end; the points at the scoring times are the block's after its head.
	std::optional<TravelPath> travelPath() const {
		if (!hasTravelPath) return std::nullopt;
		// The points taken, one per scoring time (the block has room for as many, see travelPointsRoom).
		const size_t points = std::min(scoringTimes.size(), pathPoints.size() - pathHeadPoints);
		return TravelPath{travelTail, travelCursorEnd, std::span<const Vector2>(pathPoints).subspan(pathHeadPoints, points)};
	}

	// Takes the travel path from the kept path (true once it is there; false without one).
	bool takeTravelPath();
	// Takes the travel path along the pending control points' path (the star calculation's lazy
	// build), the same points a curve built from them would give; nothing without pending points,
	// or once the path is there. A map of many sliders so keeps none of its curves.
	void buildPendingCurve();

	// What the first pathHeadPoints of pathPoints hold: a path kept at construction (a chain's
	// resampled points or an arc, see RovaKeptSliderPath), or, with scheduledCurveAlloc, the
	// pending control points; none for a record without a path.
	enum class KEPT_PATH : uint8_t { NONE, CHAIN, ARC };

	// The fields are laid out by use, without padding: first what every object has and every pass
	// over the list reads (the load, the stacking), then a slider's own.
	Vector2 pos;
	int32_t time = 0;
	int32_t endTime = 0;
	int32_t stack = 0;
	TYPE type = TYPE::INVALID;
	char curveType = 0;
	KEPT_PATH keptPathKind = KEPT_PATH::NONE;
	bool scheduledCurveAlloc : 1 = false;  // the control points wait in the block
	// Whether the kept path is read stacked (by keptPathShift): as a curve, it is read as it was
	// built until a stacking moves it, by an offset of 0 too.
	bool keptPathStacked : 1 = false;
	bool hasTravelPath : 1 = false;  // travelTail, travelCursorEnd and the block's travel points are there
	Vector2 originalPos;
	uint64_t sortHack = 0;

	float spanDuration = 0.0f;
	float pixelLength = 0.0f;
	int32_t repeats = 0;
	// A record keeps either a path or its pending control points, never both, so the two share
	// their room: a kept path's shift on both axes once stacked (stack x stack offset), or the
	// stack offset last applied to pending points (the lazy build shifts them by stack x it).
	// hasKeptPath() tells which one the record holds.
	union {
		float scheduledCurveAllocStackOffset = 0.0f;
		float keptPathShift;
	};
	std::vector<SLIDER_SCORING_TIME> scoringTimes;
	// A slider's points in one block: its head (the kept path or the pending control points) and
	// after it the travel path's points at the scoring times, whose room the record gets at its
	// construction.
	std::vector<Vector2> pathPoints;
	uint32_t pathHeadPoints = 0;
	int32_t keptPathSteps = 0;  // of a chain's resampling
	Vector2 travelTail;
	Vector2 travelCursorEnd;

private:
	// The travel path's points in pathPoints, one per scoring time. Sized at construction for the
	// scoring times then; a list that changed since gets its room here (no path points into the
	// block while there is none to take).
	std::span<Vector2> travelPointsRoom() {
		const size_t size = pathHeadPoints + scoringTimes.size();
		if (pathPoints.size() != size) pathPoints.resize(size);
		return std::span<Vector2>(pathPoints).subspan(pathHeadPoints);
	}
	// The path kept in the block's head, and its stacking.
	RovaKeptSliderPath keptPath() const;
	void stackKeptPath(float shift);
};

// Two cache lines: a list of tens of thousands of records is walked several times by the load.
static_assert(sizeof(RovaDifficultyHitObject) == 128);
