// MD5 as RFC 1321 defines it: 64-byte blocks of sixteen little-endian words, four rounds of
// sixteen steps each, padding to 56 mod 64 bytes and a 64-bit little-endian bit count.
#include "Md5.h"

#include <cstdio>
#include <cstring>

namespace {

// Per-step shift amounts, by round and step within the round.
constexpr uint32_t S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// K[i] = floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t K[64] = {
	0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
	0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
	0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
	0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
	0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
	0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
	0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
	0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the amounts in S
// run from 4 to 23.
inline uint32_t rotl(uint32_t v, uint32_t n) { return (v << n) | (v >> (32 - n)); }

// length counts bytes and must be a multiple of 4. Building each word from single bytes gives the
// same value on any host byte order and needs no alignment of in.
void decodeLE(uint32_t *out, const unsigned char *in, unsigned length) {
	for (unsigned i = 0, j = 0; j < length; i++, j += 4)
		out[i] = static_cast<uint32_t>(in[j]) | (static_cast<uint32_t>(in[j + 1]) << 8) |
		         (static_cast<uint32_t>(in[j + 2]) << 16) | (static_cast<uint32_t>(in[j + 3]) << 24);
}

// The inverse of decodeLE: 0x67452301 comes out as the bytes 01 23 45 67.
void encodeLE(unsigned char *out, const uint32_t *in, unsigned length) {
	for (unsigned i = 0, j = 0; j < length; i++, j += 4) {
		out[j] = static_cast<unsigned char>(in[i] & 0xff);
		out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xff);
		out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xff);
		out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xff);
	}
}

}  // namespace

Md5::Md5() : finalized(false), buffer{}, count{0, 0}, digest{} {
	state[0] = 0x67452301;
	state[1] = 0xefcdab89;
	state[2] = 0x98badcfe;
	state[3] = 0x10325476;
}

// Finalises at once, so a later update() on an object built this way is ignored.
Md5::Md5(const std::string &text) : Md5() {
	update(text.data(), static_cast<unsigned>(text.size()));
	finalize();
}

void Md5::update(const unsigned char *input, unsigned length) {
	if (finalized || (input == nullptr && length > 0))
		return;

	// Bytes already waiting in buffer: the bit count divided by 8, modulo the block size.
	unsigned index = (count[0] >> 3) % BLOCK_SIZE;

	// The shift drops the top three bits of length; they are added to the high word below as
	// length >> 29.
	const uint32_t addBits = length << 3;
	count[0] += addBits;
	// An unsigned sum smaller than one of its addends has wrapped, so a carry is due: 0xfffffff8 +
	// 8 gives 0, which is below 8.
	if (count[0] < addBits)
		count[1]++;
	count[1] += length >> 29;

	const unsigned firstPart = BLOCK_SIZE - index;
	unsigned i = 0;
	// With 60 bytes waiting and 10 arriving, firstPart is 4: those complete and hash the buffer,
	// and the other 6 go to its start. Whole blocks after that are hashed straight from the input.
	if (length >= firstPart) {
		std::memcpy(&buffer[index], input, firstPart);
		transform(buffer);
		for (i = firstPart; i + BLOCK_SIZE <= length; i += BLOCK_SIZE)
			transform(&input[i]);
		index = 0;
	}
	// Also keeps a null input of length 0 away from memcpy.
	if (length > i)
		std::memcpy(&buffer[index], &input[i], length - i);
}

void Md5::update(const char *input, unsigned length) {
	update(reinterpret_cast<const unsigned char *>(input), length);
}

void Md5::transform(const unsigned char block[BLOCK_SIZE]) {
	uint32_t x[16];
	decodeLE(x, block, BLOCK_SIZE);

	uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
	for (unsigned i = 0; i < 64; i++) {
		uint32_t f;
		unsigned g;
		const unsigned round = i / 16;
		switch (round) {
			case 0:
				f = (b & c) | (~b & d);
				g = i;
				break;
			case 1:
				f = (b & d) | (c & ~d);
				// In each round g visits all sixteen words once, in a different order; here it
				// starts 1, 6, 11, 0.
				g = (5 * i + 1) % 16;
				break;
			case 2:
				f = b ^ c ^ d;
				g = (3 * i + 5) % 16;
				break;
			default:
				f = c ^ (b | ~d);
				g = (7 * i) % 16;
				break;
		}
		const uint32_t rotated = rotl(a + f + K[i] + x[g], S[round][i % 4]);
		// The order matters: each variable takes its neighbour's old value, so b has to change
		// last.
		a = d;
		d = c;
		c = b;
		b = b + rotated;
	}

	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
	std::memset(x, 0, sizeof(x));
}

Md5 &Md5::finalize() {
	if (finalized)
		return *this;

	static const unsigned char padding[BLOCK_SIZE] = {0x80};

	unsigned char bits[8];
	// Must come before the padding, because update() adds the padding's own bits to count.
	encodeLE(bits, count, 8);

	const unsigned index = (count[0] >> 3) % BLOCK_SIZE;
	// Pads to 56 mod 64, with at least one byte: 3 waiting bytes need 53, while 60 need 60 and
	// spill into another block.
	const unsigned padLength = (index < 56) ? (56 - index) : (120 - index);
	update(padding, padLength);
	// These eight bytes complete the last block, so update() runs transform() and state is final
	// afterwards.
	update(bits, 8);

	encodeLE(digest, state, 16);

	std::memset(buffer, 0, sizeof(buffer));
	count[0] = count[1] = 0;
	// Set only after both update() calls, which would otherwise return without doing anything.
	finalized = true;
	return *this;
}

std::string Md5::hexdigest() const {
	if (!finalized)
		return std::string();
	// Each snprintf writes two digits and a terminator that the next call overwrites; the last one
	// lands in text[32].
	char text[33];
	for (int i = 0; i < 16; i++)
		std::snprintf(&text[i * 2], 3, "%02x", digest[i]);
	return std::string(text, 32);
}

std::string md5(const std::string &text) { return Md5(text).hexdigest(); }

std::ostream &operator<<(std::ostream &out, const Md5 &md5) { return out << md5.hexdigest(); }
