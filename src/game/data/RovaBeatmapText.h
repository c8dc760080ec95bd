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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/RovaDatabaseBeatmap.h"

class File;

namespace RovaBeatmapText {

// Longest text value of a key (the rest of a longer value is cut off).
constexpr size_t MAX_VALUE_LENGTH = 1023;

// Pieces of the direct decimal conversion, shared by the scanner and the timing and hit-object
// line shortcuts.
namespace digits {

// The digits at the start of eight bytes of the text, read as one word (the first byte lowest):
// how many there are and their value.
struct DigitRun {
	int count;
	uint32_t value;
};
[[gnu::always_inline]] inline DigitRun eightDigits(const char *text) {
	static_assert(std::endian::native == std::endian::little, "the first byte of the text is the word's lowest");
	uint64_t word;
	std::memcpy(&word, text, sizeof word);
	// Each byte less '0': a digit's value is at most 9, which 0x76 added leaves below 0x80; any
	// other byte has its top bit set, or gets it from the addition. A borrow or a carry between
	// bytes only reaches the bytes after the first that is no digit, which are not looked at.
	const uint64_t values = word - 0x3030303030303030;
	const uint64_t notDigits = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
	const int count = notDigits == 0 ? 8 : std::countr_zero(notDigits) / 8;
	if (count == 0) return {0, 0};
	// The digits' values moved up to the top bytes, the bytes after them pushed out; then
	// neighbouring pairs of digits, of pairs and of quads combined, each with one multiplication.
	uint64_t digits = values << (8 * (8 - count));
	digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
	digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFF;
	digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFF;
	return {count, static_cast<uint32_t>(digits)};
}
// The same for four bytes, in one step fewer: for the fields that are short as a rule.
[[gnu::always_inline]] inline DigitRun fourDigits(const char *text) {
	uint32_t word;
	std::memcpy(&word, text, sizeof word);
	const uint32_t values = word - 0x30303030;
	const uint32_t notDigits = ((values + 0x76767676) | values) & 0x80808080;
	const int count = notDigits == 0 ? 4 : std::countr_zero(notDigits) / 8;
	if (count == 0) return {0, 0};
	uint32_t digits = values << (8 * (4 - count));
	digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF;
	digits = (digits * 100 + (digits >> 16)) & 0xFFFF;
	return {count, digits};
}
inline constexpr int64_t SCALES[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Digits a decimal may have to be converted directly.
inline constexpr ptrdiff_t MAX_EXACT = 15;
inline constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A float has 29 bits fewer than a double; a double halfway between two floats of the normal
// range (where every number read here that is not zero lies) ends in a one and 28 zeros.
inline bool isHalfwayBetweenFloats(double value) {
	uint64_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	constexpr uint64_t LOW_BITS = (uint64_t{1} << 29) - 1;
	return (bits & LOW_BITS) == uint64_t{1} << 28;
}

// The value of a decimal of at most MAX_EXACT digits from its digits read as one integer and the
// count of them after the point. Both that integer and the power of ten of the fraction are exact
// in a double, so their quotient is the correctly rounded double of the number: the full
// conversion's bits. A float is that double rounded once more, which can only land elsewhere than
// the direct rounding when the double lies exactly halfway between two floats: false then, for
// the full conversion to decide.
template <typename T>
[[gnu::always_inline]] inline bool toReal(int64_t magnitude, ptrdiff_t fractionDigits, bool negative, T &value) {
	T converted;
	if (fractionDigits == 0) {
		converted = static_cast<T>(magnitude);
	} else {
		const double quotient = static_cast<double>(magnitude) / POWERS_OF_TEN[fractionDigits];
		if constexpr (sizeof(T) == sizeof(float)) {
			if (isHalfwayBetweenFloats(quotient)) return false;
		}
		converted = static_cast<T>(quotient);
	}
	value = negative ? -converted : converted;
	return true;
}

}  // namespace digits

// Whether a line's shortcut may read words from anywhere in it: the line is followed by its line
// break, and from that break on eight bytes of the text (readableEnd, where given, is where the
// text ends) are there to read.
[[gnu::always_inline]] inline bool followedByBreakAndWord(std::string_view line, const char *readableEnd) {
	const char *const end = line.data() + line.size();
	return readableEnd != nullptr && readableEnd - end >= 8 && (*end == '\r' || *end == '\n');
}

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
	// starts here, the integers keep the skipped blanks consumed, the reals consume nothing. The
	// reals are always inlined: called out of line they would keep the cursor in memory for the
	// whole line.
	bool readInt(int32_t &value) { return readInteger(value, true); }          // %i: sign, then 0x hexadecimal, leading 0 octal, or decimal
	bool readDecimalLong(int32_t &value) { return readInteger(value, false); }  // %ld: decimal; 32-bit (saturating)
	[[gnu::always_inline]] bool readFloat(float &value) { return readReal(value); }                    // %f: finite decimal float
	[[gnu::always_inline]] bool readDouble(double &value) { return readReal(value); }                  // %lf
	// Up to count more fields " , %i" (each conversion skips the blanks after a comma itself);
	// returns how many were read, as the pattern stops at the first that does not match. The usual
	// field, a bare comma before one to nine decimal digits without a base prefix (too few to
	// saturate), is read in one step; from the first other one on, the blanks, the literal and
	// readInt take over, to the same result.
	int readCommaInts(int32_t *values, int count) {
		int read = 0;
		const char *p = m_cur;
		while (read < count && m_end - p >= 2 && *p == ',') {
			const char *const digits = ++p;
			unsigned digit = static_cast<unsigned char>(*p) - '0';
			if (digit > 9) {
				p = digits - 1;
				break;
			}
			uint32_t magnitude = digit;
			for (p++; p != m_end && (digit = static_cast<unsigned char>(*p) - '0') <= 9; p++) magnitude = magnitude * 10 + digit;
			// Ten digits or more; or a leading zero before more digits or an x.
			const ptrdiff_t length = p - digits;
			if (length > 9 || (*digits == '0' && (length > 1 || (p != m_end && (*p == 'x' || *p == 'X'))))) {
				p = digits - 1;
				break;
			}
			values[read++] = static_cast<int32_t>(magnitude);
		}
		m_cur = p;
		while (read < count && space().literal(",") && readInt(values[read])) read++;
		return read;
	}
	// " %i , %i , ..." of count integers.
	bool readInts(int32_t *values, int count) {
		return count == 0 || (readInt(values[0]) && readCommaInts(values + 1, count - 1) == count - 1);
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
		if (prefixedBases && startsPrefixedInteger(p, m_end)) {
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
	// A leading zero followed by a digit or an x: octal or hexadecimal for %i.
	static bool startsPrefixedInteger(const char *digits, const char *end) {
		return *digits == '0' && digits + 1 != end && (isDigit(digits[1]) || digits[1] == 'x' || digits[1] == 'X');
	}
	// From a '0' followed by more; returns the end of the number.
	static const char *readPrefixedInteger(const char *digits, const char *end, bool negative, int32_t &value);
	static int32_t saturate(int64_t value) {
		return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
	}

	// A number of at most fifteen digits without an exponent is worked out here (digits::toReal);
	// anything else, and a float the direct conversion leaves undecided, goes to readRealText.
	template <typename T>
	[[gnu::always_inline]] bool readReal(T &value) {
		const char *p = m_cur;
		while (p != m_end && isSpace(*p)) p++;
		bool negative = false;
		if (p != m_end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
		// Digits are read up to one past the limit, so that a longer number is told apart.
		int64_t magnitude = 0;
		const auto readDigits = [&](ptrdiff_t room) {
			const char *const first = p;
			const char *const limit = m_end - p > room ? p + room : m_end;
			// The first eight at once where the line holds them (nearly every number has fewer).
			if (limit - p >= 8) {
				const digits::DigitRun run = digits::eightDigits(p);
				magnitude = magnitude * digits::SCALES[run.count] + run.value;
				p += run.count;
				if (run.count < 8) return p - first;
			}
			while (p != limit && isDigit(*p)) magnitude = magnitude * 10 + (*p++ - '0');
			return p - first;
		};
		ptrdiff_t digitCount = readDigits(digits::MAX_EXACT + 1);
		ptrdiff_t fractionDigits = 0;
		if (digitCount != 0 && p != m_end && *p == '.') {
			p++;
			fractionDigits = readDigits(digits::MAX_EXACT + 1 - digitCount);
			digitCount += fractionDigits;
		}
		if (digitCount == 0 || digitCount > digits::MAX_EXACT ||
		    (p != m_end && (isDigit(*p) || *p == '.' || *p == 'e' || *p == 'E')) ||
		    !digits::toReal(magnitude, fractionDigits, negative, value))
			return readRealSlowly(value);
		m_cur = p;
		return true;
	}
	template <typename T>
	bool readRealSlowly(T &value) {
		const char *const after = readRealText(m_cur, m_end, value);
		if (after == nullptr) return false;
		m_cur = after;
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

// The first "\n" in [from, end), or null: sixteen bytes at a time in an SSE2 register while the
// text holds them (a short line costs less than a call of memchr), memchr for the rest.
inline const char *findNewline(const char *from, const char *end) {
#if defined(__SSE2__)
	const __m128i newline = _mm_set1_epi8('\n');
	for (; end - from >= 16; from += 16) {
		const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
		const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
		if (found != 0) return from + std::countr_zero(found);
	}
#endif
	return static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
}

// Splits text into lines at "\n". For file contents a "\r" before the line end is removed too;
// in-memory beatmap texts keep it. A byte-order mark in front of the first line is not part of it.
// The callback returns false to stop. A template, so the per-line call inlines.
template <typename OnLine>
void forEachLine(std::string_view text, bool stripCarriageReturn, OnLine &&onLine) {
	const char *start = text.data();
	const char *const end = text.data() + text.size();
	if (text.substr(0, 3) == "\xEF\xBB\xBF") start += 3;
	while (start < end) {
		const char *const newline = findNewline(start, end);
		std::string_view line(start, static_cast<size_t>((newline != nullptr ? newline : end) - start));
		if (stripCarriageReturn && !line.empty() && line.back() == '\r') line.remove_suffix(1);
		if (!onLine(line)) return;
		if (newline == nullptr) return;
		start = newline + 1;
	}
}

inline bool isComment(std::string_view line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }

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
// to six fields reads as a two-field line). False when it is none of them. readableEnd, where
// given, is the end of the text the line is in: a line of the usual shape followed by its line
// break and enough of the text is then read by a shortcut, to the same result.
bool parseTimingPointLine(std::string_view line, uint64_t sortHack, RovaDatabaseBeatmap::TimingPoint &point,
                          const char *readableEnd = nullptr);

// One field of a [HitObjects] line's usual shape, from p on, with eight bytes readable there: one
// to seven decimal digits without a sign, a blank or the leading zero of another base ("0" before
// more digits is octal, "0x" hexadecimal), read as one word. Seven digits never saturate, so its
// value is what %i reads. p is left after the digits. A field that is short as a rule (a
// coordinate, a type, a hit sound) has its first four bytes read as one word, all eight again
// when those four are digits; a time in milliseconds has its eight read at once.
template <bool usuallyLong>
[[gnu::always_inline]] inline bool readUsualObjectField(const char *&p, int32_t &value) {
	digits::DigitRun run = usuallyLong ? digits::eightDigits(p) : digits::fourDigits(p);
	if (!usuallyLong && run.count == 4) run = digits::eightDigits(p);
	// Between one and seven digits; 'x' and 'X' are the only bytes that are 'x' with bit 5 set.
	if (static_cast<unsigned>(run.count - 1) >= 7 || (*p == '0' && (run.count > 1 || (p[1] | 0x20) == 'x'))) return false;
	value = static_cast<int32_t>(run.value);
	p += run.count;
	return true;
}

// The five fields a [HitObjects] line starts with, " %i , %i , %i , %i , %i" (x, y, time, type,
// hit sound), as LineScanner::readInts reads them; whatever follows is left alone. readableEnd as
// for parseTimingPointLine: a line whose line break starts eight readable bytes of the text has
// its fields of the usual shape, each after a bare comma, read in place. The line break is no digit
// and no comma, so every step stops at the line end at the latest without comparing positions
// with it, and eight bytes are readable from any position up to it. A line of any other shape is
// read by the scanner, to the same result.
inline bool readHitObjectFields(std::string_view line, int32_t (&fields)[5], const char *readableEnd = nullptr) {
	if (followedByBreakAndWord(line, readableEnd)) {
		const char *p = line.data();
		if (readUsualObjectField<false>(p, fields[0]) && *p++ == ',' && readUsualObjectField<false>(p, fields[1]) && *p++ == ',' &&
		    readUsualObjectField<true>(p, fields[2]) && *p++ == ',' && readUsualObjectField<false>(p, fields[3]) && *p++ == ',' &&
		    readUsualObjectField<false>(p, fields[4]))
			return true;
	}
	LineScanner scan(line);
	return scan.readInts(fields, 5);
}

// Ascending offset; at equal offsets uninherited (msPerBeat >= 0) before inherited; then file order.
void sortTimingPoints(std::vector<RovaDatabaseBeatmap::TimingPoint> &timingpoints);

// Leading and trailing characters 32 removed, in place.
void trimSpaces(std::string &text);

}  // namespace RovaBeatmapText
