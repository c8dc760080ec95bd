// Replay text, its LZMA-alone compression, the main client's replay files and the beatmap values
// of a legacy mod mask.
//
// A compressed replay comes from outside (downloads, the main client's files), so the decoder
// runs under a memory limit and the text it produces under a length limit, and a stream must
// reach its end marker to count: a cut-off download gives no frames rather than a shorter replay.
#include "play/RovaReplayFile.h"

#include <lzma.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine.h"
#include "data/Packet.h"
#include "play/RovaScore.h"

namespace RovaReplayFile {

namespace {

constexpr uint32_t LZMA_PRESET = 6;
constexpr size_t DECODE_STEP = 512;
constexpr const char *END_FRAME_TEXT = "-12345|0.0000|0.0000|0,";

void appendFixed4(std::string &out, float value) {
	char buffer[64];
	const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 4);
	if (result.ec == std::errc()) {
		out.append(buffer, result.ptr);
		return;
	}
	// Values too long for the buffer cannot come from a playfield; write what printf would.
	const int n = std::snprintf(buffer, sizeof(buffer), "%.4f", static_cast<double>(value));
	if (n > 0) out.append(buffer, static_cast<size_t>(std::min(n, static_cast<int>(sizeof(buffer)) - 1)));
}

// One entry as "%lld|%f|%f|%hhu" reads it, without the scanf machinery for the usual form;
// anything the quick reading does not take whole goes to sscanf itself.
bool parseEntry(const char *entry, const char *end, long long &delta, float &x, float &y, unsigned char &keys) {
	const auto quick = [&]() {
		const char *p = entry;
		auto r = std::from_chars(p, end, delta);
		if (r.ec != std::errc() || r.ptr == end || *r.ptr != '|') return false;
		r = std::from_chars(r.ptr + 1, end, x);
		if (r.ec != std::errc() || r.ptr == end || *r.ptr != '|') return false;
		r = std::from_chars(r.ptr + 1, end, y);
		if (r.ec != std::errc() || r.ptr == end || *r.ptr != '|') return false;
		unsigned value = 0;
		r = std::from_chars(r.ptr + 1, end, value);
		if (r.ec != std::errc()) return false;
		keys = static_cast<unsigned char>(value);
		return true;
	};
	if (entry != end && *entry != '+' && *entry != ' ' && quick()) return true;
	return std::sscanf(entry, "%lld|%f|%f|%hhu", &delta, &x, &y, &keys) == 4;
}

}  // namespace

// ---- text ---------------------------------------------------------------------------------------

std::string framesToText(const std::vector<Frame> &frames) {
	std::string text;
	text.reserve(frames.size() * 24 + 32);
	char number[32];
	for (const Frame &frame : frames) {
		auto result = std::to_chars(number, number + sizeof(number), frame.delta);
		text.append(number, result.ptr);
		text += '|';
		appendFixed4(text, frame.x);
		text += '|';
		appendFixed4(text, frame.y);
		text += '|';
		result = std::to_chars(number, number + sizeof(number), static_cast<unsigned>(frame.keys));
		text.append(number, result.ptr);
		text += ',';
	}
	text += END_FRAME_TEXT;
	return text;
}

std::vector<Frame> textToFrames(std::string text) {
	std::vector<Frame> frames;
	// The running time is a 32-bit sum of the deltas, wrapping as the format's readers do.
	uint32_t runningTime = 0;
	size_t start = 0;
	for (size_t comma = text.find(','); comma != std::string::npos; start = comma + 1, comma = text.find(',', start)) {
		text[comma] = '\0';
		long long delta = 0;
		float x = 0.0f;
		float y = 0.0f;
		unsigned char keys = 0;
		if (!parseEntry(text.data() + start, text.data() + comma, delta, x, y, keys)) continue;
		if (delta == END_FRAME_DELTA) continue;
		if (!std::isfinite(x) || !std::isfinite(y)) continue;
		runningTime += static_cast<uint32_t>(static_cast<uint64_t>(delta));
		const int32_t time = static_cast<int32_t>(runningTime);
		frames.push_back({time, delta, x, y, static_cast<uint8_t>(keys & 0x0F)});
	}
	return frames;
}

// ---- compression --------------------------------------------------------------------------------

void compressFrames(const std::vector<Frame> &frames, uint8_t **outData, int *outSize) {
	*outData = nullptr;
	*outSize = 0;

	lzma_options_lzma options;
	lzma_stream stream = LZMA_STREAM_INIT;
	lzma_ret ret = lzma_lzma_preset(&options, LZMA_PRESET) ? LZMA_OPTIONS_ERROR : lzma_alone_encoder(&stream, &options);
	if (ret != LZMA_OK) {
		Engine::debugLog("Failed to initialize lzma encoder: error %d\n", static_cast<int>(ret));
		lzma_end(&stream);
		return;
	}

	const std::string text = framesToText(frames);
	size_t capacity = std::max<size_t>(text.size(), 64);
	auto *buffer = static_cast<uint8_t *>(std::malloc(capacity));
	if (buffer == nullptr) {
		lzma_end(&stream);
		return;
	}

	stream.next_in = reinterpret_cast<const uint8_t *>(text.data());
	stream.avail_in = text.size();
	stream.next_out = buffer;
	stream.avail_out = capacity;
	for (;;) {
		ret = lzma_code(&stream, LZMA_FINISH);
		if (ret != LZMA_OK || stream.avail_out > 0) break;
		// The output is full: double it and go on behind what was written.
		const size_t produced = capacity;
		auto *grown = static_cast<uint8_t *>(std::realloc(buffer, capacity * 2));
		if (grown == nullptr) {
			ret = LZMA_MEM_ERROR;
			break;
		}
		buffer = grown;
		capacity *= 2;
		stream.next_out = buffer + produced;
		stream.avail_out = capacity - produced;
	}

	const size_t size = capacity - stream.avail_out;
	lzma_end(&stream);
	if (ret != LZMA_STREAM_END || size > static_cast<size_t>(INT_MAX)) {
		Engine::debugLog("Error while compressing replay: error %d\n", static_cast<int>(ret));
		std::free(buffer);
		return;
	}
	*outData = buffer;
	*outSize = static_cast<int>(size);
}

std::vector<uint8_t> compressFrames(const std::vector<Frame> &frames) {
	uint8_t *data = nullptr;
	int size = 0;
	compressFrames(frames, &data, &size);
	std::vector<uint8_t> bytes(data, data + size);
	std::free(data);
	return bytes;
}

std::vector<Frame> decompressFrames(const void *data, int size) {
	if (data == nullptr || size <= 0) return {};

	lzma_stream stream = LZMA_STREAM_INIT;
	lzma_ret ret = lzma_alone_decoder(&stream, DECODER_MEMORY_LIMIT);
	if (ret != LZMA_OK) {
		Engine::debugLog("Failed to init lzma library (%d).\n", static_cast<int>(ret));
		lzma_end(&stream);
		return {};
	}

	std::string text;
	uint8_t out[DECODE_STEP];
	stream.next_in = static_cast<const uint8_t *>(data);
	stream.avail_in = static_cast<size_t>(size);
	// Until the end marker: an input that runs out first makes the decoder report a buffer
	// error on the next call, which ends the loop as an error.
	do {
		stream.next_out = out;
		stream.avail_out = sizeof(out);
		ret = lzma_code(&stream, LZMA_FINISH);
		text.append(reinterpret_cast<const char *>(out), sizeof(out) - stream.avail_out);
		if (text.size() > TEXT_SIZE_LIMIT) ret = LZMA_MEMLIMIT_ERROR;
	} while (ret == LZMA_OK);
	lzma_end(&stream);

	if (ret != LZMA_STREAM_END) {
		Engine::debugLog("Decompression error (%d).\n", static_cast<int>(ret));
		return {};
	}
	return textToFrames(std::move(text));
}

// ---- the main client's replay files ---------------------------------------------------------------

LegacyReplay readLegacyReplay(const void *data, int size) {
	LegacyReplay replay;
	if (data == nullptr || size <= 0) return replay;
	// The reader only reads; the cast lends the bytes to the Packet's cursor.
	Packet packet;
	packet.memory = static_cast<uint8_t *>(const_cast<void *>(data));
	packet.size = static_cast<uint32_t>(size);

	replay.gameMode = read_u8(&packet);
	if (replay.gameMode != 0) {
		Engine::debugLog("Replay has unexpected gamemode %d!\n", static_cast<int>(replay.gameMode));
		return replay;
	}
	replay.version = read_u32(&packet);
	replay.beatmapMD5 = read_stdstring(&packet);
	replay.playerName = read_stdstring(&packet);
	replay.replayMD5 = read_stdstring(&packet);
	replay.num300s = read_u16(&packet);
	replay.num100s = read_u16(&packet);
	replay.num50s = read_u16(&packet);
	replay.numGekis = read_u16(&packet);
	replay.numKatus = read_u16(&packet);
	replay.numMisses = read_u16(&packet);
	replay.score = static_cast<int32_t>(read_u32(&packet));
	replay.comboMax = read_u16(&packet);
	replay.perfect = read_u8(&packet) != 0;
	replay.mods = read_u32(&packet);
	replay.lifeBarGraph = read_stdstring(&packet);
	replay.timestamp = read_u64(&packet) / 10;
	const int32_t length = static_cast<int32_t>(read_u32(&packet));
	if (packet_overrun(&packet) || length <= 0) return replay;

	// A file shorter than the length it states holds a broken replay.
	const uint32_t remaining = packet.size - packet.pos;
	if (static_cast<uint32_t>(length) > remaining) {
		Engine::debugLog("Replay holds %u of its %d compressed bytes.\n", remaining, length);
		return replay;
	}
	replay.frames = decompressFrames(packet.memory + packet.pos, length);
	return replay;
}

// ---- legacy mod values ------------------------------------------------------------------------------

BeatmapValues getBeatmapValuesForModsLegacy(uint32_t modsLegacy, float AR, float CS, float OD, float HP) {
	const auto has = [modsLegacy](uint32_t bits) { return (modsLegacy & bits) != 0; };
	BeatmapValues values;
	values.speedMultiplier = has(LEGACY_MOD_HALFTIME) ? 0.75f : 1.0f;
	if (has(LEGACY_MOD_DOUBLETIME | LEGACY_MOD_NIGHTCORE)) values.speedMultiplier = 1.5f;

	values.AR = AR;
	values.CS = CS;
	values.OD = OD;
	values.HP = HP;
	if (has(LEGACY_MOD_HARDROCK)) {
		values.AR = AR * 1.4f;
		values.CS = CS * 1.3f;
		values.OD = OD * 1.4f;
		values.HP = HP * 1.4f;
		values.difficultyMultiplier = 1.4f;
		values.csDifficultyMultiplier = 1.3f;
	}
	// Easy replaces Hard Rock: both together halve the file's values.
	if (has(LEGACY_MOD_EASY)) {
		values.AR = AR * 0.5f;
		values.CS = CS * 0.5f;
		values.OD = OD * 0.5f;
		values.HP = HP * 0.5f;
		values.difficultyMultiplier = 0.5f;
		values.csDifficultyMultiplier = 0.5f;
	}
	for (float *value : {&values.AR, &values.CS, &values.OD, &values.HP}) *value = std::clamp(*value, 0.0f, 10.0f);
	return values;
}

}  // namespace RovaReplayFile
