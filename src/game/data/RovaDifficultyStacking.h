// Stacking of the difficulty records, as the game stacks its hit objects: objects on one spot
// within the stack time of each other are moved apart a little, up and to the left, so that the
// star calculation sees the distances a player sees.
//
// The rule walks each object back (file version 6 and later) or forward (earlier versions) over
// the objects within the stack time. On an ordinary map that is a handful of objects, and the walk
// goes object by object. Many objects at one time would make it compare every pair of them, so a
// walk that runs long goes on by jumps: a grid of the objects' spots finds the next object near a
// spot, and a tree over the times finds where the stack time runs out. The result is the same as
// the walk object by object.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "data/RovaDifficultyHitObject.h"

// What the stacking reads of each record, in lists of its own: the unstacked spots at its start
// and end, its kind, its times and its level. Gathered record by record as the records are made
// (each is at hand then, and its times not yet divided by the speed), so that the stacking never
// walks the records' list itself.
class RovaDifficultyStackingInput {
public:
	// What the walks read and write of an object.
	struct Object {
		int32_t time;
		int32_t endTime;
		int32_t stack;
		RovaDifficultyHitObject::TYPE type;

		bool isSlider() const { return type == RovaDifficultyHitObject::TYPE::SLIDER; }
		bool isSpinner() const { return type == RovaDifficultyHitObject::TYPE::SPINNER; }
		bool isCircle() const { return type == RovaDifficultyHitObject::TYPE::CIRCLE; }
	};

	void reserve(size_t count);
	// The next record of the list, as it is before the stacking (and before any speed).
	void add(const RovaDifficultyHitObject &o);

	std::vector<Vector2> pos, end;
	std::vector<Object> objects;
	bool cameStacked = false;  // some record had a level already
};

// Stacks the time-sorted records in place and moves each stacked one by its stack level times
// the stack offset of CS. False (records partly stacked) when the dead flag was set.
bool stackDifficultyObjects(std::vector<RovaDifficultyHitObject> &objects, int version, float AR, float CS, float stackLeniency,
                            const std::atomic<bool> &dead);
// The same, with what it reads of the records gathered already (one entry per record, in order).
bool stackDifficultyObjects(std::vector<RovaDifficultyHitObject> &objects, RovaDifficultyStackingInput input, int version, float AR,
                            float CS, float stackLeniency, const std::atomic<bool> &dead);
