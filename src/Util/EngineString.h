// The engine's one text type, and the fixed-size MD5 key under which beatmaps and scores are filed.
//
// An EngineString holds its text as 16-bit units (one per character of the Basic Multilingual
// Plane, no surrogate pairs) and keeps a UTF-8 copy beside them that is rebuilt after every
// change, so C library calls, files and the network get bytes while fonts get units.
// Strings are values: pass and return them by copy; empty strings allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class EngineString {
public:
	// Formats printf-style into a new string. "%s" takes a narrow NUL-terminated string: pass
	// the toUtf8() copy of an EngineString, never 16-bit text.
	static EngineString format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

	EngineString();
	EngineString(const char *utf8);             // NUL-terminated UTF-8; null gives the empty string
	EngineString(const char *utf8, int length); // at most length bytes (below 0: up to the terminator)
	EngineString(const char16_t *units);        // NUL-terminated 16-bit text, copied unit by unit
	EngineString(const EngineString &other);
	EngineString(EngineString &&other) noexcept;
	~EngineString();

	EngineString &operator=(const EngineString &other);
	EngineString &operator=(EngineString &&other) noexcept;

	// Frees both buffers and returns to the default empty state.
	void clear();

	int length() const { return mLength; }
	int lengthUtf8() const { return mLengthUtf8; }
	bool isAsciiOnly() const { return mIsAsciiOnly; }

	// Both stay valid until the next change of the string.
	const char *toUtf8() const { return mUtf8; }
	const char16_t *wc_str() const { return mUnicode; }

	// The unit at index, clamped into the string: a negative index reads the first unit, one at
	// or past the end the last; 0 for the empty string.
	char16_t operator[](int index) const;

	// Replaces the text by the decoded UTF-8 bytes (length below 0: up to the terminator, the
	// terminator counted); returns the number of units.
	int fromUtf8(const char *utf8, int length = -1);

	// Editing, in place.
	void append(const EngineString &str);
	void append(char16_t ch);
	void insert(int offset, const EngineString &str);
	void insert(int offset, char16_t ch);
	void erase(int offset, int count);
	void lowerCase();
	void upperCase();
	// Removes every backslash and keeps the unit behind it; a trailing backslash is dropped.
	void collapseEscapes();

	// New strings.
	EngineString substr(int offset, int count = -1) const;
	EngineString trim() const;
	std::vector<EngineString> split(const EngineString &delimiter) const;

	// Search: unit positions, -1 when nothing is found.
	int find(const EngineString &str, int start = 0) const;
	int find(const EngineString &str, int start, int end) const;
	int findLast(const EngineString &str, int start = 0) const;
	int findLast(const EngineString &str, int start, int end) const;
	int findIgnoreCase(const EngineString &str, int start = 0) const;
	int findIgnoreCase(const EngineString &str, int start, int end) const;
	int findChar(char16_t ch, int start = 0, bool respectEscapeChars = false) const;
	int findFirstOf(const EngineString &chars, int start = 0, bool respectEscapeChars = false) const;
	bool isWhitespaceOnly() const;

	// Comparison by unsigned unit value; any two empty strings are equal.
	bool operator==(const EngineString &other) const;
	bool operator!=(const EngineString &other) const;
	bool operator<(const EngineString &other) const;
	bool equalsIgnoreCase(const EngineString &other) const;
	bool lessThanIgnoreCase(const EngineString &other) const;

	// Number conversion of the UTF-8 copy in the C locale ('.' decimals whatever the user's
	// locale); what follows the number is ignored, the empty string gives 0. The integer
	// conversions use base 0 (0x prefix hexadecimal, leading 0 octal). Long and unsigned long
	// are 32-bit here as in the stored data the engine was designed around: out-of-range
	// values saturate to the 32-bit range.
	float toFloat() const;
	double toDouble() const;
	long double toLongDouble() const;
	int toInt() const;
	int32_t toLong() const;
	long long toLongLong() const;
	uint32_t toUnsignedInt() const;
	uint32_t toUnsignedLong() const;
	unsigned long long toUnsignedLongLong() const;

private:
	// Re-encodes the UTF-8 copy, its length and the ASCII-only flag from the units.
	void updateUtf8();
	// Frees both buffers (never the shared empty ones) and points at the shared empty ones.
	void releaseBuffers();
	// Takes ownership of a NUL-terminated unit buffer of the given length, then rebuilds.
	void adoptUnits(char16_t *units, int length);
	// Replaces the text by decoded UTF-8 bytes; returns the number of units.
	int assignDecoded(const unsigned char *bytes, int byteCount, bool handleByteOrderMark);

	int mLength;
	int mLengthUtf8;
	bool mIsAsciiOnly;
	char16_t *mUnicode;
	char *mUtf8;
};

// 32 hexadecimal digits of an MD5 digest (lower case, as every producer writes them) and a
// terminating zero; compared and hashed as 32 bytes.
struct Md5HexDigest {
	char hash[33];

	Md5HexDigest();                   // all zero bytes
	Md5HexDigest(const char *hex);    // at most 32 bytes, shorter texts padded with zeros; null: all zero

	bool operator==(const Md5HexDigest &other) const;
	bool operator==(const EngineString &other) const;
};

template <>
struct std::hash<Md5HexDigest> {
	size_t operator()(const Md5HexDigest &digest) const noexcept {
		return std::hash<std::string_view>()(std::string_view(digest.hash, 32));
	}
};

// Free functions of the text unit.

// Decodes UTF-8 (byte-order marks handled as EngineString construction does) into units.
// length below 0 means up to the terminator, the terminator counted. With no output only
// counts. Returns the number of units, not counting a terminator (none is written).
int decodeUtf8(const char *utf8, int length, char16_t *unitsOut);
// Encodes units into UTF-8 (three bytes at most per unit; length below 0: up to the zero
// unit). With no output only counts.
// Reports through asciiOnly whether every unit was below 0x80. Returns the byte count, not
// counting a terminator (none is written).
int encodeUtf8(const char16_t *units, int length, char *utf8Out, bool *asciiOnly);
// The same, answering 0 for a null input.
int decodeUtf8OrZero(const char *utf8, int length, char16_t *unitsOut);
int encodeUtf8OrZero(const char16_t *units, int length, char *utf8Out, bool *asciiOnly);
// Assembles one sequence value: the lead byte's payload (lead & leadMask) followed by the low
// 6 bits of each of the numContinuation bytes behind it.
uint32_t decodeUtf8Sequence(const unsigned char *bytes, unsigned char leadMask, int numContinuation);
// Writes one value as leadMarker | the high bits, followed by numContinuation 6-bit
// continuation bytes; returns the number of bytes written.
int encodeUtf8Sequence(uint32_t value, unsigned char leadMarker, int numContinuation, char *out);

// Prints the warning for a format whose output would not fit.
void printFormatWarning(const char *format);

// Trims leading, then trailing space characters (0x20 only, not tabs) in place.
void trimStdString(std::string &str);
