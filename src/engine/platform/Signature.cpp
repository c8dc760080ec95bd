// Ed25519 signature checks through OpenSSL's EVP interface.
#include "Signature.h"

#include <openssl/evp.h>

#include <cctype>

namespace Signature {

// Turns a public key from hex text into raw bytes and checks Ed25519 signatures against such
// bytes. The key is parsed first, and its bytes are usable only if parsing returned true, because
// a bad digit halfway leaves the earlier bytes already written. Malformed input and failed checks
// alike come back as plain false.
bool parseEd25519PublicKey(const std::string &hex, uint8_t key[32]) {
	if (hex.size() != 64) return false;
	auto digit = [](char c) -> int {
		if (c >= '0' && c <= '9') return c - '0';
		const int lower = std::tolower(static_cast<unsigned char>(c));
		if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
		return -1;
	};
	for (size_t i = 0; i < 32; i++) {
		const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
		if (hi < 0 || lo < 0) return false;
		// The first digit is the high half: "4f" gives 4 * 16 + 15 = 79.
		key[i] = static_cast<uint8_t>(hi * 16 + lo);
	}
	return true;
}

bool verifyEd25519(const uint8_t publicKey[32], const std::string &message, const std::string &signature) {
	if (signature.size() != 64) return false;
	EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey, 32);
	if (key == nullptr) return false;
	EVP_MD_CTX *context = EVP_MD_CTX_new();
	bool ok = false;
	// The digest argument stays null because Ed25519 does its own hashing. OpenSSL can also return
	// negative values on errors, so only exactly 1 counts as success.
	if (context != nullptr && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1)
		ok = EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.data()), signature.size(),
		                      reinterpret_cast<const unsigned char *>(message.data()), message.size()) == 1;
	EVP_MD_CTX_free(context);
	EVP_PKEY_free(key);
	return ok;
}

}  // namespace Signature
