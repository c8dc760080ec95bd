// The user menu and the clickable user name.
#include "online/RovaUIUserContextMenuScreen.h"

#include <cstdlib>

#include "Engine.h"
#include "Environment.h"
#include "Mouse.h"
#include "Rova.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIContextMenu.h"

namespace {

// The user's slot in the current room, -1 when no room is joined or the user holds none.
int slot_of(int32_t userId) {
	if (parlo.room.player_count == 0) return -1;
	for (int i = 0; i < 16; i++)
		if (parlo.room.slots[i].user_id == userId && parlo.room.slots[i].is_occupied()) return i;
	return -1;
}


}  // namespace

RovaUIUserContextMenuScreen::RovaUIUserContextMenuScreen(Rova *app) : RovaScreen(app) {
	m_menu = new RovaUIContextMenu(app);
	addBaseUIElement(m_menu);
	setVisible(true);
}

void RovaUIUserContextMenuScreen::onResolutionChange(Vector2 newResolution) { setSize(newResolution); }

void RovaUIUserContextMenuScreen::openForUser(int32_t userId) {
	if (parlo.user_id <= 0) return;
	// The popup is hidden while its entries are replaced and shown again once they, the position
	// and the callback are in place.
	m_menu->setVisible(false);
	m_iUserId = userId;
	// get_user_info() makes a record when the id is new, so the pointer can be used below without
	// a null test.
	const UserInfo *user = get_user_info(static_cast<uint32_t>(userId));
	const bool other = userId != parlo.user_id;
	const bool inRoom = slot_of(userId) >= 0;

	m_menu->begin(0, false);
	m_menu->addButton("View profile", VIEW_PROFILE);
	// Host transfer and kick act on a room slot, so they need another player who holds one and the
	// local player as host.
	if (other && inRoom && parlo.room.is_host()) {
		m_menu->addButton("Set as Host", SET_AS_HOST);
		m_menu->addButton("Kick", KICK);
	}
	// A fresh record has privileges 0, so a player about whom nothing has been filled in yet gets
	// no chat entry.
	if (other && user->privileges != 0) m_menu->addButton("Start Chat", START_CHAT);
	if (other) {
		if (user->is_friend)
			m_menu->addButton("Revoke friendship", REMOVE_FRIEND);
		else
			m_menu->addButton("Add as friend", ADD_FRIEND);
	}
	m_menu->end(false, false);

	if (engine != nullptr && engine->getMouse() != nullptr) m_menu->setPos(engine->getMouse()->getPos());
	m_menu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaUIUserContextMenuScreen::onAction));
	m_menu->setVisible(true);
}

void RovaUIUserContextMenuScreen::onAction(EngineString text, int id) {
	(void)text;
	// Only the id was kept when the menu opened. The record and the slot are looked up again at
	// the click, because the player may have changed slots since.
	UserInfo *user = get_user_info(static_cast<uint32_t>(m_iUserId));
	const int slot = slot_of(m_iUserId);
	switch (id) {
		case SET_AS_HOST: send_u32_packet(MATCH_TRANSFER_HOST, static_cast<uint32_t>(slot)); break;
		case KICK:
			// The first press locks the emptied slot; the second opens it again.
			send_u32_packet(MATCH_LOCK_SLOT, static_cast<uint32_t>(slot));
			send_u32_packet(MATCH_LOCK_SLOT, static_cast<uint32_t>(slot));
			break;
		case VIEW_PROFILE: {
			// The server name passed its check at login: a host and an optional port.
			const EngineString url = EngineString::format("https://%s/u/%d", parlo.server.toUtf8(), m_iUserId);
			if (RovaNotificationOverlay *overlay = m_rova->getNotificationOverlay())
				overlay->addNotification("Opening browser, please wait ...", 0xffffffff, false, 0.75f);
			if (engine != nullptr && engine->getEnvironment() != nullptr) engine->getEnvironment()->openURLInDefaultBrowser(url);
			break;
		}
		case START_CHAT:
			// The events object is loaded once into a local, so the null test and the call use the
			// same pointer.
			if (ParloEvents *events = parlo_events.load()) events->addChannel(user->name, true);
			break;
		case ADD_FRIEND:
			send_u32_packet(FRIEND_ADD, static_cast<uint32_t>(m_iUserId));
			// The flag changes right after the packet, without waiting for an answer, so the next
			// opening of the menu offers the opposite entry.
			user->is_friend = true;
			break;
		case REMOVE_FRIEND:
			send_u32_packet(FRIEND_REMOVE, static_cast<uint32_t>(m_iUserId));
			user->is_friend = false;
			break;
		default: break;
	}
	// Reached from each case and from an unknown id alike, so a click always closes the popup.
	m_menu->setMenuVisible(false);
}

RovaUIUserLabel::RovaUIUserLabel(Rova *app, int32_t userId, EngineString name) : CBaseUILabel(0, 0, 0, 0, "", name), m_iUserId(userId) {
	(void)app;
	setDrawFrame(false);
	setDrawBackground(false);
}

void RovaUIUserLabel::onMouseUpInside() {
	// The application is taken from the session at the click, not from the constructor's argument,
	// and both it and its menu may be absent.
	Rova *app = parlo.app;
	if (app != nullptr && app->getUserContextMenu() != nullptr) app->getUserContextMenu()->openForUser(m_iUserId);
}
