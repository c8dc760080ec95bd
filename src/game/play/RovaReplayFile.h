// Replays: the frame a play records and a stored score carries.
//
// Only the frame type lives here for now; compressing, reading and watching replays join this
// class with the replay code (until then the score database writes no replay files).
#pragma once

#include <cstdint>

class RovaReplayFile {
public:
	// Game-key bits of a frame; a keyboard key sets its mouse bit too (K1 with M1, K2 with M2).
	enum KEYS : uint8_t {
		M1 = 1,
		M2 = 2,
		K1 = 4,
		K2 = 8,
	};

	struct Frame {
		int64_t time = 0;   // music time in ms: the running sum of the deltas
		int64_t delta = 0;  // ms since the previous frame
		float x = 0.0f;     // cursor in playfield units (512 x 384)
		float y = 0.0f;
		uint8_t keys = 0;   // KEYS bits
	};
};
