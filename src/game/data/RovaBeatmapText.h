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

#include <cstdint>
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

// A cursor over one line.
class LineScanner {
public:
	explicit LineScanner(std::string_view line) : m_line(line) {}

	// A blank of the pattern: skips spaces, tabs, "\r", "\v", "\f" (never fails). Inline with the
	// one-character literal: a timing line calls them some twenty times.
	LineScanner &space() {
		while (m_pos < m_line.size() && isSpace(m_line[m_pos])) m_pos++;
		return *this;
	}
	// Literal text (no white-space skipping inside).
	bool literal(std::string_view text) {
		if (text.size() == 1) {
			if (m_pos >= m_line.size() || m_line[m_pos] != text[0]) return false;
			m_pos++;
			return true;
		}
		return literalText(text);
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

	// Conversions; each skips leading white space like its scanf counterpart and fails without
	// consuming anything when no number starts here.
	bool readInt(int32_t &value);          // %i: sign, then 0x hexadecimal, leading 0 octal, or decimal
	bool readDecimalLong(int32_t &value);  // %ld: decimal; 32-bit (saturating)
	bool readFloat(float &value);          // %f: finite decimal float
	bool readDouble(double &value);        // %lf
	// %1023[^c]: one or more characters up to c (or the end), at most MAX_VALUE_LENGTH kept; fails
	// on an empty run. With stop 0, up to the end of the line.
	bool readUntil(std::string &value, char stop = '\0');

	std::string_view rest() const { return m_line.substr(m_pos); }

	static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

private:
	bool literalText(std::string_view text);
	// %i with prefixedBases, else %ld.
	bool readInteger(int32_t &value, bool prefixedBases);
	bool readNumberToken(std::string_view &token);
	template <typename T>
	bool readReal(T &value);

	std::string_view m_line;
	size_t m_pos = 0;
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
