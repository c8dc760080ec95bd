// The cipher of score submissions: Rijndael in CBC mode with a 256-bit block and a 256-bit key,
// padded to whole blocks, and the Base64 text the fields travel in.
//
// The block cipher is the general Rijndael on 32-bit words: four or eight words a block, four,
// six or eight words a key; at four words a block it is AES, which is how it is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The round keys of one key, for one block size.
struct RijndaelKey {
	int blockWords = 8;
	int rounds = 0;
	std::vector<uint32_t> words;  // blockWords * (rounds + 1)
};

// The key schedule; keyWords is 4, 6 or 8 and blockWords 4, 6 or 8.
RijndaelKey rijndael_expand_key(const uint8_t *key, int keyWords = 8, int blockWords = 8);
// Encrypts one block of blockWords * 4 bytes (in and out may be the same buffer).
void rijndael_encrypt_block(const RijndaelKey &key, const uint8_t *in, uint8_t *out);
// Decrypts one block, for the tests' round trips.
void rijndael_decrypt_block(const RijndaelKey &key, const uint8_t *in, uint8_t *out);
// Overwrites the round keys and forgets them.
void rijndael_free_key(RijndaelKey &key);

constexpr size_t SCORE_CIPHER_BLOCK = 32;

// The plaintext padded to the next whole block with p bytes of value p (1 to 32 are always
// added), encrypted in CBC mode under the 32-byte key and initialisation vector.
std::vector<uint8_t> encrypt_score_field(const uint8_t key[32], const uint8_t iv[32], const uint8_t *plaintext, size_t length);

// RFC 4648 Base64 with "=" padding and no line breaks.
std::string base64_encode(const uint8_t *data, size_t length);
