// Replays: the frame text and how it is read back, the LZMA-alone codec with its limits against
// broken and hostile streams, the main client's replay files built with Packet around our own
// compressed frames, the values of a legacy mod mask, and the replay of a stored score found on
// disk by its paths.
#include <gtest/gtest.h>
#include <lzma.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "data/Packet.h"
#include "play/RovaReplayFile.h"
#include "play/RovaReplayScores.h"
#include "play/RovaScore.h"
#include "support/LibraryFiles.h"
#include "support/LibraryFixture.h"
#include "support/LogCapture.h"

namespace {

using RovaReplayFile::Frame;

std::vector<uint8_t> compress(const std::vector<Frame> &frames) { return RovaReplayFile::compressFrames(frames); }

// The bytes go in as pointer and signed length, so an empty vector reaches the decoder as length
// 0, which gives no frames.
std::vector<Frame> decompress(const std::vector<uint8_t> &bytes) {
	return RovaReplayFile::decompressFrames(bytes.data(), static_cast<int>(bytes.size()));
}

// Any text as an LZMA-alone stream, compressed by liblzma directly at a fast preset; `text` is
// repeated `repeat` times.
std::vector<uint8_t> lzmaAlone(const std::string &text, size_t repeat = 1) {
	// lzma_lzma_preset returns true on failure, hence EXPECT_FALSE. Preset 0 sets the encoder's
	// options, among them the dictionary size that ends up in the stream's header.
	lzma_options_lzma options;
	EXPECT_FALSE(lzma_lzma_preset(&options, 0));
	lzma_stream stream = LZMA_STREAM_INIT;
	EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
	std::vector<uint8_t> out(1 << 20);
	size_t produced = 0;
	// Drives the encoder until the action is done. LZMA_RUN stops with LZMA_OK once the input is
	// used up; LZMA_FINISH goes on while LZMA_OK says that output is still pending, and ends with
	// LZMA_STREAM_END.
	const auto run = [&](lzma_action action) {
		lzma_ret ret;
		do {
			// Room is made before the call because liblzma reports an error when it cannot make
			// progress. Resizing may move the buffer, so next_out is computed anew from `produced`
			// on each pass.
			if (produced == out.size()) out.resize(out.size() * 2);
			stream.next_out = out.data() + produced;
			stream.avail_out = out.size() - produced;
			ret = lzma_code(&stream, action);
			produced = out.size() - stream.avail_out;
		} while (ret == LZMA_OK && (stream.avail_in > 0 || (action == LZMA_FINISH)));
		return ret;
	};
	for (size_t i = 0; i < repeat; i++) {
		// The same buffer is fed again each round, so a text far larger than memory use would
		// suggest can be compressed without ever being built.
		stream.next_in = reinterpret_cast<const uint8_t *>(text.data());
		stream.avail_in = text.size();
		EXPECT_EQ(run(LZMA_RUN), LZMA_OK);
	}
	EXPECT_EQ(run(LZMA_FINISH), LZMA_STREAM_END);
	// The stream is a plain C struct with no destructor, so the encoder's memory has to be
	// released by hand.
	lzma_end(&stream);
	out.resize(produced);
	return out;
}

// Coordinates are compared exactly, which suits values that survive four decimals unchanged. A NaN
// would never compare equal.
bool sameFrame(const Frame &a, const Frame &b) {
	return a.time == b.time && a.delta == b.delta && a.x == b.x && a.y == b.y && a.keys == b.keys;
}

}  // namespace

// ---- text ---------------------------------------------------------------------------------------

TEST(RovaReplayText, FramesAreWrittenAsDeltaXYKeysThenTheEndFrame) {
	EXPECT_EQ(RovaReplayFile::framesToText({{16, 16, 0.5f, 10.0f, 5}}), "16|0.5000|10.0000|5,-12345|0.0000|0.0000|0,");
	EXPECT_EQ(RovaReplayFile::framesToText({}), "-12345|0.0000|0.0000|0,");
	// The frame's time is 0 but -3 is written: the text carries the delta and drops the time.
	// 383.99994 is cut to four decimals and becomes 383.9999.
	EXPECT_EQ(RovaReplayFile::framesToText({{0, -3, -1.25f, 383.99994f, 15}}), "-3|-1.2500|383.9999|15,-12345|0.0000|0.0000|0,");
}

TEST(RovaReplayText, EntriesThatCannotBeFramesAreSkippedAndTimesAreTheRunningSum) {
	struct Case {
		const char *name;
		std::string text;
		std::vector<Frame> frames;
	};
	// Some results traced: 10 then -4 gives the times 10 and 6; keys 53 is binary 110101, whose
	// low four bits are 5; 1e39 is beyond a float and becomes infinite; 4294967297 is 2^32 + 1, so
	// the time moves by 1 while the delta keeps its full value. The -12345 of an end frame is not
	// added to the sum, so the frame after it stands at 5 + 5 = 10.
	const std::vector<Case> cases = {
	    {"negative deltas go back", "10|1|2|1,-4|3|4|0,", {{10, 10, 1, 2, 1}, {6, -4, 3, 4, 0}}},
	    {"a missing value", "10|1|2,5|1|1|0,", {{5, 5, 1, 1, 0}}},
	    {"no number", "abc,5|1|1|0,", {{5, 5, 1, 1, 0}}},
	    {"non-finite coordinates", "5|nan|1|0,5|1|inf|0,5|1e39|1|0,5|1|1|0,", {{5, 5, 1, 1, 0}}},
	    {"keys keep four bits", "5|1|1|53,", {{5, 5, 1, 1, 5}}},
	    {"the end frame anywhere", "5|1|1|0,-12345|0|0|0,5|2|2|1,", {{5, 5, 1, 1, 0}, {10, 5, 2, 2, 1}}},
	    {"an entry without its comma", "5|1|1|0,7|1|1|0", {{5, 5, 1, 1, 0}}},
	    {"the 32-bit sum wraps", "2147483647|0|0|0,1|0|0|0,", {{2147483647, 2147483647, 0, 0, 0}, {INT32_MIN, 1, 0, 0, 0}}},
	    {"a delta past 32 bits adds its low half", "4294967297|0|0|0,", {{1, 4294967297LL, 0, 0, 0}}},
	};
	for (const Case &c : cases) {
		const std::vector<Frame> frames = RovaReplayFile::textToFrames(c.text);
		// Must be an ASSERT: the loop below indexes the expected frames by the size of the actual
		// ones.
		ASSERT_EQ(frames.size(), c.frames.size()) << c.name;
		for (size_t i = 0; i < frames.size(); i++) EXPECT_TRUE(sameFrame(frames[i], c.frames[i])) << c.name << " frame " << i;
	}
}

// ---- codec --------------------------------------------------------------------------------------

TEST(RovaReplayCodec, FramesRoundTripThroughTheCompressedForm) {
	// The coordinates are exact both in binary and in four decimals, so they can be compared with
	// EXPECT_EQ after the trip through text. The first frame's time, -1, disagrees with its delta
	// on purpose.
	const std::vector<Frame> frames = {{-1, 0, 256, -500, 0}, {-1, -1, 256, -500, 0}, {15, 16, 0.5f, 10, 5}, {33, 18, 511.25f, 383.5f, 10},
	                                   {20, -13, 12, 13, 1},  {20, 0, 12, 13, 0}};
	const std::vector<uint8_t> bytes = compress(frames);
	// The header is 13 bytes: one for the properties, four for the dictionary size, eight for the
	// uncompressed size. The check also guards the read of bytes[0].
	ASSERT_GE(bytes.size(), 13u);  // at least the container's header
	// The properties byte is (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 = 0x5D.
	EXPECT_EQ(bytes[0], 0x5D);     // lc 3, lp 0, pb 2: preset 6's literal and position bits

	const std::vector<Frame> back = decompress(bytes);
	ASSERT_EQ(back.size(), frames.size());
	// Times come back as the running sum of the deltas, whatever the frames held.
	const int64_t times[] = {0, -1, 15, 33, 20, 20};
	// The deltas 0, -1, 16, 18, -13, 0 add up to 0, -1, 15, 33, 20, 20, so the first frame, stored
	// with time -1, returns with 0.
	for (size_t i = 0; i < back.size(); i++) {
		EXPECT_EQ(back[i].time, times[i]) << i;
		EXPECT_EQ(back[i].delta, frames[i].delta) << i;
		EXPECT_EQ(back[i].x, frames[i].x) << i;
		EXPECT_EQ(back[i].y, frames[i].y) << i;
		EXPECT_EQ(back[i].keys, frames[i].keys) << i;
	}
}

TEST(RovaReplayCodec, AnEmptyListIsTheEndFrameAloneAndComesBackAsNoFrames) {
	uint8_t *data = nullptr;
	int size = 0;
	// This overload hands back a raw buffer through its out parameters. The caller owns it and
	// must release it with std::free, not delete.
	RovaReplayFile::compressFrames({}, &data, &size);
	ASSERT_NE(data, nullptr);
	EXPECT_GT(size, 0);
	EXPECT_TRUE(RovaReplayFile::decompressFrames(data, size).empty());
	std::free(data);
	// Our stream and one made by liblzma of the same text decode alike.
	EXPECT_TRUE(decompress(lzmaAlone("-12345|0.0000|0.0000|0,")).empty());
	// The end frame adds no entry of its own, so two entries in the text make one frame.
	EXPECT_EQ(decompress(lzmaAlone("16|0.5000|10.0000|5,-12345|0.0000|0.0000|0,")).size(), 1u);
}

TEST(RovaReplayCodec, NoInputStartsNoDecoder) {
	LogCapture log;
	// A real address, so that the sizes 0 and -5 are refused for themselves and not because of a
	// null pointer. The third call turns it round: a positive size with no data.
	const uint8_t byte = 0;
	EXPECT_TRUE(RovaReplayFile::decompressFrames(&byte, 0).empty());
	EXPECT_TRUE(RovaReplayFile::decompressFrames(&byte, -5).empty());
	EXPECT_TRUE(RovaReplayFile::decompressFrames(nullptr, 10).empty());
	EXPECT_EQ(log.text(), "");
}

TEST(RovaReplayCodec, BrokenAndHostileStreamsGiveNoFramesAndTheLogLine) {
	std::vector<Frame> frames;
	for (int i = 0; i < 2000; i++) frames.push_back({0, 16, static_cast<float>(i % 512), static_cast<float>(i % 384), static_cast<uint8_t>(i & 15)});
	const std::vector<uint8_t> good = compress(frames);
	// The intact stream has to decode in full first; otherwise the broken copies below could come
	// back empty for some unrelated reason.
	ASSERT_EQ(decompress(good).size(), frames.size());

	// Nearly all the frames lie before the cut, yet the result must be empty: a stream that does
	// not end properly yields nothing rather than its readable part.
	std::vector<uint8_t> cut(good.begin(), good.end() - 8);
	std::vector<uint8_t> garbage(good.size(), 0xAB);
	std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 13);
	// The same stream with a header that asks for a 1 GiB dictionary.
	std::vector<uint8_t> bigDictionary = good;
	const uint32_t dictionary = 1u << 30;
	// The dictionary size sits in header bytes 1 to 4, low byte first. 1 << 30 is 0x40000000, so
	// the bytes become 0, 0, 0, 0x40 while the payload stays as it was.
	for (int i = 0; i < 4; i++) bigDictionary[1 + i] = static_cast<uint8_t>(dictionary >> (8 * i));
	// A tiny stream that expands past the text limit: one long run of a single entry.
	std::string run;
	while (run.size() < (1u << 20)) run += "1|0.0000|0.0000|0,";
	// The division rounds down, so one more repeat already passes the limit and the second adds a
	// margin.
	const std::vector<uint8_t> bomb = lzmaAlone(run, RovaReplayFile::TEXT_SIZE_LIMIT / run.size() + 2);
	// The compressed form stays under 1 MiB, so the input itself is small and it is the expanded
	// text that breaks the limit.
	EXPECT_LT(bomb.size(), 1u << 20);

	const struct {
		const char *name;
		// A reference, not a copy: the vectors above must outlive this table.
		const std::vector<uint8_t> &bytes;
	} cases[] = {{"cut before its end", cut}, {"garbage", garbage}, {"header only", headerOnly}, {"dictionary over the limit", bigDictionary},
	             {"text over the limit", bomb}};
	for (const auto &c : cases) {
		std::string logged;
		bool empty = false;
		{
			// The capture has a scope of its own and its text is copied out before it closes, so
			// the expectations run with no capture active.
			LogCapture log;
			empty = decompress(c.bytes).empty();
			logged = log.text();
		}
		EXPECT_TRUE(empty) << c.name;
		EXPECT_NE(logged.find("Decompression error ("), std::string::npos) << c.name << ": " << logged;
	}
}

// ---- the main client's replay files ---------------------------------------------------------------

namespace {

// Builds a replay file field by field in the order readLegacyReplay reads them. The defaults give
// an intact file; the test tables fill the members by position, so their order matters.
struct LegacyFile {
	uint8_t mode = 0;
	int32_t statedLength = INT32_MIN;  // INT32_MIN: the real length
	// Cuts the compressed data short without touching the stated length, which is how a truncated
	// file is made. SIZE_MAX keeps all of it.
	size_t keepBytes = SIZE_MAX;

	std::string bytes(const std::vector<uint8_t> &compressed) const {
		Packet p;
		write_u8(&p, mode);
		write_u32(&p, 20240101);
		write_string(&p, "0123456789abcdef0123456789abcdef");
		write_string(&p, "Alice");
		write_string(&p, "fedcba9876543210fedcba9876543210");
		// Six 16-bit counts in file order, the 300s first and the misses last. All differ, so a
		// swapped field would show.
		for (const uint16_t count : {300, 20, 5, 40, 10, 2}) write_u16(&p, count);
		write_u32(&p, 1234567);
		write_u16(&p, 321);
		write_u8(&p, 1);
		write_u32(&p, 0x48);
		write_string(&p, "0|1,1000|0.5,");
		write_u64(&p, 638000000000000000ull);
		// The stated length is written as its 32-bit pattern, so -2 goes out as 0xFFFFFFFE and
		// tests that the reader treats the field as signed.
		write_u32(&p, static_cast<uint32_t>(statedLength != INT32_MIN ? statedLength : static_cast<int32_t>(compressed.size())));
		write_bytes(&p, compressed.data(), std::min(keepBytes, compressed.size()));
		return takeBytes(p);
	}
};

RovaReplayFile::LegacyReplay readLegacy(const std::string &bytes) { return RovaReplayFile::readLegacyReplay(bytes.data(), static_cast<int>(bytes.size())); }

// The times are left at 0 because the text does not carry them; reading back sums the deltas to 0,
// -1, 15 and 31.
const std::vector<Frame> FRAMES = {{0, 0, 256, -500, 0}, {0, -1, 256, -500, 0}, {0, 16, 100, 100, 5}, {0, 16, 110, 100, 0}};

}  // namespace

TEST(RovaReplayLegacy, AReplayFileGivesItsFieldsAndFrames) {
	// Passing through the writer above and the real compressor checks the field order and the
	// frame decoding together.
	const RovaReplayFile::LegacyReplay replay = readLegacy(LegacyFile().bytes(compress(FRAMES)));
	EXPECT_EQ(replay.version, 20240101u);
	EXPECT_EQ(replay.beatmapMD5, "0123456789abcdef0123456789abcdef");
	EXPECT_EQ(replay.playerName, "Alice");
	EXPECT_EQ(replay.num300s, 300);
	EXPECT_EQ(replay.numMisses, 2);
	EXPECT_EQ(replay.score, 1234567);
	EXPECT_EQ(replay.comboMax, 321);
	EXPECT_TRUE(replay.perfect);
	EXPECT_EQ(replay.mods, 0x48u);
	EXPECT_EQ(replay.lifeBarGraph, "0|1,1000|0.5,");
	EXPECT_EQ(replay.timestamp, 63800000000000000ull);
	ASSERT_EQ(replay.frames.size(), FRAMES.size());
	EXPECT_EQ(replay.frames[2].x, 100.0f);
	EXPECT_EQ(replay.frames[2].keys, 5);
}

TEST(RovaReplayLegacy, FilesThatCannotHoldAReplayGiveNoFrames) {
	const std::vector<uint8_t> compressed = compress(FRAMES);
	struct Case {
		const char *name;
		LegacyFile file;
		const char *logLine;
	};
	// Each row gives mode, stated length and bytes kept. The third row states 0 and also writes no
	// data; the fourth keeps all the data, so the negative length alone has to stop the read.
	const Case cases[] = {
	    {"game mode 1", {1, INT32_MIN, SIZE_MAX}, "Replay has unexpected gamemode 1!"},
	    {"shorter than its stated length", {0, INT32_MIN, 20}, "compressed bytes"},
	    {"a stated length of 0", {0, 0, 0}, nullptr},
	    {"a negative stated length", {0, -2, SIZE_MAX}, nullptr},
	};
	for (const Case &c : cases) {
		std::string logged;
		bool empty = false;
		{
			LogCapture log;
			empty = readLegacy(c.file.bytes(compressed)).frames.empty();
			logged = log.text();
		}
		EXPECT_TRUE(empty) << c.name;
		// A null logLine leaves the log unchecked; the row then tests just that no frames come
		// back.
		if (c.logLine != nullptr) {
			EXPECT_NE(logged.find(c.logLine), std::string::npos) << c.name << ": " << logged;
		}
	}
	// Cut anywhere inside the fields: nothing read past the end.
	const std::string whole = LegacyFile().bytes(compressed);
	// Lengths 0, 7, 14 and so on, all shorter than the file, so the cuts fall in the fields,
	// inside strings and in the compressed data.
	for (size_t n = 0; n < whole.size(); n += 7) EXPECT_TRUE(readLegacy(whole.substr(0, n)).frames.empty()) << n;
}

// ---- legacy mod values ------------------------------------------------------------------------------

TEST(RovaReplayModValues, TheMaskScalesClampsAndSetsTheSpeed) {
	struct Case {
		const char *name;
		uint32_t mods;
		float AR, CS, OD, HP, speed, difficulty, csDifficulty;
	};
	// HR multiplies by 1.4, and CS by 1.3, then caps at 10: AR 9 * 1.4 = 12.6 becomes 10, HP 6 *
	// 1.4 = 8.4 stays. EZ halves all four. Where opposites are set together, EZ wins over HR and
	// DT over HT.
	const Case cases[] = {
	    {"none", 0, 9, 4, 8, 6, 1.0f, 1.0f, 1.0f},
	    {"HR", LEGACY_MOD_HARDROCK, 10, 4 * 1.3f, 10, 6 * 1.4f, 1.0f, 1.4f, 1.3f},
	    {"EZ", LEGACY_MOD_EASY, 4.5f, 2, 4, 3, 1.0f, 0.5f, 0.5f},
	    {"HR with EZ halves", LEGACY_MOD_HARDROCK | LEGACY_MOD_EASY, 4.5f, 2, 4, 3, 1.0f, 0.5f, 0.5f},
	    {"HT", LEGACY_MOD_HALFTIME, 9, 4, 8, 6, 0.75f, 1.0f, 1.0f},
	    {"DT", LEGACY_MOD_DOUBLETIME, 9, 4, 8, 6, 1.5f, 1.0f, 1.0f},
	    {"NC", LEGACY_MOD_NIGHTCORE, 9, 4, 8, 6, 1.5f, 1.0f, 1.0f},
	    {"HT with DT", LEGACY_MOD_HALFTIME | LEGACY_MOD_DOUBLETIME, 9, 4, 8, 6, 1.5f, 1.0f, 1.0f},
	};
	for (const Case &c : cases) {
		const RovaReplayFile::BeatmapValues v = RovaReplayFile::getBeatmapValuesForModsLegacy(c.mods, 9, 4, 8, 6);
		EXPECT_FLOAT_EQ(v.AR, c.AR) << c.name;
		EXPECT_FLOAT_EQ(v.CS, c.CS) << c.name;
		EXPECT_FLOAT_EQ(v.OD, c.OD) << c.name;
		EXPECT_FLOAT_EQ(v.HP, c.HP) << c.name;
		// The multipliers are picked as constants, so they are compared exactly; the four values
		// above are products and get a float tolerance.
		EXPECT_EQ(v.speedMultiplier, c.speed) << c.name;
		EXPECT_EQ(v.difficultyMultiplier, c.difficulty) << c.name;
		EXPECT_EQ(v.csDifficultyMultiplier, c.csDifficulty) << c.name;
	}
	// The range 0 to 10 holds with no mod set as well: -3 and -1 rise to 0, 12 and 11 drop to 10.
	const RovaReplayFile::BeatmapValues low = RovaReplayFile::getBeatmapValuesForModsLegacy(0, -3, -1, 12, 11);
	EXPECT_EQ(low.AR, 0.0f);
	EXPECT_EQ(low.CS, 0.0f);
	EXPECT_EQ(low.OD, 10.0f);
	EXPECT_EQ(low.HP, 10.0f);
}

// ---- a stored score's replay on disk ----------------------------------------------------------------

using RovaReplayScores = LibraryFixture;

TEST_F(RovaReplayScores, AnOwnReplayLoadsFromTheSafePathAndReachesTheLibrarysRecord) {
	RovaDatabase::Score stored;
	stored.unixTimestamp = 1700000000;
	stored.server = "../evil";
	stored.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
	db->addScoreRaw(stored.md5hash, stored);
	// The server name becomes a folder name. Its slash is replaced, so "../evil" ends up as the
	// single folder ".._evil" inside replays and cannot climb out of it.
	ASSERT_TRUE(RovaDatabase::writeReplay(RovaDatabase::getReplayPath(stored.server, stored.unixTimestamp), compress(FRAMES)));
	EXPECT_TRUE(std::filesystem::exists(root / "replays" / ".._evil" / "1700000000.replay.lzma"));

	// A copy whose replay is still empty, so the frames counted below must have come from the
	// disk.
	RovaDatabase::Score score = stored;
	ASSERT_TRUE(RovaReplayFile::loadReplayForScore(score, db.get()));
	EXPECT_EQ(score.replay.size(), FRAMES.size());
	// Loading fills two places: the score passed in and the record of the same score in the
	// library.
	EXPECT_EQ(db->getScores()[stored.md5hash][0].replay.size(), FRAMES.size());

	RovaDatabase::Score missing = stored;
	// The time stamp names the file, so changing it is enough to point at a replay that does not
	// exist.
	missing.unixTimestamp = 5;
	EXPECT_FALSE(RovaReplayFile::loadReplayForScore(missing, db.get()));
}

TEST_F(RovaReplayScores, ALegacyReplayLoadsFromTheMainClientsFolderOnly) {
	const std::string md5 = "0123456789abcdef0123456789abcdef";
	RovaDatabase::Score score;
	score.unixTimestamp = 77;
	// A legacy time stamp other than 0 sends the lookup to the main client's folder, even though
	// unixTimestamp is set too.
	score.legacyReplayTimestamp = 638000000000000000ull;
	score.md5hash = Md5HexDigest(md5.c_str());
	// An own replay of the same time stamp must never be read for it.
	ASSERT_TRUE(RovaDatabase::writeReplay(RovaDatabase::getReplayPath("", 77), compress(FRAMES)));
	EXPECT_FALSE(RovaReplayFile::loadReplayForScore(score, db.get()));
	EXPECT_TRUE(score.replay.empty());

	// The file name joins the beatmap's MD5 and the legacy time stamp with a hyphen.
	writeFile(root / "Data" / "r" / (md5 + "-638000000000000000.rvr"), LegacyFile().bytes(compress(FRAMES)));
	ASSERT_TRUE(RovaReplayFile::loadReplayForScore(score, db.get()));
	EXPECT_EQ(score.replay.size(), FRAMES.size());

	// Only a lower-case hex MD5 makes a path.
	for (const char *bad : {"0123456789ABCDEF0123456789ABCDEF", "../../../../../../../../etc/pass", "0123"}) {
		RovaDatabase::Score other = score;
		// `score` already holds frames from the load above, and the copy would bring them along.
		other.replay.clear();
		// The second value is exactly 32 characters long, 8 * 3 + 8, so a check of the length
		// alone would let it through; the characters have to be checked too.
		other.md5hash = Md5HexDigest(bad);
		EXPECT_EQ(RovaReplayFile::getLegacyReplayPath(other), "") << bad;
		EXPECT_FALSE(RovaReplayFile::loadReplayForScore(other, db.get())) << bad;
	}
}

TEST(RovaReplayRequest, TheQueryEscapesTheNameAndHashAndCarriesTheLow32BitsOfTheId) {
	EXPECT_EQ(RovaReplayFile::getReplayRequestPath("Al ice&h=x", "0123456789abcdef0123456789abcdef", 42),
	          "/web/rova-getreplay.php?u=Al%20ice%26h%3Dx&h=0123456789abcdef0123456789abcdef&m=0&c=42");
	// 0x1FFFFFFFF keeps 0xFFFFFFFF in its low 32 bits, which is printed as the signed value -1. An
	// empty hash leaves its parameter in place with no value.
	EXPECT_EQ(RovaReplayFile::getReplayRequestPath("a", "", 0x1FFFFFFFFull), "/web/rova-getreplay.php?u=a&h=&m=0&c=-1");
}
