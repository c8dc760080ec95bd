// The demo songs: a rhythm track synthesised from a set's tempo description.
#pragma once

#include <vector>

#include "AssetGen.h"

namespace AssetGen {

// The song's parts, in beats from the first beat; the beatmaps follow the same plan.
struct SongPlan {
	int introBeats;       // pads and hats only: the lead-in before the first object
	int partABeats;       // full groove
	int breakdownBeats;   // pads only: the break of the beatmaps
	int partBBeats;       // full groove with a lead
	int outroBeats;       // pads fading out
	int totalBeats() const { return introBeats + partABeats + breakdownBeats + partBBeats + outroBeats; }
};

SongPlan planOf(const DemoSet &set);
double beatLengthMS(const DemoSet &set);
// The first beat at offsetMS, then a tail of two seconds after the last beat.
std::vector<float> renderSong(const DemoSet &set, unsigned seed);

}  // namespace AssetGen
