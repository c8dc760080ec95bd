// Owners of a Packet's memory for the library's file readers and writers: a whole file loaded
// for reading, and a growing write buffer, each freed when it goes out of scope.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/Packet.h"

struct LoadedFile {
	Packet packet;
	explicit LoadedFile(const std::string &path) : packet(load_db(path)) {}
	~LoadedFile() { std::free(packet.memory); }
	LoadedFile(const LoadedFile &) = delete;
	LoadedFile &operator=(const LoadedFile &) = delete;

	// Bytes left behind the cursor; 0 once a read ran past the end.
	uint32_t remaining() const { return packet_overrun(&packet) ? 0 : packet.size - packet.pos; }
};

struct WriteBuffer {
	Packet packet;
	WriteBuffer() = default;
	~WriteBuffer() { std::free(packet.memory); }
	WriteBuffer(const WriteBuffer &) = delete;
	WriteBuffer &operator=(const WriteBuffer &) = delete;
};
