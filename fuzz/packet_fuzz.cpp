// Packet reads in an order the input chooses: every read either stays inside the buffer or
// yields 0 (an empty string) with the overrun mark, and what was read writes back to the same bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/Packet.h"
#include "support/FuzzSupport.h"

namespace {

// The reads of one value, written back into `echo` in the same wire form.
void readOne(Packet &in, Packet &echo, unsigned op) {
	const bool wasOverrun = packet_overrun(&in);
	const uint32_t before = in.pos;
	uint64_t value = 0;
	switch (op) {
	case 0: value = read_u8(&in); write_u8(&echo, static_cast<uint8_t>(value)); break;
	case 1: value = read_u16(&in); write_u16(&echo, static_cast<uint16_t>(value)); break;
	case 2: value = read_u32(&in); write_u32(&echo, static_cast<uint32_t>(value)); break;
	case 3: value = read_u64(&in); write_u64(&echo, value); break;
	case 4: {
		const float f = read_f32(&in);
		std::memcpy(&value, &f, sizeof f);
		write_f32(&echo, f);
		break;
	}
	case 5: {
		const double d = read_f64(&in);
		std::memcpy(&value, &d, sizeof d);
		write_f64(&echo, d);
		break;
	}
	case 6: value = read_uleb128(&in); break;  // several encodings of one value: not echoed
	case 7: {
		const std::string s = read_stdstring(&in);
		value = s.size();
		FUZZ_CHECK(s.size() <= in.size);
		break;
	}
	case 8: {
		const EngineString s = read_string(&in);
		value = static_cast<uint64_t>(s.length());
		break;
	}
	case 9: skip_string(&in); break;
	default: {
		uint8_t bytes[64];
		const uint8_t lengthByte = read_u8(&in);
		if (packet_overrun(&in)) return;
		write_u8(&echo, lengthByte);
		const size_t len = lengthByte % sizeof bytes;
		read_bytes(&in, bytes, len);
		if (packet_overrun(&in)) return;
		write_bytes(&echo, bytes, len);
		break;
	}
	}

	if (packet_overrun(&in)) {
		FUZZ_CHECK(in.pos == in.size + 1);
		// A read that runs past the end yields nothing, whatever it gathered before the end.
		if (!wasOverrun) FUZZ_CHECK(value == 0);
	} else {
		FUZZ_CHECK(in.pos >= before && in.pos <= in.size);
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0) return 0;

	// The first bytes choose the reads (4 bits each), the rest is the packet.
	const size_t numOps = 1 + data[0] % 32;
	const size_t opBytes = std::min(size - 1, (numOps + 1) / 2);
	const uint8_t *ops = data + 1;

	Packet in;
	in.size = static_cast<uint32_t>(size - 1 - opBytes);
	in.memory = static_cast<uint8_t *>(std::malloc(in.size + 1));
	std::memcpy(in.memory, data + 1 + opBytes, in.size);

	Packet echo;
	std::vector<uint8_t> fixedOps;
	for (size_t i = 0; i < numOps && i / 2 < opBytes; i++) {
		const unsigned op = std::min((i % 2 == 0 ? ops[i / 2] : ops[i / 2] >> 4) % 16, 10);
		readOne(in, echo, op);
		fixedOps.push_back(static_cast<uint8_t>(op));
	}

	// Fixed-width values written back are the very bytes they came from.
	bool onlyFixed = !packet_overrun(&in);
	for (uint8_t op : fixedOps) onlyFixed = onlyFixed && (op <= 5 || op >= 10);
	if (onlyFixed) {
		FUZZ_CHECK(echo.pos == in.pos);
		FUZZ_CHECK(echo.pos == 0 || std::memcmp(echo.memory, in.memory, echo.pos) == 0);
	}

	// Strings and ULEB128 written by the writer read back as they were written.
	Packet roundTrip;
	const std::string_view bytes(reinterpret_cast<const char *>(in.memory), in.size);
	const std::string text(bytes.substr(0, bytes.find('\0')));
	write_string(&roundTrip, text.c_str());
	uint32_t number = in.size;
	if (in.size >= sizeof number) std::memcpy(&number, in.memory, sizeof number);
	write_uleb128(&roundTrip, number);
	roundTrip.size = roundTrip.pos;
	roundTrip.pos = 0;
	FUZZ_CHECK(read_stdstring(&roundTrip) == text);
	FUZZ_CHECK(read_uleb128(&roundTrip) == number);
	FUZZ_CHECK(!packet_overrun(&roundTrip) && roundTrip.pos == roundTrip.size);

	std::free(in.memory);
	std::free(echo.memory);
	std::free(roundTrip.memory);
	return 0;
}
