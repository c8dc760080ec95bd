// The one byte buffer of the game: database files, protocol packets and legacy replays.
//
// A `Packet` is a plain record walked by free functions: as a read cursor over `size` valid bytes,
// or as a growable write buffer whose first `pos` bytes are the content. Everything is
// little-endian. Reads never fail loudly: a read that would run past the end yields 0 (or an
// empty string) and leaves the overrun mark `pos == size + 1`, which makes every later read fail
// too, so a reader tests `packet_overrun` (or checks its counts) once at the end.
//
// Wire forms: integers of 8 to 64 bits; IEEE-754 floats of 4 and 8 bytes; ULEB128 (7 bits a byte,
// lowest group first, at most 5 bytes); strings as a marker byte (0x00 empty, 0x0b followed by
// the ULEB128 byte length and the UTF-8 bytes, no terminator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "EngineString.h"

struct Packet {
	uint16_t id = 0;            // protocol packet id; 0 for database files
	uint8_t *memory = nullptr;  // owned, from malloc/realloc; the creator frees it with free()
	uint32_t size = 0;          // reading: valid bytes; writing: capacity
	uint32_t pos = 0;           // reading: cursor; writing: bytes written
};

// True when some read ran past the end.
inline bool packet_overrun(const Packet *packet) { return packet->pos > packet->size; }

void read_bytes(Packet *packet, uint8_t *dst, size_t len);
uint8_t read_u8(Packet *packet);
uint16_t read_u16(Packet *packet);
uint32_t read_u32(Packet *packet);
uint64_t read_u64(Packet *packet);
float read_f32(Packet *packet);
double read_f64(Packet *packet);
uint32_t read_uleb128(Packet *packet);
EngineString read_string(Packet *packet);
std::string read_stdstring(Packet *packet);
void skip_string(Packet *packet);

void write_bytes(Packet *packet, const uint8_t *src, size_t len);
void write_u8(Packet *packet, uint8_t value);
void write_u16(Packet *packet, uint16_t value);
void write_u32(Packet *packet, uint32_t value);
void write_u64(Packet *packet, uint64_t value);
void write_f32(Packet *packet, float value);
void write_f64(Packet *packet, double value);
void write_uleb128(Packet *packet, uint32_t value);
// NUL-terminated UTF-8; null or empty writes the single byte 0x00.
void write_string(Packet *packet, const char *str);

// The whole file, ready for reading; an empty Packet (and one log line) when it cannot be read.
Packet load_db(const std::string &path);
// Replaces the file with the Packet's content through AtomicFile::replace: the old file survives
// any failure. False on failure.
bool save_db(const Packet *packet, const std::string &path);
