// The `.rova` line scanner: number forms as the format's scanf-style patterns read them, and the
// timing line shapes.
#include "data/RovaBeatmapText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using RovaBeatmapText::LineScanner;

TEST(RovaBeatmapText, IntegerForms) {
	struct Case {
		const char *text;
		bool ok;
		int32_t value;
		const char *rest;
	};
	const Case cases[] = {
	    {"12", true, 12, ""},          {"  -7,", true, -7, ","},  {"+3", true, 3, ""},
	    {"0x1F", true, 31, ""},        {"010", true, 8, ""},      {"08", true, 0, "8"},
	    {"0x", true, 0, "x"},          {"99999999999", true, INT32_MAX, ""}, {"-99999999999", true, INT32_MIN, ""},
	    {"abc", false, 0, "abc"},      {"-", false, 0, "-"},      {"", false, 0, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		LineScanner s(c.text);
		int32_t value = 0;
		EXPECT_EQ(s.readInt(value), c.ok);
		if (c.ok) {
			EXPECT_EQ(value, c.value);
			EXPECT_EQ(std::string(s.rest()), c.rest);
		}
	}

	// The decimal form reads a leading zero as decimal.
	LineScanner s("0100");
	int32_t value = 0;
	ASSERT_TRUE(s.readDecimalLong(value));
	EXPECT_EQ(value, 100);
}

TEST(RovaBeatmapText, FloatForms) {
	struct Case {
		const char *text;
		bool ok;
		float value;
		const char *rest;
	};
	const Case cases[] = {
	    {"1.5", true, 1.5f, ""},      {".5", true, 0.5f, ""},       {"5.", true, 5.0f, ""},
	    {"-2e3", true, -2000.0f, ""}, {"+4.25x", true, 4.25f, "x"}, {"1e", true, 1.0f, "e"},
	    {"1e-50", true, 0.0f, ""},    // underflows to zero
	    {"1e40", false, 0, ""},       // would be infinite
	    {"nan", false, 0, ""},        {"inf", false, 0, ""},        {"-infinity", false, 0, ""},
	    {".", false, 0, ""},          {"1,5", true, 1.0f, ",5"},    // never a decimal comma
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		LineScanner s(c.text);
		float value = -1.0f;
		EXPECT_EQ(s.readFloat(value), c.ok);
		if (c.ok) {
			EXPECT_EQ(value, c.value);
			EXPECT_EQ(std::string(s.rest()), c.rest);
		} else {
			EXPECT_EQ(std::string(s.rest()), c.text);  // nothing consumed
		}
	}
}

// Decimals short enough to be worked out directly must give the bits of a full conversion,
// floats included where the double of the text lies halfway between two floats.
TEST(RovaBeatmapText, RealsMatchTheFullConversionToTheBit) {
	const auto expectSameBits = [](const std::string &text) {
		SCOPED_TRACE(text);
		const char *const end = text.data() + text.size();
		float expectedFloat = 0.0f, readFloat = -1.0f;
		double expectedDouble = 0.0, readDouble = -1.0;
		const char *const from = text[0] == '+' ? text.data() + 1 : text.data();
		ASSERT_EQ(std::from_chars(from, end, expectedFloat).ec, std::errc());
		ASSERT_EQ(std::from_chars(from, end, expectedDouble).ec, std::errc());
		LineScanner floats(text), doubles(text);
		ASSERT_TRUE(floats.readFloat(readFloat));
		ASSERT_TRUE(doubles.readDouble(readDouble));
		EXPECT_EQ(std::memcmp(&readFloat, &expectedFloat, sizeof(float)), 0) << readFloat << " != " << expectedFloat;
		EXPECT_EQ(std::memcmp(&readDouble, &expectedDouble, sizeof(double)), 0) << readDouble << " != " << expectedDouble;
		EXPECT_TRUE(floats.rest().empty());
		EXPECT_TRUE(doubles.rest().empty());
	};
	// The two after the first: their doubles lie exactly halfway between two floats, which the
	// texts themselves do not.
	for (const char *text : {"333.333333333333", "1.06985741853714", "-1.17369943857193", "8388608.5", "8388609.5", "16777217", "-0.0", "-0",
	                         "0.1", "123456789012345", "1234567890123456", "99999999.9999999", "0.000000000000001", "5.",
	                         "+2.75", "-1234.5714285714"})
		expectSameBits(text);

	std::mt19937 random(7);
	for (int i = 0; i < 20000; i++) {
		std::string text = (random() % 4 == 0) ? "-" : "";
		const unsigned integerDigits = 1 + random() % 12, fractionDigits = random() % 10;
		for (unsigned d = 0; d < integerDigits; d++) text += static_cast<char>('0' + random() % 10);
		if (fractionDigits > 0) text += '.';
		for (unsigned d = 0; d < fractionDigits; d++) text += static_cast<char>('0' + random() % 10);
		expectSameBits(text);
	}
}

TEST(RovaBeatmapText, TimingLineShapes) {
	struct Case {
		const char *line;
		bool ok;
		int32_t offset;
		float msPerBeat;
		int volume;
		bool timingChange, kiai;
	};
	const Case cases[] = {
	    {"0,500,4,2,1,60,1,1", true, 0, 500, 60, true, true},
	    {"0,500,4,2,1,60,0", true, 0, 500, 60, false, false},
	    {" 10 , -50 , 4 , 2 , 1 , 70 , 0 , 8 ", true, 10, -50, 70, false, true},
	    {"0,500,4,2,1,60", true, 0, 500, 100, true, false},  // six fields read as two
	    {"0,500", true, 0, 500, 100, true, false},
	    {"2.5,500,4,2,1,60,2,0", true, 3, 500, 60, false, false},  // uninherited only for exactly 1
	    {"-2.5,300", true, -3, 300, 100, true, false},
	    {"0.49999999999999994,300", true, 0, 300, 100, true, false},  // halves round away from zero, nothing less
	    {"-1.4999999,300", true, -1, 300, 100, true, false},
	    {"2147483647.5,300", true, INT32_MAX, 300, 100, true, false},  // saturating
	    {"-2147483648.5,300", true, INT32_MIN, 300, 100, true, false},
	    {"1e300,300", true, INT32_MAX, 300, 100, true, false},
	    {"12345678,333.333333333333,4,2,1,60,1,0", true, 12345678, 333.333333333333f, 60, true, false},
	    {"0,500,4,2,1,060,1,0", true, 0, 500, 48, true, false},  // octal, as %i reads it
	    {"0,500,4,2,1,9999999999,1,0", true, 0, 500, INT32_MAX, true, false},
	    {"0", false, 0, 0, 0, false, false},
	    {"0,nan", false, 0, 0, 0, false, false},
	    {"x,500", false, 0, 0, 0, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		RovaDatabaseBeatmap::TimingPoint tp;
		EXPECT_EQ(RovaBeatmapText::parseTimingPointLine(c.line, 7, tp), c.ok);
		if (!c.ok) continue;
		EXPECT_EQ(tp.offset, c.offset);
		EXPECT_EQ(tp.msPerBeat, c.msPerBeat);
		EXPECT_EQ(tp.volume, c.volume);
		EXPECT_EQ(tp.timingChange, c.timingChange);
		EXPECT_EQ(tp.kiai, c.kiai);
		EXPECT_EQ(tp.sortHack, 7u);
	}
}

// A line of the usual shape inside a text, followed by its line break and more of the text, may
// be read by the shortcut; every line must read as the scanner alone reads it, to the bit, the
// shapes the shortcut leaves to the scanner included.
TEST(RovaBeatmapText, TimingLineShortcutReadsAsTheScanner) {
	const auto expectSameReading = [](const std::string &line) {
		SCOPED_TRACE(line);
		// Eight bytes or more after the line end let the shortcut read a line ending in "\r\n" or
		// in "\n"; fewer leave the line to the scanner.
		for (const char *after : {"\r\n[HitObjects]\r\n", "\n0,0,0,0\n", "\n0,0\n", "\r\n"}) {
			const std::string text = line + after;
			const std::string_view view(text.data(), line.size());
			RovaDatabaseBeatmap::TimingPoint scanned, shortcut;
			const bool scannedOk = RovaBeatmapText::parseTimingPointLine(view, 5, scanned);
			ASSERT_EQ(RovaBeatmapText::parseTimingPointLine(view, 5, shortcut, text.data() + text.size()), scannedOk);
			if (!scannedOk) continue;
			EXPECT_EQ(shortcut.offset, scanned.offset);
			EXPECT_EQ(std::memcmp(&shortcut.msPerBeat, &scanned.msPerBeat, sizeof(float)), 0) << shortcut.msPerBeat;
			EXPECT_EQ(shortcut.sampleType, scanned.sampleType);
			EXPECT_EQ(shortcut.sampleSet, scanned.sampleSet);
			EXPECT_EQ(shortcut.volume, scanned.volume);
			EXPECT_EQ(shortcut.timingChange, scanned.timingChange);
			EXPECT_EQ(shortcut.kiai, scanned.kiai);
			EXPECT_EQ(shortcut.sortHack, scanned.sortHack);
		}
	};
	for (const char *line : {"0,500,4,2,1,60,1,1", "15250,333.333333333333,4,2,1,60,1,0", "-250,-75,4,2,1,100,0,8",
	                         "12345678,1.06985741853714,4,2,1,60,1,0",  // a float halfway case
	                         "123456789012345,500,4,2,1,60,1,0", "1234567890123456,500,4,2,1,60,1,0", "2147483647.5,300,4,2,1,60,1,0",
	                         "0.49999999999999994,300,4,2,1,60,1,0", "-0,-0,0,0,0,0,0,0", "5.,500,4,2,1,60,1,0", ".5,500,4,2,1,60,1,0",
	                         "0,1e3,4,2,1,60,1,0", "0,500,4,2,1,060,1,0", "0,500,4,2,1,60,1,0x1F", "0,500,4,2,1,60,1,08",
	                         "0,500,4,2,1,999999999,1,0", "0,500,4,2,1,9999999999,1,0", "0,500,4,2,1,60,1", "0,500",
	                         "0,500,4,2,1,60,1,0,1", "0,500,4,2,1,60,1,0 // note", " 0,500,4,2,1,60,1,0", "0 ,500,4,2,1,60,1,0",
	                         "0,500, 4,2,1,60,1,0", "+0,500,4,2,1,60,1,0", "0,-,4,2,1,60,1,0", "0,500,,2,1,60,1,0", "0,500,4,2,1,60,1,"})
		expectSameReading(line);

	// Lines near the usual shape, one part at a time drawn from forms the two readings could
	// tell apart.
	const char *const decimals[] = {"0", "-0", "15000", "-250", "2.5", "-1.4999999", "333.333333333333", "1234567.1234567",
	                                "99999999", "5.", ".5", "1e2", "+7", "00012", "1.0000000000000001", ""};
	const char *const fields[] = {"0", "1", "9", "60", "100", "08", "010", "0x10", "123456789", "1234567890", " 3", "-1", ""};
	const char *const separators[] = {",", ",", ",", ",", ",", ",", ",", ",", ",", ", ", " ,", ""};
	std::mt19937 random(11);
	const auto pick = [&](const auto &pool) { return std::string(pool[random() % std::size(pool)]); };
	for (int i = 0; i < 20000; i++) {
		std::string line = pick(decimals) + pick(separators) + pick(decimals);
		const int count = random() % 2 == 0 ? 6 : static_cast<int>(random() % 8);
		for (int field = 0; field < count; field++) line += pick(separators) + pick(fields);
		expectSameReading(line);
	}
}

// The digits at the start of a word, read at once, against the same digits read one by one: the
// bytes next to '0' and '9', bytes with the top bit set and NUL included, at every position.
TEST(RovaBeatmapText, DigitRunsReadAsDigitByDigit) {
	const char alphabet[] = {'0', '1', '5', '9', '/', ':', ',', 'x', '\0', '\xb0', '\xff', ' '};
	std::mt19937 random(23);
	for (int i = 0; i < 20000; i++) {
		char text[8];
		for (char &ch : text) ch = random() % 2 == 0 ? static_cast<char>('0' + random() % 10) : alphabet[random() % std::size(alphabet)];
		for (const int width : {4, 8}) {
			SCOPED_TRACE(std::string(text, sizeof text) + " in " + std::to_string(width));
			int count = 0;
			uint32_t value = 0;
			while (count < width && text[count] >= '0' && text[count] <= '9') value = value * 10 + static_cast<uint32_t>(text[count++] - '0');
			const RovaBeatmapText::digits::DigitRun run =
			    width == 4 ? RovaBeatmapText::digits::fourDigits(text) : RovaBeatmapText::digits::eightDigits(text);
			ASSERT_EQ(run.count, count);
			ASSERT_EQ(run.value, value);
		}
	}
}

// The five fields a hit-object line starts with, read by the shortcut where eight bytes of the
// text follow from the line break on, must read as the scanner alone reads them: the same
// refusals and the same values, the shapes the shortcut leaves to the scanner included. Each text
// sits in a block of exactly its size, so a read past its end is one past the block.
TEST(RovaBeatmapText, HitObjectFieldsShortcutReadsAsTheScanner) {
	int shortcutLines = 0;
	const auto expectSameReading = [&](const std::string &line) {
		SCOPED_TRACE(line);
		// Exactly eight bytes from the break on (the shortcut reads) and seven (the scanner does).
		for (const char *after : {"\r\n[HitObjects]\r\n", "\n1,2,3,1,0\n", "\n1,2,3,4", "\n1,2,3,", "\n1\n", "\r\n", ""}) {
			const size_t size = line.size() + std::strlen(after);
			const std::unique_ptr<char[]> text(new char[size]);
			std::memcpy(text.get(), line.data(), line.size());
			std::memcpy(text.get() + line.size(), after, std::strlen(after));
			const std::string_view view(text.get(), line.size());
			int32_t scanned[5] = {-1, -1, -1, -1, -1}, shortcut[5] = {-1, -1, -1, -1, -1};
			LineScanner scanner(view);
			const bool scannedOk = scanner.readInts(scanned, 5);
			ASSERT_EQ(RovaBeatmapText::readHitObjectFields(view, shortcut, text.get() + size), scannedOk);
			if (!scannedOk) continue;
			for (int i = 0; i < 5; i++) EXPECT_EQ(shortcut[i], scanned[i]) << "field " << i;
			shortcutLines += std::strlen(after) >= 8;
		}
	};
	for (const char *line : {"256,192,1000,1,0", "256,192,1000,1,0,0:0:0:0:", "0,0,0,5,2,B|1:1,1,70", "511,383,1234567,12,14,0:0:0:0:",
	                         "9,9,12345678,1,0",    // eight digits
	                         "9,9,123456789,1,0", "9,9,2147483648,1,0", "9,9,99999999999,1,0",  // nine, ten and eleven digits
	                         "-64,192,1000,1,0", "+64,192,1000,1,0", " 64,192,1000,1,0", "64 ,192,1000,1,0", "64, 192,1000,1,0",
	                         "064,192,1000,1,0", "0x40,192,1000,1,0", "0X40,192,1000,1,0", "08,192,1000,1,0", "64,0192,1000,1,0",
	                         "64,192,1000,1,0x8", "64,192,1000,1,00", "64,192,1000,1,07", "0,0,0,0,0", "0,0,0,0,0x",
	                         "64.5,192,1000,1,0", "64,192.5,1000,1,0", "64,192,1000.5,1,0", "64,192,1000,1,0.5", "64,192,1000,1,0e3",
	                         "64,192,1000,1", "64,192,1000,1,", "1,2,", "64,192,,1,0", ",192,1000,1,0", "64;192;1000;1;0", "64,192,1000,1,-0",
	                         "64,192,1000,1,\t0", "", "64"})
		expectSameReading(line);
	// A NUL byte inside the line ends a field as any other byte that is no digit does.
	expectSameReading(std::string("64,192,10\0" "00,1,0", 16));
	expectSameReading(std::string("64,192,1000,1,0\0", 16));

	// Lines near the usual shape, one field at a time drawn from forms the two readings could
	// tell apart.
	const char *const fields[] = {"0", "1", "9", "64", "512", "1000", "1234567", "12345678", "123456789", "1234567890", "08",
	                              "010", "0x10", "0X", "00", "-5", "+5", " 3", "3 ", "2.5", "1e3", ""};
	const char *const separators[] = {",", ",", ",", ",", ",", ",", ",", ", ", " ,", ";", ""};
	std::mt19937 random(17);
	const auto pick = [&](const auto &pool) { return std::string(pool[random() % std::size(pool)]); };
	for (int i = 0; i < 20000; i++) {
		std::string line = pick(fields);
		const int count = random() % 2 == 0 ? 4 : static_cast<int>(random() % 7);
		for (int field = 0; field < count; field++) line += pick(separators) + pick(fields);
		if (random() % 2 == 0) line += ",0:0:0:0:";
		expectSameReading(line);
	}
	// The sample holds over a thousand lines that read as five fields with enough of the text after
	// them for the shortcut to take.
	EXPECT_GT(shortcutLines, 1000);
}

TEST(RovaBeatmapText, LinesAndVersion) {
	std::vector<std::string> lines;
	RovaBeatmapText::forEachLine("a\r\nb\n\r\nc\r", true, [&](std::string_view l) {
		lines.emplace_back(l);
		return true;
	});
	EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
	lines.clear();
	RovaBeatmapText::forEachLine("a\r\nb", false, [&](std::string_view l) {
		lines.emplace_back(l);
		return true;
	});
	EXPECT_EQ(lines, (std::vector<std::string>{"a\r", "b"}));

	struct Case {
		const char *line;
		bool ok;
		int version;
	};
	const Case cases[] = {
	    {"rova file format v14", true, 14}, {"  rova  file format v 128  ", true, 128}, {"rovafileformatv7", true, 7},
	    {"Rova file format v14", false, 0}, {"rova file format 14", false, 0},        {"rova file format v", false, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		int version = 0;
		EXPECT_EQ(RovaBeatmapText::parseVersionLine(c.line, version), c.ok);
		if (c.ok) {
			EXPECT_EQ(version, c.version);
		}
	}
}
