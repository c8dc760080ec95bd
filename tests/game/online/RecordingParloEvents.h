// What the online client asked of the screens, one line per call, for the online client's tests.
#pragma once

#include <string>
#include <vector>

#include "data/Packet.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"

// Records what the online client asks of the screens as plain text, so a test can compare strings
// in the order the calls came. Constructing a recorder points the global parlo_events at it, and
// destroying it sets that pointer to null whatever it then holds, so two recorders must not
// overlap. The rest builds input for the client: le16, le32 and wireString make payload bytes, and
// ReceivedPacket wraps them as a packet.
class RecordingParloEvents : public ParloEvents {
public:
	RecordingParloEvents() { parlo_events = this; }
	~RecordingParloEvents() override { parlo_events = nullptr; }

	bool isLobbyVisible() override { return lobbyVisible; }
	void addNotification(const EngineString &text) override { calls.push_back(std::string("notification ") + text.toUtf8()); }
	void updateOptionsLayout() override { calls.push_back("updateOptionsLayout"); }
	void setLoginButtonLoading(bool loading) override { calls.push_back(loading ? "loading on" : "loading off"); }
	void addChatMessage(const EngineString &channel, const ChatMessage &message) override {
		calls.push_back(std::string("chat ") + channel.toUtf8() + " " + std::to_string(message.author_id) + " " + message.text.toUtf8());
	}
	// The flag is left out of the recorded line, so a test cannot tell its two values apart here.
	void addChannel(const EngineString &name, bool) override { calls.push_back(std::string("addChannel ") + name.toUtf8()); }
	void updateRoom(const Room &room) override { calls.push_back("updateRoom " + std::to_string(room.id)); }
	void onRoomUpdate(const Room &room) override { calls.push_back("onRoomUpdate " + std::to_string(room.id)); }
	void onMatchSkip() override { calls.push_back("onMatchSkip"); }
	void onPlayerSkipped(int32_t userId) override { calls.push_back("onPlayerSkipped " + std::to_string(userId)); }
	void onFriend(int32_t userId) override { calls.push_back("onFriend " + std::to_string(userId)); }

	// The calls that start with the prefix.
	std::vector<std::string> matching(const std::string &prefix) const {
		std::vector<std::string> found;
		// rfind with position 0 matches only at the start: "updateRoom" finds "updateRoom 5" but
		// not "onRoomUpdate 5". "onFriend 1" also finds "onFriend 12", and an empty prefix returns
		// every call.
		for (const std::string &call : calls)
			if (call.rfind(prefix, 0) == 0) found.push_back(call);
		return found;
	}

	bool lobbyVisible = false;
	std::vector<std::string> calls;
};

// A packet as the networking thread queues it: the payload bytes, read from the start.
struct ReceivedPacket {
	ReceivedPacket(uint16_t id, const std::string &payload) {
		packet.id = id;
		packet.size = static_cast<uint32_t>(payload.size());
		// The extra byte keeps the allocation non-empty for an empty payload; size doesn't count
		// it.
		packet.memory = static_cast<uint8_t *>(malloc(payload.size() + 1));
		memcpy(packet.memory, payload.data(), payload.size());
	}
	~ReceivedPacket() { free(packet.memory); }
	// The destructor frees the memory, so a copy would free it twice.
	ReceivedPacket(const ReceivedPacket &) = delete;
	ReceivedPacket &operator=(const ReceivedPacket &) = delete;

	Packet packet;
};

// Little-endian payload pieces.
inline std::string le32(uint32_t value) {
	// 1000 (0x3e8) becomes e8 03 00 00.
	return std::string{static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff), static_cast<char>((value >> 16) & 0xff),
	                   static_cast<char>(value >> 24)};
}
inline std::string le16(uint16_t value) { return std::string{static_cast<char>(value & 0xff), static_cast<char>(value >> 8)}; }
inline std::string wireString(const std::string &text) {
	if (text.empty()) return std::string(1, '\0');
	// "abc" becomes 0b 03 61 62 63.
	return std::string(1, '\x0b') + static_cast<char>(text.size()) + text;  // texts under 128 bytes
}
