// Checking signatures of downloaded files: Ed25519 over the whole message, through the platform's
// cryptography library.
#pragma once

#include <cstdint>
#include <string>

namespace Signature {

// 32 key bytes from 64 hexadecimal digits (either case); false for anything else.
bool parseEd25519PublicKey(const std::string &hex, uint8_t key[32]);

// Whether the 64-byte signature is the key's signature of the message.
bool verifyEd25519(const uint8_t publicKey[32], const std::string &message, const std::string &signature);

}  // namespace Signature
