// EngineString from arbitrary UTF-8 bytes: decoding and re-encoding, split, trim, the searches,
// case mapping, number conversion and "%s" formatting. The first byte sets how many of the
// following bytes form the delimiter and the needle; the rest is the text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "EngineString.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz::InputReader in(data, size);
	const uint8_t lengths = in.take<uint8_t>();
	const std::string delimiterBytes(in.takeBytes(1 + lengths % 4));
	const std::string needleBytes(in.takeBytes((lengths >> 2) % 8));
	const std::string textBytes(in.rest());

	const EngineString text(textBytes.data(), static_cast<int>(textBytes.size()));
	const EngineString delimiter(delimiterBytes.data(), static_cast<int>(delimiterBytes.size()));
	const EngineString needle(needleBytes.data(), static_cast<int>(needleBytes.size()));

	// The UTF-8 copy decodes to the same units, but for a leading U+FEFF, which the constructor
	// takes for a byte order mark (formatting keeps it).
	const EngineString reencoded = text.length() > 0 && text[0] == u'\uFEFF' ? text.substr(1) : text;
	FUZZ_CHECK(EngineString(text.toUtf8(), text.lengthUtf8()) == reencoded);
	// "%s" ends at the first NUL, so only a text without one formats whole.
	if (std::strlen(text.toUtf8()) == static_cast<size_t>(text.lengthUtf8()))
		FUZZ_CHECK(EngineString::format("%s", text.toUtf8()) == text);

	// Joining the pieces with the delimiter gives the text back.
	const std::vector<EngineString> pieces = text.split(delimiter);
	if (text.length() > 0 && delimiter.length() > 0) {
		EngineString joined;
		for (size_t i = 0; i < pieces.size(); i++) {
			if (i > 0) joined.append(delimiter);
			joined.append(pieces[i]);
		}
		FUZZ_CHECK(joined == text);
	}

	const EngineString trimmed = text.trim();
	FUZZ_CHECK(trimmed.length() <= text.length());
	FUZZ_CHECK(trimmed.length() == 0 || text.find(trimmed) >= 0);

	const int found = text.find(needle);
	if (found >= 0) FUZZ_CHECK(text.substr(found, needle.length()) == needle);
	const int last = text.findLast(needle);
	if (last >= 0) FUZZ_CHECK(last >= found && text.substr(last, needle.length()) == needle);
	const int ignoringCase = text.findIgnoreCase(needle);
	if (found >= 0) FUZZ_CHECK(ignoringCase >= 0 && ignoringCase <= found);
	(void)text.findChar(needle[0], 0, true);
	(void)text.findFirstOf(needle, 1, true);
	(void)text.find(needle, -5, text.length() + 5);
	(void)text.findLast(needle, text.length() / 2, text.length() - 1);

	EngineString edited = text;
	edited.lowerCase();
	edited.upperCase();
	edited.collapseEscapes();
	edited.insert(edited.length() / 2, needle);
	edited.erase(edited.length() / 3, needle.length() + 1);
	edited.insert(-1, u'x');
	(void)edited.substr(-3, 7);
	(void)edited[edited.length()];

	(void)text.toFloat();
	(void)text.toDouble();
	(void)text.toLongDouble();
	(void)text.toInt();
	(void)text.toLong();
	(void)text.toLongLong();
	(void)text.toUnsignedInt();
	(void)text.toUnsignedLong();
	(void)text.toUnsignedLongLong();
	return 0;
}
