// Fuzz target: any bytes as the stored login file. What parses must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/RovaStoredLogin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string text(reinterpret_cast<const char *>(data), size);
	const auto login = RovaStoredLogin::parse(text);
	if (login && RovaStoredLogin::serialise(*login) != text) __builtin_trap();
	return 0;
}
