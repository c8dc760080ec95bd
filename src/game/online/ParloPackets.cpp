// The packet frame and the effect of every server packet.
//
// handle_packet runs on the main thread inside receive_packets, one packet at a time in the order
// the server sent them; the screens it reaches come through parlo_events.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

#include "ConVar.h"
#include "Engine.h"
#include "data/Packet.h"
#include "online/ParloEvents.h"
#include "online/RovaUsers.h"
#include "online/ParloSession.h"

namespace {

// The largest payload split_frames accepts, checked before memory is allocated for it.
constexpr uint32_t MAX_PACKET_SIZE = 10 * 1024 * 1024;
// Two bytes of id, one zero byte and four bytes of length, with the low byte first in both
// numbers.
constexpr size_t FRAME_HEADER_SIZE = 7;
// The version the server's PROTOCOL_VERSION packet must name; a different one ends the connection.
constexpr int32_t PROTOCOL = 19;

struct ChannelInfo {
	EngineString name;
	EngineString topic;
	int32_t member_count = 0;
};

// Channel name (its UTF-8 bytes) to entry; emptied at logout.
std::unordered_map<std::string, ChannelInfo> channels;
// From a successful login until CHANNEL_INFO_END new channels are announced in "#rova".
bool listing_channels = false;

// Reads the same four bytes as signed, so that a login code sent as 0xfffffffe arrives as -2.
int32_t read_i32(Packet *packet) { return static_cast<int32_t>(read_u32(packet)); }

// Stamps a line with the local time of receipt. The client's own lines, such as "Joined channel.",
// pass author 0 and an empty name.
ChatMessage chat_line(int32_t authorId, const EngineString &authorName, const EngineString &text) {
	ChatMessage message;
	message.time = static_cast<int64_t>(time(nullptr));
	message.author_id = authorId;
	message.author_name = authorName;
	message.text = text;
	return message;
}

// Adds a channel the first time it is named and refreshes topic and member count every time. Only
// a first sighting during the login listing is announced in chat, so later updates stay silent.
void update_channel_info(const EngineString &name, const EngineString &topic, int32_t memberCount) {
	auto found = channels.find(name.toUtf8());
	if (found == channels.end()) {
		found = channels.emplace(name.toUtf8(), ChannelInfo{name, EngineString(), 0}).first;
		if (listing_channels)
			parlo_events_or_none().addChatMessage(
			    EngineString("#rova"),
			    chat_line(0, EngineString(), EngineString::format("%s (%d): %s", name.toUtf8(), memberCount, topic.toUtf8())));
	}
	found->second.topic = topic;
	found->second.member_count = memberCount;
}

// Shared by the two rejection packets and by a PROTOCOL_VERSION that does not match.
void on_protocol_rejected() {
	disconnect();
	parlo_events_or_none().addNotification(EngineString("Server uses an unsupported protocol version."));
}

// The login reply's failure code and the reason the token header named, as the player reads it.
EngineString login_failure_text(int32_t code, const std::string &reason, const EngineString &username) {
	// The codes are tested before the reason, so a code of -3 reports a ban whatever the token
	// said. A code such as -1 falls through to the reason, and without a known one to the generic
	// text with the code in it.
	if (code == -2) return EngineString("Client version is too old to connect to this server.");
	if (code == -3 || code == -4) return EngineString("You are banned from this server.");
	if (code == -6) return EngineString("You need a paid membership to connect to this server.");
	if (code == -7) return EngineString("You need to reset your password to connect to this server.");
	if (code == -8) return EngineString("Open the verification link sent to your email, then log in again.");
	if (reason == "user-already-logged-in") return EngineString("Already logged in on another client.");
	if (reason == "unknown-username") return EngineString::format("No account by the username '%s' exists.", username.toUtf8());
	if (reason == "incorrect-credentials") return EngineString("This username is not registered.");
	if (reason == "incorrect-password") return EngineString("Incorrect password.");
	if (reason == "contact-staff") return EngineString("Please contact an administrator of the server.");
	return EngineString::format("Failed to log in: %s (code %d)\n", reason.c_str(), code);
}


void send_channel_packet(uint16_t id, const char *name) {
	Packet packet;
	packet.id = id;
	write_string(&packet, name);
	send_packet(packet);
	// The payload buffer that write_string filled belongs to this function and is released once
	// send_packet has returned.
	free(packet.memory);
}

}  // namespace

// Only sends the request; the chat gets its channel when CHANNEL_JOIN_SUCCESS comes back.
void join_channel(const char *name) { send_channel_packet(CHANNEL_JOIN, name); }

void part_channel(const char *name) { send_channel_packet(CHANNEL_PART, name); }

// With the map empty and the flag down, the next login starts from nothing and announces each
// channel again.
void parlo_reset_channels() {
	channels.clear();
	listing_channels = false;
}

// Writes header and payload at the end of out, so several packets can share one body. Id 4 with
// 300 bytes of payload gets the header 04 00 00 2c 01 00 00. The payload pointer is not touched
// when length is 0.
void append_frame(std::vector<uint8_t> &out, uint16_t id, const uint8_t *payload, uint32_t length) {
	const uint8_t header[FRAME_HEADER_SIZE] = {static_cast<uint8_t>(id & 0xff),
	                                           static_cast<uint8_t>(id >> 8),
	                                           0,
	                                           static_cast<uint8_t>(length & 0xff),
	                                           static_cast<uint8_t>((length >> 8) & 0xff),
	                                           static_cast<uint8_t>((length >> 16) & 0xff),
	                                           static_cast<uint8_t>(length >> 24)};
	out.insert(out.end(), header, header + FRAME_HEADER_SIZE);
	if (length > 0) out.insert(out.end(), payload, payload + length);
}

// Cuts a response body into packets, each with its own copy of the payload. Packets split off
// before a truncated or oversized frame stay in out, so the caller has memory to free whatever the
// result. An empty body is COMPLETE with no packets.
FrameSplit split_frames(const uint8_t *body, size_t size, std::vector<Packet> &out) {
	size_t offset = 0;
	while (offset < size) {
		if (size - offset < FRAME_HEADER_SIZE) return FrameSplit::TRUNCATED;
		const uint8_t *header = body + offset;
		const uint16_t id = static_cast<uint16_t>(header[0] | (header[1] << 8));
		const uint32_t length = static_cast<uint32_t>(header[3]) | (static_cast<uint32_t>(header[4]) << 8) |
		                        (static_cast<uint32_t>(header[5]) << 16) | (static_cast<uint32_t>(header[6]) << 24);
		if (length > MAX_PACKET_SIZE) {
			Engine::debugLog("Received a packet over 10Mb! Dropping response.\n");
			return FrameSplit::OVERSIZED;
		}
		offset += FRAME_HEADER_SIZE;
		// Compared against the bytes that remain rather than by adding to offset, so a large
		// length can't wrap the sum.
		if (length > size - offset) return FrameSplit::TRUNCATED;

		Packet packet;
		packet.id = id;
		packet.size = length;
		// One byte at least, so an empty payload still owns memory the consumer frees.
		packet.memory = static_cast<uint8_t *>(malloc(length > 0 ? length : 1));
		if (packet.memory == nullptr) return FrameSplit::TRUNCATED;
		if (length > 0) memcpy(packet.memory, body + offset, length);
		// The vector's copy shares the memory pointer, so from here the buffer belongs to whoever
		// holds out.
		out.push_back(packet);
		offset += length;
	}
	return FrameSplit::COMPLETE;
}

// Reads move the packet's cursor, so each case has to read its fields in payload order, including
// those it does not use. The packet's memory is not freed here.
void handle_packet(Packet *packet) {
	ParloEvents &screens = parlo_events_or_none();
	switch (packet->id) {
	case LOGIN_REPLY: {
		// One field carries both outcomes: a positive value is the user's id, anything else the
		// failure code. It is stored either way, so later tests for being logged in compare it
		// with 0.
		parlo.user_id = read_i32(packet);
		static const ConVarRef autologinRef("mp_autologin");
		static const ConVarRef cheatsRef("sv_cheats");
		ConVar *autologin = autologinRef.get();
		ConVar *cheats = cheatsRef.get();
		if (parlo.user_id > 0) {
			Engine::debugLog("Logged in as user #%d.\n", parlo.user_id.load());
			screens.setLoginButtonLoggedIn(true);
			screens.setLoginButtonLoading(false);
			// A successful login switches automatic login on and a failed one switches it off, so
			// a refused login is not repeated by itself.
			if (autologin != nullptr) autologin->setValue(1.0f);
			if (cheats != nullptr) cheats->setValue(0.0f);
			// Raised here so that the channel list which follows is announced; CHANNEL_INFO_END
			// lowers it.
			listing_channels = true;
			parlo_make_server_folder("./avatars/");
			parlo_make_server_folder("./replays/");
			screens.onLoggedIn(parlo.user_id);
		} else {
			if (autologin != nullptr) autologin->setValue(0.0f);
			screens.setLoginButtonLoggedIn(false);
			screens.setLoginButtonLoading(false);
			Engine::debugLog("Failed to log in, server returned code %d.\n", parlo.user_id.load());
			screens.addNotification(login_failure_text(parlo.user_id, parlo_login_reason(), parlo.username));
		}
		break;
	}
	case CHAT_MESSAGE:
	case CHAT_MESSAGE_2: {
		// The fields are read into locals first because C++ leaves the evaluation order of
		// function arguments open, and the reads must happen in this order.
		const EngineString sender = read_string(packet);
		const EngineString text = read_string(packet);
		const EngineString target = read_string(packet);
		const int32_t senderId = read_i32(packet);
		screens.addChatMessage(target, chat_line(senderId, sender, text));
		break;
	}
	// Known ids that need no action; listed so that they don't reach the unknown-packet log below.
	case 8:
	case 23:
	case 50:
		break;
	case USER_STATS: {
		UserStats stats;
		stats.user_id = read_i32(packet);
		stats.action = read_u8(packet);
		stats.status_text = read_string(packet);
		stats.beatmap_md5 = read_string(packet);
		stats.mods = read_u32(packet);
		stats.mode = read_u8(packet);
		stats.beatmap_id = read_i32(packet);
		stats.ranked_score = static_cast<int64_t>(read_u64(packet));
		stats.accuracy = read_f32(packet);
		stats.play_count = read_i32(packet);
		stats.total_score = static_cast<int64_t>(read_u64(packet));
		stats.global_rank = read_i32(packet);
		stats.pp = read_u16(packet);
		// A payload that ended early leaves the user's entry as it was, so half-read values don't
		// replace good ones in the table.
		if (!packet_overrun(packet)) {
			UserInfo *user = get_user_info(static_cast<uint32_t>(stats.user_id));
			user->action = stats.action;
			user->status_text = stats.status_text;
			user->beatmap_md5 = stats.beatmap_md5;
			user->mods = stats.mods;
			user->mode = stats.mode;
			user->beatmap_id = stats.beatmap_id;
			user->ranked_score = static_cast<uint64_t>(stats.ranked_score);
			user->accuracy = stats.accuracy;
			user->play_count = stats.play_count;
			user->total_score = static_cast<uint64_t>(stats.total_score);
			user->global_rank = stats.global_rank;
			user->pp = stats.pp;
		}
		screens.onUserStats(stats);
		// The song browser's panel shows the player's own statistics, so other users' packets
		// don't refresh it.
		if (stats.user_id == parlo.user_id) screens.updateUserStats();
		break;
	}
	case USER_LOGOUT: {
		const int32_t userId = read_i32(packet);
		read_u8(packet);
		// Only the player's own id ends the session; for anyone else the packet has no effect
		// here.
		if (userId == parlo.user_id) {
			Engine::debugLog("Logged out.\n");
			disconnect();
		}
		break;
	}
	case SPECTATOR_JOINED:
		Engine::debugLog("Spectator joined: user id %d\n", read_i32(packet));
		break;
	case SPECTATOR_LEFT:
		Engine::debugLog("Spectator left: user id %d\n", read_i32(packet));
		break;
	case PROTOCOL_REJECTED:
	case PROTOCOL_REJECTED_2:
		on_protocol_rejected();
		break;
	case SPECTATOR_CANT_SPECTATE:
		Engine::debugLog("Spectator can't spectate: user id %d\n", read_i32(packet));
		break;
	case NOTIFICATION:
		screens.addNotification(read_string(packet));
		break;
	case ROOM_UPDATED: {
		// The lobby takes updates of every room. With the lobby hidden, only an update of the room
		// the player is in goes on, to the room screen.
		const bool lobbyVisible = screens.isLobbyVisible();
		const Room room(packet);
		if (lobbyVisible)
			screens.updateRoom(room);
		else if (room.id == parlo.room.id)
			screens.onRoomUpdate(room);
		break;
	}
	case ROOM_CREATED:
		// Built on the heap because the lobby takes ownership, whereas the other room packets lend
		// a temporary for the length of the call.
		screens.addRoom(std::make_unique<Room>(packet));
		break;
	case ROOM_CLOSED:
		screens.removeRoom(read_i32(packet));
		break;
	case ROOM_JOIN_SUCCESS:
		screens.onRoomJoinSuccess(Room(packet));
		break;
	case ROOM_JOIN_FAIL:
		screens.addNotification(EngineString("Failed to join room."));
		screens.onRoomJoinFailed();
		break;
	case 42:
	case 43:
	case 71:
		read_u32(packet);
		break;
	case MATCH_STARTED:
		screens.onMatchStarted(Room(packet));
		break;
	case MATCH_SCORE_UPDATE:
	case MATCH_SCORE_UPDATED:
		screens.onMatchScoreUpdated(packet);
		break;
	case MATCH_ALL_PLAYERS_LOADED:
		screens.onAllPlayersLoaded();
		break;
	case MATCH_PLAYER_FAILED:
		screens.onPlayerFailed(read_i32(packet));
		break;
	case MATCH_FINISHED:
		screens.onMatchFinished();
		break;
	case MATCH_SKIP:
		screens.onMatchSkip();
		break;
	case CHANNEL_JOIN_SUCCESS: {
		const EngineString name = read_string(packet);
		screens.addChannel(name, false);
		// The channel is added first, so that this line has a place to go.
		screens.addChatMessage(name, chat_line(0, EngineString(), EngineString("Joined channel.")));
		break;
	}
	case CHANNEL_INFO:
	case CHANNEL_AUTO_JOIN: {
		const EngineString name = read_string(packet);
		const EngineString topic = read_string(packet);
		update_channel_info(name, topic, read_i32(packet));
		break;
	}
	case CHANNEL_KICK:
		screens.removeChannel(read_string(packet));
		break;
	case FRIENDS_LIST: {
		// The count comes from the server and can be up to 65535, so the loop also stops as soon
		// as the payload runs out.
		const uint16_t count = read_u16(packet);
		for (uint16_t i = 0; i < count && !packet_overrun(packet); i++) {
			const int32_t userId = read_i32(packet);
			// Tested again after the read, so that an id from beyond the payload never creates a
			// user entry or marks a friend.
			if (packet_overrun(packet)) break;
			get_user_info(static_cast<uint32_t>(userId))->is_friend = true;
			screens.onFriend(userId);
		}
		break;
	}
	case PROTOCOL_VERSION:
		if (read_i32(packet) != PROTOCOL) on_protocol_rejected();
		break;
	case MAIN_MENU_ICON:
		Engine::debugLog("Main menu icon: %s\n", read_string(packet).toUtf8());
		break;
	case MATCH_PLAYER_SKIPPED: {
		// The screen is told before the slots are examined, so whatever it changes in parlo.room
		// counts in the check below.
		screens.onPlayerSkipped(read_i32(packet));
		bool everyoneSkipped = true;
		for (const RoomSlot &slot : parlo.room.slots)
			if ((slot.status & RoomSlot::PLAYING) != 0 && !slot.skipped) everyoneSkipped = false;
		// Slots that are not playing don't hold the skip back. With two playing and one of them
		// skipped the flag is false; once both have skipped, the screen is told to skip.
		if (everyoneSkipped) screens.onMatchSkip();
		break;
	}
	case USER_PRESENCE: {
		UserPresence presence;
		presence.user_id = read_i32(packet);
		presence.name = read_string(packet);
		presence.utc_offset = read_u8(packet);
		presence.country = read_u8(packet);
		presence.privileges = read_u8(packet);
		presence.longitude = read_f32(packet);
		presence.latitude = read_f32(packet);
		presence.global_rank = read_i32(packet);
		// The same rule as for USER_STATS: the table changes only after a complete read. Both
		// packets write global_rank, so the later one stands.
		if (!packet_overrun(packet)) {
			UserInfo *user = get_user_info(static_cast<uint32_t>(presence.user_id));
			user->name = presence.name;
			user->utc_offset = presence.utc_offset;
			user->country = presence.country;
			user->privileges = presence.privileges;
			user->longitude = presence.longitude;
			user->latitude = presence.latitude;
			user->global_rank = presence.global_rank;
		}
		screens.onUserPresence(presence);
		break;
	}
	case SERVER_RESTART:
		read_u32(packet);
		// Ignored unless a login has succeeded.
		if (parlo.user_id > 0) parlo_server_restart();
		break;
	case CHANNEL_INFO_END:
		// From here a newly named channel is recorded without a line in "#rova".
		listing_channels = false;
		join_channel("#announce");
		join_channel("#rova");
		break;
	case ROOM_PASSWORD_CHANGED:
		Engine::debugLog("Room password changed.\n");
		parlo.room.password = read_string(packet);
		break;
	case SILENCE_END:
		Engine::debugLog("Silence ends in %d seconds.\n", read_i32(packet));
		break;
	case USER_SILENCED:
		Engine::debugLog("User #%d silenced.\n", read_i32(packet));
		break;
	case BLOCKED_NOTICE:
	case SILENCED_NOTICE: {
		// Sender and text are read only to bring the cursor to the target, the one field the log
		// uses.
		read_string(packet);
		read_string(packet);
		const EngineString target = read_string(packet);
		read_u32(packet);
		if (packet->id == BLOCKED_NOTICE)
			Engine::debugLog("Blocked %s.\n", target.toUtf8());
		else
			Engine::debugLog("Silenced %s.\n", target.toUtf8());
		break;
	}
	case ACCOUNT_RESTRICTED:
		screens.addNotification(EngineString("Account restricted."));
		disconnect();
		break;
	case MATCH_ABORTED:
		screens.onMatchAborted();
		break;
	default:
		// The unread payload does no harm to the next packet, since split_frames has already given
		// each its own buffer.
		Engine::debugLog("Unknown packet ID %d (%d bytes)!\n", packet->id, static_cast<int>(packet->size));
		break;
	}
}
