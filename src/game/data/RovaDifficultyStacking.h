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
#include <vector>

#include "data/RovaDifficultyHitObject.h"

// Stacks the time-sorted records in place and moves each stacked one by its stack level times
// the stack offset of CS. False (records partly stacked) when the dead flag was set.
bool stackDifficultyObjects(std::vector<RovaDifficultyHitObject> &objects, int version, float AR, float CS, float stackLeniency,
                            const std::atomic<bool> &dead);
