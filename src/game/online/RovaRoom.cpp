// The multiplayer room screen: construction, layout, the button and key actions, update and draw.
//
//   construction ........ RovaRoom::RovaRoom
//   layout .............. updateLayout, updateSettingsLayout, updateStartButton
//   actions ............. the on...Clicked callbacks, setPassword, setWinCondition, onFreemodChange
//   frame and keys ...... update, draw, onKeyDown, onKeyUp, onChar
#include "online/RovaRoom.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "Engine.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUITextbox.h"
#include "online/RovaUIModList.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "online/RovaUsers.h"
#include "play/RovaBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPromptScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUIAvatar.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUICheckbox.h"
#include "ui/RovaUIContextMenu.h"

namespace {

// Shows parlo.room, the session's shared room state, and turns the user's actions into packets.
// Actions that change a setting write it to parlo.room first and then send the whole room.
// updateLayout rebuilds the slot rows and calls updateSettingsLayout, which puts the long-lived
// settings widgets back into the panel according to the host, freemod and mods values. update,
// onKeyDown, onKeyUp and onChar stand still while the room is hidden or the song browser is shown,
// but draw only checks visibility. m_readyBtn's loading flag doubles as the sign that the map
// details are not to be shown.
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_F1 = 0x70;
// Slot status is a bit mask, so these are tested with & and can be set beside other bits.
constexpr uint8_t SLOT_READY = 0x08;
constexpr uint8_t SLOT_NO_MAP = 0x10;

CBaseUILabel *plain_label(KlFont *font, const EngineString &text) {
	CBaseUILabel *label = new CBaseUILabel(0, 0, 0, 0, "label", text);
	if (font != nullptr) label->setFont(font);
	label->setDrawFrame(false);
	label->setDrawBackground(false);
	// Sized last, because the size depends on the font and text set before; callers place what
	// follows by it.
	label->setSizeToContent(0, 0);
	return label;
}

RovaUIButton *themed_button(Rova *app, float width, float height, const char *name, const char *text, Color color) {
	RovaUIButton *button = new RovaUIButton(app, 0, 0, width, height, name, text);
	button->setColor(color);
	button->setUseDefaultSkin();
	return button;
}

void play_menu_hit(Rova *app) {
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	// The sound is optional at each level: without a skin, a sample or an engine the click is
	// silent.
	if (skin != nullptr && skin->menuHit != nullptr && engine != nullptr && engine->getSound() != nullptr)
		engine->getSound()->play(skin->menuHit, 0.0f, 1.0f);
}

// The ready slots of the room, and whether the player's own slot is among them.
struct ReadyCount {
	int ready = 0;
	int occupied = 0;
	bool self = false;
};

// Free slots are skipped before the ready bit is looked at. With the player and one of two others
// ready the result is ready 2, occupied 3 and self true. updateStartButton and onStartGameClicked
// both decide from this.
ReadyCount count_ready(const Room &room) {
	ReadyCount count;
	for (const RoomSlot &slot : room.slots) {
		if (!slot.is_occupied()) continue;
		count.occupied++;
		if (!(slot.status & SLOT_READY)) continue;
		count.ready++;
		if (slot.user_id == parlo.user_id) count.self = true;
	}
	return count;
}

const char *win_condition_text(uint8_t condition) {
	switch (condition) {
	case 0: return "Win condition: Score";
	case 1: return "Win condition: Accuracy";
	case 2: return "Win condition: Combo";
	case 3: return "Win condition: ScoreV2";
	// Null for an unknown value lets updateSettingsLayout keep the text that is already shown.
	default: return nullptr;
	}
}

// While the host picks a map in the song browser the room stays shown but takes no input.
bool song_browser_shown(Rova *app) { return app->getSongBrowser() != nullptr && app->getSongBrowser()->isVisible(); }

}  // namespace

// ---- construction -------------------------------------------------------------------------------------

RovaRoom::RovaRoom(Rova *app) : RovaScreen(app) {
	if (engine != nullptr && engine->getResourceManager() != nullptr) m_font = engine->getResourceManager()->getFont("FONT_DEFAULT");
	m_subTitleFont = app != nullptr ? app->getSubTitleFont() : nullptr;

	m_pauseButton = new RovaMainMenuPauseButton(0, 0, 0, 0, "pause_btn", "");
	// The callback is bound here only, so the main menu must exist before this screen is made or
	// the pause button does nothing.
	if (app != nullptr && app->getMainMenu() != nullptr)
		m_pauseButton->setClickCallback(ButtonClickVoidCallback(app->getMainMenu(), &RovaMainMenu::onPausePressed));
	addBaseUIElement(m_pauseButton);

	m_settings = new CBaseUIScrollView(0, 0, 0, 0, "room_settings");
	m_settings->setDrawFrame(false);
	m_settings->setBackgroundColor(0xdd000000);
	m_settings->setHorizontalScrolling(false);
	addBaseUIElement(m_settings);

	m_slotListTitle = plain_label(m_subTitleFont, "Player list");
	m_slotListTitle->setPos(50, 50);
	addBaseUIElement(m_slotListTitle);

	m_slotList = new CBaseUIScrollView(50, 90, 0, 0, "slot_list");
	m_slotList->setDrawFrame(true);
	m_slotList->setBackgroundColor(0xdd000000);
	m_slotList->setHorizontalScrolling(false);
	addBaseUIElement(m_slotList);

	m_contextMenu = new RovaUIContextMenu(app, 50, 50, 150, 0, "", m_settings);
	addBaseUIElement(m_contextMenu);

	// The settings widgets; the panel shows them but never owns them.
	m_roomName = plain_label(m_subTitleFont, "Multiplayer room");
	m_host = plain_label(m_font, "Host: None");
	m_roomNameIptLabel = plain_label(m_font, "Room name");
	m_roomNameIpt = new CBaseUITextbox(0, 0, 0, 40, "");
	if (m_font != nullptr) m_roomNameIpt->setFont(m_font);
	m_roomNameIpt->setText("Multiplayer room");
	m_changePasswordBtn = themed_button(app, 190, 40, "change_password_btn", "Change password", 0xff0e94b5);
	m_changePasswordBtn->setClickCallback(ButtonClickVoidCallback(this, &RovaRoom::onChangePasswordClicked));
	m_winCondition = plain_label(m_font, "Win condition: Score");
	m_changeWinConditionBtn = themed_button(app, 240, 40, "change_win_condition_btn", "Win condition: Score", 0xff00ff00);
	m_changeWinConditionBtn->setClickCallback(ButtonClickVoidCallback(this, &RovaRoom::onChangeWinConditionClicked));
	m_mapLabel = plain_label(m_subTitleFont, "Beatmap");
	m_selectMapBtn = themed_button(app, 130, 40, "select_map_btn", "Select map", 0xff0e94b5);
	m_selectMapBtn->setClickCallback(ButtonClickVoidCallback(this, &RovaRoom::onSelectMapClicked));
	m_mapTitle = plain_label(m_font, "(no map selected)");
	m_mapStars = plain_label(m_font, "");
	m_mapAttributes = plain_label(m_font, "");
	m_mapStats = plain_label(m_font, "");
	m_modsLabel = plain_label(m_subTitleFont, "Mods");
	m_selectModsBtn = themed_button(app, 180, 40, "select_mods_btn", "Select mods [F1]", 0xff0e94b5);
	m_selectModsBtn->setClickCallback(ButtonClickVoidCallback(this, &RovaRoom::onSelectModsClicked));
	m_freemod = new RovaUICheckbox(app, 0, 0, 200, 50, "allow_freemod", "Freemod");
	m_freemod->setChangeCallback(CheckboxChangeCallback(this, &RovaRoom::onFreemodChange));
	// The list is given the address of the session's mods, not a value, so it depends on
	// parlo.room staying where it is.
	m_modList = new RovaUIModList(&parlo.room.mods);
	m_noMods = plain_label(m_font, "No mods selected.");
	m_readyBtn = themed_button(app, 300, 50, "start_game_btn", "Start game", 0xff00ff00);
	m_readyBtn->setClickCallback(ButtonClickVoidCallback(this, &RovaRoom::onStartGameClicked));
	// Set before the first layout, which then leaves out the star, attribute and statistics lines.
	m_readyBtn->setLoading(true);

	updateLayout(app != nullptr ? app->getScreenSize() : Vector2(0, 0));
}

RovaRoom::~RovaRoom() {
	// The panel only lends its content the settings widgets: take them back before it goes.
	m_settings->getContainer()->empty();
	// Deletes each widget that updateSettingsLayout lends to the panel, including those the last
	// layout left out. A settings widget added to the constructor must be added here as well.
	for (CBaseUIElement *widget : std::initializer_list<CBaseUIElement *>{
	         m_roomName, m_host, m_roomNameIptLabel, m_roomNameIpt, m_changePasswordBtn, m_winCondition, m_changeWinConditionBtn,
	         m_mapLabel, m_selectMapBtn, m_mapTitle, m_mapStars, m_mapAttributes, m_mapStats, m_modsLabel, m_selectModsBtn, m_freemod,
	         m_modList, m_noMods, m_readyBtn})
		delete widget;
}

CBaseUIContainer *RovaRoom::setVisible(bool visible) {
	m_bVisible = visible;
	return this;
}

void RovaRoom::onResolutionChange(Vector2 newResolution) { updateLayout(newResolution); }

// ---- layout -------------------------------------------------------------------------------------------

void RovaRoom::updateLayout(Vector2 newResolution) {
	const float width = newResolution.x, height = newResolution.y;
	setSize(width, height);
	updateSettingsLayout(newResolution);

	const float scale = Rova::getUIScale(m_rova);
	const float panelX = std::round(width * 0.6f);
	m_pauseButton->setSize(30 * scale, 30 * scale);
	// Keeps the button left of the settings panel. At scale 1 and width 1280 the panel starts at
	// 768 and the button at 698, so it ends 40 before the panel.
	m_pauseButton->setPos(panelX - 2 * 30 * scale - 10 * scale, 30 * scale + 10 * scale);

	m_slotList->setSize(width * 0.6f - 200, height * 0.6f - 110);
	// The rows are made new on every layout, unlike the settings widgets, which are kept and put
	// back.
	m_slotList->clear();
	float y = 10;
	CBaseUIContainer *rows = m_slotList->getContainer();
	// Taken by reference on purpose: the mod list below gets the address of slot.mods, which must
	// be the session's slot and not a loop copy.
	for (RoomSlot &slot : parlo.room.slots) {
		if (!slot.is_occupied()) continue;
		RovaUIAvatar *avatar = new RovaUIAvatar(slot.user_id, 10, y, 40, 40);
		rows->addBaseUIElement(avatar);

		const UserInfo *user = get_user_info(static_cast<uint32_t>(slot.user_id));
		// A user whose details are not known yet gets an empty name; the row is still laid out.
		EngineString name = user != nullptr ? user->name : EngineString();
		if (slot.status & RoomSlot::PLAYING) name = EngineString::format("[playing] %s", name.toUtf8());
		RovaUIUserLabel *label = new RovaUIUserLabel(m_rova, slot.user_id, name);
		if (m_subTitleFont != nullptr) label->setFont(m_subTitleFont);
		label->setSizeToContent(1, 1);
		// The width follows the text, but the height is fixed at 40 to match the avatar. The label
		// needs its final width here because the mod list is placed from it.
		label->setSize(label->getSize().x, 40);
		// Ready takes precedence over a missing map, and white is for slots with neither bit.
		label->setTextColor((slot.status & SLOT_READY) ? 0xff00ff00 : (slot.status & SLOT_NO_MAP) ? 0xffdd0000 : 0xffffffff);
		rows->addBaseUIElement(label, avatar->getRelPos().x + avatar->getSize().x + 10, y);

		RovaUIModList *mods = new RovaUIModList(&slot.mods);
		mods->setSize(350, 40);
		rows->addBaseUIElement(mods, label->getRelPos().x + label->getSize().x + 30, y);
		// Rows of 40 with a gap of 5: y 10, 55, 100 and so on. Only occupied slots advance y, so
		// free ones leave no hole.
		y += 45;
	}
	m_slotList->setScrollSizeToContent(5);
}

// Stacks one widget and moves y below it with a gap of 20. The element must have its final size
// before the call. Only the position is truncated, y keeps its fraction: at 56.5 a widget 40 high
// is placed at 56 and y becomes 116.5.
void RovaRoom::addSetting(CBaseUIElement *element, float x, float &y) {
	m_settings->getContainer()->addBaseUIElement(element, x, std::trunc(y));
	y += element->getSize().y + 20;
}

void RovaRoom::updateSettingsLayout(Vector2 newResolution) {
	const float width = newResolution.x, height = newResolution.y;
	CBaseUIContainer *content = m_settings->getContainer();
	// Takes the widgets out without destroying them, since the same objects are added again below.
	// Any that do not apply this time simply stay out.
	content->empty();
	m_settings->setPos(std::round(width * 0.6f), 0);
	m_settings->setSize(std::round(width * 0.4f), height);
	const bool host = parlo.room.is_host();

	m_roomName->setText(parlo.room.name);
	m_roomName->setSizeToContent(1, 1);  // text size plus 2
	content->addBaseUIElement(m_roomName, 10, 10);
	// The heading starts at 10, so adding 30 to its height leaves the usual gap of 20: a label 26
	// high ends at 36 and the next widget starts at 56.
	float y = m_roomName->getSize().y + 30;

	if (host) {
		// Raised by 7 so that the button, 40 high, lines up with the heading. For a heading 26
		// high both centres fall on y 23.
		content->addBaseUIElement(m_changePasswordBtn, m_roomName->getSize().x + 20, 10 - 7);
		addSetting(m_roomNameIptLabel, 10, y);
		m_roomNameIpt->setSize(m_settings->getSize().x - 20, 40);
		addSetting(m_roomNameIpt, 10, y);
	} else {
		// An id of 0 or below means no host is known, so no user lookup is made for it.
		const UserInfo *hostInfo = parlo.room.host_id > 0 ? get_user_info(static_cast<uint32_t>(parlo.room.host_id)) : nullptr;
		m_host->setText(hostInfo != nullptr ? EngineString::format("Host: %s", hostInfo->name.toUtf8()) : EngineString("Host: None"));
		m_host->setSizeToContent(0, 0);
		addSetting(m_host, 10, y);
	}

	if (const char *condition = win_condition_text(parlo.room.win_condition)) {
		m_winCondition->setText(condition);
		m_winCondition->setSizeToContent(0, 0);
	}
	if (host) {
		// The button copies the label's text, which is why the label is updated even for the host,
		// who never sees it.
		m_changeWinConditionBtn->setText(m_winCondition->getText());
		addSetting(m_changeWinConditionBtn, 10, y);
	} else {
		addSetting(m_winCondition, 10, y);
	}

	const float mapHeaderY = std::trunc(y + 10);
	content->addBaseUIElement(m_mapLabel, 10, mapHeaderY);
	// Worked out from the untruncated y. With y 200 and a heading 30 high, the heading sits at 210
	// and the next widget at 260.
	y = y + 10 + m_mapLabel->getSize().y + 20;
	if (host) content->addBaseUIElement(m_selectMapBtn, m_mapLabel->getSize().x + 20, mapHeaderY - 7);
	addSetting(m_mapTitle, 10, y);
	// While the button is loading, these three lines are left out and the mods section moves up.
	if (!m_readyBtn->isLoading()) {
		addSetting(m_mapStars, 10, y);
		addSetting(m_mapAttributes, 10, y);
		addSetting(m_mapStats, 10, y);
	}

	const float modsHeaderY = std::trunc(y + 10);
	content->addBaseUIElement(m_modsLabel, 10, modsHeaderY);
	y = y + 10 + m_modsLabel->getSize().y + 20;
	// Guests may choose mods only under freemod, the same condition that onKeyDown applies to F1.
	if (host || parlo.room.freemod) content->addBaseUIElement(m_selectModsBtn, m_modsLabel->getSize().x + 20, modsHeaderY - 7);
	if (host) {
		// Set without the change callback: it lays the panel out again, which must not run inside
		// this layout.
		m_freemod->setChecked(parlo.room.freemod, false);
		addSetting(m_freemod, 10, y);
	}
	if (parlo.room.mods != 0) {
		m_modList->setSize(300, 90);
		addSetting(m_modList, 10, y);
	} else {
		addSetting(m_noMods, 10, y);
	}

	// y now stands below the last setting, so the button ends up at the bottom whatever was left
	// out above.
	updateStartButton();
	content->addBaseUIElement(m_readyBtn, 10, std::trunc(y));
	m_settings->setScrollSizeToContent(5);
}

void RovaRoom::updateStartButton() {
	const ReadyCount count = count_ready(parlo.room);
	// Must stay the same test as in onStartGameClicked, or the label would promise another action
	// than the press performs. A host who is the only ready player gets "Not ready", as starting
	// takes at least two.
	if (parlo.room.is_host() && count.self && count.ready > 1) {
		m_readyBtn->setText(count.ready == count.occupied
		                        ? EngineString("Start game")
		                        : EngineString::format("Force start (%d/%d)", count.ready, static_cast<int>(parlo.room.player_count)));
		m_readyBtn->setColor(0xff00ff00);
	} else if (count.self) {
		m_readyBtn->setText("Not ready");
		m_readyBtn->setColor(0xffff0000);
	} else {
		m_readyBtn->setText("Ready!");
		m_readyBtn->setColor(0xff00ff00);
	}
}

// ---- actions ------------------------------------------------------------------------------------------

void RovaRoom::onStartGameClicked() {
	// A press is ignored while loading, so no ready or start packet goes out in that state.
	if (m_readyBtn->isLoading()) return;
	play_menu_hit(m_rova);
	const ReadyCount count = count_ready(parlo.room);
	if (parlo.room.is_host() && count.self && count.ready > 1)
		send_empty_packet(MATCH_START);
	else
		send_empty_packet(count.self ? MATCH_NOT_READY : MATCH_READY);
}

void RovaRoom::onChangePasswordClicked() {
	if (RovaPromptScreen *prompt = m_rova->getPromptScreen())
		prompt->prompt("New password:", [this](EngineString password) { setPassword(password); });
}

void RovaRoom::setPassword(EngineString password) {
	// An empty answer removes the password. The flag is derived from the text so that the two
	// cannot disagree in the packet.
	parlo.room.has_password = password.length() > 0;
	parlo.room.password = password;
	send_room_packet(MATCH_CHANGE_PASSWORD);
}

void RovaRoom::onChangeWinConditionClicked() {
	// Hidden while it is refilled, then shown at the mouse position once its entries and callback
	// are set.
	m_contextMenu->setVisible(false);
	m_contextMenu->begin(0, false);
	m_contextMenu->addButton("Score V1", 0);
	// The numbers are win_condition values and come back as id in setWinCondition. They must match
	// win_condition_text; the order of the entries is free, so 3 may stand second.
	m_contextMenu->addButton("Score V2", 3);
	m_contextMenu->addButton("Accuracy", 1);
	m_contextMenu->addButton("Combo", 2);
	m_contextMenu->end(false, false);
	if (engine != nullptr && engine->getMouse() != nullptr) m_contextMenu->setPos(engine->getMouse()->getPos());
	m_contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaRoom::setWinCondition));
	m_contextMenu->setVisible(true);
}

void RovaRoom::setWinCondition(EngineString text, int id) {
	(void)text;
	parlo.room.win_condition = static_cast<uint8_t>(id);
	send_room_packet(MATCH_CHANGE_SETTINGS);
	// Laid out at once, so the button shows the new condition without waiting for an answer from
	// the server.
	updateLayout(m_rova->getScreenSize());
}

void RovaRoom::onSelectMapClicked() {
	if (!parlo.room.is_host()) return;
	play_menu_hit(m_rova);
	// The map is cleared and sent before the browser opens, so the others see no stale map while
	// the host is choosing.
	parlo.room.beatmap_id = -1;
	parlo.room.beatmap_name = EngineString();
	parlo.room.beatmap_md5 = Md5HexDigest();
	send_room_packet(MATCH_CHANGE_SETTINGS);
	m_rova->toggleSongBrowser();
}

void RovaRoom::onSelectModsClicked() {
	play_menu_hit(m_rova);
	// In a room the application hides the room as the mod selector shows, and shows it again as
	// the selector closes.
	m_rova->toggleModSelection();
}

void RovaRoom::onFreemodChange(CBaseUICheckbox *checkbox) {
	if (!parlo.room.is_host()) return;
	parlo.room.freemod = checkbox->isChecked();
	send_room_packet(MATCH_CHANGE_SETTINGS);
	// Passes a copy, so that onRoomUpdate does not get a reference to the very object it may be
	// writing to.
	onRoomUpdate(Room(parlo.room));
}

// ---- frame and keys -----------------------------------------------------------------------------------

void RovaRoom::update(bool *propagateClicks) {
	if (!m_bVisible || song_browser_shown(m_rova)) return;

	// The host's edits of the name go out one frame later, one packet per change.
	if (parlo.room.is_host() && m_roomNameIpt->getText() != parlo.room.name) {
		// Stored before sending, so the comparison is equal on the next frame and the packet is
		// not repeated.
		parlo.room.name = m_roomNameIpt->getText();
		send_room_packet(MATCH_CHANGE_SETTINGS);
	}

	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	// Without a selected beatmap there is no preview to play, so the button shows the paused
	// state.
	m_pauseButton->setPaused(beatmap == nullptr || !beatmap->isPreviewMusicPlaying());

	// The menu goes first because it can lie over other widgets. If it takes the click, the rest
	// of the screen is not updated in this frame.
	m_contextMenu->update(propagateClicks);
	if (!*propagateClicks) return;
	CBaseUIContainer::update(propagateClicks);
}

void RovaRoom::draw(Graphics *g) {
	if (!m_bVisible) return;
	RovaSongBrowser::drawSelectedBeatmapBackgroundImage(g, m_rova, 1.0f);
	CBaseUIContainer::draw(g);

	// Avatars load their pictures only while they are inside the list's view.
	const float top = m_slotList->getPos().y, bottom = top + m_slotList->getSize().y;
	for (CBaseUIElement *element : m_slotList->getContainer()->getElements()) {
		auto *avatar = dynamic_cast<RovaUIAvatar *>(element);
		if (avatar == nullptr) continue;
		// Any overlap counts, touching edges included. With the view from 90 to 412, an avatar 40
		// high at y 60 reaches 100 and counts, while one at y 45 ends at 85 and does not.
		avatar->on_screen = avatar->getPos().y + avatar->getSize().y >= top && avatar->getPos().y <= bottom;
	}

	// Driven once per drawn frame, and only as long as no beatmap is selected.
	if (m_rova->getSelectedBeatmap() == nullptr) updateBeatmapDownload();
}

void RovaRoom::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible || song_browser_shown(m_rova)) return;
	// Handled before the key is passed on to the widgets, so Escape leaves the room even while the
	// name box is being edited.
	if (e == KEY_ESCAPE) {
		e.consume();
		leaveRoom();
		return;
	}
	if (e == KEY_F1) {
		// Consumed even when the player may not choose mods, so F1 never reaches the widgets.
		e.consume();
		if (parlo.room.is_host() || parlo.room.freemod) m_rova->toggleModSelection(true);
		return;
	}
	CBaseUIContainer::onKeyDown(e);
}

void RovaRoom::onKeyUp(KeyboardEvent &e) {
	if (!m_bVisible || song_browser_shown(m_rova)) return;
	CBaseUIContainer::onKeyUp(e);
}

void RovaRoom::onChar(KeyboardEvent &e) {
	// Without this test, text typed while the host picks a map could also land in the room name
	// box, and update would later send it as a rename.
	if (!m_bVisible || song_browser_shown(m_rova)) return;
	CBaseUIContainer::onChar(e);
}
