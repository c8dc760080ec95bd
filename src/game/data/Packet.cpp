// Packet reads, writes and whole-file load and save.
#include "Packet.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AtomicFile.h"
#include "Engine.h"

namespace {

// Bounds in 64 bits, so that a length near 2^32 cannot wrap around past the end.
bool fits(const Packet *packet, uint64_t len) { return static_cast<uint64_t>(packet->pos) + len <= packet->size; }

void markOverrun(Packet *packet) { packet->pos = packet->size + 1; }

uint64_t readLittleEndian(Packet *packet, unsigned width) {
	if (!fits(packet, width)) {
		markOverrun(packet);
		return 0;
	}
	uint64_t value = 0;
	for (unsigned i = 0; i < width; i++) value |= static_cast<uint64_t>(packet->memory[packet->pos + i]) << (8 * i);
	packet->pos += width;
	return value;
}

// Makes room for len more bytes: the capacity grows to the old capacity + len + 128. False when
// that is impossible (the write is then dropped and the Packet left as it was).
bool reserve(Packet *packet, uint64_t len) {
	if (static_cast<uint64_t>(packet->pos) + len <= packet->size) return true;
	const uint64_t newSize = static_cast<uint64_t>(packet->size) + len + 128;
	if (newSize > UINT32_MAX) return false;
	auto *grown = static_cast<uint8_t *>(std::realloc(packet->memory, static_cast<size_t>(newSize)));
	if (grown == nullptr) return false;
	packet->memory = grown;
	packet->size = static_cast<uint32_t>(newSize);
	return true;
}

void writeLittleEndian(Packet *packet, uint64_t value, unsigned width) {
	if (!reserve(packet, width)) return;
	for (unsigned i = 0; i < width; i++) packet->memory[packet->pos + i] = static_cast<uint8_t>(value >> (8 * i));
	packet->pos += width;
}

// Marker and length of a string; false for the empty string or a marker past the end. The length
// is checked against the remaining bytes by the caller.
bool readStringHeader(Packet *packet, uint32_t *length) {
	if (!fits(packet, 1)) {
		markOverrun(packet);
		return false;
	}
	const uint8_t marker = packet->memory[packet->pos++];
	if (marker == 0x00) return false;
	*length = read_uleb128(packet);
	return !packet_overrun(packet);
}

// Where the string's bytes start, or null (and the overrun mark) when they run past the end.
const char *takeStringBytes(Packet *packet, uint32_t length) {
	if (!fits(packet, length)) {
		markOverrun(packet);
		return nullptr;
	}
	const char *bytes = reinterpret_cast<const char *>(packet->memory + packet->pos);
	packet->pos += length;
	return bytes;
}

}  // namespace

void read_bytes(Packet *packet, uint8_t *dst, size_t len) {
	if (!fits(packet, len)) {
		markOverrun(packet);
		return;
	}
	if (len > 0) std::memcpy(dst, packet->memory + packet->pos, len);
	packet->pos += static_cast<uint32_t>(len);
}

uint8_t read_u8(Packet *packet) { return static_cast<uint8_t>(readLittleEndian(packet, 1)); }
uint16_t read_u16(Packet *packet) { return static_cast<uint16_t>(readLittleEndian(packet, 2)); }
uint32_t read_u32(Packet *packet) { return static_cast<uint32_t>(readLittleEndian(packet, 4)); }
uint64_t read_u64(Packet *packet) { return readLittleEndian(packet, 8); }

float read_f32(Packet *packet) {
	const uint32_t bits = read_u32(packet);
	float value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

double read_f64(Packet *packet) {
	const uint64_t bits = read_u64(packet);
	double value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

// At most five bytes: a 32-bit value never needs more, so a sixth continuation byte means broken
// data and the read stops there with the overrun mark.
uint32_t read_uleb128(Packet *packet) {
	uint32_t result = 0;
	for (unsigned shift = 0; shift < 35; shift += 7) {
		if (!fits(packet, 1)) break;
		const uint8_t byte = packet->memory[packet->pos++];
		result |= static_cast<uint32_t>(byte & 0x7f) << shift;
		if ((byte & 0x80) == 0) return result;
	}
	// Ran out of bytes, or a sixth byte would follow: like every other read past the end, 0.
	markOverrun(packet);
	return 0;
}

EngineString read_string(Packet *packet) {
	uint32_t length = 0;
	if (!readStringHeader(packet, &length)) return EngineString();
	if (length > static_cast<uint32_t>(INT_MAX)) {
		markOverrun(packet);
		return EngineString();
	}
	const char *bytes = takeStringBytes(packet, length);
	if (bytes == nullptr) return EngineString();
	return EngineString(bytes, static_cast<int>(length));
}

std::string read_stdstring(Packet *packet) {
	uint32_t length = 0;
	if (!readStringHeader(packet, &length)) return std::string();
	const char *bytes = takeStringBytes(packet, length);
	if (bytes == nullptr) return std::string();
	return std::string(bytes, length);
}

void skip_string(Packet *packet) {
	uint32_t length = 0;
	if (!readStringHeader(packet, &length)) return;
	takeStringBytes(packet, length);
}

void write_bytes(Packet *packet, const uint8_t *src, size_t len) {
	if (len == 0 || !reserve(packet, len)) return;
	std::memcpy(packet->memory + packet->pos, src, len);
	packet->pos += static_cast<uint32_t>(len);
}

void write_u8(Packet *packet, uint8_t value) { writeLittleEndian(packet, value, 1); }
void write_u16(Packet *packet, uint16_t value) { writeLittleEndian(packet, value, 2); }
void write_u32(Packet *packet, uint32_t value) { writeLittleEndian(packet, value, 4); }
void write_u64(Packet *packet, uint64_t value) { writeLittleEndian(packet, value, 8); }

void write_f32(Packet *packet, float value) {
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	write_u32(packet, bits);
}

void write_f64(Packet *packet, double value) {
	uint64_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	write_u64(packet, bits);
}

void write_uleb128(Packet *packet, uint32_t value) {
	do {
		uint8_t byte = value & 0x7f;
		value >>= 7;
		if (value != 0) byte |= 0x80;
		write_u8(packet, byte);
	} while (value != 0);
}

void write_string(Packet *packet, const char *str) {
	const size_t length = (str == nullptr) ? 0 : std::strlen(str);
	if (length == 0 || length > UINT32_MAX) {
		write_u8(packet, 0x00);
		return;
	}
	write_u8(packet, 0x0b);
	write_uleb128(packet, static_cast<uint32_t>(length));
	write_bytes(packet, reinterpret_cast<const uint8_t *>(str), length);
}

Packet load_db(const std::string &path) {
	Packet packet;

	FILE *file = std::fopen(path.c_str(), "rbe");
	if (file == nullptr) {
		Engine::debugLog("Failed to open '%s': %s\n", path.c_str(), std::strerror(errno));
		return packet;
	}

	// The cursor's overrun mark is size + 1, so a file must stay below 4 GiB - 1.
	struct stat st;
	int error = 0;
	if (::fstat(::fileno(file), &st) != 0) {
		error = errno;
	} else if (S_ISDIR(st.st_mode)) {
		error = EISDIR;
	} else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) >= UINT32_MAX) {
		error = EFBIG;
	}
	if (error != 0) {
		Engine::debugLog("Failed to open '%s': %s\n", path.c_str(), std::strerror(error));
		std::fclose(file);
		return packet;
	}

	const size_t length = static_cast<size_t>(st.st_size);
	if (length > 0) {
		auto *memory = static_cast<uint8_t *>(std::malloc(length));
		if (memory == nullptr) {
			Engine::debugLog("Failed to open '%s': %s\n", path.c_str(), std::strerror(ENOMEM));
			std::fclose(file);
			return packet;
		}
		// A short read keeps only the bytes that arrived, never undefined ones.
		const size_t got = std::fread(memory, 1, length, file);
		packet.memory = memory;
		packet.size = static_cast<uint32_t>(got);
	}
	std::fclose(file);
	return packet;
}

bool save_db(const Packet *packet, const std::string &path) {
	const size_t total = (packet->memory == nullptr) ? 0 : packet->pos;
	return AtomicFile::replace(path, packet->memory, total);
}
