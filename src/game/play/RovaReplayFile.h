// Replays: the frames a play records, their text form and its LZMA-alone compression (the form of
// own replay files and of the replay a submission carries), the reader of the main client's
// replay files, and the beatmap values a legacy mod mask plays with.
//
// Everything here is a free function without state. Loading and watching the replay of a stored
// score needs the score record, which holds frames itself, so those functions live beside the
// record's header in play/RovaReplayScores.h (same scope).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RovaReplayFile {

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
	uint8_t keys = 0;  // KEYS bits
};

// What a legacy mod mask makes of a beatmap's values.
struct BeatmapValues {
	float AR = 0.0f;
	float CS = 0.0f;
	float OD = 0.0f;
	float HP = 0.0f;
	float speedMultiplier = 1.0f;
	float difficultyMultiplier = 1.0f;
	float csDifficultyMultiplier = 1.0f;
};

// One replay file of the main client, in file order; only the frames are used afterwards.
struct LegacyReplay {
	uint8_t gameMode = 0;
	uint32_t version = 0;
	std::string beatmapMD5;
	std::string playerName;
	std::string replayMD5;
	uint16_t num300s = 0;
	uint16_t num100s = 0;
	uint16_t num50s = 0;
	uint16_t numGekis = 0;
	uint16_t numKatus = 0;
	uint16_t numMisses = 0;
	int32_t score = 0;
	uint16_t comboMax = 0;
	bool perfect = false;
	uint32_t mods = 0;
	std::string lifeBarGraph;
	uint64_t timestamp = 0;  // the file's 100-ns ticks divided by 10
	std::vector<Frame> frames;
};

// The delta of the entry that ends every replay text.
constexpr int64_t END_FRAME_DELTA = -12345;
// Limits on what a compressed replay from outside may cost: the decoder's memory and the length
// of the text it produces. Past either the replay has no frames.
constexpr uint64_t DECODER_MEMORY_LIMIT = 64ull * 1024 * 1024;
constexpr size_t TEXT_SIZE_LIMIT = 64u * 1024 * 1024;

// The replay text: "delta|x|y|keys," per frame (x and y with four decimals), then the end frame
// "-12345|0.0000|0.0000|0,".
std::string framesToText(const std::vector<Frame> &frames);

// The frames of a replay text: every comma-terminated entry but the end frame. An entry that
// lacks a value or has a non-finite coordinate is skipped; keys keep their four bits; the times
// are the running 32-bit sum of the deltas.
std::vector<Frame> textToFrames(std::string text);

// Compresses the replay text of the frames (LZMA-alone, preset 6). On success *outData is a
// malloc'd buffer the caller frees and *outSize its length; on failure null and 0.
void compressFrames(const std::vector<Frame> &frames, uint8_t **outData, int *outSize);
// The same into a vector; empty on failure.
std::vector<uint8_t> compressFrames(const std::vector<Frame> &frames);

// The frames of a compressed replay; none when size <= 0, on any decoding error, for a stream
// that stops before its end, or past the limits above.
std::vector<Frame> decompressFrames(const void *data, int size);

// Reads a replay file of the main client; frames only for game mode 0 and a complete replay.
LegacyReplay readLegacyReplay(const void *data, int size);

// The values a beatmap plays with under a legacy mod mask (HR, EZ, HT, DT/NC).
BeatmapValues getBeatmapValuesForModsLegacy(uint32_t modsLegacy, float AR, float CS, float OD, float HP);

}  // namespace RovaReplayFile
