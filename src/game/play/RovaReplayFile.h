// Replays: the frame a play records and a stored score carries.
//
// Only the frame type and the played values of a mod mask live here for now; compressing, reading
// and watching replays join this class with the replay code (until then the score database writes
// no replay files).
#pragma once

#include <algorithm>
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

	// A difficulty's values as played with a legacy mod mask.
	struct BeatmapValues {
		float AR = 5.0f;
		float CS = 5.0f;
		float OD = 5.0f;
		float HP = 5.0f;
		float speedMultiplier = 1.0f;
		float difficultyMultiplier = 1.0f;
		float csDifficultyMultiplier = 1.0f;
	};

	// Hard rock scales AR, OD and HP by 1.4 and CS by 1.3; easy (which wins) halves all four; the
	// results stay within 0..10. Double time and nightcore play at 1.5, half time at 0.75.
	static BeatmapValues getBeatmapValuesForModsLegacy(uint32_t modsLegacy, float AR, float CS, float OD, float HP) {
		BeatmapValues v;
		v.speedMultiplier = (modsLegacy & 0x240) != 0 ? 1.5f : ((modsLegacy & 0x100) != 0 ? 0.75f : 1.0f);
		v.AR = AR;
		v.CS = CS;
		v.OD = OD;
		v.HP = HP;
		if ((modsLegacy & 0x10) != 0) {
			v.AR = AR * 1.4f;
			v.CS = CS * 1.3f;
			v.OD = OD * 1.4f;
			v.HP = HP * 1.4f;
			v.difficultyMultiplier = 1.4f;
			v.csDifficultyMultiplier = 1.3f;
		}
		if ((modsLegacy & 0x2) != 0) {
			v.AR = AR * 0.5f;
			v.CS = CS * 0.5f;
			v.OD = OD * 0.5f;
			v.HP = HP * 0.5f;
			v.difficultyMultiplier = 0.5f;
			v.csDifficultyMultiplier = 0.5f;
		}
		v.AR = std::clamp(v.AR, 0.0f, 10.0f);
		v.CS = std::clamp(v.CS, 0.0f, 10.0f);
		v.OD = std::clamp(v.OD, 0.0f, 10.0f);
		v.HP = std::clamp(v.HP, 0.0f, 10.0f);
		return v;
	}
};
