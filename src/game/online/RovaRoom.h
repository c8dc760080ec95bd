// The multiplayer room screen: the room the player is in (`parlo.room`). The right 40 % holds the
// settings panel (room name, password, win condition, beatmap, mods, start/ready button), the left
// part the player list above the chat, which shows in its side layout while the room does. The
// host edits the settings, every player toggles ready, and the host starts the match.
//
// This file and RovaRoom.cpp hold the screen, its widgets, layout and the actions of its buttons
// and keys. The packets of a joined room and the match itself, and the lookup and download of the
// room's beatmap, are members declared in their own blocks at the end of the class.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Vectors.h"
#include "online/ParloSession.h"
#include "screens/RovaScreen.h"

class CBaseUICheckbox;
class CBaseUILabel;
class CBaseUIScrollView;
class CBaseUITextbox;
class KlFont;
class RovaMainMenuPauseButton;
class RovaUIButton;
class RovaUICheckbox;
class RovaUIContextMenu;
class RovaUIModList;

class RovaRoom : public RovaScreen {
public:
	explicit RovaRoom(Rova *app);
	~RovaRoom() override;

	// Stores the flag and nothing else: joining, leaving and the match decide when the room shows.
	CBaseUIContainer *setVisible(bool visible) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	void update(bool *propagateClicks) override;
	void draw(Graphics *g) override;
	void onResolutionChange(Vector2 newResolution) override;

	// The whole screen: the settings panel, the pause button and the player list.
	void updateLayout(Vector2 newResolution);
	// The settings panel alone, for the current room and the start button's state.
	void updateSettingsLayout(Vector2 newResolution);

	// Button and menu actions.
	void onChangePasswordClicked();
	void setPassword(EngineString password);
	void onChangeWinConditionClicked();
	void setWinCondition(EngineString text, int id);
	void onSelectMapClicked();
	void onSelectModsClicked();
	void onFreemodChange(CBaseUICheckbox *checkbox);
	void onStartGameClicked();

	// The settings widgets, for the room's packets and the beatmap lookup, and for tests.
	RovaMainMenuPauseButton *getPauseButton() const { return m_pauseButton; }
	CBaseUIScrollView *getSettingsPanel() const { return m_settings; }
	CBaseUIScrollView *getSlotList() const { return m_slotList; }
	RovaUIContextMenu *getContextMenu() const { return m_contextMenu; }
	CBaseUILabel *getRoomTitle() const { return m_roomName; }
	CBaseUILabel *getHostLabel() const { return m_host; }
	CBaseUITextbox *getRoomNameBox() const { return m_roomNameIpt; }
	RovaUIButton *getChangePasswordButton() const { return m_changePasswordBtn; }
	CBaseUILabel *getWinConditionLabel() const { return m_winCondition; }
	RovaUIButton *getWinConditionButton() const { return m_changeWinConditionBtn; }
	RovaUIButton *getSelectMapButton() const { return m_selectMapBtn; }
	CBaseUILabel *getMapTitle() const { return m_mapTitle; }
	CBaseUILabel *getMapLine(int line) const { return line == 1 ? m_mapStars : line == 2 ? m_mapAttributes : m_mapStats; }
	RovaUIButton *getSelectModsButton() const { return m_selectModsBtn; }
	RovaUICheckbox *getFreemodCheckbox() const { return m_freemod; }
	RovaUIModList *getModList() const { return m_modList; }
	CBaseUILabel *getNoModsLabel() const { return m_noMods; }
	RovaUIButton *getStartGameButton() const { return m_readyBtn; }

private:
	// The start button's text and colour for the ready slots of the room.
	void updateStartButton();
	// Lays a label out at the running y of the settings panel and adds it.
	void addSetting(CBaseUIElement *element, float x, float &y);

	KlFont *m_font = nullptr;
	KlFont *m_subTitleFont = nullptr;

	// Children of the screen, in update and draw order.
	RovaMainMenuPauseButton *m_pauseButton = nullptr;
	CBaseUIScrollView *m_settings = nullptr;
	CBaseUILabel *m_slotListTitle = nullptr;
	CBaseUIScrollView *m_slotList = nullptr;
	RovaUIContextMenu *m_contextMenu = nullptr;

	// The settings widgets: owned by the screen, shown in the settings panel as the room's state
	// asks (every settings layout puts them in again; the panel never deletes them).
	CBaseUILabel *m_roomName = nullptr;
	CBaseUILabel *m_host = nullptr;
	CBaseUILabel *m_roomNameIptLabel = nullptr;
	CBaseUITextbox *m_roomNameIpt = nullptr;
	RovaUIButton *m_changePasswordBtn = nullptr;
	CBaseUILabel *m_winCondition = nullptr;
	RovaUIButton *m_changeWinConditionBtn = nullptr;
	CBaseUILabel *m_mapLabel = nullptr;
	RovaUIButton *m_selectMapBtn = nullptr;
	CBaseUILabel *m_mapTitle = nullptr;
	CBaseUILabel *m_mapStars = nullptr;
	CBaseUILabel *m_mapAttributes = nullptr;
	CBaseUILabel *m_mapStats = nullptr;
	CBaseUILabel *m_modsLabel = nullptr;
	RovaUIButton *m_selectModsBtn = nullptr;
	RovaUICheckbox *m_freemod = nullptr;
	RovaUIModList *m_modList = nullptr;
	CBaseUILabel *m_noMods = nullptr;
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
