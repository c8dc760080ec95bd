// The engine string: 16-bit units as the master copy, a UTF-8 copy rebuilt after every change.
//
// Map of this file:
//   UTF-8 decoding and encoding (free functions)
//   locales for case mapping and number conversion
//   construction, assignment, access
//   formatting
//   editing, new strings, search, comparison, number conversion
//   Md5HexDigest, trimStdString
#include "EngineString.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <wctype.h>

namespace {

// Shared, never-freed empty buffers: the default string and every copy of an empty string
// point at them, so empty strings cost no allocation. Nothing ever writes through them.
char16_t sEmptyUnits[1] = {0};
char sEmptyBytes[1] = {0};

// Formatting stops (with a warning) rather than produce more units than this.
constexpr int kMaxFormatUnits = 0xFFFFF;

// The unit a stray byte or a cut-off sequence decodes to.
constexpr char16_t kReplacementUnit = 0xFFFD;

// Decodes UTF-8 bytes into units, or only counts them when out is null. Every sequence yields
// exactly one unit (the low 16 bits of its value); nothing is read past byteCount or a zero byte.
int decodeBytes(const unsigned char *s, int byteCount, char16_t *out, bool handleByteOrderMark) {
	int pos = 0;
	if (handleByteOrderMark && byteCount >= 3) {
		if (s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
			pos = 3;
		} else if ((s[0] == 0xFF && s[1] == 0xFE && s[2] != 0) || (s[0] == 0xFE && s[1] == 0xFF && s[2] != 0)) {
			return 0; // UTF-16 text: not ours to decode
		} else if (byteCount >= 4 && ((s[0] == 0xFF && s[1] == 0xFE && s[2] == 0 && s[3] == 0) ||
		                              (s[0] == 0 && s[1] == 0 && s[2] == 0xFE && s[3] == 0xFF))) {
			return 0; // UTF-32 text
		}
	}

	int count = 0;
	while (pos < byteCount) {
		const unsigned char lead = s[pos];
		if (lead == 0) break;

		char16_t unit;
		int continuation = -1;
		unsigned char mask = 0;
		if (lead < 0x80) {
			unit = lead;
			pos++;
		} else if ((lead & 0xE0) == 0xC0) {
			continuation = 1, mask = 0x1F;
		} else if ((lead & 0xF0) == 0xE0) {
			continuation = 2, mask = 0x0F;
		} else if ((lead & 0xF8) == 0xF0) {
			continuation = 3, mask = 0x07;
		} else if ((lead & 0xFC) == 0xF8) {
			continuation = 4, mask = 0x03;
		} else if ((lead & 0xFE) == 0xFC) {
			continuation = 5, mask = 0x01;
		} else {
			unit = kReplacementUnit; // stray continuation byte, 0xFE or 0xFF
			pos++;
		}

		if (continuation > 0) {
			// The following bytes are taken as they come, but a sequence cut short by the end of
			// the bytes or a zero byte yields one replacement unit and ends before the cut.
			int available = 0;
			while (available < continuation && pos + 1 + available < byteCount && s[pos + 1 + available] != 0)
				available++;
			if (available < continuation) {
				unit = kReplacementUnit;
				pos += 1 + available;
			} else {
				unit = static_cast<char16_t>(decodeUtf8Sequence(s + pos, mask, continuation) & 0xFFFF);
				pos += 1 + continuation;
				// An overlong zero (C0 80) or a code point whose low 16 bits are zero (U+10000)
				// must not put a terminator inside the text.
				if (unit == 0) unit = kReplacementUnit;
			}
		}

		if (out) out[count] = unit;
		count++;
	}
	return count;
}

int byteCountOf(const char *utf8, int length) {
	return length < 0 ? static_cast<int>(std::strlen(utf8)) + 1 : length;
}

// Case mapping and white space follow Unicode whatever locale the process runs in, so the
// song browser's search and every case-insensitive compare behave alike for every player.
locale_t ctypeLocale() {
	static const locale_t loc = [] {
		locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
		if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
		return l;
	}();
	return loc;
}

// Settings, configuration files and replays are written with '.' decimals: numbers are
// always read in the C locale.
locale_t numericLocale() {
	static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
	return loc;
}

// Formatting prints numbers with '.' decimals too, so what the engine writes it reads back;
// the character type stays UTF-8 for "%lc" and friends.
locale_t formatLocale() {
	static const locale_t loc = [] {
		locale_t base = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
		if (!base) base = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
		return base;
	}();
	return loc;
}

char16_t lowerUnit(char16_t u) {
	const wint_t r = towlower_l(static_cast<wint_t>(u), ctypeLocale());
	return r <= 0xFFFF ? static_cast<char16_t>(r) : u;
}

char16_t upperUnit(char16_t u) {
	const wint_t r = towupper_l(static_cast<wint_t>(u), ctypeLocale());
	return r <= 0xFFFF ? static_cast<char16_t>(r) : u;
}

bool isSpaceUnit(char16_t u) { return iswspace_l(static_cast<wint_t>(u), ctypeLocale()) != 0; }

char16_t *allocUnits(int length) {
	char16_t *units = new char16_t[static_cast<size_t>(length) + 1];
	units[length] = 0;
	return units;
}

} // namespace

// ---- UTF-8 decoding and encoding ---------------------------------------------------------

uint32_t decodeUtf8Sequence(const unsigned char *bytes, unsigned char leadMask, int numContinuation) {
	uint32_t value = bytes[0] & leadMask;
	for (int i = 1; i <= numContinuation; i++) value = (value << 6) | (bytes[i] & 0x3F);
	return value;
}

int encodeUtf8Sequence(uint32_t value, unsigned char leadMarker, int numContinuation, char *out) {
	out[0] = static_cast<char>(leadMarker | (value >> (6 * numContinuation)));
	for (int i = 1; i <= numContinuation; i++)
		out[i] = static_cast<char>(0x80 | ((value >> (6 * (numContinuation - i))) & 0x3F));
	return numContinuation + 1;
}

int decodeUtf8(const char *utf8, int length, char16_t *unitsOut) {
	return decodeBytes(reinterpret_cast<const unsigned char *>(utf8), byteCountOf(utf8, length), unitsOut, true);
}

int encodeUtf8(const char16_t *units, int length, char *utf8Out, bool *asciiOnly) {
	if (length < 0) {
		length = 0;
		while (units[length] != 0) length++;
	}
	bool ascii = true;
	int bytes = 0;
	for (int i = 0; i < length; i++) {
		const char16_t u = units[i];
		if (u < 0x80) {
			if (utf8Out) utf8Out[bytes] = static_cast<char>(u);
			bytes++;
		} else {
			ascii = false;
			// A surrogate unit is encoded on its own as a three-byte sequence.
			const int continuation = u < 0x800 ? 1 : 2;
			if (utf8Out)
				encodeUtf8Sequence(u, continuation == 1 ? 0xC0 : 0xE0, continuation, utf8Out + bytes);
			bytes += continuation + 1;
		}
	}
	if (asciiOnly) *asciiOnly = ascii;
	return bytes;
}

int decodeUtf8OrZero(const char *utf8, int length, char16_t *unitsOut) {
	return utf8 ? decodeUtf8(utf8, length, unitsOut) : 0;
}

int encodeUtf8OrZero(const char16_t *units, int length, char *utf8Out, bool *asciiOnly) {
	return units ? encodeUtf8(units, length, utf8Out, asciiOnly) : 0;
}

void printFormatWarning(const char *format) {
	std::printf("WARNING: Potential vswprintf(%s, ...) infinite loop, stopping ...\n", format);
}

// ---- construction, assignment, access ---------------------------------------------------

EngineString::EngineString()
    : mLength(0), mLengthUtf8(0), mIsAsciiOnly(false), mUnicode(sEmptyUnits), mUtf8(sEmptyBytes) {}

EngineString::EngineString(const char *utf8) : EngineString() {
	if (utf8) fromUtf8(utf8, -1);
}

EngineString::EngineString(const char *utf8, int length) : EngineString() {
	if (utf8) fromUtf8(utf8, length);
}

EngineString::EngineString(const char16_t *units) : EngineString() {
	if (!units) return;
	int length = 0;
	while (units[length] != 0) length++;
	if (length == 0) {
		updateUtf8();
		return;
	}
	char16_t *copy = allocUnits(length);
	std::memcpy(copy, units, sizeof(char16_t) * static_cast<size_t>(length));
	adoptUnits(copy, length);
}

EngineString::EngineString(const EngineString &other) : EngineString() {
	if (other.mLength == 0) {
		mIsAsciiOnly = other.mIsAsciiOnly;
		return;
	}
	// Copying the UTF-8 bytes is the rebuild's result without the encoding pass.
	mUnicode = allocUnits(other.mLength);
	std::memcpy(mUnicode, other.mUnicode, sizeof(char16_t) * static_cast<size_t>(other.mLength));
	mUtf8 = new char[static_cast<size_t>(other.mLengthUtf8) + 1];
	std::memcpy(mUtf8, other.mUtf8, static_cast<size_t>(other.mLengthUtf8) + 1);
	mLength = other.mLength;
	mLengthUtf8 = other.mLengthUtf8;
	mIsAsciiOnly = other.mIsAsciiOnly;
}

EngineString::EngineString(EngineString &&other) noexcept
    : mLength(other.mLength), mLengthUtf8(other.mLengthUtf8), mIsAsciiOnly(other.mIsAsciiOnly),
      mUnicode(other.mUnicode), mUtf8(other.mUtf8) {
	other.mLength = other.mLengthUtf8 = 0;
	other.mIsAsciiOnly = false;
	other.mUnicode = sEmptyUnits;
	other.mUtf8 = sEmptyBytes;
}

EngineString::~EngineString() { releaseBuffers(); }

EngineString &EngineString::operator=(const EngineString &other) {
	if (this == &other) return *this;
	EngineString copy(other);
	return *this = std::move(copy);
}

EngineString &EngineString::operator=(EngineString &&other) noexcept {
	if (this == &other) return *this;
	releaseBuffers();
	mLength = other.mLength;
	mLengthUtf8 = other.mLengthUtf8;
	mIsAsciiOnly = other.mIsAsciiOnly;
	mUnicode = other.mUnicode;
	mUtf8 = other.mUtf8;
	other.mLength = other.mLengthUtf8 = 0;
	other.mIsAsciiOnly = false;
	other.mUnicode = sEmptyUnits;
	other.mUtf8 = sEmptyBytes;
	return *this;
}

void EngineString::releaseBuffers() {
	if (mUnicode != sEmptyUnits) delete[] mUnicode;
	if (mUtf8 != sEmptyBytes) delete[] mUtf8;
	mUnicode = sEmptyUnits;
	mUtf8 = sEmptyBytes;
	mLength = mLengthUtf8 = 0;
	mIsAsciiOnly = false;
}

void EngineString::clear() { releaseBuffers(); }

void EngineString::adoptUnits(char16_t *units, int length) {
	if (mUnicode != sEmptyUnits && mUnicode != units) delete[] mUnicode;
	mUnicode = units;
	mLength = length;
	updateUtf8();
}

void EngineString::updateUtf8() {
	if (mUtf8 != sEmptyBytes) delete[] mUtf8;
	if (mLength == 0) {
		mUtf8 = sEmptyBytes;
		mLengthUtf8 = 0;
		mIsAsciiOnly = true;
		return;
	}
	bool ascii = true;
	mLengthUtf8 = encodeUtf8(mUnicode, mLength, nullptr, &ascii);
	mUtf8 = new char[static_cast<size_t>(mLengthUtf8) + 1];
	encodeUtf8(mUnicode, mLength, mUtf8, nullptr);
	mUtf8[mLengthUtf8] = 0;
	mIsAsciiOnly = ascii;
}

int EngineString::fromUtf8(const char *utf8, int length) {
	if (!utf8) {
		releaseBuffers();
		return 0;
	}
	return assignDecoded(reinterpret_cast<const unsigned char *>(utf8), byteCountOf(utf8, length), true);
}

int EngineString::assignDecoded(const unsigned char *bytes, int byteCount, bool handleByteOrderMark) {
	releaseBuffers();

	// Most text is ASCII: then the bytes are the UTF-8 copy as they stand. (No byte-order mark
	// starts with an ASCII byte; the UTF-32 big-endian one starts with a zero and gives nothing.)
	int ascii = 0;
	while (ascii < byteCount && bytes[ascii] != 0 && bytes[ascii] < 0x80) ascii++;
	if (ascii == byteCount || bytes[ascii] == 0) {
		if (ascii == 0) {
			updateUtf8();
			return 0;
		}
		mUnicode = allocUnits(ascii);
		for (int i = 0; i < ascii; i++) mUnicode[i] = bytes[i];
		mUtf8 = new char[static_cast<size_t>(ascii) + 1];
		std::memcpy(mUtf8, bytes, static_cast<size_t>(ascii));
		mUtf8[ascii] = 0;
		mLength = mLengthUtf8 = ascii;
		mIsAsciiOnly = true;
		return ascii;
	}

	const int units = decodeBytes(bytes, byteCount, nullptr, handleByteOrderMark);
	if (units == 0) {
		updateUtf8();
		return 0;
	}
	char16_t *buffer = allocUnits(units);
	decodeBytes(bytes, byteCount, buffer, handleByteOrderMark);
	adoptUnits(buffer, units);
	return units;
}

char16_t EngineString::operator[](int index) const {
	if (mLength == 0) return 0;
	if (index < 0) index = 0;
	if (index >= mLength) index = mLength - 1;
	return mUnicode[index];
}

// ---- formatting --------------------------------------------------------------------------

EngineString EngineString::format(const char *fmt, ...) {
	EngineString result;
	if (!fmt) return result;
	const int formatUnits = decodeUtf8(fmt, -1, nullptr);
	if (formatUnits == 0) return result;
	if (formatUnits + 1 > kMaxFormatUnits) {
		printFormatWarning(fmt);
		result.fromUtf8(fmt);
		return result;
	}

	// Printed as UTF-8 and decoded afterwards: "%s" arguments are UTF-8 bytes, and the wide
	// printf of the C library refuses bytes it cannot convert.
	char stackBuffer[1024];
	const locale_t previousLocale = uselocale(formatLocale());
	va_list args;
	va_start(args, fmt);
	va_list retry;
	va_copy(retry, args);
	const int printed = std::vsnprintf(stackBuffer, sizeof(stackBuffer), fmt, args);
	va_end(args);

	const char *out = stackBuffer;
	std::unique_ptr<char[]> heapBuffer;
	// A unit takes at most 6 bytes, so more bytes than this can never fit; no need to print them.
	bool fits = printed >= 0 && printed <= 6 * kMaxFormatUnits;
	if (fits && printed >= static_cast<int>(sizeof(stackBuffer))) {
		heapBuffer.reset(new char[static_cast<size_t>(printed) + 1]);
		std::vsnprintf(heapBuffer.get(), static_cast<size_t>(printed) + 1, fmt, retry);
		out = heapBuffer.get();
	}
	va_end(retry);
	uselocale(previousLocale);

	// A unit never takes fewer bytes than one, so the byte count bounds the unit count from above.
	const auto *bytes = reinterpret_cast<const unsigned char *>(out);
	if (fits && printed + 1 > kMaxFormatUnits) fits = decodeBytes(bytes, printed, nullptr, false) + 1 <= kMaxFormatUnits;
	if (!fits) {
		printFormatWarning(fmt);
		result.fromUtf8(fmt);
		return result;
	}
	result.assignDecoded(bytes, printed, false);
	return result;
}

// ---- editing -----------------------------------------------------------------------------

void EngineString::append(const EngineString &str) { insert(mLength, str); }

void EngineString::append(char16_t ch) { insert(mLength, ch); }

void EngineString::insert(int offset, const EngineString &str) {
	if (str.mLength == 0) return;
	if (offset < 0) offset = 0;
	if (offset > mLength) offset = mLength;
	const int length = mLength + str.mLength;
	char16_t *units = allocUnits(length);
	std::memcpy(units, mUnicode, sizeof(char16_t) * static_cast<size_t>(offset));
	std::memcpy(units + offset, str.mUnicode, sizeof(char16_t) * static_cast<size_t>(str.mLength));
	std::memcpy(units + offset + str.mLength, mUnicode + offset,
	            sizeof(char16_t) * static_cast<size_t>(mLength - offset));
	adoptUnits(units, length);
}

void EngineString::insert(int offset, char16_t ch) {
	if (offset < 0) offset = 0;
	if (offset > mLength) offset = mLength;
	const int length = mLength + 1;
	char16_t *units = allocUnits(length);
	std::memcpy(units, mUnicode, sizeof(char16_t) * static_cast<size_t>(offset));
	units[offset] = ch;
	std::memcpy(units + offset + 1, mUnicode + offset, sizeof(char16_t) * static_cast<size_t>(mLength - offset));
	adoptUnits(units, length);
}

void EngineString::erase(int offset, int count) {
	if (mLength == 0 || count <= 0) return;
	if (offset < 0) offset = 0;
	if (offset >= mLength) return;
	if (count > mLength - offset) count = mLength - offset;
	// The units are owned here (the string is not empty), so they shrink in place.
	std::memmove(mUnicode + offset, mUnicode + offset + count,
	             sizeof(char16_t) * static_cast<size_t>(mLength - offset - count + 1));
	mLength -= count;
	updateUtf8();
}

void EngineString::lowerCase() {
	if (mLength == 0) return;
	if (mIsAsciiOnly) {
		// ASCII text: both copies change byte by byte, no rebuild.
		for (int i = 0; i < mLength; i++) {
			if (mUnicode[i] >= 'A' && mUnicode[i] <= 'Z') {
				mUnicode[i] = static_cast<char16_t>(mUnicode[i] + ('a' - 'A'));
				mUtf8[i] = static_cast<char>(mUnicode[i]);
			}
		}
		return;
	}
	for (int i = 0; i < mLength; i++) mUnicode[i] = lowerUnit(mUnicode[i]);
	updateUtf8();
}

void EngineString::upperCase() {
	if (mLength == 0) return;
	if (mIsAsciiOnly) {
		for (int i = 0; i < mLength; i++) {
			if (mUnicode[i] >= 'a' && mUnicode[i] <= 'z') {
				mUnicode[i] = static_cast<char16_t>(mUnicode[i] - ('a' - 'A'));
				mUtf8[i] = static_cast<char>(mUnicode[i]);
			}
		}
		return;
	}
	for (int i = 0; i < mLength; i++) mUnicode[i] = upperUnit(mUnicode[i]);
	updateUtf8();
}

void EngineString::collapseEscapes() {
	if (mLength == 0) return;
	int out = 0;
	for (int i = 0; i < mLength; i++) {
		if (mUnicode[i] == u'\\') {
			i++;
			if (i >= mLength) break;
		}
		mUnicode[out++] = mUnicode[i];
	}
	mUnicode[out] = 0;
	mLength = out;
	updateUtf8();
}

// ---- new strings -------------------------------------------------------------------------

EngineString EngineString::substr(int offset, int count) const {
	int start = offset < 0 ? 0 : offset;
	if (start > mLength) start = mLength;
	const int rest = mLength - start;
	if (count < 0 || count > rest) count = rest;
	EngineString result;
	if (count == 0) {
		result.updateUtf8();
		return result;
	}
	char16_t *units = allocUnits(count);
	std::memcpy(units, mUnicode + start, sizeof(char16_t) * static_cast<size_t>(count));
	result.adoptUnits(units, count);
	return result;
}

EngineString EngineString::trim() const {
	int first = 0;
	while (first < mLength && isSpaceUnit(mUnicode[first])) first++;
	int last = mLength;
	while (last > first && isSpaceUnit(mUnicode[last - 1])) last--;
	return substr(first, last - first);
}

std::vector<EngineString> EngineString::split(const EngineString &delimiter) const {
	std::vector<EngineString> pieces;
	if (delimiter.mLength == 0 || mLength == 0) return pieces;
	int start = 0;
	for (;;) {
		const int match = find(delimiter, start);
		if (match < 0) {
			pieces.push_back(substr(start));
			break;
		}
		pieces.push_back(substr(start, match - start));
		start = match + delimiter.mLength;
	}
	return pieces;
}

// ---- search ------------------------------------------------------------------------------

namespace {

bool unitsMatch(const char16_t *a, const char16_t *b, int count, bool ignoreCase) {
	if (!ignoreCase) return std::memcmp(a, b, sizeof(char16_t) * static_cast<size_t>(count)) == 0;
	for (int i = 0; i < count; i++)
		if (lowerUnit(a[i]) != lowerUnit(b[i])) return false;
	return true;
}

// First position p with start <= p < end where needle occurs entirely inside the haystack.
int findForward(const char16_t *hay, int hayLength, const char16_t *needle, int needleLength, int start, int end,
                bool ignoreCase) {
	if (start < 0) start = 0;
	if (start >= end || start > hayLength) return -1;
	if (needleLength == 0) return start;
	int last = hayLength - needleLength;
	if (last > end - 1) last = end - 1;
	for (int p = start; p <= last; p++)
		if (unitsMatch(hay + p, needle, needleLength, ignoreCase)) return p;
	return -1;
}

} // namespace

int EngineString::find(const EngineString &str, int start) const {
	return findForward(mUnicode, mLength, str.mUnicode, str.mLength, start, INT_MAX, false);
}

int EngineString::find(const EngineString &str, int start, int end) const {
	return findForward(mUnicode, mLength, str.mUnicode, str.mLength, start, end, false);
}

int EngineString::findIgnoreCase(const EngineString &str, int start) const {
	return findForward(mUnicode, mLength, str.mUnicode, str.mLength, start, INT_MAX, true);
}

int EngineString::findIgnoreCase(const EngineString &str, int start, int end) const {
	return findForward(mUnicode, mLength, str.mUnicode, str.mLength, start, end, true);
}

int EngineString::findLast(const EngineString &str, int start) const { return findLast(str, start, INT_MAX); }

int EngineString::findLast(const EngineString &str, int start, int end) const {
	if (start < 0) start = 0;
	if (start >= mLength || start >= end) return -1;
	int p = mLength - str.mLength;
	if (p > mLength - 1) p = mLength - 1;
	if (p > end - 1) p = end - 1;
	for (; p >= start; p--)
		if (unitsMatch(mUnicode + p, str.mUnicode, str.mLength, false)) return p;
	return -1;
}

int EngineString::findChar(char16_t ch, int start, bool respectEscapeChars) const {
	for (int i = start < 0 ? 0 : start; i < mLength; i++) {
		if (respectEscapeChars && mUnicode[i] == u'\\') {
			i++; // the escaped unit is never a match, nor is the backslash
			continue;
		}
		if (mUnicode[i] == ch) return i;
	}
	return -1;
}

int EngineString::findFirstOf(const EngineString &chars, int start, bool respectEscapeChars) const {
	for (int i = start < 0 ? 0 : start; i < mLength; i++) {
		if (respectEscapeChars && mUnicode[i] == u'\\') {
			i++;
			continue;
		}
		for (int c = 0; c < chars.mLength; c++)
			if (mUnicode[i] == chars.mUnicode[c]) return i;
	}
	return -1;
}

bool EngineString::isWhitespaceOnly() const {
	for (int i = 0; i < mLength; i++)
		if (!isSpaceUnit(mUnicode[i])) return false;
	return true;
}

// ---- comparison --------------------------------------------------------------------------

bool EngineString::operator==(const EngineString &other) const {
	return mLength == other.mLength &&
	       std::memcmp(mUnicode, other.mUnicode, sizeof(char16_t) * static_cast<size_t>(mLength)) == 0;
}

bool EngineString::operator!=(const EngineString &other) const { return !(*this == other); }

bool EngineString::operator<(const EngineString &other) const {
	const int common = mLength < other.mLength ? mLength : other.mLength;
	for (int i = 0; i < common; i++)
		if (mUnicode[i] != other.mUnicode[i]) return mUnicode[i] < other.mUnicode[i];
	return mLength < other.mLength;
}

bool EngineString::equalsIgnoreCase(const EngineString &other) const {
	return mLength == other.mLength && unitsMatch(mUnicode, other.mUnicode, mLength, true);
}

bool EngineString::lessThanIgnoreCase(const EngineString &other) const {
	const int common = mLength < other.mLength ? mLength : other.mLength;
	for (int i = 0; i < common; i++) {
		const char16_t a = lowerUnit(mUnicode[i]);
		const char16_t b = lowerUnit(other.mUnicode[i]);
		if (a != b) return a < b;
	}
	return mLength < other.mLength;
}

// ---- number conversion -------------------------------------------------------------------

float EngineString::toFloat() const { return mLength == 0 ? 0.0f : strtof_l(mUtf8, nullptr, numericLocale()); }

double EngineString::toDouble() const { return mLength == 0 ? 0.0 : strtod_l(mUtf8, nullptr, numericLocale()); }

long double EngineString::toLongDouble() const {
	return mLength == 0 ? 0.0L : strtold_l(mUtf8, nullptr, numericLocale());
}

int EngineString::toInt() const { return toLong(); }

int32_t EngineString::toLong() const {
	if (mLength == 0) return 0;
	const long long value = strtoll_l(mUtf8, nullptr, 0, numericLocale());
	if (value > INT32_MAX) return INT32_MAX;
	if (value < INT32_MIN) return INT32_MIN;
	return static_cast<int32_t>(value);
}

long long EngineString::toLongLong() const { return mLength == 0 ? 0 : strtoll_l(mUtf8, nullptr, 0, numericLocale()); }

uint32_t EngineString::toUnsignedInt() const { return toUnsignedLong(); }

uint32_t EngineString::toUnsignedLong() const {
	if (mLength == 0) return 0;
	// 32-bit unsigned long semantics: a negative text is negated in 32 bits, and a magnitude
	// beyond 32 bits saturates.
	errno = 0;
	const unsigned long long value = strtoull_l(mUtf8, nullptr, 0, numericLocale());
	if (errno == ERANGE) return UINT32_MAX;
	const char *p = mUtf8;
	while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
	const bool negative = *p == '-';
	const unsigned long long magnitude = negative ? 0ULL - value : value;
	if (magnitude > UINT32_MAX) return UINT32_MAX;
	const auto low = static_cast<uint32_t>(magnitude);
	return negative ? 0u - low : low;
}

unsigned long long EngineString::toUnsignedLongLong() const {
	return mLength == 0 ? 0 : strtoull_l(mUtf8, nullptr, 0, numericLocale());
}

// ---- Md5HexDigest ------------------------------------------------------------------------

Md5HexDigest::Md5HexDigest() { std::memset(hash, 0, sizeof(hash)); }

Md5HexDigest::Md5HexDigest(const char *hex) {
	std::memset(hash, 0, sizeof(hash));
	if (!hex) return;
	for (int i = 0; i < 32 && hex[i] != 0; i++) hash[i] = hex[i];
}

bool Md5HexDigest::operator==(const Md5HexDigest &other) const { return std::memcmp(hash, other.hash, 32) == 0; }

bool Md5HexDigest::operator==(const EngineString &other) const {
	return std::strncmp(hash, other.toUtf8(), 32) == 0;
}

// ---- trimStdString -----------------------------------------------------------------------

void trimStdString(std::string &str) {
	size_t first = 0;
	while (first < str.size() && str[first] == ' ') first++;
	str.erase(0, first);
	while (!str.empty() && str.back() == ' ') str.pop_back();
}
