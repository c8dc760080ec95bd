// The multiplayer room screen: the room the player is in (`parlo.room`).
// Stand-in for the screen itself until it is built: it holds the settings widgets that the room's
// packets and the beatmap lookup write to, and draws nothing. The packets of a joined room and
// the match itself, and the lookup and download of the room's beatmap, are members declared in
// their own blocks at the end of the class.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Vectors.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUITextbox.h"
#include "online/ParloSession.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaScreen.h"
#include "ui/RovaUIButton.h"

struct Packet;

class RovaRoom : public RovaScreen {
public:
	explicit RovaRoom(Rova *app) : RovaScreen(app) {
		m_pauseButton = new RovaMainMenuPauseButton(0, 0, 0, 0, "pause_btn", "");
		m_roomNameIpt = new CBaseUITextbox(0, 0, 0, 0, "");
		m_roomNameIpt->setText("Multiplayer room");
		m_mapTitle = new CBaseUILabel(0, 0, 0, 0, "label", "(no map selected)");
		for (CBaseUILabel *&line : m_mapLines) line = new CBaseUILabel(0, 0, 0, 0, "label", "");
		m_readyBtn = new RovaUIButton(app, 0, 0, 300, 50, "start_game_btn", "Start game");
		m_readyBtn->setLoading(true);
	}
	~RovaRoom() override {
		delete m_pauseButton;
		delete m_roomNameIpt;
		delete m_mapTitle;
		for (CBaseUILabel *line : m_mapLines) delete line;
		delete m_readyBtn;
	}
	void draw(Graphics *g) override {
		(void)g;
		if (isVisible() && !hasSelectedBeatmap()) updateBeatmapDownload();
	}
	void updateLayout(Vector2 newResolution) { setSize(newResolution); }

	RovaMainMenuPauseButton *getPauseButton() const { return m_pauseButton; }
	CBaseUITextbox *getRoomNameBox() const { return m_roomNameIpt; }
	CBaseUILabel *getMapTitle() const { return m_mapTitle; }
	CBaseUILabel *getMapLine(int line) const { return m_mapLines[line == 1 ? 0 : line == 2 ? 1 : 2]; }
	RovaUIButton *getStartGameButton() const { return m_readyBtn; }

private:
	bool hasSelectedBeatmap() const;

	RovaMainMenuPauseButton *m_pauseButton = nullptr;
	CBaseUITextbox *m_roomNameIpt = nullptr;
	CBaseUILabel *m_mapTitle = nullptr;
	CBaseUILabel *m_mapLines[3] = {};
	RovaUIButton *m_readyBtn = nullptr;

public:
	// ---- the room's packets and the match (RovaRoomMatch.cpp) ---------------------------------------
	// What the packet handler calls, one packet at a time on the main thread.
	void onRoomJoinSuccess(const Room &room);
	// Ignored during a match and outside a room; a record without the own slot leaves the room.
	void onRoomUpdate(const Room &room);
	// Starts the play of the selected beatmap; without one only logs.
	void onMatchStarted(const Room &room);
	// Reads the score frame at the packet's cursor into its slot (slots above 15 are ignored).
	void onMatchScoreUpdated(Packet *packet);
	void onAllPlayersLoaded();
	void onPlayerFailed(int32_t slotIndex);
	void onPlayerSkipped(int32_t userId);
	void onMatchSkip();
	// Only during a match: to the ranking screen, or back to the room.
	void onMatchFinished();
	void onMatchAborted();
	// The live score changed (force: the play ended): a score frame to the server, unforced at most
	// once per second of time().
	void onClientScoreChange(bool force = false);
	// Tells the server, forgets the room and shows the main menu.
	void leaveRoom();

	// When the last score frame went out, in whole seconds of time().
	int32_t m_lastScoreFrameTime = 0;

	// ---- the room's beatmap (RovaRoomBeatmap.cpp) ---------------------------------------------------
	// Looks the room's beatmap up and selects it; a missing one is searched for with download true,
	// or given up with download false.
	void onMapChange(bool download);
	// The reply of a beatmap-set search for the beatmap id.
	void onBeatmapsetInfo(const std::string &reply, uint32_t beatmapId);
	// Each frame while the room shows and no beatmap is selected: the download of the room's beatmap.
	void updateBeatmapDownload();

	// The beatmap-set id found for each beatmap id (0: none found); kept for the whole run.
	std::unordered_map<uint32_t, uint32_t> m_beatmapSetIds;

private:
	void setMapTitle(const EngineString &text);
	void setStartButtonLoading(bool loading);
};

// The set id of a beatmap-set search reply: its 8th '|'-separated field, runs of separators
// counting as one. False without an 8th field; a field without leading digits, or with a number
// beyond 32 bits, gives 0.
bool beatmapset_id_from_search_reply(std::string_view reply, uint32_t &setId);
// The search request's path and query; false when a value could not be escaped.
bool beatmapset_search_path(int32_t beatmapId, const std::string &userName, const std::string &passwordMD5, std::string &path);
