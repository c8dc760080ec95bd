// The submission cipher against known answers: the Rijndael core at AES's block size against
// FIPS-197, CBC at the 256-bit block against a table made once with Debian's libmcrypt
// ("rijndael-256", CBC, the padding applied by hand), and Base64 against RFC 4648.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "online/ParloCipher.h"

namespace {

// Reads two digits per byte, so "0fa0" gives 15 and 160. An odd last digit is ignored and an empty
// string gives no bytes.
std::vector<uint8_t> fromHex(const std::string &hex) {
	std::vector<uint8_t> bytes;
	for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
	return bytes;
}

// Writes lower case and keeps leading zeros, so the result can be compared with the tables' text
// character by character.
std::string toHex(const std::vector<uint8_t> &bytes) {
	static const char HEX[] = "0123456789abcdef";
	std::string text;
	for (uint8_t b : bytes) {
		text += HEX[b >> 4];
		text += HEX[b & 0xf];
	}
	return text;
}

// The ciphertexts in the table were made from these exact 64 characters; changing one of them
// means making the table again.
const char PHRASE[] = "Rova submits every finished play; the server checks its fields. ";

std::string plaintextOf(int length) {
	std::string text;
	// The modulus leaves out the terminating zero. For length 100 the text is the whole phrase
	// followed by its first 36 characters.
	for (int i = 0; i < length; i++) text += PHRASE[static_cast<size_t>(i) % (sizeof(PHRASE) - 1)];
	return text;
}

// Key and IV are 64 hex digits each, 32 bytes. The ciphertext includes the padding block or bytes,
// so it is a multiple of 32 bytes and longer than the plaintext.
struct CbcVector {
	const char *key;
	const char *iv;
	int plaintextLength;  // the first bytes of PHRASE, repeated
	const char *ciphertext;
};

// libmcrypt 2.5.8 (Debian bookworm), "rijndael-256" in "cbc" mode over the padded plaintext.
const CbcVector CBC_VECTORS[] = {
    {"05223f5c7996b3d0ed0a2744617e9bb8d5f20f2c496683a0bddaf714314e6b88", "c8d5e2effc091623303d4a5764717e8b98a5b2bfccd9e6f3000d1a2734414e5b", 0,
     "f48778927a58dc43873004e5bbc4182d0830378fc7d7b0791784a4bf012c865d"},
    {"4c6986a3c0ddfa1734516e8ba8c5e2ff1c39567390adcae704213e5b7895b2cf", "edfa0714212e3b4855626f7c8996a3b0bdcad7e4f1fe0b1825323f4c59667380", 31,
     "bf8f4d751b1b27605011370c8a72bd53c82e8c3b303577869821cf2599c3ad62"},
    {"93b0cdea0724415e7b98b5d2ef0c294663809dbad7f4112e4b6885a2bfdcf916", "121f2c394653606d7a8794a1aebbc8d5e2effc091623303d4a5764717e8b98a5", 32,
     "5b43de6442eeaa0c2dd103f132bea9e92a267a2f9ee083e677983d2e6ccdafff943093d39c04081096f9a83bf409300c77aae27154c97f9c42d74601a495a5b6"},
    {"daf714314e6b88a5c2dffc193653708daac7e4011e3b587592afcce90623405d", "3744515e6b7885929facb9c6d3e0edfa0714212e3b4855626f7c8996a3b0bdca", 33,
     "10d5eb31781fae702de254765c57d0462fad0e0210f387c00b5000ad673714a3058c997dbea73fe41fdbec515786fb081322d474c7faed89e9f4348b2812078f"},
    {"213e5b7895b2cfec092643607d9ab7d4f10e2b4865829fbcd9f613304d6a87a4", "5c697683909daab7c4d1deebf805121f2c394653606d7a8794a1aebbc8d5e2ef", 100,
     "aea7c1f27cf086e05f703f0625f8fb5360a918ec1d8f5bdded5db3fb925e5d95f687b6d75109f96921996177678c0cfb2387c078471b87c064764140259464c9399f"
     "db86604f893c8a52e521812c42d5ae9706ce860daafddf0e500aa0a19bd430c0b5186d616fbc13508bb9ce4f75757e1050ca31e3c26e3eee626f86caa5b1"},
};

// Hands over the plaintext unpadded, since encrypt_score_field adds the padding itself. Key and IV
// go in as bare pointers without a length, so both have to be 32 bytes long.
std::vector<uint8_t> encrypt(const CbcVector &v) {
	const std::vector<uint8_t> key = fromHex(v.key), iv = fromHex(v.iv);
	const std::string plaintext = plaintextOf(v.plaintextLength);
	return encrypt_score_field(key.data(), iv.data(), reinterpret_cast<const uint8_t *>(plaintext.data()), plaintext.size());
}

}  // namespace

TEST(ParloCipherTest, AtTheAesBlockSizeTheCoreMatchesFips197) {
	struct Case {
		const char *key, *plaintext, *ciphertext;
	} cases[] = {
	    // Appendix B, then Appendix C.1 to C.3.
	    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
	    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
	    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
	    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
	     "8ea2b7ca516745bfeafc49904b496089"},
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> key = fromHex(c.key);
		// Sizes are counted in 32-bit words: keys of 16, 24 and 32 bytes give 4, 6 and 8, and the
		// 4 at the end is AES's block of 16 bytes.
		RijndaelKey schedule = rijndael_expand_key(key.data(), static_cast<int>(key.size() / 4), 4);
		std::vector<uint8_t> block = fromHex(c.plaintext);
		// Source and destination are the same buffer, so this also checks that the core can work
		// in place, here and in the decryption below.
		rijndael_encrypt_block(schedule, block.data(), block.data());
		EXPECT_EQ(toHex(block), c.ciphertext) << c.key;
		rijndael_decrypt_block(schedule, block.data(), block.data());
		EXPECT_EQ(toHex(block), c.plaintext) << c.key;
		rijndael_free_key(schedule);
		// Freeing has to leave the schedule without its words, so no key material stays reachable
		// through it.
		EXPECT_TRUE(schedule.words.empty());
	}
}

TEST(ParloCipherTest, FullBlockCbcMatchesTheCommittedTable) {
	for (const CbcVector &v : CBC_VECTORS) {
		const std::vector<uint8_t> cipher = encrypt(v);
		EXPECT_EQ(toHex(cipher), v.ciphertext) << v.plaintextLength << " bytes";
		// 1 to 32 padding bytes: 31 bytes fill one block, 32 need a second.
		EXPECT_EQ(cipher.size(), (static_cast<size_t>(v.plaintextLength) / 32 + 1) * 32);

		// Decrypted block by block, the last plaintext block ends in its padding.
		const std::vector<uint8_t> key = fromHex(v.key), iv = fromHex(v.iv);
		// Without explicit sizes the schedule is for the 32-byte key and 32-byte block that the
		// submission uses.
		RijndaelKey schedule = rijndael_expand_key(key.data());
		std::vector<uint8_t> plain(cipher.size());
		for (size_t at = 0; at < cipher.size(); at += 32) {
			rijndael_decrypt_block(schedule, cipher.data() + at, plain.data() + at);
			// Undoes the CBC chaining: each decrypted block is XORed with the ciphertext block
			// before it, the first one with the IV. The result goes to a separate buffer because
			// the previous ciphertext block is still needed.
			for (size_t i = 0; i < 32; i++) plain[at + i] ^= at == 0 ? iv[i] : cipher[at - 32 + i];
		}
		// Lengths 0, 31, 32, 33 and 100 give 32, 1, 32, 31 and 28. A full last block gets a whole
		// block of padding, so there is at least one padding byte to read the count from.
		const size_t padding = 32 - static_cast<size_t>(v.plaintextLength) % 32;
		EXPECT_EQ(std::string(plain.begin(), plain.begin() + v.plaintextLength), plaintextOf(v.plaintextLength));
		// Every padding byte holds the number of padding bytes, as in PKCS#7.
		EXPECT_EQ(std::vector<uint8_t>(plain.begin() + v.plaintextLength, plain.end()), std::vector<uint8_t>(padding, static_cast<uint8_t>(padding)));
	}
}

// libmcrypt is a test-only package: where it is installed, the table is made again with it.
TEST(ParloCipherTest, TheTableStillMatchesLibmcrypt) {
	void *library = dlopen("libmcrypt.so.4", RTLD_NOW | RTLD_LOCAL);
	// A missing library skips the test instead of failing it; the committed table is still checked
	// by the test above.
	if (library == nullptr) GTEST_SKIP() << "libmcrypt is not installed";
	using Open = void *(*)(const char *, const char *, const char *, const char *);
	using Init = int (*)(void *, void *, int, void *);
	using Crypt = int (*)(void *, void *, int);
	using Close = int (*)(void *);
	using SelfTest = int (*)(const char *, const char *);
	// dlsym returns untyped addresses, so nothing checks these casts: the aliases above have to
	// match libmcrypt's C signatures.
	const auto open = reinterpret_cast<Open>(dlsym(library, "mcrypt_module_open"));
	const auto init = reinterpret_cast<Init>(dlsym(library, "mcrypt_generic_init"));
	const auto crypt = reinterpret_cast<Crypt>(dlsym(library, "mcrypt_generic"));
	const auto deinit = reinterpret_cast<Close>(dlsym(library, "mcrypt_generic_deinit"));
	const auto close = reinterpret_cast<Close>(dlsym(library, "mcrypt_module_close"));
	const auto selfTest = reinterpret_cast<SelfTest>(dlsym(library, "mcrypt_module_self_test"));
	// All six symbols are checked before the first call, since calling through a null pointer
	// would crash the whole test run.
	ASSERT_TRUE(open && init && crypt && deinit && close && selfTest);
	ASSERT_EQ(selfTest("rijndael-256", nullptr), 0);

	for (const CbcVector &v : CBC_VECTORS) {
		// Not const, unlike in the other tests, because the library takes both through pointers to
		// non-const data.
		std::vector<uint8_t> key = fromHex(v.key), iv = fromHex(v.iv);
		const std::string plaintext = plaintextOf(v.plaintextLength);
		const size_t padding = 32 - plaintext.size() % 32;
		std::vector<uint8_t> buffer(plaintext.begin(), plaintext.end());
		// mcrypt_generic works on whole blocks in CBC mode and adds no padding, so it is appended
		// by hand in the same form: 33 bytes get 31 bytes of value 31.
		buffer.insert(buffer.end(), padding, static_cast<uint8_t>(padding));
		void *module = open("rijndael-256", nullptr, "cbc", nullptr);
		ASSERT_NE(module, nullptr);
		ASSERT_EQ(init(module, key.data(), 32, iv.data()), 0);
		// Encrypts in place, so the buffer holds the ciphertext from here on. Each vector opens
		// its own module, which keeps the chaining state of one out of the next.
		ASSERT_EQ(crypt(module, buffer.data(), static_cast<int>(buffer.size())), 0);
		deinit(module);
		close(module);
		EXPECT_EQ(toHex(buffer), v.ciphertext) << v.plaintextLength << " bytes";
	}
	// Comes last because the function pointers above are invalid once the library is unloaded.
	dlclose(library);
}

TEST(ParloCipherTest, Base64MatchesRfc4648) {
	// The lengths 0 to 6 cover each remainder by 3 twice or more: one byte left over ends in "==",
	// two in "=", none without padding.
	const std::pair<const char *, const char *> cases[] = {
	    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
	};
	for (const auto &[plain, encoded] : cases)
		EXPECT_EQ(base64_encode(reinterpret_cast<const uint8_t *>(plain), std::char_traits<char>::length(plain)), encoded);
	// The two last letters of the alphabet.
	const uint8_t high[] = {0xfb, 0xff, 0xbf};
	// The 24 bits split into 62, 63, 62 and 63, the indexes of '+' and '/', which the plain words
	// above never reach.
	EXPECT_EQ(base64_encode(high, sizeof(high)), "+/+/");
}
