// Reading the `.rova` text format: lines, section headers and the key patterns.
//
// Beatmap lines are matched the way C scanf matches its patterns: a blank in a pattern skips any
// run of white space (none included), literal text must match exactly, and a line matches a key
// once every conversion of its pattern has succeeded; whatever follows is ignored. This scanner is
// that matcher by hand, independent of the user's locale: numbers always use "." decimals, and
// "nan" and "inf" are never numeric values of a beatmap.
//
// The metadata parser and the full parser both read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/RovaDatabaseBeatmap.h"

class File;

namespace RovaBeatmapText {

// Longest text value of a key (the rest of a longer value is cut off).
constexpr size_t MAX_VALUE_LENGTH = 1023;

// A cursor over one line. The scanner reads the line in place: no copy of it or of its fields is
// made. The conversions nearly every line holds (blanks, literals, decimal integers, numbers
// without a fraction) are inline here; the rarer forms go to out-of-line readers that take the
// cursor by value and return where they stopped, so that a scanner on the stack can live in
// registers.
class LineScanner {
public:
	explicit LineScanner(std::string_view line) : m_cur(line.data()), m_end(line.data() + line.size()) {}

	// A blank of the pattern: skips spaces, tabs, "\r", "\v", "\f" (never fails).
	LineScanner &space() {
		while (m_cur != m_end && isSpace(*m_cur)) m_cur++;
		return *this;
	}
	// Literal text (no white-space skipping inside).
	bool literal(std::string_view text) {
		if (static_cast<size_t>(m_end - m_cur) < text.size() || std::memcmp(m_cur, text.data(), text.size()) != 0) return false;
		m_cur += text.size();
		return true;
	}
	// A pattern's " text " between conversions: white space, the literal, white space.
	bool separator(std::string_view text) {
		if (!space().literal(text)) return false;
		space();
		return true;
	}
	// A key's " Key :" and, with spaceAfterColon, the blank after the colon.
	bool key(std::string_view name, bool spaceAfterColon) {
		if (!space().literal(name) || !space().literal(":")) return false;
		if (spaceAfterColon) space();
		return true;
	}

	// Conversions; each skips leading white space like its scanf counterpart. When no number
	// starts here, the integers keep the skipped blanks consumed, the reals consume nothing.
	bool readInt(int32_t &value) { return readInteger(value, true); }          // %i: sign, then 0x hexadecimal, leading 0 octal, or decimal
	bool readDecimalLong(int32_t &value) { return readInteger(value, false); }  // %ld: decimal; 32-bit (saturating)
	bool readFloat(float &value) { return readReal(value); }                    // %f: finite decimal float
	bool readDouble(double &value) { return readReal(value); }                  // %lf
	// " %i , %i , ..." of count integers (each conversion skips the blanks after a comma itself).
	bool readInts(int32_t *values, int count) {
		for (int i = 0; i < count; i++) {
			if (i > 0 && !space().literal(",")) return false;
			if (!readInt(values[i])) return false;
		}
		return true;
	}
	// %1023[^c]: one or more characters up to c (or the end), at most MAX_VALUE_LENGTH kept; fails
	// on an empty run. With stop 0, up to the end of the line.
	bool readUntil(std::string &value, char stop = '\0');

	std::string_view rest() const { return std::string_view(m_cur, static_cast<size_t>(m_end - m_cur)); }

	// ' ', or one of '\t', '\n', '\v', '\f', '\r' (9 to 13): all at most ' ', which rules out
	// nearly every other character at once.
	static bool isSpace(char c) {
		return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t');
	}
	static bool isDigit(char c) { return c >= '0' && c <= '9'; }

private:
	// Magnitudes stop growing past this; far beyond 32 bits, so the value still saturates.
	static constexpr int64_t MAX_MAGNITUDE = int64_t{1} << 40;

	// %i with prefixedBases, else %ld. Decimal digits are read here; a leading zero followed by a
	// digit or an x (octal or hexadecimal) goes to readPrefixedInteger.
	bool readInteger(int32_t &value, bool prefixedBases) {
		space();
		const char *p = m_cur;
		bool negative = false;
		if (p != m_end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
		if (p == m_end || !isDigit(*p)) return false;
		if (prefixedBases && *p == '0' && p + 1 != m_end && (isDigit(p[1]) || p[1] == 'x' || p[1] == 'X')) {
			m_cur = readPrefixedInteger(p, m_end, negative, value);
			return true;
		}
		int64_t magnitude = 0;
		for (unsigned digit = 0; p != m_end && (digit = static_cast<unsigned char>(*p) - '0') <= 9; p++)
			magnitude = magnitude <= MAX_MAGNITUDE ? magnitude * 10 + digit : magnitude;
		value = saturate(negative ? -magnitude : magnitude);
		m_cur = p;
		return true;
	}
	// From a '0' followed by more; returns the end of the number.
	static const char *readPrefixedInteger(const char *digits, const char *end, bool negative, int32_t &value);
	static int32_t saturate(int64_t value) {
		return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
	}

	// A number without fraction or exponent whose digits are few enough to be exact in T (seven
	// for a float, fifteen for a double) is that integer: the full conversion would give the same
	// bits. Anything else goes to readRealText.
	template <typename T>
	bool readReal(T &value) {
		constexpr ptrdiff_t MAX_EXACT_DIGITS = sizeof(T) == sizeof(float) ? 7 : 15;
		const char *p = m_cur;
		while (p != m_end && isSpace(*p)) p++;
		bool negative = false;
		if (p != m_end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
		const char *const digits = p;
		const char *const limit = m_end - p > MAX_EXACT_DIGITS ? p + MAX_EXACT_DIGITS + 1 : m_end;
		int64_t magnitude = 0;
		while (p != limit && isDigit(*p)) magnitude = magnitude * 10 + (*p++ - '0');
		if (p == digits || p - digits > MAX_EXACT_DIGITS || (p != m_end && (isDigit(*p) || *p == '.' || *p == 'e' || *p == 'E'))) {
			const char *const after = readRealText(m_cur, m_end, value);
			if (after == nullptr) return false;
			m_cur = after;
			return true;
		}
		const T converted = static_cast<T>(magnitude);
		value = negative ? -converted : converted;
		m_cur = p;
		return true;
	}
	// Any real number from `from` on (blanks first); returns its end, or null when none starts here.
	static const char *readRealText(const char *from, const char *end, float &value);
	static const char *readRealText(const char *from, const char *end, double &value);

	const char *m_cur;
	const char *m_end;
};

// A beatmap's text: the path itself for an in-memory beatmap, else the whole file, whose bytes
// `file` keeps. False when the file cannot be read.
bool readBeatmapText(const std::string &filePath, bool filePathIsInMemoryBeatmap, std::unique_ptr<File> &file,
                     std::string_view &text);

// Splits text into lines at "\n". For file contents a "\r" before the line end is removed too;
// in-memory beatmap texts keep it. A byte-order mark in front of the first line is not part of it.
// The callback returns false to stop. A template, so the per-line call inlines.
template <typename OnLine>
void forEachLine(std::string_view text, bool stripCarriageReturn, OnLine &&onLine) {
	size_t start = 0;
	if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		const bool last = (end == std::string_view::npos);
		if (last) end = text.size();
		std::string_view line = text.substr(start, end - start);
		if (stripCarriageReturn && !line.empty() && line.back() == '\r') line.remove_suffix(1);
		if (!onLine(line)) return;
		if (last) return;
		start = end + 1;
	}
}

bool isComment(std::string_view line);

// Whether a line of the text holds a '[', as only such a line can name a section. Lines are asked
// about in the text's order; the next bracket is looked up once for all the lines before it.
class BracketLines {
public:
	explicit BracketLines(std::string_view text) : m_text(text), m_next(text.find('[')) {}

	bool has(std::string_view line) {
		const size_t start = static_cast<size_t>(line.data() - m_text.data());
		if (m_next != std::string_view::npos && m_next < start) m_next = m_text.find('[', start);
		return m_next != std::string_view::npos && m_next < start + line.size();
	}

private:
	std::string_view m_text;
	size_t m_next;
};

// The key patterns " Key : %1023[^\n]" (with or without the blank after the colon), " Key : %f"
// and " Key : %i".
bool keyText(std::string_view line, std::string_view name, bool spaceAfterColon, std::string &value);
bool keyFloat(std::string_view line, std::string_view name, float &value);
bool keyInt(std::string_view line, std::string_view name, int32_t &value);
bool contains(std::string_view line, std::string_view header);

// " rova file format v %i \n"
bool parseVersionLine(std::string_view line, int &version);

// An [Events] line " %i , %i , "name"" whose first number is 0 names the background image; the
// name is the quoted text (at most MAX_VALUE_LENGTH characters kept).
bool parseBackgroundLine(std::string_view line, std::string &name);

// A [TimingPoints] line of eight, seven or two fields (in that order of preference; a line of two
// to six fields reads as a two-field line). False when it is none of them.
bool parseTimingPointLine(std::string_view line, uint64_t sortHack, RovaDatabaseBeatmap::TimingPoint &point);

// Ascending offset; at equal offsets uninherited (msPerBeat >= 0) before inherited; then file order.
void sortTimingPoints(std::vector<RovaDatabaseBeatmap::TimingPoint> &timingpoints);

// Leading and trailing characters 32 removed, in place.
void trimSpaces(std::string &text);

}  // namespace RovaBeatmapText
