// The engine string: UTF-8 decoding and encoding, formatting, editing, search, comparison,
// number conversion, and the MD5 digest key.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineString.h"
#include "support/LogCapture.h"

namespace {

// The explicit length copies exactly the units the string claims to have, so a wrong length()
// shows as a mismatch instead of being hidden by a terminator.
std::u16string units(const EngineString &s) { return std::u16string(s.wc_str(), static_cast<size_t>(s.length())); }

// Same rule for the UTF-8 copy: lengthUtf8() decides how much is taken, not the first zero byte.
std::string bytes(const EngineString &s) { return std::string(s.toUtf8(), static_cast<size_t>(s.lengthUtf8())); }

// Turns the pieces into std::string values so that whole vectors can be compared in one
// expectation and printed when they differ.
std::vector<std::string> pieces(const std::vector<EngineString> &v) {
	std::vector<std::string> out;
	for (const auto &s : v) out.push_back(s.toUtf8());
	return out;
}

} // namespace

// ---- decoding --------------------------------------------------------------------------

struct DecodeCase {
	const char *name;
	// A plain literal is copied only up to its first zero byte, so rows that need bytes beyond a
	// zero build the string with an explicit size.
	std::string input; // decoded with its byte count given
	std::u16string expected;
};

// UTF-16 and UTF-32 marks give an empty string, but FF FE and FE FF count as UTF-16 marks only
// when a non-zero byte follows. FF FE 00 00 is the UTF-32 mark, while FF FE 00 41 falls through to
// UTF-8: two stray bytes become two U+FFFD and the zero then ends the text.
TEST(EngineStringDecode, TableOfByteSequences) {
	// Worked values: F0 9F 98 80 is U+1F600, of which the low 16 bits F600 are kept. F0 90 80 80
	// is U+10000, whose low bits are zero, so U+FFFD stands in and the string does not end early.
	// C3 41 is not checked for a proper continuation byte: (3 << 6) | (0x41 & 0x3F) gives 00C1. A
	// sequence cut short gives one U+FFFD, however many of its bytes were present.
	const std::vector<DecodeCase> cases = {
	    {"ascii", "abc", u"abc"},
	    {"utf8 bom skipped", "\xEF\xBB\xBF" "abc", u"abc"},
	    {"bom alone", "\xEF\xBB\xBF", u""},
	    {"utf16 le bom gives empty", "\xFF\xFE" "A\0", u""},
	    {"utf16 be bom gives empty", "\xFE\xFF\x30\x42", u""},
	    {"fe ff then zero decodes as utf8", std::string("\xFE\xFF\0A", 4), u"\uFFFD\uFFFD"},
	    {"utf32 le bom gives empty", std::string("\xFF\xFE\0\0A\0\0\0", 8), u""},
	    {"utf32 be bom gives empty", std::string("\0\0\xFE\xFF", 4), u""},
	    {"ff fe 00 then non-zero decodes as utf8", std::string("\xFF\xFE\0A", 4), u"\uFFFD\uFFFD"},
	    {"two bytes", "\xC3\xA9", u"\u00E9"},
	    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
	    {"four bytes keep the low 16 bits", "\xF0\x9F\x98\x80", u"\uF600"},
	    {"overlong zero is no terminator", "a\xC0\x80" "b", u"a\uFFFDb"},
	    {"low 16 bits zero is no terminator", "\xF0\x90\x80\x80" "b", u"\uFFFDb"},
	    {"stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
	    {"fe and ff are stray", "\xFE\xFF" "", u"\uFFFD\uFFFD"},
	    {"continuation bytes taken as they come", "\xC3" "A", u"\u00C1"},
	    {"sequence cut by the byte count", "a\xE2\x82", u"a\uFFFD"},
	    {"decoding stops at a zero byte", std::string("ab\0cd", 5), u"ab"},
	    {"zero byte cuts a sequence", std::string("\xE2\0x", 3), u"\uFFFD"},
	};
	for (const auto &c : cases) {
		EngineString s(c.input.data(), static_cast<int>(c.input.size()));
		EXPECT_EQ(units(s), c.expected) << c.name;
		EXPECT_EQ(s.length(), static_cast<int>(c.expected.size())) << c.name;
	}
}

// Without a byte count the terminator sets the end, and marks, truncation and the 16-bit cut must
// come out as in the counted form.
TEST(EngineStringDecode, NulTerminatedTextsFollowTheSameRules) {
	EXPECT_EQ(units(EngineString("\xEF\xBB\xBF" "abc")), u"abc");
	EXPECT_EQ(units(EngineString("\xFF\xFE" "A")), u"");
	// Two bytes before the terminator are needed before a mark is looked at.
	EXPECT_EQ(units(EngineString("\xEF\xBB")), u"\uFFFD");
	EXPECT_EQ(units(EngineString("\xF0\x9F\x98\x80")), u"\uF600");
	// The cast selects the char constructor; a bare nullptr would be ambiguous with the char16_t
	// one. Null text counts as empty.
	EXPECT_EQ(EngineString(static_cast<const char *>(nullptr)).length(), 0);
}

TEST(EngineStringDecode, ByteCountLimitsWhatIsRead) {
	const char text[] = "abcdef";
	// The array goes on after the third byte, so the count alone has to stop the decoder.
	EXPECT_EQ(units(EngineString(text, 3)), u"abc");
	// A count of zero means no text at all, not "read up to the terminator".
	EXPECT_EQ(units(EngineString(text, 0)), u"");
	// A skipped byte-order mark counts toward the byte count.
	EXPECT_EQ(units(EngineString("\xEF\xBB\xBF" "abc", 4)), u"a");
	EngineString s;
	// The return value is the decoded length. For ASCII text, units and bytes are the same number,
	// here 3.
	EXPECT_EQ(s.fromUtf8("xyz"), 3);
	EXPECT_EQ(bytes(s), "xyz");
}

TEST(EngineStringDecode, ArbitraryBytesGiveUnitsWhoseUtf8CopyDecodesBack) {
	// Every heap buffer holds exactly the bytes given, so a read past the count is a sanitizer
	// error; and whatever the bytes were, the rebuilt UTF-8 copy must mean the same units.
	std::mt19937 random(1234);
	// The generator has a fixed seed and its sequence is set by the standard, so a reported round
	// number can be reproduced.
	for (int round = 0; round < 2000; round++) {
		const size_t size = random() % 12;
		// An empty round still owns one byte, which is left unset; the count passed on is 0, so
		// the decoder must not look at it.
		std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
		// One byte in four is forced into 80..FF and the others are random, so about five bytes in
		// eight are lead, continuation or stray bytes rather than ASCII.
		for (size_t i = 0; i < size; i++) buffer[i] = static_cast<char>(random() % 4 == 0 ? 0x80 | (random() % 0x80) : random());
		const EngineString s(buffer.get(), static_cast<int>(size));
		// A unit uses up at least one input byte, so decoding can shrink the count but never raise
		// it.
		EXPECT_LE(s.length(), static_cast<int>(size));
		// Decodes the rebuilt copy, not the input: invalid bytes have become U+FFFD by then,
		// encoded as EF BF BD, and have to survive as that.
		const EngineString again(s.toUtf8(), s.lengthUtf8());
		ASSERT_EQ(units(again), units(s)) << "round " << round;
		// Equal lengths prove that no zero byte sits inside the UTF-8 copy, where C functions
		// would stop too early.
		EXPECT_EQ(std::char_traits<char>::length(s.toUtf8()), static_cast<size_t>(s.lengthUtf8()));
	}
}

// ---- encoding --------------------------------------------------------------------------

TEST(EngineStringEncode, UnitsEncodeAsOneToThreeBytes) {
	struct Case {
		std::u16string in;
		std::string utf8;
		bool ascii;
	};
	// The rows sit on the size limits: 07FF is the last two-byte unit and 0800 the first
	// three-byte one. Surrogates are not paired up; D83D is encoded on its own as ED A0 BD.
	const std::vector<Case> cases = {
	    {u"abc", "abc", true},
	    {u"\u00E9", "\xC3\xA9", false},
	    {u"\u07FF", "\xDF\xBF", false},
	    {u"\u0800", "\xE0\xA0\x80", false},
	    {u"\uFFFF", "\xEF\xBF\xBF", false},
	    {std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD", false}, // a lone surrogate
	};
	for (const auto &c : cases) {
		// This constructor reads up to the terminator, so no row may contain a zero unit.
		EngineString s(c.in.c_str());
		EXPECT_EQ(bytes(s), c.utf8);
		EXPECT_EQ(s.lengthUtf8(), static_cast<int>(c.utf8.size()));
		EXPECT_EQ(s.isAsciiOnly(), c.ascii);
	}
	EXPECT_EQ(EngineString(static_cast<const char16_t *>(nullptr)).length(), 0);
}

TEST(EngineStringEncode, FreeFunctionsCountWithoutOutput) {
	// Starts as true so that the check below proves the call really wrote the flag.
	bool ascii = true;
	// With a null output the bytes are only counted: 1 for a, 2 for U+00E9 and 3 for U+20AC make
	// 6.
	EXPECT_EQ(encodeUtf8(u"a\u00E9\u20AC", 3, nullptr, &ascii), 6);
	EXPECT_FALSE(ascii);
	// A count of -1 means the text ends at its terminator; the three bytes give two units.
	EXPECT_EQ(decodeUtf8("a\xC3\xA9", -1, nullptr), 2);
	// The OrZero forms accept null input and report a length of 0, even when a count of 3 is
	// passed along with it.
	EXPECT_EQ(decodeUtf8OrZero(nullptr, -1, nullptr), 0);
	EXPECT_EQ(encodeUtf8OrZero(nullptr, 3, nullptr, nullptr), 0);
	char out[4] = {};
	// The arguments are the value, the lead byte's marker bits and the number of continuation
	// bytes. 20AC splits into 2, 02 and 2C, giving E2 82 AC, and the result counts the lead byte
	// too.
	EXPECT_EQ(encodeUtf8Sequence(0x20AC, 0xE0, 2, out), 3);
	EXPECT_EQ(std::string(out, 3), "\xE2\x82\xAC");
	const unsigned char seq[] = {0xE2, 0x82, 0xAC};
	// The mask 0F strips the marker from the lead byte: (2 << 12) | (2 << 6) | 2C gives 20AC
	// again.
	EXPECT_EQ(decodeUtf8Sequence(seq, 0x0F, 2), 0x20ACu);
}

// ---- construction, copies and moves ---------------------------------------------------

TEST(EngineStringValue, CopiesAndMovesKeepBothCopies) {
	// The accented letter makes the two lengths differ, 5 units against 6 bytes, so a copy that
	// mixed them up would be noticed.
	EngineString a("h\u00E9llo");
	EngineString b(a);
	EXPECT_EQ(b, a);
	EXPECT_STREQ(b.toUtf8(), "h\u00E9llo");
	EXPECT_NE(b.toUtf8(), a.toUtf8()); // deep copy

	EngineString c(std::move(b));
	EXPECT_EQ(c, a);
	// A moved-from string must remain a usable empty string, with both of its buffers readable and
	// terminated.
	EXPECT_EQ(b.length(), 0);
	EXPECT_STREQ(b.toUtf8(), "");
	EXPECT_EQ(b.wc_str()[0], 0);

	EngineString d("x");
	d = c;
	EXPECT_EQ(d, a);
	// Self-assignment must not release the buffer before copying from it.
	d = d;
	EXPECT_EQ(d, a);
	EngineString e("y");
	e = std::move(d);
	EXPECT_EQ(e, a);
	EXPECT_EQ(d.length(), 0);
	// A self-move must keep the value too, unlike a move to another object, which empties the
	// source.
	e = std::move(e);
	EXPECT_EQ(e, a);

	e.clear();
	EXPECT_EQ(e.length(), 0);
	// The ASCII flag is false for a cleared string, so it cannot be read as "contains no accented
	// characters".
	EXPECT_FALSE(e.isAsciiOnly());
	EXPECT_STREQ(e.toUtf8(), "");
}

TEST(EngineStringValue, EveryEmptyStringIsTheSameValue) {
	const EngineString defaulted;
	const EngineString fromEmptyText("");
	const EngineString fromEmptyUnits(u"");
	const EngineString emptySubstr = EngineString("abc").substr(1, 0);
	// Goes through pointers so that the objects built above are compared themselves, not copies of
	// them.
	for (const EngineString *s : {&fromEmptyText, &fromEmptyUnits, &emptySubstr}) {
		EXPECT_TRUE(*s == defaulted);
		EXPECT_FALSE(*s != defaulted);
		EXPECT_TRUE(s->equalsIgnoreCase(defaulted));
		// Neither side may be less than the other; otherwise equal empty strings would be separate
		// keys in an ordered container.
		EXPECT_FALSE(*s < defaulted);
		EXPECT_FALSE(defaulted < *s);
		EXPECT_EQ(s->length(), 0);
		EXPECT_EQ(s->lengthUtf8(), 0);
		EXPECT_STREQ(s->toUtf8(), "");
	}
	// EXPECT_EQ on char pointers compares addresses here, in contrast to the deep copy required of
	// non-empty strings.
	EXPECT_EQ(EngineString(defaulted).toUtf8(), defaulted.toUtf8()); // copies of empty share the static buffer
}

TEST(EngineStringValue, IndexIsClampedIntoTheString) {
	const EngineString s("abc");
	// Indexes below zero read the first unit and those past the end read the last one. Only an
	// empty string has nothing to clamp to and gives 0.
	EXPECT_EQ(s[-1], u'a');
	EXPECT_EQ(s[0], u'a');
	EXPECT_EQ(s[1], u'b');
	EXPECT_EQ(s[99], u'c');
	EXPECT_EQ(EngineString()[0], 0);
}

// ---- formatting --------------------------------------------------------------------------

TEST(EngineStringFormat, ConversionsAsInPrintf) {
	struct Case {
		// Holds the finished result, so all conversions run while the table is being built, before
		// the first comparison.
		EngineString got;
		const char *expected;
	};
	// 1.005 has no exact binary form and is stored slightly below that value, hence 1.00 rather
	// than 1.01. Output is decoded like any other UTF-8 text, which is why the stray FF comes back
	// as U+FFFD.
	const std::vector<Case> cases = {
	    {EngineString::format("%i%%", 50), "50%"},
	    {EngineString::format("%d|%u|%x", -3, 7u, 255), "-3|7|ff"},
	    {EngineString::format("%.2f %g", 1.005, 0.5), "1.00 0.5"},
	    {EngineString::format("%s", ""), ""},
	    {EngineString::format("[%s]", "h\u00E9 \u65E5\u672C"), "[h\u00E9 \u65E5\u672C]"},
	    {EngineString::format("\u00E9%s", "x"), "\u00E9x"},
	    {EngineString::format("%s", EngineString("caf\u00E9").toUtf8()), "caf\u00E9"},
	    {EngineString::format("%s!", "\xFF"), "\uFFFD!"}, // a stray byte in an argument
	};
	for (const auto &c : cases) EXPECT_STREQ(c.got.toUtf8(), c.expected);
	// The length counts units: two brackets, h and the accented letter make 4, although the UTF-8
	// copy has 5 bytes.
	EXPECT_EQ(EngineString::format("[%s]", "h\u00E9").length(), 4);
}

TEST(EngineStringFormat, EmptyFormatAndEmptyArgumentGiveNoWarning) {
	LogCapture log;
	// A printed length of 0 is a valid result and must not be mistaken for a failed print that
	// deserves a warning.
	EXPECT_EQ(EngineString::format("%s", "").length(), 0);
	const char *empty = "";
	EXPECT_EQ(EngineString::format("%s", empty).length(), 0);
	EXPECT_EQ(log.text(), "");
}

TEST(EngineStringFormat, LongOutputBeyondTheStackBufferIsComplete) {
	const std::string big(5000, 'x');
	const EngineString s = EngineString::format("<%s>", big.c_str());
	EXPECT_EQ(s.length(), 5002);
	// Comparing the whole text also catches a result of the right length whose tail was lost or
	// repeated.
	EXPECT_EQ(std::string(s.toUtf8()), "<" + big + ">");
}

TEST(EngineStringFormat, OutputTooLongWarnsAndGivesTheFormatUnformatted) {
	// The argument alone reaches the limit of 0xFFFFF; the letters a and b push the output beyond
	// it.
	const std::string huge(0xFFFFF, 'y');
	LogCapture log;
	const EngineString s = EngineString::format("a%sb", huge.c_str());
	EXPECT_STREQ(s.toUtf8(), "a%sb");
	EXPECT_EQ(log.lines(), std::vector<std::string>{"WARNING: Potential vswprintf(a%sb, ...) infinite loop, stopping ..."});
	// One unit less fits exactly (the terminator takes the last one).
	log.clear();
	// 0xFFFFF - 3 characters plus a and b make 0xFFFFF - 1, leaving one place for the terminator.
	const std::string fits(0xFFFFF - 3, 'y');
	EXPECT_EQ(EngineString::format("a%sb", fits.c_str()).length(), 0xFFFFF - 1);
	EXPECT_EQ(log.text(), "");
}

TEST(EngineStringFormat, FormatTooLongItselfWarnsWithoutPrinting) {
	// There is nothing to convert, so the output equals the format: 0xFFFFF characters, one too
	// many once the terminator is added.
	const std::string hugeFormat(0xFFFFF, 'z');
	LogCapture log;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	// GCC warns about a format that is no literal and has no arguments; the warnings are switched
	// off for this call alone.
	const EngineString s = EngineString::format(hugeFormat.c_str());
#pragma GCC diagnostic pop
	// The fallback returns the format in full, so a result can be longer than the longest
	// formatted output.
	EXPECT_EQ(s.length(), 0xFFFFF);
	EXPECT_EQ(log.lines(), std::vector<std::string>{"WARNING: Potential vswprintf(" + hugeFormat + ", ...) infinite loop, stopping ..."});
}

// ---- editing -----------------------------------------------------------------------------

TEST(EngineStringEdit, AppendAndInsertClampTheirOffset) {
	// The text grows as bd, bcd, abcd, abcde: -5 is clamped to the front and 99 to the end. Adding
	// an empty string changes nothing.
	EngineString s("bd");
	s.insert(1, EngineString("c"));
	s.insert(-5, u'a');
	s.insert(99, EngineString("e"));
	s.append(u'\u00E9');
	s.append(EngineString("!"));
	s.append(EngineString());
	s.insert(2, EngineString());
	EXPECT_STREQ(s.toUtf8(), "abcde\u00E9!");
	// A single non-ASCII unit is enough to clear the flag for the whole string.
	EXPECT_FALSE(s.isAsciiOnly());
	// An empty string has no buffer of its own to extend, so the first append starts from nothing.
	EngineString empty;
	empty.append(u'x');
	EXPECT_STREQ(empty.toUtf8(), "x");
}

TEST(EngineStringEdit, EraseTable) {
	struct Case {
		const char *text;
		int offset, count;
		const char *expected;
	};
	// A negative offset moves to 0 without shortening the count, so (-2, 1) still removes one
	// unit. A count past the end is cut there, and zero or negative counts remove nothing; -1 does
	// not mean "the rest" as it does for substr.
	const std::vector<Case> cases = {
	    {"abc", 1, 100, "a"}, {"abc", -2, 1, "bc"}, {"abc", 0, 3, ""},  {"abc", 3, 1, "abc"},
	    {"abc", 1, 0, "abc"}, {"abc", 1, -1, "abc"}, {"", 0, 1, ""},    {"abcd", 1, 2, "ad"},
	};
	for (const auto &c : cases) {
		EngineString s(c.text);
		s.erase(c.offset, c.count);
		EXPECT_STREQ(s.toUtf8(), c.expected) << c.text << " " << c.offset << " " << c.count;
		EXPECT_EQ(s.length(), static_cast<int>(std::char_traits<char>::length(c.expected)));
	}
}

TEST(EngineStringEdit, CaseMappingKeepsBothCopiesInStep) {
	// Plain ASCII and accented text are tried separately because both the units and the UTF-8
	// bytes must change, and only in ASCII do they match one to one.
	EngineString ascii("Hello World 42");
	ascii.lowerCase();
	EXPECT_STREQ(ascii.toUtf8(), "hello world 42");
	ascii.upperCase();
	EXPECT_STREQ(ascii.toUtf8(), "HELLO WORLD 42");
	EXPECT_EQ(units(ascii), u"HELLO WORLD 42");

	EngineString accented("\u00C9COLE \u00DCber");
	accented.lowerCase();
	EXPECT_STREQ(accented.toUtf8(), "\u00E9cole \u00FCber");
	accented.upperCase();
	EXPECT_STREQ(accented.toUtf8(), "\u00C9COLE \u00DCBER");
}

TEST(EngineStringEdit, CollapseEscapesDropsBackslashes) {
	EngineString s("a\\\"b\\\\c\\");
	s.collapseEscapes();
	EXPECT_STREQ(s.toUtf8(), "a\"b\\c");
}

// ---- new strings -------------------------------------------------------------------------

TEST(EngineStringNew, SubstrTable) {
	struct Case {
		const char *text;
		int offset, count;
		const char *expected;
	};
	// Offset -3 is clamped to 0 and the count stays 2, giving ab. A count of -1 takes everything
	// to the end, larger counts are cut there, and an offset at or past the end gives an empty
	// string.
	const std::vector<Case> cases = {
	    {"abcd", -3, 2, "ab"}, {"abc", 5, -1, ""}, {"abc", 1, -1, "bc"},
	    {"abc", 1, 99, "bc"},  {"abc", 0, 0, ""},  {"abc", 3, 1, ""},
	};
	for (const auto &c : cases)
		EXPECT_STREQ(EngineString(c.text).substr(c.offset, c.count).toUtf8(), c.expected)
		    << c.text << " " << c.offset << " " << c.count;
}

TEST(EngineStringNew, TrimRemovesWhiteSpaceAtBothEnds) {
	EXPECT_STREQ(EngineString(" \t\r\n").trim().toUtf8(), "");
	// Vertical tab and form feed count as white space as well; the space between a and b is inside
	// the text and stays.
	EXPECT_STREQ(EngineString("\v\f a b \n").trim().toUtf8(), "a b");
	EXPECT_STREQ(EngineString("x").trim().toUtf8(), "x");
	EXPECT_STREQ(EngineString().trim().toUtf8(), "");
	EXPECT_TRUE(EngineString(" \t").isWhitespaceOnly());
	// An empty string qualifies because it contains nothing that is not white space.
	EXPECT_TRUE(EngineString().isWhitespaceOnly());
	EXPECT_FALSE(EngineString(" a ").isWhitespaceOnly());
}

TEST(EngineStringNew, SplitTable) {
	struct Case {
		const char *text, *delimiter;
		std::vector<std::string> expected;
	};
	// Every delimiter separates two pieces, so a trailing one adds an empty piece and :::: holds
	// one between its two delimiters. Empty text gives no pieces, not one empty piece, and an
	// empty delimiter gives none either.
	const std::vector<Case> cases = {
	    {"a,b,", ",", {"a", "b", ""}},
	    {",", ",", {"", ""}},
	    {"", ",", {}},
	    {"a,b", "", {}},
	    {"ab", "abc", {"ab"}},
	    {"a::b::::c", "::", {"a", "b", "", "c"}},
	    {"abc", "x", {"abc"}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(pieces(EngineString(c.text).split(EngineString(c.delimiter))), c.expected)
		    << "'" << c.text << "' by '" << c.delimiter << "'";
}

// ---- search ------------------------------------------------------------------------------

TEST(EngineStringSearch, FindTable) {
	// The repeated pattern gives each search two candidates, so a wrong start, end or direction
	// changes the answer.
	const EngineString abc("abcabc");
	struct Case {
		int got, expected;
	};
	// The end argument is exclusive and limits where a match may begin, not where it finishes: ab
	// is found at 0 with end 1, and findLast with end 4 skips the bc at 4 and returns 1. An empty
	// needle matches at its start offset up to the length itself. With escapes on, a backslash
	// hides the next character, so in a\bb the b at 2 is skipped for the one at 3.
	const std::vector<Case> cases = {
	    {EngineString("abc").find(EngineString(""), 0), 0},
	    {EngineString("abc").find(EngineString(""), 3), 3},
	    {EngineString("abc").find(EngineString(""), 4), -1},
	    {abc.find(EngineString("bc")), 1},
	    {abc.find(EngineString("bc"), 2), 4},
	    {abc.find(EngineString("bca"), 2), -1},
	    {abc.find(EngineString("x")), -1},
	    {EngineString("abc").find(EngineString("bc"), 0, 1), -1},
	    {EngineString("abc").find(EngineString("ab"), 0, 1), 0},
	    {EngineString("abc").find(EngineString("ab"), 1, 1), -1},
	    {abc.findLast(EngineString("bc")), 4},
	    {abc.findLast(EngineString("bc"), 5), -1},
	    {abc.findLast(EngineString("bc"), 0, 4), 1},
	    {abc.findLast(EngineString("bc"), 6), -1},
	    {abc.findIgnoreCase(EngineString("BCA")), 1},
	    {EngineString("Caf\u00C9").findIgnoreCase(EngineString("\u00E9")), 3},
	    {abc.findIgnoreCase(EngineString("C"), 3, 5), -1},
	    {abc.findIgnoreCase(EngineString("C"), 3, 6), 5},
	    {abc.findChar(u'c'), 2},
	    {abc.findChar(u'c', 3), 5},
	    {EngineString("a\\bb").findChar(u'b', 0, true), 3},
	    {EngineString("a\\\\b").findChar(u'\\', 0, true), -1},
	    {EngineString("a\\bb").findChar(u'b', 0, false), 2},
	    {EngineString("x\\;y;").findFirstOf(EngineString(";,"), 0, true), 4},
	    {EngineString("x\\;y;").findFirstOf(EngineString(";,"), 0, false), 2},
	    {EngineString("xyz").findFirstOf(EngineString(";,")), -1},
	};
	// The number printed is the row's position in the table, counted from 0.
	for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

// ---- comparison --------------------------------------------------------------------------

TEST(EngineStringCompare, OrderingTable) {
	struct Case {
		const char *a, *b;
		bool less, lessIgnoreCase, equalIgnoreCase;
	};
	// Plain order goes by unit value, so B (42) comes before a (61), while ignoring case puts a
	// first. A prefix sorts before the longer text. ABC and abc are ordered by < but equal when
	// case is ignored, so the two orders must not be mixed in one container.
	const std::vector<Case> cases = {
	    {"ab", "abc", true, true, false},
	    {"abc", "ab", false, false, false},
	    {"B", "a", true, false, false},
	    {"a", "B", false, true, false},
	    {"ABC", "abc", true, false, true},
	    {"abc", "abc", false, false, true},
	    {"\u00E9", "z", false, false, false}, // unsigned unit order
	    {"\u00C9", "\u00E9", true, false, true},
	};
	for (const auto &c : cases) {
		const EngineString a(c.a), b(c.b);
		EXPECT_EQ(a < b, c.less) << c.a << " < " << c.b;
		EXPECT_EQ(a.lessThanIgnoreCase(b), c.lessIgnoreCase) << c.a << " <i " << c.b;
		EXPECT_EQ(a.equalsIgnoreCase(b), c.equalIgnoreCase) << c.a << " =i " << c.b;
		EXPECT_EQ(a == b, std::string(c.a) == c.b);
	}
}

// ---- number conversion -------------------------------------------------------------------

TEST(EngineStringNumbers, IntegerConversionsUseBaseZeroAndSaturateAt32Bits) {
	struct Case {
		const char *text;
		int asInt;
		uint32_t asUnsigned;
	};
	// Base zero reads a leading 0 as octal and 0x as hexadecimal. A minus sign wraps in the
	// unsigned result, so -7 gives 2^32 - 7 = 4294967289, but only if the digits fit in 32 bits;
	// otherwise the maximum is returned. The smallest int is written as a subtraction because
	// 2147483648 is not an int literal.
	const std::vector<Case> cases = {
	    {"010", 8, 8u},
	    {"0x1F", 31, 31u},
	    {"0X1f", 31, 31u},
	    {"  42abc", 42, 42u},
	    {"-7", -7, 4294967289u},
	    {"abc", 0, 0u},
	    {"", 0, 0u},
	    {"2147483648", 2147483647, 2147483648u},
	    {"-2147483649", -2147483647 - 1, 2147483647u},
	    {"4294967296", 2147483647, 4294967295u},
	    {"99999999999999999999999", 2147483647, 4294967295u},
	    {"-4294967296", -2147483647 - 1, 4294967295u},
	};
	for (const auto &c : cases) {
		const EngineString s(c.text);
		EXPECT_EQ(s.toInt(), c.asInt) << c.text;
		// Limited to 32 bits even on platforms where long has 64.
		EXPECT_EQ(s.toLong(), c.asInt) << c.text;
		EXPECT_EQ(s.toUnsignedInt(), c.asUnsigned) << c.text;
		EXPECT_EQ(s.toUnsignedLong(), c.asUnsigned) << c.text;
	}
	// Just above the 32-bit range, so a conversion that went through the narrower functions would
	// saturate here.
	EXPECT_EQ(EngineString("0x100000000").toLongLong(), 4294967296LL);
	EXPECT_EQ(EngineString("18446744073709551615").toUnsignedLongLong(), 18446744073709551615ULL);
}

TEST(EngineStringNumbers, FloatsReadDotDecimalsWhateverTheLocale) {
	EXPECT_EQ(EngineString("").toFloat(), 0.0f);
	EXPECT_EQ(EngineString("abc").toFloat(), 0.0f);
	EXPECT_FLOAT_EQ(EngineString(" 1.5x").toFloat(), 1.5f);
	// Hexadecimal floats are accepted: 1 times 2 to the power -1 is 0.5.
	EXPECT_FLOAT_EQ(EngineString("0x1p-1").toFloat(), 0.5f);
	EXPECT_TRUE(std::isinf(EngineString("inf").toFloat()));
	EXPECT_TRUE(std::isnan(EngineString("nan").toFloat()));
	EXPECT_DOUBLE_EQ(EngineString("2.25").toDouble(), 2.25);
	// 0.125 is a power of two and therefore exact in binary, which allows a comparison without
	// tolerance.
	EXPECT_EQ(EngineString("0.125").toLongDouble(), 0.125L);

}

// A process whose numeric locale writes comma decimals. The machine may have no such locale
// installed, so a minimal one is compiled into a scratch folder and found through LOCPATH.
class CommaDecimalLocale : public ::testing::Test {
protected:
	// A failed assertion or a skip leaves this function early, but the framework still calls
	// TearDown, which must therefore cope with a half-finished setup.
	void SetUp() override {
		// mkdtemp writes the generated name over the X characters, so this has to be a writable
		// array.
		char dir[] = "/tmp/rova-locale-XXXXXX";
		ASSERT_NE(mkdtemp(dir), nullptr);
		// Stored before anything else can fail, so that TearDown knows what to delete.
		folder = dir;
		const std::string source = folder + "/comma";
		FILE *f = std::fopen(source.c_str(), "w");
		ASSERT_NE(f, nullptr);
		std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n", f);
		// Closing flushes the text to disk; localedef reads the file next.
		std::fclose(f);
		// With -c the locale is written in spite of warnings, which are to be expected as only the
		// numeric category is defined.
		const std::string command =
		    "localedef -c -i " + source + " -f UTF-8 " + folder + "/xx_XX.UTF-8 >/dev/null 2>&1";
		(void)std::system(command.c_str());
		// Must be set before setlocale, which looks there for the compiled locale.
		setenv("LOCPATH", folder.c_str(), 1);
		// The exit status of localedef is not consulted; what counts is that the locale loads and
		// really uses a comma. A machine where this fails skips the test.
		if (!std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") || std::localeconv()->decimal_point[0] != ',')
			GTEST_SKIP() << "localedef could not build a comma-decimal locale";
	}
	void TearDown() override {
		// The locale belongs to the whole process, so leaving it set would change number
		// formatting in later tests.
		std::setlocale(LC_NUMERIC, "C");
		unsetenv("LOCPATH");
		// The name is empty if the folder was never created, and then there is nothing to remove.
		if (!folder.empty()) (void)std::system(("rm -rf " + folder).c_str());
	}
	std::string folder;
};

TEST_F(CommaDecimalLocale, NumbersAreReadAndFormattedWithDotDecimals) {
	char probe[16];
	std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
	ASSERT_STREQ(probe, "1,5"); // the process locale really is comma-decimal

	// Plain strtof would stop at the dot under this locale and return 1.
	EXPECT_FLOAT_EQ(EngineString("1.5").toFloat(), 1.5f);
	EXPECT_DOUBLE_EQ(EngineString("2.25").toDouble(), 2.25);
	EXPECT_EQ(EngineString("0.125").toLongDouble(), 0.125L);
	EXPECT_STREQ(EngineString::format("%g|%.2f", 1.5, 0.25).toUtf8(), "1.5|0.25");
	// And the locale is left as it was.
	std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
	// The conversions may not leave the process in another locale, since code outside the string
	// class depends on it.
	EXPECT_STREQ(probe, "1,5");
}

// ---- Md5HexDigest and trimStdString -----------------------------------------------------

TEST(Md5HexDigest, ComparesAndHashesTheirThirtyTwoDigits) {
	const char *hex = "0123456789abcdef0123456789abcdef";
	const Md5HexDigest a(hex);
	// Only the first 32 characters are taken. They must be copied, because the temporary string is
	// gone after this statement.
	const Md5HexDigest b((std::string(hex) + "trailing").c_str());
	EXPECT_EQ(a.hash[32], 0);
	EXPECT_TRUE(a == b);
	EXPECT_EQ(std::hash<Md5HexDigest>()(a), std::hash<Md5HexDigest>()(b));
	// The hash is that of the digits as a std::string, so both kinds of key hash alike.
	EXPECT_EQ(std::hash<Md5HexDigest>()(a), std::hash<std::string>()(std::string(hex)));
	EXPECT_TRUE(a == EngineString(hex));
	EXPECT_FALSE(a == EngineString("0123"));

	const Md5HexDigest shortOne("abc");
	// Short input is filled up with zeros: 3 characters and 30 zeros make the 33 bytes, so nothing
	// undefined is left in the array.
	EXPECT_EQ(std::string(shortOne.hash, 33), std::string("abc") + std::string(30, '\0'));
	EXPECT_FALSE(shortOne == a);

	std::unordered_map<Md5HexDigest, int> map;
	map[a] = 1;
	map[b] = 2;
	map[shortOne] = 3;
	// a and b are the same key, so the second assignment replaced 1 with 2 instead of adding an
	// entry.
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map[Md5HexDigest(hex)], 2);
}

TEST(TrimStdString, RemovesOnlySpaceCharacters) {
	struct Case {
		std::string in, expected;
	};
	// Tabs count as content here, unlike in EngineString::trim, so a tab also shields whatever
	// lies behind it from trimming.
	const std::vector<Case> cases = {
	    {"  a\t ", "a\t"}, {"   ", ""}, {"", ""}, {"\tx\t", "\tx\t"}, {" a b ", "a b"},
	};
	// Taken by value because trimStdString edits its argument in place and the table is const.
	for (auto c : cases) {
		trimStdString(c.in);
		EXPECT_EQ(c.in, c.expected);
	}
}
