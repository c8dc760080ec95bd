// Incremental MD5 message digest (RFC 1321) with lower-case hex output.
//
// Feed bytes in any number of pieces with update(), then finalize() and read the 16 digest bytes
// or the 32 hex digits. The online client hashes passwords, score checksums and beatmap files
// with it; the game's 32-digit beatmap and score keys come from here.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class Md5 {
public:
	Md5();
	explicit Md5(const std::string &text);

	void update(const unsigned char *input, unsigned length);
	void update(const char *input, unsigned length);
	// Pads, appends the bit count and writes the digest; a second call changes nothing.
	Md5 &finalize();

	bool isFinalized() const { return finalized; }
	// The 16 digest bytes; valid once finalized.
	const unsigned char *getDigest() const { return digest; }
	// 32 lower-case hex digits; empty before finalize().
	std::string hexdigest() const;

private:
	static constexpr unsigned BLOCK_SIZE = 64;

	void transform(const unsigned char block[BLOCK_SIZE]);

	bool finalized;
	unsigned char buffer[BLOCK_SIZE];  // the incomplete block
	uint32_t count[2];                 // message length in bits, low word first
	uint32_t state[4];                 // chaining values A, B, C, D
	unsigned char digest[16];
};

// The hex digest of the text's bytes.
std::string md5(const std::string &text);

std::ostream &operator<<(std::ostream &out, const Md5 &md5);
