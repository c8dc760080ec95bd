// What the online client's packet handlers ask of the screens: the chat, lobby, room, user table,
// song browser and options menu. The application forwards each call to its screen and skips the
// ones whose screen does not exist; every default does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineString.h"
#include "data/RovaDatabase.h"

struct Packet;
struct Room;

// A chat line as the chat keeps it.
struct ChatMessage {
	int64_t time = 0;  // time() at receipt
	int32_t author_id = 0;
	EngineString author_name;
	EngineString text;
};

// USER_STATS, in payload order.
struct UserStats {
	int32_t user_id = 0;
	uint8_t action = 0;
	EngineString status_text;
	EngineString beatmap_md5;
	uint32_t mods = 0;
	uint8_t mode = 0;
	int32_t beatmap_id = 0;
	int64_t ranked_score = 0;
	float accuracy = 0.0f;
	int32_t play_count = 0;
	int64_t total_score = 0;
	int32_t global_rank = 0;
	uint16_t pp = 0;
};

// USER_PRESENCE, in payload order.
struct UserPresence {
	int32_t user_id = 0;
	EngineString name;
	uint8_t utc_offset = 0;
	uint8_t country = 0;
	uint8_t privileges = 0;
	float longitude = 0.0f;
	float latitude = 0.0f;
	int32_t global_rank = 0;
};

class ParloEvents {
public:
	virtual ~ParloEvents() = default;

	// Application and options menu.
	virtual bool isLobbyVisible() { return false; }
	virtual void addNotification(const EngineString &text) { (void)text; }
	// The options menu lays itself out again (the online rows depend on the server's features).
	virtual void updateOptionsLayout() {}
	// The log-in button: "Disconnect" in red while logged in, else "Log in" in green.
	virtual void setLoginButtonLoggedIn(bool loggedIn) { (void)loggedIn; }
	virtual void setLoginButtonLoading(bool loading) { (void)loading; }

	// Song browser: a new avatar in the user panel and the online leaderboard; back to local
	// scores at logout; the panel's statistics for the own user.
	virtual void onLoggedIn(int32_t userId) { (void)userId; }
	virtual void onLoggedOut() {}
	virtual void updateUserStats() {}

	// Web API replies. The online leaderboards are cached by beatmap MD5 until a submission or
	// a mod change drops them all; the score list is then rebuilt from the cache.
	virtual bool isInPlayMode() { return false; }
	// The legacy mod mask of the mod selector's buttons.
	virtual uint32_t getModFlags() { return 0; }
	virtual void setOnlineScores(const Md5HexDigest &md5, std::vector<RovaDatabase::Score> scores) { (void)md5, (void)scores; }
	virtual void clearOnlineScores() {}
	virtual void rebuildScoreButtons() {}
	// A finished play's frames as the compressed replay a submission carries; empty: none.
	virtual std::vector<uint8_t> compressReplay(const std::vector<RovaReplayFile::Frame> &frames) {
		(void)frames;
		return {};
	}
	// The downloaded replay of the score is on disk: watch it.
	virtual void watchReplay(const RovaDatabase::Score &score) { (void)score; }
	// A beatmap-set lookup's reply, for the room.
	virtual void onBeatmapsetInfo(const std::string &body, int32_t beatmapId) { (void)body, (void)beatmapId; }

	// Chat.
	virtual void addChatMessage(const EngineString &channel, const ChatMessage &message) { (void)channel, (void)message; }
	virtual void addChannel(const EngineString &name, bool switchTo) { (void)name, (void)switchTo; }
	virtual void removeChannel(const EngineString &name) { (void)name; }
	virtual void removeAllChannels() {}

	// Lobby; addRoom takes the room.
	virtual void addRoom(std::unique_ptr<Room> room) { (void)room; }
	virtual void updateRoom(const Room &room) { (void)room; }
	virtual void removeRoom(int32_t roomId) { (void)roomId; }
	virtual void onRoomJoinFailed() {}

	// Room screen.
	virtual void onRoomJoinSuccess(const Room &room) { (void)room; }
	virtual void onRoomUpdate(const Room &room) { (void)room; }
	virtual void onMatchStarted(const Room &room) { (void)room; }
	// The packet's cursor stands at the score frame.
	virtual void onMatchScoreUpdated(Packet *packet) { (void)packet; }
	virtual void onAllPlayersLoaded() {}
	virtual void onPlayerFailed(int32_t slotIndex) { (void)slotIndex; }
	virtual void onMatchFinished() {}
	virtual void onMatchSkip() {}
	virtual void onPlayerSkipped(int32_t userId) { (void)userId; }
	virtual void onMatchAborted() {}

	// User table.
	virtual void onUserStats(const UserStats &stats) { (void)stats; }
	virtual void onUserPresence(const UserPresence &presence) { (void)presence; }
	virtual void onFriend(int32_t userId) { (void)userId; }
};
