// The multiplayer lobby and its room list.
#include "online/RovaLobby.h"

#include <cmath>
#include <cstdlib>

#include "Engine.h"
#include "KeyboardEvent.h"
#include "Rova.h"
#include "data/Packet.h"
#include "gui/CBaseUILabel.h"
#include "online/RovaChat.h"
#include "online/RovaPresenceReporter.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaPromptScreen.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaUIButton.h"

namespace {

// Keeps the list of rooms that server events feed through addRoom, updateRoom and removeRoom, and
// shows it. Each of these ends in updateLayout, which clears the list's widgets and builds one
// RoomUIElement per entry of m_rooms. A press on an element's button leads to joinRoom, directly
// or by way of askForPassword and onRoomPasswordEntered, and from there to the server as a packet.
// setVisible ties the server subscription and the chat channel to what is on screen, and empties
// m_rooms on hiding.
constexpr int KEY_ESCAPE = 27;

// Without a font the width is 0, so a label sized from it shrinks to whatever padding the caller
// adds.
float width_of(KlFont *font, const EngineString &text) { return font != nullptr ? font->getStringWidth(text) : 0.0f; }

CBaseUILabel *plain_label(float x, float y, float width, float height, const EngineString &text) {
	CBaseUILabel *label = new CBaseUILabel(x, y, width, height, "", text);
	label->setDrawFrame(false);
	label->setDrawBackground(false);
	return label;
}

}  // namespace

// ---- a listed room ------------------------------------------------------------------------------------

RoomUIElement::RoomUIElement(RovaLobby *lobby, const Room &room, KlFont *font)
    : CBaseUIScrollView(0, 0, 0, 0, ""), lobby(lobby), room_id(room.id), has_password(room.has_password) {
	setBlockScrolling(true);
	CBaseUIContainer *content = getContainer();
	CBaseUILabel *name = plain_label(10, 5, width_of(font, room.name) + 20, 30, room.name);
	if (font != nullptr) name->setFont(font);
	content->addBaseUIElement(name);
	const EngineString players = EngineString::format("Players: %d/%d", static_cast<int>(room.player_count), static_cast<int>(room.open_slot_count));
	CBaseUILabel *count = plain_label(10, 33, width_of(font, players) + 20, 30, players);
	if (font != nullptr) count->setFont(font);
	content->addBaseUIElement(count);
	join_btn = new RovaUIButton(lobby->getApp(), 10, 65, 120, 30, "", "Join room");
	join_btn->setColor(0xff00ff00);
	join_btn->setUseDefaultSkin();
	join_btn->setClickCallback(ButtonClickVoidCallback(this, &RoomUIElement::onJoinClicked));
	content->addBaseUIElement(join_btn);
	if (has_password) {
		CBaseUILabel *note = plain_label(135, 64, 150, 30, "(password required)");
		if (font != nullptr) note->setFont(font);
		content->addBaseUIElement(note);
	}
	// The content must cover its widgets: a press outside a scroll view's content takes the press
	// from everything in it, so an unsized content would never let "Join room" be clicked.
	setScrollSizeToContent(0);
}

// Joining a protected room takes a detour through the prompt; an open one is joined at once with
// an empty password string.
void RoomUIElement::onJoinClicked() {
	if (has_password)
		lobby->askForPassword(room_id);
	else
		lobby->joinRoom(room_id, "");
}

// ---- the lobby ----------------------------------------------------------------------------------------

RovaLobby::RovaLobby(Rova *app) : RovaScreen(app) {
	if (engine != nullptr && engine->getResourceManager() != nullptr) m_font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	KlFont *titleFont = app != nullptr ? app->getTitleFont() : nullptr;
	const EngineString title("Multiplayer rooms");
	m_title = plain_label(50, 30, width_of(titleFont, title), titleFont != nullptr ? titleFont->getHeight() : 60, title);
	if (titleFont != nullptr) m_title->setFont(titleFont);
	addBaseUIElement(m_title);

	m_createButton = new RovaUIButton(app, 0, 0, 200, 50, "", "Create new room");
	m_createButton->setColor(0xff00ff00);
	m_createButton->setUseDefaultSkin();
	m_createButton->setClickCallback(ButtonClickVoidCallback(this, &RovaLobby::onCreateRoomClicked));
	addBaseUIElement(m_createButton);

	m_list = new CBaseUIScrollView(0, 0, 0, 0, "");
	m_list->setDrawFrame(false);
	m_list->setBackgroundColor(0xdd000000);
	m_list->setHorizontalScrolling(false);
	addBaseUIElement(m_list);

	// Must come last, since it places m_list and m_createButton. m_rooms is still empty here, so
	// the first layout shows the "no matches" text.
	updateLayout(app != nullptr ? app->getScreenSize() : Vector2(0, 0));
}

RovaLobby::~RovaLobby() = default;

CBaseUIContainer *RovaLobby::setVisible(bool visible) {
	// Repeating the current state stops here, so the join and part packets go out once per change
	// and not once per call.
	if (visible == m_bVisible) return this;
	m_bVisible = visible;
	if (visible) {
		send_empty_packet(JOIN_LOBBY);
		join_channel("#lobby");
		RovaPresenceReporter::sendStatus(m_rova, "Looking to play", RovaPresenceReporter::IN_ROOM);
	} else {
		send_empty_packet(PART_LOBBY);
		part_channel("#lobby");
		// The rooms go with the subscription; the next showing starts empty and fills again from
		// the room events.
		m_rooms.clear();
	}
	// Runs after m_bVisible has changed, so a chat that asks whether the lobby is visible gets the
	// new answer.
	if (RovaChat *chat = m_rova->getChat()) chat->updateVisibility();
	return this;
}

void RovaLobby::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible || e.isConsumed() || !(e == KEY_ESCAPE)) return;
	e.consume();
	setVisible(false);
	if (RovaMainMenu *menu = m_rova->getMainMenu()) menu->setVisible(true);
}

void RovaLobby::onResolutionChange(Vector2 newResolution) { updateLayout(newResolution); }

void RovaLobby::updateLayout(Vector2 newResolution) {
	const float width = newResolution.x, height = newResolution.y;
	setSize(width, height);
	// The entries are built anew from m_rooms on every layout, so state held only in a widget,
	// such as a loading button, does not survive it.
	m_list->clear();
	m_list->setPos(std::round(width * 0.6f), 0);
	m_list->setSize(std::round(width * 0.4f), height);

	if (m_rooms.empty()) {
		const EngineString text("There are no matches available.");
		CBaseUILabel *none = new CBaseUILabel(0, 0, 0, 0, "", text);
		if (m_font != nullptr) none->setFont(m_font);
		none->setCenterText(true);
		const float w = width_of(m_font, text) + 40, h = (m_font != nullptr ? m_font->getStringHeight(text) : 0.0f) + 40;
		none->setSize(w, h);
		none->setPos((m_list->getSize().x - w) / 2, (m_list->getSize().y - h) / 2);
		m_list->getContainer()->addBaseUIElement(none);
	}

	// Half the distance from y 70 to 70 % of the height, used to centre the button there. At
	// 1280x720 this is (504 - 70) / 2 = 217, so the centre lies at y 287 and the 200x50 button at
	// (284, 262).
	const float join = std::round((height * 0.7f - 70) / 2);
	m_createButton->setPos(std::round(width * 0.3f) - m_createButton->getSize().x / 2, 70 + join - m_createButton->getSize().y / 2);

	float y = 10;
	for (const std::unique_ptr<Room> &room : m_rooms) {
		RoomUIElement *entry = new RoomUIElement(this, *room, m_font);
		entry->setPos(10, y);
		entry->setSize(m_list->getSize().x - 20, 105);
		m_list->getContainer()->addBaseUIElement(entry);
		// Entries are 105 high, which leaves a gap of 20: they start at y 10, 135, 260 and so on.
		y += 125;
	}
	m_list->setScrollSizeToContent(5);
}

void RovaLobby::addRoom(std::unique_ptr<Room> room) {
	m_rooms.push_back(std::move(room));
	updateLayout(getSize());
}

void RovaLobby::updateRoom(const Room &room) {
	bool found = false;
	for (std::unique_ptr<Room> &listed : m_rooms) {
		if (listed->id != room.id) continue;
		*listed = room;
		found = true;
		break;
	}
	// An update for a room that is not listed adds it, so an update arriving without an earlier
	// addRoom still shows the room.
	if (!found) m_rooms.push_back(std::make_unique<Room>(room));
	updateLayout(getSize());
}

void RovaLobby::removeRoom(int32_t roomId) {
	for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it) {
		// The id is narrowed to the 16 bits that RoomUIElement also keeps. An id that matches
		// nothing leaves the list as it was.
		if ((*it)->id != static_cast<uint16_t>(roomId)) continue;
		m_rooms.erase(it);
		break;
	}
	updateLayout(getSize());
}

// Rebuilding the entries replaces the button that joinRoom set to loading with a fresh one that
// can be pressed again.
void RovaLobby::onRoomJoinFailed() { updateLayout(getSize()); }

void RovaLobby::joinRoom(int32_t roomId, EngineString password) {
	Packet packet;
	packet.id = JOIN_ROOM;
	write_u32(&packet, static_cast<uint32_t>(roomId));
	write_string(&packet, password.toUtf8());
	send_packet(packet);
	// The packet's buffer belongs to this function and is released once send_packet has returned.
	free(packet.memory);

	for (CBaseUIElement *element : m_list->getContainer()->getElements()) {
		auto *entry = dynamic_cast<RoomUIElement *>(element);
		// The "no matches" label sits in the same container and is no RoomUIElement, so the cast
		// gives null for it.
		if (entry == nullptr || entry->room_id != static_cast<uint16_t>(roomId)) continue;
		entry->join_btn->setLoading(true);
		break;
	}
	if (RovaNotificationOverlay *overlay = m_rova->getNotificationOverlay()) overlay->addNotification("Joining room...");
}

void RovaLobby::askForPassword(int32_t roomId) {
	// Only one room can be pending: asking for another replaces the id that onRoomPasswordEntered
	// will join.
	m_iPendingRoomId = roomId;
	if (RovaPromptScreen *prompt = m_rova->getPromptScreen())
		prompt->prompt("Room password:", [this](EngineString answer) { onRoomPasswordEntered(answer); });
}

void RovaLobby::onRoomPasswordEntered(EngineString password) { joinRoom(m_iPendingRoomId, password); }

void RovaLobby::onCreateRoomClicked() {
	// Starting from a fresh Room drops whatever an earlier room left in the session. The user
	// takes slot 0 with status 4, and slots 1 to 15 get status 1, before the whole room is sent.
	parlo.room = Room();
	parlo.room.name = EngineString("New room");
	parlo.room.host_id = parlo.user_id;
	parlo.room.slots[0].user_id = parlo.user_id;
	parlo.room.slots[0].status = 4;
	for (int i = 1; i < 16; i++) parlo.room.slots[i].status = 1;
	send_room_packet(CREATE_ROOM);
	if (RovaNotificationOverlay *overlay = m_rova->getNotificationOverlay()) overlay->addNotification("Creating room...");
}
