// Rijndael on 32-bit words, CBC with block padding, and Base64.
//
// A state column is one word with its first byte in the high bits, so row r of column c is
// byte (3 - r) of the word. The round keys are words of the same layout.
#include "online/ParloCipher.h"

#include <algorithm>
#include <cstring>

namespace {

// The SubBytes substitution, indexed by the byte's value. It holds each of the 256 values exactly
// once, which is what lets Tables build the inverse by swapping index and entry.
constexpr uint8_t SBOX[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59,
    0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1,
    0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83,
    0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b,
    0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c,
    0x9f, 0xa8, 0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec,
    0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee,
    0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6,
    0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9,
    0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1,
    0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Doubles a byte in Rijndael's field: a bit shifted out of the top is folded back in as 0x1b, so
// 0x80 gives 0x1b while 0x63 gives a plain 0xc6.
constexpr uint8_t xtime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0x00)); }

// Sums, with XOR as addition, the doublings of a that the bits of b select. For 0x63 by 3 both low
// bits are set, so the result is 0x63 ^ 0xc6 = 0xa5.
constexpr uint8_t multiply(uint8_t a, uint8_t b) {
	uint8_t product = 0;
	while (b != 0) {
		if (b & 1) product ^= a;
		a = xtime(a);
		b >>= 1;
	}
	return product;
}

// The inverse S-box and the products by the column mixers' constants, made at compile time.
struct Tables {
	uint8_t invSbox[256];
	uint8_t mul[6][256];  // by 2, 3, 9, 11, 13, 14
	constexpr Tables() : invSbox(), mul() {
		constexpr uint8_t FACTORS[6] = {2, 3, 9, 11, 13, 14};
		for (int i = 0; i < 256; i++) {
			invSbox[SBOX[i]] = static_cast<uint8_t>(i);
			for (int f = 0; f < 6; f++) mul[f][i] = multiply(static_cast<uint8_t>(i), FACTORS[f]);
		}
	}
};
constexpr Tables TABLES;

// One round's SubBytes and MixColumns of a byte in row r, as the column it contributes:
// ENC[r][x] is ENC[0][x] rotated right by 8 r bits.
struct RoundTables {
	uint32_t enc[4][256];
	constexpr RoundTables() : enc() {
		for (int x = 0; x < 256; x++) {
			const uint8_t s = SBOX[x];
			// The bytes from high to low are the S-box value times 2, 1, 1 and 3. For x = 0 that
			// value is 0x63, so the word is 0xc66363a5 and enc[1][0] is 0xa5c66363.
			const uint32_t word = (uint32_t{TABLES.mul[0][s]} << 24) | (uint32_t{s} << 16) | (uint32_t{s} << 8) | TABLES.mul[1][s];
			// Row 0 is handled apart because its rotation would shift a 32-bit word left by 32,
			// which is undefined.
			for (int r = 0; r < 4; r++) enc[r][x] = r == 0 ? word : (word >> (8 * r)) | (word << (32 - 8 * r));
		}
	}
};
constexpr RoundTables ROUND_TABLES;
// These indices follow the order of FACTORS, so a change there has to be matched here.
constexpr const uint8_t *MUL9 = TABLES.mul[2], *MUL11 = TABLES.mul[3], *MUL13 = TABLES.mul[4], *MUL14 = TABLES.mul[5];

uint8_t byteOf(uint32_t word, int row) { return static_cast<uint8_t>(word >> (24 - 8 * row)); }

uint32_t subWord(uint32_t word) {
	return (uint32_t{SBOX[word >> 24]} << 24) | (uint32_t{SBOX[(word >> 16) & 0xff]} << 16) | (uint32_t{SBOX[(word >> 8) & 0xff]} << 8) |
	       SBOX[word & 0xff];
}

// Moves the first byte to the end: 0x01020304 becomes 0x02030401.
uint32_t rotWord(uint32_t word) { return (word << 8) | (word >> 24); }

// Row r moves left by this many columns; Rijndael's larger blocks shift rows 2 and 3 further.
int shiftOf(int blockWords, int row) {
	static constexpr int SHIFTS[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}};
	return SHIFTS[blockWords == 8 ? 2 : (blockWords == 6 ? 1 : 0)][row];
}

uint32_t column(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
	// Each byte is widened before its shift; promoted to int instead, a first byte of 0x80 or more
	// would run into the sign bit.
	return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | b3;
}

void load(uint32_t *state, const uint8_t *in, int words) {
	for (int c = 0; c < words; c++) state[c] = column(in[4 * c], in[4 * c + 1], in[4 * c + 2], in[4 * c + 3]);
}

void store(const uint32_t *state, uint8_t *out, int words) {
	for (int c = 0; c < words; c++)
		for (int r = 0; r < 4; r++) out[4 * c + r] = byteOf(state[c], r);
}

// XOR undoes itself, so encryption and decryption share this step and differ only in the order in
// which they count the rounds.
void addRoundKey(uint32_t *state, const RijndaelKey &key, int round) {
	for (int c = 0; c < key.blockWords; c++) state[c] ^= key.words[round * key.blockWords + c];
}

void subBytes(uint32_t *state, int words, const uint8_t *box) {
	for (int c = 0; c < words; c++)
		state[c] = column(box[byteOf(state[c], 0)], box[byteOf(state[c], 1)], box[byteOf(state[c], 2)], box[byteOf(state[c], 3)]);
}

void shiftRows(uint32_t *state, int words, bool inverse) {
	int shifts[4];
	// A left move by words minus the shift undoes the left move by the shift: with 8 words, row 1
	// goes by 1 one way and by 7 the other.
	for (int r = 0; r < 4; r++) shifts[r] = inverse ? words - shiftOf(words, r) : shiftOf(words, r);
	// The columns are gathered in a second buffer because later ones still need bytes of columns
	// already rebuilt.
	uint32_t shifted[8];
	for (int c = 0; c < words; c++) {
		uint8_t b[4];
		for (int r = 0; r < 4; r++) {
			int from = c + shifts[r];
			// Both terms are at most words, and c is below it, so one subtraction is enough to
			// wrap.
			if (from >= words) from -= words;
			b[r] = byteOf(state[from], r);
		}
		shifted[c] = column(b[0], b[1], b[2], b[3]);
	}
	std::memcpy(state, shifted, sizeof(uint32_t) * static_cast<size_t>(words));
}

void invMixColumns(uint32_t *state, int words) {
	for (int c = 0; c < words; c++) {
		const uint8_t a0 = byteOf(state[c], 0), a1 = byteOf(state[c], 1), a2 = byteOf(state[c], 2), a3 = byteOf(state[c], 3);
		state[c] = column(MUL14[a0] ^ MUL11[a1] ^ MUL13[a2] ^ MUL9[a3], MUL9[a0] ^ MUL14[a1] ^ MUL11[a2] ^ MUL13[a3],
		                  MUL13[a0] ^ MUL9[a1] ^ MUL14[a2] ^ MUL11[a3], MUL11[a0] ^ MUL13[a1] ^ MUL9[a2] ^ MUL14[a3]);
	}
}

}  // namespace

RijndaelKey rijndael_expand_key(const uint8_t *key, int keyWords, int blockWords) {
	RijndaelKey schedule;
	schedule.blockWords = blockWords;
	// The longer of key and block sets the round count: 8 and 8 words give 14 rounds and 120
	// schedule words, 4 and 4 give 10 and 44.
	schedule.rounds = std::max(keyWords, blockWords) + 6;
	const int total = blockWords * (schedule.rounds + 1);
	schedule.words.resize(static_cast<size_t>(total));
	uint32_t rcon = 0x01;
	for (int i = 0; i < total; i++) {
		if (i < keyWords) {
			schedule.words[i] = column(key[4 * i], key[4 * i + 1], key[4 * i + 2], key[4 * i + 3]);
			continue;
		}
		// Past the key itself, each word is the one keyWords back XORed with its predecessor, so
		// the schedule can only be filled in ascending order. The predecessor is transformed first
		// at every multiple of keyWords.
		uint32_t temp = schedule.words[i - 1];
		if (i % keyWords == 0) {
			temp = subWord(rotWord(temp)) ^ (rcon << 24);
			// Doubling in the field keeps the constant within one byte however long the schedule
			// is: after 0x80 comes 0x1b.
			rcon = xtime(static_cast<uint8_t>(rcon));
		} else if (keyWords > 6 && i % keyWords == 4) {
			// Keys of 8 words get an extra substitution halfway through each group, without
			// rotation or round constant.
			temp = subWord(temp);
		}
		schedule.words[i] = schedule.words[i - keyWords] ^ temp;
	}
	return schedule;
}

// The middle rounds through the round tables (SubBytes, ShiftRows and MixColumns in one step
// per column); the last round without MixColumns.
void rijndael_encrypt_block(const RijndaelKey &key, const uint8_t *in, uint8_t *out) {
	uint32_t state[8], next[8];
	const int words = key.blockWords;
	// The source column of each row after ShiftRows, worked out once per block as it is the same
	// in every round.
	int from[4][8];
	for (int r = 0; r < 4; r++)
		for (int c = 0; c < words; c++) from[r][c] = (c + shiftOf(words, r)) % words;
	load(state, in, words);
	addRoundKey(state, key, 0);
	const uint32_t(&enc)[4][256] = ROUND_TABLES.enc;
	for (int round = 1; round < key.rounds; round++) {
		const uint32_t *roundKey = &key.words[static_cast<size_t>(round * words)];
		for (int c = 0; c < words; c++)
			next[c] = enc[0][state[from[0][c]] >> 24] ^ enc[1][(state[from[1][c]] >> 16) & 0xff] ^ enc[2][(state[from[2][c]] >> 8) & 0xff] ^
			          enc[3][state[from[3][c]] & 0xff] ^ roundKey[c];
		// A new column draws on up to four old ones, so next replaces the state only when it is
		// complete.
		std::memcpy(state, next, sizeof(uint32_t) * static_cast<size_t>(words));
	}
	subBytes(state, words, SBOX);
	shiftRows(state, words, false);
	addRoundKey(state, key, key.rounds);
	store(state, out, words);
}

void rijndael_decrypt_block(const RijndaelKey &key, const uint8_t *in, uint8_t *out) {
	uint32_t state[8];
	const int words = key.blockWords;
	load(state, in, words);
	addRoundKey(state, key, key.rounds);
	for (int round = key.rounds - 1; round >= 0; round--) {
		shiftRows(state, words, true);
		subBytes(state, words, TABLES.invSbox);
		addRoundKey(state, key, round);
		// The key was added after MixColumns when encrypting, so it comes off before the inverse
		// mix. Round 0 has no mix to undo, because the last encryption round skipped it.
		if (round != 0) invMixColumns(state, words);
	}
	store(state, out, words);
}

void rijndael_free_key(RijndaelKey &key) {
	// Writing through a volatile pointer keeps the compiler from dropping the zeroing as dead
	// stores before clear(). Afterwards the key has no round words, so it must be expanded again
	// before another block.
	volatile uint32_t *words = key.words.data();
	for (size_t i = 0; i < key.words.size(); i++) words[i] = 0;
	key.words.clear();
	key.rounds = 0;
}

std::vector<uint8_t> encrypt_score_field(const uint8_t key[32], const uint8_t iv[32], const uint8_t *plaintext, size_t length) {
	// A length of 45 gets 19 bytes and one of 32 gets a full 32, both ending at 64; an empty
	// plaintext becomes one block of padding.
	const size_t padding = SCORE_CIPHER_BLOCK - length % SCORE_CIPHER_BLOCK;
	std::vector<uint8_t> out(length + padding, static_cast<uint8_t>(padding));
	if (length > 0) std::memcpy(out.data(), plaintext, length);

	RijndaelKey schedule = rijndael_expand_key(key, 8, 8);
	const uint8_t *previous = iv;
	for (size_t offset = 0; offset < out.size(); offset += SCORE_CIPHER_BLOCK) {
		uint8_t *block = out.data() + offset;
		for (size_t i = 0; i < SCORE_CIPHER_BLOCK; i++) block[i] ^= previous[i];
		rijndael_encrypt_block(schedule, block, block);
		// The next block is chained to the ciphertext just written inside out, so out must not be
		// resized during the loop.
		previous = block;
	}
	rijndael_free_key(schedule);
	return out;
}

std::string base64_encode(const uint8_t *data, size_t length) {
	static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string out;
	// Every started group of three bytes takes four characters: 32 bytes need 44.
	out.reserve((length + 2) / 3 * 4);
	for (size_t i = 0; i < length; i += 3) {
		const uint32_t b0 = data[i];
		const uint32_t b1 = i + 1 < length ? data[i + 1] : 0;
		const uint32_t b2 = i + 2 < length ? data[i + 2] : 0;
		const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
		out += ALPHABET[(triple >> 18) & 0x3f];
		out += ALPHABET[(triple >> 12) & 0x3f];
		// Missing bytes count as zero bits in the triple, and "=" stands where a character would
		// hold nothing else. The single byte 0x4d gives "TQ==".
		out += i + 1 < length ? ALPHABET[(triple >> 6) & 0x3f] : '=';
		out += i + 2 < length ? ALPHABET[triple & 0x3f] : '=';
	}
	return out;
}
