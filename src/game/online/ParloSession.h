// The online client: login state, the current room and the packet and web-request queues.
// Stand-in until issue 52 builds it: no networking thread, so nobody logs in, the receive queues
// stay empty and packets stay in the outgoing buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineString.h"

struct Packet;

enum PacketId : uint16_t {
	MATCH_CHANGE_SETTINGS = 41,
	MATCH_COMPLETE = 49,
	MATCH_LOAD_COMPLETE = 52,
	MATCH_SKIP_REQUEST = 60,
	MATCH_SKIP = 61,
};

struct Slot {
	int32_t player_id = 0;
	uint32_t mods = 0;
};

struct Room {
	int32_t id = 0;
	uint32_t mods = 0;
	uint8_t win_condition = 0;
	bool freemods = false;
	Slot slots[16];

	EngineString map_name;
	EngineString map_md5;
	int32_t map_id = 0;

	// Writes the room record into the packet.
	void pack(Packet *packet) const;
	uint8_t nb_occupied_slots() const;
};

struct ParloSession {
	int32_t user_id = 0;
	EngineString username;
	EngineString pw_md5;
	EngineString endpoint;

	Room room;
	bool match_started = false;
	bool all_players_loaded = false;
	bool all_players_skipped = false;

	// Bytes waiting for the networking thread: per packet its 16-bit id, a 0 byte, its 32-bit
	// length and its payload, little-endian.
	std::vector<uint8_t> outgoing;

	// Server policy: whether a finished play may be submitted.
	bool can_submit_scores() const { return false; }
	bool is_online() const { return user_id > 0; }
	bool is_in_a_multi_room() const { return room.id > 0; }
	bool is_playing_a_multi_map() const { return match_started; }
};

extern ParloSession parlo;

void start_networking_thread();
void reconnect();
void disconnect();
// Drain the received-packet and API-response queues on the main thread.
void receive_packets();
void receive_api_responses();
// Only while logged in: appends the packet to the outgoing buffer.
void send_packet(Packet &packet);
