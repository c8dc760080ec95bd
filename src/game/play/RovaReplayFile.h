// Replays: the frames of a recorded play.
//
// Only the frame record so far, which the live replay and the watched replay of a play share; the
// replay file's reading, writing and compression come with the replay issue, which extends this
// class.
#pragma once

#include <cstdint>

class RovaReplayFile {
public:
	// One frame: the time on the judging clock (ms), the time since the previous frame, the
	// cursor in playfield coordinates and the game-key bits (M1 1, M2 2, K1 4, K2 8).
	struct Frame {
		int64_t time = 0;
		int delta = 0;
		float x = 0.0f, y = 0.0f;
		uint8_t keys = 0;
	};
};
