// The `.rova` line scanner: scanf-style matching by hand, in the C locale.
#include "data/RovaBeatmapText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "File.h"
#include "SaturatingCast.h"

namespace RovaBeatmapText {

namespace {

int digitValue(char c) {
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return 99;
}

}  // namespace

// "0x" and a hexadecimal digit start a hexadecimal number, anything else an octal one (which ends
// at the first digit that is not octal).
const char *LineScanner::readPrefixedInteger(const char *digits, const char *end, bool negative, int32_t &value) {
	const char *p = digits;
	int base = 8;
	if ((p[1] == 'x' || p[1] == 'X') && p + 2 != end && digitValue(p[2]) < 16) {
		base = 16;
		p += 2;
	}
	int64_t magnitude = 0;
	for (int d = 0; p != end && (d = digitValue(*p)) < base; p++)
		if (magnitude <= MAX_MAGNITUDE) magnitude = magnitude * base + d;
	value = saturate(negative ? -magnitude : magnitude);
	return p;
}

namespace {

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit, from p on. Words such as
// "nan" and "inf" are no number here. Returns the end of the token, or null.
const char *numberTokenEnd(const char *p, const char *end) {
	if (p != end && (*p == '+' || *p == '-')) p++;
	size_t digits = 0;
	while (p != end && LineScanner::isDigit(*p)) p++, digits++;
	if (p != end && *p == '.') {
		p++;
		while (p != end && LineScanner::isDigit(*p)) p++, digits++;
	}
	if (digits == 0) return nullptr;
	if (p != end && (*p == 'e' || *p == 'E')) {
		const char *q = p + 1;
		if (q != end && (*q == '+' || *q == '-')) q++;
		if (q != end && LineScanner::isDigit(*q)) {
			while (q != end && LineScanner::isDigit(*q)) q++;
			p = q;
		}
	}
	return p;
}

// from_chars does not take a leading "+".
template <typename T>
bool convert(std::string_view token, T &value) {
	if (!token.empty() && token[0] == '+') token.remove_prefix(1);
	T parsed{};
	const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed, std::chars_format::general);
	if (result.ec == std::errc::result_out_of_range) {
		// Too small underflows to zero; too large would be infinite, which a beatmap never holds.
		double wide = 0.0;
		const auto wideResult = std::from_chars(token.data(), token.data() + token.size(), wide, std::chars_format::general);
		if (wideResult.ec == std::errc() && std::isfinite(wide) && std::fabs(wide) < 1.0) {
			value = static_cast<T>(std::signbit(wide) ? -0.0 : 0.0);
			return true;
		}
		return false;
	}
	if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
	value = parsed;
	return true;
}

template <typename T>
const char *readRealAt(const char *p, const char *end, T &value) {
	while (p != end && LineScanner::isSpace(*p)) p++;
	const char *const tokenEnd = numberTokenEnd(p, end);
	if (tokenEnd == nullptr || !convert(std::string_view(p, static_cast<size_t>(tokenEnd - p)), value)) return nullptr;
	return tokenEnd;
}

}  // namespace

const char *LineScanner::readRealText(const char *from, const char *end, float &value) { return readRealAt(from, end, value); }

const char *LineScanner::readRealText(const char *from, const char *end, double &value) { return readRealAt(from, end, value); }

bool LineScanner::readUntil(std::string &value, char stop) {
	const char *end = m_cur;
	while (end != m_end && *end != stop && *end != '\n') end++;
	if (end == m_cur) return false;
	const size_t kept = std::min(static_cast<size_t>(end - m_cur), MAX_VALUE_LENGTH);
	value.assign(m_cur, kept);
	m_cur += kept;
	return true;
}

bool readBeatmapText(const std::string &filePath, bool filePathIsInMemoryBeatmap, std::unique_ptr<File> &file,
                     std::string_view &text) {
	if (filePathIsInMemoryBeatmap) {
		text = filePath;
		return true;
	}
	file = std::make_unique<File>(filePath, File::TYPE::READ);
	const unsigned char *data = file->canRead() ? file->readFile() : nullptr;
	if (data == nullptr) return false;
	text = std::string_view(reinterpret_cast<const char *>(data), file->getFileSize());
	return true;
}


bool keyText(std::string_view line, std::string_view name, bool spaceAfterColon, std::string &value) {
	LineScanner s(line);
	return s.key(name, spaceAfterColon) && s.readUntil(value);
}

bool keyFloat(std::string_view line, std::string_view name, float &value) {
	LineScanner s(line);
	return s.key(name, true) && s.readFloat(value);
}

bool keyInt(std::string_view line, std::string_view name, int32_t &value) {
	LineScanner s(line);
	return s.key(name, true) && s.readInt(value);
}

bool contains(std::string_view line, std::string_view header) { return line.find(header) != std::string_view::npos; }

bool parseVersionLine(std::string_view line, int &version) {
	LineScanner s(line);
	int32_t value = 0;
	if (!s.space().literal("rova") || !s.space().literal("file") || !s.space().literal("format") || !s.space().literal("v") ||
	    !s.readInt(value))
		return false;
	version = value;
	return true;
}

namespace {

// saturatingCast of std::round (halves away from zero), without the library call for the times
// of a file: below 2^52 a double's fraction, its distance from the truncated value, is exact.
int32_t roundedMilliseconds(double time) {
	if (!(std::fabs(time) < 2147483648.0)) return saturatingCast<int32_t>(std::round(time));
	const double truncated = static_cast<double>(static_cast<int64_t>(time));
	const double rounded = std::fabs(time - truncated) >= 0.5 ? truncated + (time < 0.0 ? -1.0 : 1.0) : truncated;
	return saturatingCast<int32_t>(rounded);
}

}  // namespace

// The usual timing line, "offset,beat length,meter,sample type,sample set,volume,uninherited,effects"
// with no blank: two decimals of at most fifteen digits, then six fields of one to nine decimal
// digits, none with a leading zero before more. It is read here in place, in steps that need no
// check of the line's end: the line is followed by its line break, at which every step stops, and
// by room for a word read from there. Any other shape, or a line without that room, is left to the
// scanner, which reads this one to the same result (the tests and the metadata fuzz target compare
// the two).
namespace usual {

// Decimal digits from p on, one by one, added to magnitude. Where the count of digits rules a
// number out the magnitude may have wrapped.
template <typename T>
[[gnu::always_inline]] inline void addDigits(const char *&p, T &magnitude) {
	for (unsigned digit = 0; (digit = static_cast<unsigned char>(*p) - '0') <= 9; p++) magnitude = magnitude * 10 + digit;
}

// The digits of a decimal: the first eight read as one word (few numbers have more), then the
// rest one by one. Returns how many.
[[gnu::always_inline]] inline ptrdiff_t addDecimalDigits(const char *&p, uint64_t &magnitude) {
	const char *const first = p;
	const digits::DigitRun run = digits::eightDigits(p);
	magnitude = magnitude * static_cast<uint64_t>(digits::SCALES[run.count]) + run.value;
	p += run.count;
	if (run.count == 8) addDigits(p, magnitude);
	return p - first;
}

// "[-]digits[.[digits]]" of at most fifteen digits: its digits as one integer, how many of them
// follow the point, its sign. p is left on what follows.
struct Decimal {
	uint64_t magnitude = 0;
	ptrdiff_t fractionDigits = 0;
	bool negative = false;
};
[[gnu::always_inline]] inline bool readDecimal(const char *&p, Decimal &decimal) {
	decimal.negative = *p == '-';
	p += decimal.negative;
	const ptrdiff_t integerDigits = addDecimalDigits(p, decimal.magnitude);
	if (*p == '.') {
		p++;
		decimal.fractionDigits = addDecimalDigits(p, decimal.magnitude);
	}
	return integerDigits != 0 && integerDigits + decimal.fractionDigits <= digits::MAX_EXACT;
}
template <typename T>
[[gnu::always_inline]] inline bool toReal(const Decimal &decimal, T &value) {
	return digits::toReal(static_cast<int64_t>(decimal.magnitude), decimal.fractionDigits, decimal.negative, value);
}

// ",digits" six times: up to nine digits never saturate; the leading zero of "0x" or "010" would
// start another base.
[[gnu::always_inline]] inline bool readFields(const char *p, int32_t (&fields)[6]) {
	// Unrolled, each field has branches of its own, which learn its usual length.
#pragma GCC unroll 6
	for (int32_t &field : fields) {
		if (*p != ',') return false;
		const unsigned first = static_cast<unsigned char>(p[1]) - '0';
		if (first > 9) return false;
		p += 2;
		// Most fields are one digit.
		if (static_cast<unsigned>(static_cast<unsigned char>(*p) - '0') > 9) {
			field = static_cast<int32_t>(first);
			continue;
		}
		const char *const second = p;
		uint32_t magnitude = first;
		addDigits(p, magnitude);
		if (first == 0 || p - second > 8) return false;
		field = static_cast<int32_t>(magnitude);
	}
	return *p != 'x' && *p != 'X';
}

// The steps are all inlined here, so that the position stays in a register throughout. The
// offset of a whole number of milliseconds is that number, without a rounding.
[[gnu::always_inline]] inline bool parse(const char *p, int32_t &offset, float &msPerBeat, int32_t (&fields)[6]) {
	Decimal time, beatLength;
	if (!readDecimal(p, time) || *p++ != ',' || !readDecimal(p, beatLength) || !toReal(beatLength, msPerBeat) || !readFields(p, fields))
		return false;
	if (time.fractionDigits == 0 && time.magnitude <= INT32_MAX) {
		offset = static_cast<int32_t>(time.negative ? -static_cast<int64_t>(time.magnitude) : static_cast<int64_t>(time.magnitude));
		return true;
	}
	double value = 0.0;
	if (!toReal(time, value)) return false;
	offset = roundedMilliseconds(value);
	return true;
}

}  // namespace usual

namespace {

// The scanner's reading of a timing line into the same values; returns how many fields it read,
// 0 when the line is no timing point.
[[gnu::noinline]] int scanTimingLine(std::string_view line, int32_t &offset, float &msPerBeat, int32_t (&fields)[6]) {
	LineScanner s(line);
	double time = 0.0;
	// " , " before a conversion: the conversion skips the blanks after the comma itself.
	if (!s.readDouble(time) || !s.space().literal(",") || !s.readFloat(msPerBeat)) return 0;
	offset = roundedMilliseconds(time);
	return 2 + s.readCommaInts(fields, 6);
}

}  // namespace

bool parseTimingPointLine(std::string_view line, uint64_t sortHack, RovaDatabaseBeatmap::TimingPoint &point, const char *readableEnd) {
	int32_t offset = 0;
	float msPerBeat = 0.0f;
	int32_t fields[6] = {};  // meter, sample type, sample set, volume, uninherited, effects
	int count = 8;
	// On a false, the scanner writes again everything the point is made of.
	if (!followedByBreakAndWord(line, readableEnd) || !usual::parse(line.data(), offset, msPerBeat, fields)) {
		count = scanTimingLine(line, offset, msPerBeat, fields);
		if (count == 0) return false;
	}

	point = RovaDatabaseBeatmap::TimingPoint();
	point.offset = offset;
	point.msPerBeat = msPerBeat;
	point.sortHack = sortHack;
	if (count >= 7) {
		point.sampleType = fields[1];
		point.sampleSet = fields[2];
		point.volume = fields[3];
		point.timingChange = (fields[4] == 1);
		point.kiai = (count == 8 && fields[5] > 0);
	}
	return true;
}

bool parseBackgroundLine(std::string_view line, std::string &name) {
	LineScanner s(line);
	int32_t type = 0, startTime = 0;
	if (!s.readInt(type) || !s.separator(",") || !s.readInt(startTime) || !s.separator(",") || !s.literal("\"")) return false;
	return type == 0 && s.readUntil(name, '"');
}

void sortTimingPoints(std::vector<RovaDatabaseBeatmap::TimingPoint> &timingpoints) {
	const auto before = [](const RovaDatabaseBeatmap::TimingPoint &a, const RovaDatabaseBeatmap::TimingPoint &b) {
		if (a.offset != b.offset) return a.offset < b.offset;
		const bool aUninherited = a.msPerBeat >= 0.0f;
		const bool bUninherited = b.msPerBeat >= 0.0f;
		if (aUninherited != bUninherited) return aUninherited;
		return a.sortHack < b.sortHack;
	};
	// Files list their points in order nearly always; the order is total, so a sorted list stays
	// as it is.
	if (std::is_sorted(timingpoints.begin(), timingpoints.end(), before)) return;
	std::sort(timingpoints.begin(), timingpoints.end(), before);
}

void trimSpaces(std::string &text) {
	const size_t first = text.find_first_not_of(' ');
	if (first == std::string::npos) {
		text.clear();
		return;
	}
	const size_t last = text.find_last_not_of(' ');
	text = text.substr(first, last - first + 1);
}

}  // namespace RovaBeatmapText
