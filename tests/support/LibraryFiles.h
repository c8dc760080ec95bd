// Library files written for tests, benchmarks and fuzz seeds: collection files, the star cache,
// and the main client's "rova!.db", "scores.db" and "collection.db" built from tables of entries
// through Packet's write_* functions.
//
// `Bytes` spells files out by hand instead, so a fault shared by a writer and a reader cannot hide.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/Packet.h"

// Little-endian integers and floats, and strings in the files' form: 0x00 when empty, else 0x0b,
// the ULEB128 byte length and the bytes.
struct Bytes {
	std::string out;
	Bytes &u8(uint8_t value) {
		out += static_cast<char>(value);
		return *this;
	}
	Bytes &u16(uint16_t value) { return le(value, 2); }
	Bytes &u32(uint32_t value) { return le(value, 4); }
	Bytes &u64(uint64_t value) { return le(value, 8); }
	Bytes &f32(float value) {
		uint32_t bits;
		// Copies the bit pattern instead of converting the number: 1.0f becomes 0x3f800000, stored
		// as 00 00 80 3f.
		std::memcpy(&bits, &value, sizeof bits);
		return u32(bits);
	}
	Bytes &f64(double value) {
		uint64_t bits;
		std::memcpy(&bits, &value, sizeof bits);
		return u64(bits);
	}
	Bytes &str(const std::string &text) {
		if (text.empty()) return u8(0);
		u8(0x0b);
		// Seven bits go out per byte, lowest first, with the high bit set while more follow. A
		// length of 300 gives 0xac (0x2c with the high bit), then 300 >> 7 = 2 gives 0x02.
		for (size_t n = text.size();; n >>= 7) {
			if (n < 0x80) {
				u8(static_cast<uint8_t>(n));
				break;
			}
			u8(static_cast<uint8_t>((n & 0x7f) | 0x80));
		}
		out += text;
		return *this;
	}
	Bytes &add(const Bytes &other) {
		out += other.out;
		return *this;
	}

private:
	Bytes &le(uint64_t value, int bytes) {
		// The lowest byte goes first whatever the host's byte order: 0x1234 in two bytes becomes
		// 34 12. Bits above the requested width are dropped.
		for (int i = 0; i < bytes; i++) out += static_cast<char>((value >> (8 * i)) & 0xff);
		return *this;
	}
};

// A Packet's written bytes; the Packet's memory is freed.
inline std::string takeBytes(Packet &packet) {
	// The bytes must be copied before the memory is freed; pos is the count written so far.
	std::string bytes(reinterpret_cast<const char *>(packet.memory), packet.pos);
	std::free(packet.memory);
	// A fresh Packet drops the freed pointer, so the caller can go on writing with the same
	// variable, as legacyBeatmapDatabaseBytes does.
	packet = Packet();
	return bytes;
}

inline void writeBytesToFile(const std::filesystem::path &path, const std::string &bytes) {
	// A bare file name has no parent path, so there is no folder to create.
	if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
	// The temporary stream is closed at the end of the statement, so a reader opened next finds
	// the complete file. Binary mode keeps newline bytes unchanged, and an existing file is
	// replaced.
	std::ofstream(path, std::ios::binary) << bytes;
}

// ---- collection files (the own "collections.db" and the main client's "collection.db") ----

struct FileCollection {
	std::string name;
	std::vector<std::string> md5s;
};

// The layout is the version, the number of collections, then for each one its name, its number of
// hashes and the hashes. A collection without hashes still writes its zero count, which keeps the
// next name in its place.
inline std::string collectionsFileBytes(uint32_t version, const std::vector<FileCollection> &collections) {
	Packet packet;
	write_u32(&packet, version);
	write_u32(&packet, static_cast<uint32_t>(collections.size()));
	for (const FileCollection &collection : collections) {
		write_string(&packet, collection.name.c_str());
		write_u32(&packet, static_cast<uint32_t>(collection.md5s.size()));
		for (const std::string &md5 : collection.md5s) write_string(&packet, md5.c_str());
	}
	return takeBytes(packet);
}

inline void writeCollectionsFile(const std::filesystem::path &path, uint32_t version, const std::vector<FileCollection> &collections) {
	writeBytesToFile(path, collectionsFileBytes(version, collections));
}

// ---- the star cache "stars.cache" ----

struct StarsEntry {
	std::string md5;
	float stars;
};

inline void writeStarsCache(const std::filesystem::path &path, uint32_t version, const std::vector<StarsEntry> &entries) {
	Packet packet;
	write_u32(&packet, version);
	write_string(&packet, std::string(32, '0').c_str());
	// The count takes 64 bits here, unlike the 32-bit counts of the collection files.
	write_u64(&packet, entries.size());
	for (const StarsEntry &entry : entries) {
		write_string(&packet, entry.md5.c_str());
		write_f32(&packet, entry.stars);
	}
	writeBytesToFile(path, takeBytes(packet));
}

// ---- the main client's "rova!.db" ----

struct LegacyTimingPoint {
	// 500 ms per beat is 120 beats per minute, as 60000 / 500 = 120.
	double msPerBeat = 500.0;
	double offset = 0.0;
	bool uninherited = true;
};

struct LegacyStarRating {
	uint32_t mods = 0;
	double stars = 0.0;
};

// One difficulty, with the field order of the file.
struct LegacyBeatmapEntry {
	std::string artist = "Artist";
	std::string artistUnicode;
	std::string title = "Title";
	std::string titleUnicode;
	std::string creator = "Mapper";
	std::string difficultyName = "Normal";
	std::string audioFileName = "audio.mp3";
	std::string md5hash = "0123456789abcdef0123456789abcdef";
	std::string fileName = "map.rova";
	uint8_t rankedStatus = 4;
	uint16_t numCircles = 10;
	uint16_t numSliders = 5;
	uint16_t numSpinners = 1;
	uint64_t lastModificationTime = 636000000000000000ULL;
	float AR = 9.0f;
	float CS = 4.0f;
	float HP = 5.0f;
	float OD = 8.0f;
	double sliderMultiplier = 1.4;
	std::vector<LegacyStarRating> stars;           // the standard mode's list
	std::vector<LegacyStarRating> otherModeStars;  // written into each of the three other lists
	uint32_t drainTime = 60;
	int32_t totalTimeMS = 90000;
	int32_t previewTimeMS = 30000;
	// One default point is present unless a test replaces the list; an empty list writes just a
	// zero count.
	std::vector<LegacyTimingPoint> timingPoints{LegacyTimingPoint{}};
	int32_t beatmapID = 1;
	int32_t beatmapSetID = 1;
	uint32_t threadID = 0;
	int16_t localOffset = 0;
	float stackLeniency = 0.7f;
	uint8_t gameMode = 0;
	std::string source;
	std::string tags;
	int16_t onlineOffset = 0;
	std::string titleFont;
	std::string folderName = "1 Artist - Title";
};

// Entries begin with their size up to this version.
constexpr uint32_t LEGACY_ENTRY_SIZE_LAST_VERSION = 20191106;

// Each value has a marker byte in front of it, so one rating takes 1 + 4 + 1 + 8 = 14 bytes. Two
// ratings with the leading count make 4 + 28 = 32 bytes, and an empty list is the four count bytes
// alone.
inline void writeStarList(Packet *packet, const std::vector<LegacyStarRating> &list) {
	write_u32(packet, static_cast<uint32_t>(list.size()));
	for (const LegacyStarRating &rating : list) {
		write_u8(packet, 0x08);
		write_u32(packet, rating.mods);
		write_u8(packet, 0x0d);
		write_f64(packet, rating.stars);
	}
}

// The format carries no field names, so the order and width of these writes are the format itself:
// one write moved, added or left out shifts everything behind it. The result has no size prefix;
// legacyBeatmapDatabaseBytes adds that where the version asks for it.
inline std::string legacyBeatmapEntryBytes(const LegacyBeatmapEntry &e) {
	Packet p;
	// Looping over pointers avoids copying the nine strings, which an initializer list of
	// std::string would do.
	for (const std::string *text : {&e.artist, &e.artistUnicode, &e.title, &e.titleUnicode, &e.creator, &e.difficultyName,
	                                &e.audioFileName, &e.md5hash, &e.fileName})
		write_string(&p, text->c_str());
	write_u8(&p, e.rankedStatus);
	write_u16(&p, e.numCircles);
	write_u16(&p, e.numSliders);
	write_u16(&p, e.numSpinners);
	write_u64(&p, e.lastModificationTime);
	write_f32(&p, e.AR);
	write_f32(&p, e.CS);
	write_f32(&p, e.HP);
	write_f32(&p, e.OD);
	write_f64(&p, e.sliderMultiplier);
	writeStarList(&p, e.stars);
	// Four lists must be present in total, so the three other modes are written even when they are
	// empty.
	for (int mode = 0; mode < 3; mode++) writeStarList(&p, e.otherModeStars);
	write_u32(&p, e.drainTime);
	write_u32(&p, static_cast<uint32_t>(e.totalTimeMS));
	write_u32(&p, static_cast<uint32_t>(e.previewTimeMS));
	write_u32(&p, static_cast<uint32_t>(e.timingPoints.size()));
	for (const LegacyTimingPoint &point : e.timingPoints) {
		write_f64(&p, point.msPerBeat);
		write_f64(&p, point.offset);
		write_u8(&p, point.uninherited ? 1 : 0);
	}
	write_u32(&p, static_cast<uint32_t>(e.beatmapID));
	write_u32(&p, static_cast<uint32_t>(e.beatmapSetID));
	write_u32(&p, e.threadID);
	for (int grade = 0; grade < 4; grade++) write_u8(&p, 9);
	// The cast keeps the bits of a negative offset: -5 is written as 0xfffb, which reads back as
	// -5 when taken as signed.
	write_u16(&p, static_cast<uint16_t>(e.localOffset));
	write_f32(&p, e.stackLeniency);
	write_u8(&p, e.gameMode);
	write_string(&p, e.source.c_str());
	write_string(&p, e.tags.c_str());
	write_u16(&p, static_cast<uint16_t>(e.onlineOffset));
	write_string(&p, e.titleFont.c_str());
	write_u8(&p, 1);     // unplayed
	write_u64(&p, 0);    // last played
	write_u8(&p, 0);     // packed set format
	write_string(&p, e.folderName.c_str());
	write_u64(&p, 0);    // last online check
	for (int flag = 0; flag < 5; flag++) write_u8(&p, 0);
	write_u32(&p, 0);    // last modification
	write_u8(&p, 0);     // scroll speed
	return takeBytes(p);
}

// Joins a header and the entries. Each entry is built separately because its size, when written,
// has to stand before it.
inline std::string legacyBeatmapDatabaseBytes(uint32_t version, const std::vector<LegacyBeatmapEntry> &entries,
                                              const std::string &playerName = "Player") {
	Packet p;
	write_u32(&p, version);
	// The number of entries also serves as the folder count, even when several entries share a
	// folderName.
	write_u32(&p, static_cast<uint32_t>(entries.size()));  // folder count
	write_u8(&p, 1);
	write_u64(&p, 0);
	write_string(&p, playerName.c_str());
	write_u32(&p, static_cast<uint32_t>(entries.size()));
	// Taking the header empties p, which is then reused for the size prefixes.
	std::string bytes = takeBytes(p);
	for (const LegacyBeatmapEntry &entry : entries) {
		const std::string entryBytes = legacyBeatmapEntryBytes(entry);
		// The limit is inclusive: version 20191106 still gets sizes, while 20191107 has its
		// entries directly one after another.
		if (version <= LEGACY_ENTRY_SIZE_LAST_VERSION) {
			// The size counts the entry's bytes only, without these four bytes of its own.
			write_u32(&p, static_cast<uint32_t>(entryBytes.size()));
			bytes += takeBytes(p);
		}
		bytes += entryBytes;
	}
	return bytes;
}

// ---- the main client's "scores.db" ----

struct LegacyScoreRecord {
	uint8_t gameMode = 0;
	uint32_t version = 20240411;
	// Written as it stands: it is not filled in from the md5hash of the enclosing
	// LegacyScoreBeatmap, so a test sets both, or lets them differ on purpose.
	std::string beatmapMd5;
	std::string playerName = "Player";
	std::string replayMd5;
	uint16_t num300s = 100;
	uint16_t num100s = 10;
	uint16_t num50s = 2;
	uint16_t numGekis = 20;
	uint16_t numKatus = 5;
	uint16_t numMisses = 1;
	int32_t score = 1000000;
	uint16_t comboMax = 300;
	bool perfect = false;
	uint32_t mods = 0;
	std::string lifeBarGraph;
	uint64_t ticks = 638000000000000000ULL;  // 100-ns ticks since the year 1
	std::string replayData;                  // bytes behind its 32-bit length
	uint64_t onlineScoreID = 0;              // written as the version decides
	double additionalModData = 0.0;          // written with mods & 0x800000
};

struct LegacyScoreBeatmap {
	std::string md5hash;
	std::vector<LegacyScoreRecord> scores;
};

// Scores are grouped by beatmap: each group is a hash, a score count and that many records. A
// record's length varies with its strings, its replay data, its own version and its mods, so a
// reader has to parse each one to find the next.
inline std::string legacyScoreDatabaseBytes(uint32_t version, const std::vector<LegacyScoreBeatmap> &beatmaps) {
	Packet p;
	write_u32(&p, version);
	write_u32(&p, static_cast<uint32_t>(beatmaps.size()));
	for (const LegacyScoreBeatmap &beatmap : beatmaps) {
		write_string(&p, beatmap.md5hash.c_str());
		write_u32(&p, static_cast<uint32_t>(beatmap.scores.size()));
		for (const LegacyScoreRecord &s : beatmap.scores) {
			write_u8(&p, s.gameMode);
			write_u32(&p, s.version);
			write_string(&p, s.beatmapMd5.c_str());
			write_string(&p, s.playerName.c_str());
			write_string(&p, s.replayMd5.c_str());
			// The list fixes the order in the file, and each count takes 16 bits.
			for (uint16_t count : {s.num300s, s.num100s, s.num50s, s.numGekis, s.numKatus, s.numMisses}) write_u16(&p, count);
			write_u32(&p, static_cast<uint32_t>(s.score));
			write_u16(&p, s.comboMax);
			write_u8(&p, s.perfect ? 1 : 0);
			write_u32(&p, s.mods);
			write_string(&p, s.lifeBarGraph.c_str());
			write_u64(&p, s.ticks);
			// The length is written even for an empty replay, where it is zero and no bytes
			// follow.
			write_u32(&p, static_cast<uint32_t>(s.replayData.size()));
			write_bytes(&p, reinterpret_cast<const uint8_t *>(s.replayData.data()), s.replayData.size());
			// The record's own version decides here, not the file's. The default 20240411 writes
			// eight bytes, 20130101 writes the low four bytes of the ID, and 20121007 or earlier
			// writes none.
			if (s.version > 20140720)
				write_u64(&p, s.onlineScoreID);
			else if (s.version > 20121007)
				write_u32(&p, static_cast<uint32_t>(s.onlineScoreID));
			// The field is left out entirely when the bit is clear, so a non-zero
			// additionalModData alone does not reach the file.
			if (s.mods & 0x800000) write_f64(&p, s.additionalModData);
		}
	}
	return takeBytes(p);
}
