// The multiplayer lobby: the server's rooms in the right 40 % of the screen (the chat takes the
// left 60 %), a button that creates a room and one that joins each listed room, with a password
// prompt where the room has one. While it shows, the client is subscribed to the server's lobby
// and to the "#lobby" channel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/CBaseUIScrollView.h"
#include "online/ParloSession.h"
#include "screens/RovaScreen.h"

class CBaseUILabel;
class KlFont;
class RovaLobby;
class RovaUIButton;

// One listed room: its name, the player count, "Join room" and the password note.
class RoomUIElement : public CBaseUIScrollView {
public:
	RoomUIElement(RovaLobby *lobby, const Room &room, KlFont *font);

	void onJoinClicked();

	RovaLobby *lobby;
	uint16_t room_id;
	bool has_password;
	RovaUIButton *join_btn;
};

class RovaLobby : public RovaScreen {
public:
	explicit RovaLobby(Rova *app);
	~RovaLobby() override;

	CBaseUIContainer *setVisible(bool visible) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override { (void)e; }
	void onChar(KeyboardEvent &e) override { (void)e; }
	void onResolutionChange(Vector2 newResolution) override;
	void updateLayout(Vector2 newResolution);

	// The packet handler's entry points.
	void addRoom(std::unique_ptr<Room> room);
	void updateRoom(const Room &room);
	void removeRoom(int32_t roomId);
	void onRoomJoinFailed();

	void joinRoom(int32_t roomId, EngineString password);
	void onCreateRoomClicked();
	void onRoomPasswordEntered(EngineString password);
	// Asks for the password of the room before joining it.
	void askForPassword(int32_t roomId);

	const std::vector<std::unique_ptr<Room>> &getRooms() const { return m_rooms; }
	CBaseUIScrollView *getRoomList() const { return m_list; }
	Rova *getApp() const { return m_rova; }
	RovaUIButton *getCreateButton() const { return m_createButton; }

private:
	std::vector<std::unique_ptr<Room>> m_rooms;
	CBaseUILabel *m_title;
	RovaUIButton *m_createButton;
	CBaseUIScrollView *m_list;
	KlFont *m_font = nullptr;
	int32_t m_iPendingRoomId = 0;
};
