// The online client: the connection state, login and logout, the networking thread that posts
// framed packets to the server and polls it, the queues between that thread and the main thread,
// the packet ids and the room record.
//
// Threads: the main thread logs in and out, sends and handles packets; the networking thread
// only posts and splits replies. They share the words marked atomic below, the token under its
// own lock, and the queues under theirs.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "EngineString.h"

class Rova;
struct Packet;
class ParloEvents;

enum PacketId : uint16_t {
	CHANGE_ACTION = 0,
	SEND_PUBLIC_MESSAGE = 1,
	LOGOUT = 2,
	PING = 4,
	LOGIN_REPLY = 5,
	CHAT_MESSAGE = 7,
	USER_STATS = 11,
	USER_LOGOUT = 12,
	SPECTATOR_JOINED = 13,
	SPECTATOR_LEFT = 14,
	PROTOCOL_REJECTED = 19,
	SPECTATOR_CANT_SPECTATE = 22,
	NOTIFICATION = 24,
	SEND_PRIVATE_MESSAGE = 25,
	ROOM_UPDATED = 26,
	ROOM_CREATED = 27,
	ROOM_CLOSED = 28,
	PART_LOBBY = 29,
	JOIN_LOBBY = 30,
	CREATE_ROOM = 31,
	JOIN_ROOM = 32,
	LEAVE_ROOM = 33,
	ROOM_JOIN_SUCCESS = 36,
	ROOM_JOIN_FAIL = 37,
	MATCH_READY = 39,
	MATCH_LOCK_SLOT = 40,
	MATCH_CHANGE_SETTINGS = 41,
	MATCH_START = 44,
	MATCH_STARTED = 46,
	MATCH_SCORE_UPDATE = 47,
	MATCH_SCORE_UPDATED = 48,
	MATCH_COMPLETE = 49,
	MATCH_CHANGE_MODS = 51,
	MATCH_LOAD_COMPLETE = 52,
	MATCH_ALL_PLAYERS_LOADED = 53,
	MATCH_NO_BEATMAP = 54,
	MATCH_NOT_READY = 55,
	MATCH_PLAYER_FAILED = 57,
	MATCH_FINISHED = 58,
	MATCH_HAS_BEATMAP = 59,
	MATCH_SKIP_REQUEST = 60,
	MATCH_SKIP = 61,
	CHANNEL_JOIN = 63,
	CHANNEL_JOIN_SUCCESS = 64,
	CHANNEL_INFO = 65,
	CHANNEL_KICK = 66,
	CHANNEL_AUTO_JOIN = 67,
	MATCH_TRANSFER_HOST = 70,
	FRIENDS_LIST = 72,
	FRIEND_ADD = 73,
	FRIEND_REMOVE = 74,
	PROTOCOL_VERSION = 75,
	MAIN_MENU_ICON = 76,
	CHANNEL_PART = 78,
	MATCH_PLAYER_SKIPPED = 81,
	USER_PRESENCE = 83,
	SERVER_RESTART = 86,
	CHAT_MESSAGE_2 = 88,
	CHANNEL_INFO_END = 89,
	MATCH_CHANGE_PASSWORD = 90,
	ROOM_PASSWORD_CHANGED = 91,
	SILENCE_END = 92,
	USER_SILENCED = 94,
	BLOCKED_NOTICE = 100,
	SILENCED_NOTICE = 101,
	PROTOCOL_REJECTED_2 = 102,
	ACCOUNT_RESTRICTED = 104,
	MATCH_ABORTED = 106,
};

// ---- the room record ----------------------------------------------------------------------------------

// A byte the networking thread reads while the main thread writes it, in a record that is copied.
struct AtomicByte {
	std::atomic<uint8_t> value{0};
	AtomicByte() = default;
	AtomicByte(uint8_t v) : value(v) {}
	AtomicByte(const AtomicByte &other) : value(other.value.load()) {}
	AtomicByte &operator=(const AtomicByte &other) {
		value = other.value.load();
		return *this;
	}
	AtomicByte &operator=(uint8_t v) {
		value = v;
		return *this;
	}
	operator uint8_t() const { return value.load(); }
};

struct RoomSlot {
	static constexpr uint8_t LOCKED = 0x02;
	static constexpr uint8_t OCCUPIED = 0x7C;  // any of these bits: a player is in the slot
	static constexpr uint8_t PLAYING = 0x20;

	uint8_t status = 0;
	uint8_t team = 0;
	int32_t user_id = 0;  // valid when occupied
	uint32_t mods = 0;    // the player's own mods, meaningful with freemod
	bool skipped = false;
	bool failed = false;
	// The player's live totals in a match, from score frames (the own slot from the live score);
	// never part of the room's wire form.
	int32_t frame_time = 0;  // music position of the last frame, ms
	uint16_t num300 = 0, num100 = 0, num50 = 0, num_geki = 0, num_katu = 0, num_miss = 0;
	int32_t score = 0;
	uint16_t combo = 0;
	uint16_t max_combo = 0;
	uint8_t perfect = 0;
	uint8_t hp = 0;  // health x 200
	uint8_t tag = 0;
	double combo_portion = 0.0, bonus_portion = 0.0;

	bool is_occupied() const { return (status & OCCUPIED) != 0; }
};

// One player's live totals as MATCH_SCORE_UPDATE carries them from the client and
// MATCH_SCORE_UPDATED brings them from the other players.
struct ScoreFrame {
	int32_t time = 0;
	uint8_t slot = 0;
	uint16_t num300 = 0, num100 = 0, num50 = 0, num_geki = 0, num_katu = 0, num_miss = 0;
	int32_t score = 0;
	uint16_t combo = 0, max_combo = 0;
	uint8_t perfect = 0;
	uint8_t hp = 0;  // health x 200, 0..200
	uint8_t tag = 0;
	uint8_t score_v2 = 0;
	// Sent by the server after a set score_v2 byte; this client never sends them.
	double combo_portion = 0.0, bonus_portion = 0.0;

	// The live score's total in the frame's 32 signed bits: a larger one stays at the top instead of
	// turning negative.
	static int32_t score_of(uint64_t total);
	// Health 0..1 as the frame's hp: times 200, truncated, kept within 0..200.
	static uint8_t hp_of(double health);

	// Reads the fields after time and slot at the packet's cursor (what is past the end reads as 0).
	void read_totals(Packet *packet);
	// Appends the frame without the portions.
	void write(Packet *packet) const;
	// The frame's totals go into the slot; the portions only from a frame with the scoreV2 byte
	// set (the byte itself is not kept).
	void apply_to(RoomSlot &slot) const;
};

// The multiplayer room as the protocol carries it, in both directions.
struct Room {
	uint16_t id = 0;
	uint8_t in_progress = 0;
	uint8_t match_type = 0;
	uint32_t mods = 0;
	int32_t seed = 0;
	// Match state of the room screen and the play; never on the wire.
	bool all_players_loaded = false;
	bool all_players_skipped = false;

	EngineString name;
	EngineString password;  // set only by the client before sending and by ROOM_PASSWORD_CHANGED
	bool has_password = false;
	EngineString beatmap_name;
	Md5HexDigest beatmap_md5;
	int32_t beatmap_id = 0;
	uint8_t mode = 0;
	uint8_t win_condition = 0;
	uint8_t team_type = 0;
	bool freemod = false;
	int32_t host_id = 0;
	AtomicByte player_count;  // counted by the reader; non-zero while the player is in a room
	uint8_t open_slot_count = 0;
	RoomSlot slots[16];

	Room() = default;
	// Reads the wire form at the packet's cursor; short payloads leave later fields zero.
	explicit Room(Packet *packet);
	// Appends the wire form.
	void pack(Packet *packet) const;
	bool is_host() const;
	uint8_t nb_occupied_slots() const { return player_count; }
};

// ---- the session --------------------------------------------------------------------------------------

struct ParloSession {
	EngineString version;
	std::atomic<Rova *> app{nullptr};
	EngineString server;
	// Above 0: logged in; 0: logged out; below 0: the last login's failure code.
	std::atomic<int32_t> user_id{0};
	EngineString username;
	char password_md5[33] = {};
	Room room;
	bool daycore = false;
	// 0 never submit, 1 always, 2 as `submit_scores` says.
	int32_t score_submission_policy = 2;
	bool fprova_allowed = false;
	bool mirror_allowed = false;
	EngineString download_user_agent;
	EngineString client_hashes;
	EngineString disk_serial;
	EngineString disk_serial_copy;
	bool in_match = false;
	// Whether the lobby shows, copied each update for the networking thread's poll interval.
	std::atomic<bool> lobby_visible{false};

	bool can_submit_scores() const;
	bool is_online() const { return user_id > 0; }
	bool is_in_a_multi_room() const { return room.player_count > 0; }
	bool is_playing_a_multi_map() const { return in_match; }
};

extern ParloSession parlo;

// Where packet handlers reach the screens; null for none (every effect on a screen is skipped).
// The application points it at its forwarder.
extern std::atomic<ParloEvents *> parlo_events;
// The handler set, or one that ignores everything while none is.
ParloEvents &parlo_events_or_none();

// The packet, web and avatar hosts of the current server.
std::string parlo_packet_host();
std::string parlo_web_host();
std::string parlo_avatar_host();
// host[:port] with letters, digits, "." and "-" in the host and a port of 1 to 65535.
bool is_valid_server_name(const std::string &server);

void start_networking_thread();
// Ends the networking thread (cancelling its transfer) and waits for it.
void stop_networking_thread();
void reconnect();
void disconnect();
// Main thread, once per update: handles every received packet in arrival order.
void receive_packets();
// The web API's replies: ParloWebApi.h.
void receive_api_responses();
// Only while logged in: queues the packet's frame for the networking thread.
void send_packet(Packet &packet);
// send_packet of the common shapes: no payload, one 32-bit value, the current room record.
void send_empty_packet(uint16_t id);
void send_u32_packet(uint16_t id, uint32_t value);
void send_room_packet(uint16_t id);

// The 32 lower-case hex digits of the MD5 of the bytes, and a terminator, in out.
char *md5_hex(char out[33], const void *data, size_t length);
EngineString get_disk_serial();
Packet build_login_body();

// ---- the transport's pieces, exposed for its tests ----------------------------------------------------

// The frame of a packet: id, a zero byte, the 32-bit payload length, the payload.
void append_frame(std::vector<uint8_t> &out, uint16_t id, const uint8_t *payload, uint32_t length);

enum class FrameSplit { COMPLETE, OVERSIZED, TRUNCATED };
// Splits a reply body into packets (each a malloc copy of its payload) and appends them. Stops at
// a payload over 10 MiB, when fewer than 7 header bytes remain or a length runs past the body;
// the packets before stay.
FrameSplit split_frames(const uint8_t *body, size_t size, std::vector<Packet> &out);

// The idle poll schedule: after every post the whole seconds since the last one are compared with
// the interval, which backs off by one second per idle poll up to 30.
struct PollSchedule {
	double interval = 1.0;
	// Adjusts the interval for the lobby (1 s) and a room (at most 3 s).
	void clamp(bool lobbyVisible, bool inRoom);
	// True when an idle PING is due; the interval then grows.
	bool idle_poll_due(time_t elapsed);
	void on_packet_received() { interval = 1.0; }
};

// Handles the reply headers: the token and the server's features.
void handle_reply_headers(const std::string *token, const std::string *features);

// The token header line, read under its lock; empty without a token.
std::string parlo_token_header();
// The reason text of the last refused login (the token header of its reply).
std::string parlo_login_reason();
// "<parent><server as one safe file name>", made when missing.
void parlo_make_server_folder(const char *parent);
// Empties the channel table and ends the channel listing (at logout).
void parlo_reset_channels();
// CHANNEL_JOIN and CHANNEL_PART with the channel's name.
void join_channel(const char *name);
void part_channel(const char *name);
// SERVER_RESTART: reconnects, at most once per 5 seconds.
void parlo_server_restart();
// Main thread: the effect of one received packet.
void handle_packet(Packet *packet);
