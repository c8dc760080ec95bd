// The application's side of the online client's events: each call goes to the screen that shows
// it, and is skipped while that screen does not exist. Screens that are still stand-ins take
// nothing yet; their issues add the forwarding here.
#pragma once

#include "online/ParloEvents.h"

class Rova;

class RovaParloEvents : public ParloEvents {
public:
	explicit RovaParloEvents(Rova *app) : app(app) {}

	bool isLobbyVisible() override;
	void addNotification(const EngineString &text) override;
	void updateOptionsLayout() override;

	void addChatMessage(const EngineString &channel, const ChatMessage &message) override;
	void addChannel(const EngineString &name, bool switchTo) override;
	void removeChannel(const EngineString &name) override;
	void removeAllChannels() override;

	void addRoom(std::unique_ptr<Room> room) override;
	void updateRoom(const Room &room) override;
	void removeRoom(int32_t roomId) override;
	void onRoomJoinFailed() override;

	void onRoomJoinSuccess(const Room &room) override;
	void onRoomUpdate(const Room &room) override;
	void onMatchStarted(const Room &room) override;
	void onMatchScoreUpdated(Packet *packet) override;
	void onAllPlayersLoaded() override;
	void onPlayerFailed(int32_t slotIndex) override;
	void onMatchFinished() override;
	void onMatchSkip() override;
	void onPlayerSkipped(int32_t userId) override;
	void onMatchAborted() override;
	void onBeatmapsetInfo(const std::string &body, int32_t beatmapId) override;

	bool isInPlayMode() override;
	uint32_t getModFlags() override;
	void setOnlineScores(const Md5HexDigest &md5, std::vector<RovaDatabase::Score> scores) override;
	void clearOnlineScores() override;
	void rebuildScoreButtons() override;
	// A downloaded replay, stored at the score's own path: watched like any stored one.
	void watchReplay(const RovaDatabase::Score &score) override;
	std::vector<uint8_t> compressReplay(const std::vector<RovaReplayFile::Frame> &frames) override;

private:
	RovaDatabase *database() const;

	Rova *app;
};
