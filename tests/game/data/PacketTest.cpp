// The byte buffer: little-endian values, ULEB128, strings, the overrun mark and whole files.
#include "data/Packet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// A read cursor over a copy of the bytes; frees its memory.
struct OwnedPacket {
	Packet p;
	explicit OwnedPacket(const std::vector<uint8_t> &bytes = {}) {
		if (!bytes.empty()) {
			p.memory = static_cast<uint8_t *>(std::malloc(bytes.size()));
			std::copy(bytes.begin(), bytes.end(), p.memory);
			p.size = static_cast<uint32_t>(bytes.size());
		}
	}
	~OwnedPacket() { std::free(p.memory); }
	OwnedPacket(const OwnedPacket &) = delete;
	OwnedPacket &operator=(const OwnedPacket &) = delete;
	std::vector<uint8_t> written() const { return std::vector<uint8_t>(p.memory, p.memory + p.pos); }
};

}  // namespace

TEST(Packet, WritesLittleEndianWithFixedGrowthSteps) {
	struct Case {
		const char *what;
		void (*write)(Packet *);
		std::vector<uint8_t> bytes;
		uint32_t capacity;  // after one write into an empty Packet
	};
	const Case cases[] = {
	    {"u8", [](Packet *p) { write_u8(p, 0xab); }, {0xab}, 129},
	    {"u16", [](Packet *p) { write_u16(p, 0x1234); }, {0x34, 0x12}, 130},
	    {"u32", [](Packet *p) { write_u32(p, 0x01020304); }, {0x04, 0x03, 0x02, 0x01}, 132},
	    {"u64", [](Packet *p) { write_u64(p, 0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}, 136},
	    {"f32", [](Packet *p) { write_f32(p, 1.0f); }, {0x00, 0x00, 0x80, 0x3f}, 132},
	    {"f64", [](Packet *p) { write_f64(p, -2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xc0}, 136},
	    {"uleb 0", [](Packet *p) { write_uleb128(p, 0); }, {0x00}, 129},
	    {"uleb 127", [](Packet *p) { write_uleb128(p, 127); }, {0x7f}, 129},
	    {"uleb 128", [](Packet *p) { write_uleb128(p, 128); }, {0x80, 0x01}, 129},
	    {"uleb 300", [](Packet *p) { write_uleb128(p, 300); }, {0xac, 0x02}, 129},
	    {"uleb max", [](Packet *p) { write_uleb128(p, 0xffffffffu); }, {0xff, 0xff, 0xff, 0xff, 0x0f}, 129},
	    {"string null", [](Packet *p) { write_string(p, nullptr); }, {0x00}, 129},
	    {"string empty", [](Packet *p) { write_string(p, ""); }, {0x00}, 129},
	    {"string abc", [](Packet *p) { write_string(p, "abc"); }, {0x0b, 0x03, 'a', 'b', 'c'}, 129},
	    {"bytes", [](Packet *p) { write_bytes(p, reinterpret_cast<const uint8_t *>("xyz"), 3); }, {'x', 'y', 'z'}, 131},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		OwnedPacket o;
		c.write(&o.p);
		EXPECT_EQ(o.written(), c.bytes);
		EXPECT_EQ(o.p.size, c.capacity);
	}

	// Growth is measured from the old capacity, not from the cursor.
	OwnedPacket o;
	for (int i = 0; i < 129; i++) write_u8(&o.p, 1);
	EXPECT_EQ(o.p.size, 129u);
	write_u32(&o.p, 7);
	EXPECT_EQ(o.p.size, 129u + 4 + 128);
	EXPECT_EQ(o.p.pos, 133u);
}

TEST(Packet, ValuesReadBackAsWritten) {
	OwnedPacket o;
	write_u8(&o.p, 200);
	write_u16(&o.p, 65000);
	write_u32(&o.p, 4000000000u);
	write_u64(&o.p, 0xfedcba9876543210ull);
	write_f32(&o.p, 3.25f);
	write_f64(&o.p, -1e300);
	write_uleb128(&o.p, 624485);
	write_string(&o.p, "h\xc3\xa9llo");
	write_string(&o.p, "skipped");
	write_string(&o.p, "bytes");
	write_string(&o.p, "");

	Packet r = o.p;
	r.size = o.p.pos;
	r.pos = 0;
	EXPECT_EQ(read_u8(&r), 200);
	EXPECT_EQ(read_u16(&r), 65000);
	EXPECT_EQ(read_u32(&r), 4000000000u);
	EXPECT_EQ(read_u64(&r), 0xfedcba9876543210ull);
	EXPECT_EQ(read_f32(&r), 3.25f);
	EXPECT_EQ(read_f64(&r), -1e300);
	EXPECT_EQ(read_uleb128(&r), 624485u);
	EXPECT_EQ(read_string(&r), EngineString("h\xc3\xa9llo"));
	skip_string(&r);
	EXPECT_EQ(read_stdstring(&r), "bytes");
	EXPECT_EQ(read_stdstring(&r), "");
	EXPECT_EQ(r.pos, r.size);
	EXPECT_FALSE(packet_overrun(&r));
}

TEST(Packet, ReadsPastTheEndYieldZeroAndKeepTheMark) {
	OwnedPacket o({1, 2, 3});
	EXPECT_EQ(read_u32(&o.p), 0u);
	EXPECT_EQ(o.p.pos, 4u);
	EXPECT_TRUE(packet_overrun(&o.p));
	// Every later read fails too, even one that would have fitted at the old cursor.
	EXPECT_EQ(read_u8(&o.p), 0);
	EXPECT_EQ(read_f64(&o.p), 0.0);
	EXPECT_EQ(read_uleb128(&o.p), 0u);
	EXPECT_EQ(read_stdstring(&o.p), "");
	uint8_t dst[2] = {9, 9};
	read_bytes(&o.p, dst, 1);
	EXPECT_EQ(dst[0], 9);
	EXPECT_EQ(o.p.pos, 4u);

	// An empty Packet (a missing file) fails at once.
	Packet empty;
	EXPECT_EQ(read_u8(&empty), 0);
	EXPECT_EQ(empty.pos, 1u);
}

TEST(Packet, BrokenStringsAndLengthsSetTheMark) {
	struct Case {
		const char *what;
		std::vector<uint8_t> bytes;
		std::string text;
		uint32_t pos;
	};
	const Case cases[] = {
	    {"empty marker", {0x00, 0x41}, "", 1},
	    {"zero length", {0x0b, 0x00, 0x41}, "", 2},
	    {"any marker but 0 has a length", {0x07, 0x01, 0x41}, "A", 3},
	    {"length past the end", {0x0b, 0x05, 'a', 'b'}, "", 5},
	    {"length near 2^32 does not wrap", {0x0b, 0xfe, 0xff, 0xff, 0xff, 0x0f, 'a'}, "", 8},
	    {"length bytes run out", {0x0b, 0x80}, "", 3},
	    {"no marker", {}, "", 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		for (int kind = 0; kind < 3; kind++) {
			OwnedPacket o(c.bytes);
			if (kind == 0) {
				EXPECT_EQ(read_stdstring(&o.p), c.text);
			} else if (kind == 1) {
				EXPECT_EQ(std::string(read_string(&o.p).toUtf8()), c.text);
			} else {
				skip_string(&o.p);
			}
			EXPECT_EQ(o.p.pos, c.pos);
		}
	}

	// A ULEB128 that runs out or goes on past five bytes yields 0, not the bits before the end.
	for (const std::vector<uint8_t> &bytes : {std::vector<uint8_t>{0xac}, std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0xff, 0x01}}) {
		OwnedPacket uleb(bytes);
		EXPECT_EQ(read_uleb128(&uleb.p), 0u);
		EXPECT_TRUE(packet_overrun(&uleb.p));
	}

	// A fixed-width read whose width would wrap a 32-bit sum is refused.
	OwnedPacket big({1, 2, 3, 4});
	big.p.pos = 2;
	uint8_t dst[4] = {};
	read_bytes(&big.p, dst, 0xfffffffeull);
	EXPECT_TRUE(packet_overrun(&big.p));
}

TEST(Packet, LoadAndSaveWholeFiles) {
	const fs::path dir = "packettest_tmp";
	fs::remove_all(dir);
	fs::create_directories(dir);
	const std::string path = (dir / "scores.db").string();

	{
		LogCapture log;
		Packet missing = load_db(path);
		EXPECT_EQ(missing.size, 0u);
		EXPECT_EQ(missing.memory, nullptr);
		EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to open '" + path + "': No such file or directory"}));
	}

	OwnedPacket out;
	write_u32(&out.p, 20260101);
	write_string(&out.p, "abc");
	ASSERT_TRUE(save_db(&out.p, path));
	EXPECT_EQ(fs::file_size(path), 9u);

	Packet in = load_db(path);
	EXPECT_EQ(in.size, 9u);
	EXPECT_EQ(in.pos, 0u);
	EXPECT_EQ(read_u32(&in), 20260101u);
	EXPECT_EQ(read_stdstring(&in), "abc");
	std::free(in.memory);

	// An empty Packet saves an empty file.
	Packet nothing;
	ASSERT_TRUE(save_db(&nothing, path));
	EXPECT_EQ(fs::file_size(path), 0u);

	// A failed save leaves the old file as it was and no temporary behind.
	ASSERT_TRUE(save_db(&out.p, path));
	fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
	const bool canStillWrite = ::access(dir.c_str(), W_OK) == 0;  // root ignores the mode
	if (!canStillWrite) {
		OwnedPacket other;
		write_u8(&other.p, 1);
		EXPECT_FALSE(save_db(&other.p, path));
	}
	fs::permissions(dir, fs::perms::owner_all);
	EXPECT_FALSE(save_db(&out.p, (dir / "no" / "such" / "folder.db").string()));
	EXPECT_EQ(fs::file_size(path), 9u);
	EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

	// A folder is not a file.
	{
		LogCapture log;
		Packet folder = load_db(dir.string());
		EXPECT_EQ(folder.size, 0u);
		EXPECT_TRUE(log.contains("Failed to open"));
	}
	fs::remove_all(dir);
}
