// Helpers the fuzz targets share: a scratch folder for inputs that the code under test can only
// read from a file, a reader that takes typed values off the front of an input, and the headless
// engine some targets run inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

// The scratch folder of this process (made on first use, removed at exit), ending with '/'.
const std::string &scratchFolder();

// Writes the bytes to a file of that name in the scratch folder and returns its path.
std::string writeScratchFile(const std::string &name, const uint8_t *data, size_t size);

// Builds the engine once (null environment, null renderer, dummy SDL drivers) with the scratch
// folder as working directory, so the engine's data folders and configuration files land there.
void startHeadlessEngine();

// Takes fixed-size values off the front of the input and hands out the rest; past the end every
// value reads as zero, so a target never needs to check the length itself.
class InputReader {
public:
	InputReader(const uint8_t *data, size_t size) : data(data), size(size) {}

	template <typename T>
	T take() {
		T value{};
		const size_t n = pos + sizeof(T) <= size ? sizeof(T) : 0;
		if (n > 0) std::memcpy(&value, data + pos, n);
		pos += n;
		return value;
	}

	// Up to maxBytes bytes (at most what is left).
	std::string_view takeBytes(size_t maxBytes) {
		const size_t n = maxBytes < size - pos ? maxBytes : size - pos;
		std::string_view out(reinterpret_cast<const char *>(data + pos), n);
		pos += n;
		return out;
	}

	std::string_view rest() { return takeBytes(size - pos); }
	bool empty() const { return pos >= size; }

private:
	const uint8_t *data;
	size_t size;
	size_t pos = 0;
};

}  // namespace fuzz

// A property of the code under test that an input broke: abort, so the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                   \
	do {                                                                                        \
		if (!(condition)) fuzz::checkFailed(#condition, __FILE__, __LINE__);                   \
	} while (0)

namespace fuzz {
[[noreturn]] void checkFailed(const char *condition, const char *file, int line);
}
