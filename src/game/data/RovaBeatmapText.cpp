// The `.rova` line scanner: scanf-style matching by hand, in the C locale.
#include "data/RovaBeatmapText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "File.h"
#include "SaturatingCast.h"

namespace RovaBeatmapText {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c) {
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return 99;
}

int32_t saturate(int64_t value) {
	return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Digits of the base from s[i] on, accumulated with saturation. Returns the index after them.
size_t accumulate(std::string_view s, size_t i, int base, int64_t &magnitude) {
	magnitude = 0;
	for (int d = 0; i < s.size() && (d = digitValue(s[i])) < base; i++)
		if (magnitude <= (int64_t{1} << 40)) magnitude = magnitude * base + d;
	return i;
}

// The same for base 10, the integers nearly every line holds: a digit is '0'..'9' alone.
size_t accumulateDecimal(std::string_view s, size_t i, int64_t &magnitude) {
	magnitude = 0;
	for (; i < s.size() && isDigit(s[i]); i++)
		if (magnitude <= (int64_t{1} << 40)) magnitude = magnitude * 10 + (s[i] - '0');
	return i;
}

}  // namespace

bool LineScanner::literalText(std::string_view text) {
	if (m_line.substr(m_pos, text.size()) != text) return false;
	m_pos += text.size();
	return true;
}

bool LineScanner::readInt(int32_t &value) { return readInteger(value, true); }

bool LineScanner::readDecimalLong(int32_t &value) { return readInteger(value, false); }

bool LineScanner::readInteger(int32_t &value, bool prefixedBases) {
	space();
	size_t i = m_pos;
	bool negative = false;
	if (i < m_line.size() && (m_line[i] == '+' || m_line[i] == '-')) negative = (m_line[i++] == '-');
	if (i >= m_line.size() || !isDigit(m_line[i])) return false;

	int64_t magnitude = 0;
	if (prefixedBases && m_line[i] == '0' && i + 1 < m_line.size() && (m_line[i + 1] == 'x' || m_line[i + 1] == 'X') &&
	    i + 2 < m_line.size() && digitValue(m_line[i + 2]) < 16) {
		i = accumulate(m_line, i + 2, 16, magnitude);
	} else if (prefixedBases && m_line[i] == '0') {
		i = accumulate(m_line, i, 8, magnitude);
	} else {
		i = accumulateDecimal(m_line, i, magnitude);
	}
	value = saturate(negative ? -magnitude : magnitude);
	m_pos = i;
	return true;
}

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit. Words such as "nan" and
// "inf" are no number here.
bool LineScanner::readNumberToken(std::string_view &token) {
	space();
	size_t i = m_pos;
	if (i < m_line.size() && (m_line[i] == '+' || m_line[i] == '-')) i++;
	size_t digits = 0;
	while (i < m_line.size() && isDigit(m_line[i])) i++, digits++;
	if (i < m_line.size() && m_line[i] == '.') {
		i++;
		while (i < m_line.size() && isDigit(m_line[i])) i++, digits++;
	}
	if (digits == 0) return false;
	if (i < m_line.size() && (m_line[i] == 'e' || m_line[i] == 'E')) {
		size_t j = i + 1;
		if (j < m_line.size() && (m_line[j] == '+' || m_line[j] == '-')) j++;
		if (j < m_line.size() && isDigit(m_line[j])) {
			while (j < m_line.size() && isDigit(m_line[j])) j++;
			i = j;
		}
	}
	token = m_line.substr(m_pos, i - m_pos);
	return true;
}

namespace {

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

}  // namespace

// A token of plain decimal digits small enough to be exact in T is that integer: the conversion
// would give the same bits.
template <typename T>
bool convertExactInteger(std::string_view token, T &value) {
	constexpr size_t MAX_DIGITS = sizeof(T) == sizeof(float) ? 7 : 15;
	bool negative = false;
	if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
		negative = token[0] == '-';
		token.remove_prefix(1);
	}
	if (token.empty() || token.size() > MAX_DIGITS) return false;
	int64_t magnitude = 0;
	for (char c : token) {
		if (!isDigit(c)) return false;
		magnitude = magnitude * 10 + (c - '0');
	}
	const T converted = static_cast<T>(magnitude);
	value = negative ? -converted : converted;
	return true;
}

template <typename T>
bool LineScanner::readReal(T &value) {
	const size_t start = m_pos;
	std::string_view token;
	if (!readNumberToken(token) || !(convertExactInteger(token, value) || convert(token, value))) {
		m_pos = start;
		return false;
	}
	m_pos = static_cast<size_t>(token.data() + token.size() - m_line.data());
	return true;
}

bool LineScanner::readFloat(float &value) { return readReal(value); }

bool LineScanner::readDouble(double &value) { return readReal(value); }

bool LineScanner::readUntil(std::string &value, char stop) {
	size_t end = m_pos;
	while (end < m_line.size() && m_line[end] != stop && m_line[end] != '\n') end++;
	if (end == m_pos) return false;
	const size_t kept = std::min(end - m_pos, MAX_VALUE_LENGTH);
	value.assign(m_line.data() + m_pos, kept);
	m_pos += kept;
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


bool isComment(std::string_view line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }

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

bool parseTimingPointLine(std::string_view line, uint64_t sortHack, RovaDatabaseBeatmap::TimingPoint &point) {
	LineScanner s(line);
	double time = 0.0;
	float msPerBeat = 0.0f;
	int32_t fields[6] = {};  // meter, sample type, sample set, volume, uninherited, effects
	if (!s.readDouble(time) || !s.separator(",") || !s.readFloat(msPerBeat)) return false;
	int count = 2;
	while (count < 8 && s.separator(",") && s.readInt(fields[count - 2])) count++;

	point = RovaDatabaseBeatmap::TimingPoint();
	point.offset = saturatingCast<int32_t>(std::round(time));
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
