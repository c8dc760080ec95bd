// The user menu: a popup for one player, opened from their name or avatar: the profile page,
// handing over the host role, kicking from the room, a private chat, and the friend list.
//
// The screen is visible from the start and draws nothing but its popup, which stays hidden until
// a menu is opened.
#pragma once

#include <cstdint>

#include "gui/CBaseUILabel.h"
#include "screens/RovaScreen.h"

class RovaUIContextMenu;

class RovaUIUserContextMenuScreen : public RovaScreen {
public:
	// Menu entry ids.
	enum ACTION : int { SET_AS_HOST = 0, KICK = 1, VIEW_PROFILE = 2, START_CHAT = 4, ADD_FRIEND = 6, REMOVE_FRIEND = 7 };

	explicit RovaUIUserContextMenuScreen(Rova *app);

	void onResolutionChange(Vector2 newResolution) override;

	// Opens the popup at the mouse for the user; nothing while logged out.
	void openForUser(int32_t userId);
	void onAction(EngineString text, int id);

	RovaUIContextMenu *getMenu() const { return m_menu; }

private:
	RovaUIContextMenu *m_menu;
	int32_t m_iUserId = 0;
};

// A player's name that opens the user menu when clicked.
class RovaUIUserLabel : public CBaseUILabel {
public:
	RovaUIUserLabel(Rova *app, int32_t userId, EngineString name);

	void onMouseUpInside() override;

	int32_t getUserId() const { return m_iUserId; }

private:
	int32_t m_iUserId;
};
