// MD5 against the RFC 1321 suite and the block-boundary lengths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Md5.h"

namespace {

struct Case {
	std::string input;
	const char *digest;
};

// Hands over the whole input in one update, so full blocks can be processed straight from it.
// finalize returns the object, which allows the chained call.
std::string hexOf(const std::string &input) {
	Md5 m;
	m.update(reinterpret_cast<const unsigned char *>(input.data()), static_cast<unsigned>(input.size()));
	return m.finalize().hexdigest();
}

// Feeds single bytes, so each block has to be collected across 64 calls before it can be
// processed.
std::string hexByteByByte(const std::string &input) {
	Md5 m;
	for (char c : input)
		m.update(&c, 1);
	return m.finalize().hexdigest();
}

}  // namespace

TEST(Md5, Rfc1321SuiteAndBlockBoundariesInOnePieceAndByteByByte) {
	const Case cases[] = {
		{"", "d41d8cd98f00b204e9800998ecf8427e"},
		{"a", "0cc175b9c0f1b6a831c399e269772661"},
		{"abc", "900150983cd24fb0d6963f7d28e17f72"},
		{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
		{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
		{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
		 "57edf4a22be3c955ac49da2e2107b67a"},
		// 55 bytes leave room for the count in the last block, 56..63 need a second padding block.
		{std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
		{std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
		{std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
		{std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
		{std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
		{std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
	};
	for (const Case &c : cases) {
		// The length identifies a failing row better than a long run of equal letters.
		SCOPED_TRACE(c.input.size());
		EXPECT_EQ(hexOf(c.input), c.digest);
		EXPECT_EQ(hexByteByByte(c.input), c.digest);
		EXPECT_EQ(md5(c.input), c.digest);
	}
}

TEST(Md5, UnevenPiecesAcrossBlocksMatchOnePiece) {
	std::string text;
	for (int i = 0; i < 1000; i++)
		text += static_cast<char>(i * 7 + 3);
	Md5 m;
	// The running totals 1, 63, 66, 130, 195, 322 and 522 never land on a multiple of 64, so each
	// piece after the first starts inside a partly filled block.
	const unsigned pieces[] = {1, 62, 3, 64, 65, 127, 200};
	unsigned at = 0;
	for (unsigned i = 0; at < text.size(); i++) {
		// Cuts the last piece to what is left; in the second round 200 becomes 156.
		const unsigned n = std::min<unsigned>(pieces[i % 7], static_cast<unsigned>(text.size()) - at);
		m.update(text.data() + at, n);
		at += n;
	}
	EXPECT_EQ(m.finalize().hexdigest(), hexOf(text));
}

TEST(Md5, MillionBytesCarryTheBitCount) {
	// The input is 8,000,000 bits, too many for a 16-bit count, and fills 15625 blocks exactly, so
	// the padding gets a block of its own.
	EXPECT_EQ(md5(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, HexIsEmptyUntilFinalizedAndASecondFinalizeChangesNothing) {
	Md5 m;
	m.update("abc", 3);
	EXPECT_EQ(m.hexdigest(), "");
	EXPECT_FALSE(m.isFinalized());
	m.finalize();
	const std::string first = m.hexdigest();
	// Padding and hashing again would alter the state, so a repeated call must do nothing.
	m.finalize();
	EXPECT_EQ(m.hexdigest(), first);
	EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");

	// The raw bytes are in the same order as the hex digits: 90 01 50 98 opens both.
	const unsigned char expectedStart[] = {0x90, 0x01, 0x50, 0x98};
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(m.getDigest()[i], expectedStart[i]);

	std::ostringstream out;
	out << m;
	EXPECT_EQ(out.str(), first);
}
