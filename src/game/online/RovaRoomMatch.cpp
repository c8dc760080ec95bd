// The room's side of the server's room packets and of a match played in it: joining, room
// updates, leaving, the start, the score frames in both directions, skips, failures, the end and
// the abort. The packet handler calls the on... members on the main thread after reading each
// packet; the play calls onClientScoreChange and, when quit, leaveRoom.
//
// All state is the session's: its room, its own user id and the in_match flag.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "Engine.h"
#include "Rova.h"
#include "data/Packet.h"
#include "gui/CBaseUITextbox.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "online/RovaPresenceReporter.h"
#include "online/RovaRoom.h"
#include "online/RovaUsers.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaRankingScreen.h"
#include "songbrowser/RovaSongBrowser.h"

namespace {

const EngineString MULTIPLAYER_CHANNEL("#multiplayer");

// The index of the own slot in the current room, or -1.
int ownSlotIndex() {
	const int32_t own = parlo.user_id;
	for (int i = 0; i < 16; i++)
		if (parlo.room.slots[i].is_occupied() && parlo.room.slots[i].user_id == own) return i;
	return -1;
}

}  // namespace

void RovaRoom::onRoomJoinSuccess(const Room &room) {
	parlo.room = room;

	engine->debugLog("Joined room #%d\nPlayers:\n", parlo.room.id);
	for (const RoomSlot &slot : parlo.room.slots)
		if (slot.is_occupied()) engine->debugLog("- %s\n", get_user_info(static_cast<uint32_t>(slot.user_id))->name.toUtf8());

	// The host is host from the start, so the room-name box holds the room's name before the
	// first frame compares the two; with the box's older text that frame would rename the room.
	if (getRoomNameBox() != nullptr) getRoomNameBox()->setText(parlo.room.name);

	onMapChange(true);

	if (m_rova->getLobby() != nullptr) m_rova->getLobby()->setVisible(false);
	// The server may move the player into a room from another screen than the lobby; the room
	// covers the screen alone, as leaving it brings the main menu back.
	if (m_rova->getMainMenu() != nullptr) m_rova->getMainMenu()->setVisible(false);
	updateLayout(m_rova->getScreenSize());
	setVisible(true);

	RovaPresenceReporter::sendStatus(m_rova, parlo.room.name, RovaPresenceReporter::IN_ROOM);

	if (RovaChat *chat = m_rova->getChat()) {
		chat->addChannel(MULTIPLAYER_CHANNEL, false);
		chat->updateVisibility();
	}

	if (RovaModSelector *selector = m_rova->getModSelector()) {
		selector->resetMods();
		selector->enableModsFromFlags(parlo.room.mods);
	}
}

void RovaRoom::onRoomUpdate(const Room &room) {
	if (parlo.in_match || !parlo.is_in_a_multi_room()) return;

	const bool wasHost = parlo.room.is_host();
	const int32_t oldBeatmapId = parlo.room.beatmap_id;
	parlo.room = room;

	const int own = ownSlotIndex();
	if (own < 0) {
		leaveRoom();
		return;
	}

	if (parlo.room.beatmap_id != oldBeatmapId) onMapChange(true);

	if (!wasHost && parlo.room.is_host() && getRoomNameBox() != nullptr) getRoomNameBox()->setText(parlo.room.name);

	if (RovaModSelector *selector = m_rova->getModSelector()) {
		selector->updateButtons(false);
		selector->resetMods();
		selector->enableModsFromFlags(parlo.room.mods | parlo.room.slots[own].mods);
	}

	updateLayout(m_rova->getScreenSize());
}

void RovaRoom::onMatchStarted(const Room &room) {
	parlo.room = room;

	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	if (beatmap == nullptr) {
		engine->debugLog("We received MATCH_STARTED without being ready, wtf!\n");
		return;
	}

	m_lastScoreFrameTime = static_cast<int32_t>(time(nullptr));
	m_rova->onBeforePlayStart();

	if (!beatmap->play()) {
		leaveRoom();
		return;
	}

	setVisible(false);
	parlo.in_match = true;
	if (RovaSongBrowser *browser = m_rova->getSongBrowser()) browser->setHasSelectedAndIsPlaying(true);
	m_rova->onPlayStart();
	if (RovaChat *chat = m_rova->getChat()) chat->updateVisibility();
}

void RovaRoom::onMatchScoreUpdated(Packet *packet) {
	ScoreFrame frame;
	frame.time = static_cast<int32_t>(read_u32(packet));
	frame.slot = read_u8(packet);
	if (frame.slot > 15) return;
	frame.read_totals(packet);
	frame.apply_to(parlo.room.slots[frame.slot]);

	if (RovaHUD *hud = m_rova->getHUD()) hud->updateScoreboard(true);
}

void RovaRoom::onAllPlayersLoaded() {
	parlo.room.all_players_loaded = true;
	if (RovaChat *chat = m_rova->getChat()) chat->updateVisibility();
}

void RovaRoom::onPlayerFailed(int32_t slotIndex) {
	if (slotIndex < 0 || slotIndex > 15) return;
	parlo.room.slots[slotIndex].failed = true;
}

void RovaRoom::onPlayerSkipped(int32_t userId) {
	for (RoomSlot &slot : parlo.room.slots) {
		if (slot.user_id == userId) {
			slot.skipped = true;
			return;
		}
	}
}

void RovaRoom::onMatchSkip() { parlo.room.all_players_skipped = true; }

void RovaRoom::onMatchFinished() {
	if (!parlo.in_match) return;
	// While in_match is still set the application leaves the next screen to us.
	m_rova->onPlayEnd(false);
	parlo.in_match = false;
	if (RovaRankingScreen *ranking = m_rova->getRankingScreen()) ranking->setVisible(true);
	if (RovaChat *chat = m_rova->getChat()) chat->updateVisibility();
}

void RovaRoom::onMatchAborted() {
	if (!parlo.in_match) return;
	// A play still running when the server gives up on the match ends here, unscored: left to
	// run, its music and clock would go on behind the room screen.
	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	if (beatmap != nullptr && beatmap->isPlaying())
		beatmap->stop(true);
	else
		m_rova->onPlayEnd(false);
	setVisible(true);
	parlo.in_match = false;
	if (RovaChat *chat = m_rova->getChat()) chat->updateVisibility();
}

void RovaRoom::onClientScoreChange(bool force) {
	if (!parlo.in_match) return;

	// Whole seconds of the C clock: unforced frames go out at most once per clock second.
	const time_t now = time(nullptr);
	if (!force && !(difftime(now, static_cast<time_t>(m_lastScoreFrameTime)) > 0.25)) return;

	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	const RovaScore *score = m_rova->getScore();
	if (beatmap == nullptr || score == nullptr) return;

	ScoreFrame frame;
	frame.time = static_cast<int32_t>(std::clamp<long>(beatmap->getTime(), std::numeric_limits<int32_t>::min(),
	                                                   std::numeric_limits<int32_t>::max()));
	frame.slot = static_cast<uint8_t>(std::max(0, ownSlotIndex()));
	const auto count = [](int n) { return static_cast<uint16_t>(std::clamp(n, 0, 0xffff)); };
	frame.num300 = count(score->getNum300s());
	frame.num100 = count(score->getNum100s());
	frame.num50 = count(score->getNum50s());
	frame.num_geki = count(score->getNum300gs());
	frame.num_katu = count(score->getNum100ks());
	frame.num_miss = count(score->getNumMisses());
	frame.score = ScoreFrame::score_of(score->getScore());
	frame.combo = count(score->getCombo());
	frame.max_combo = count(score->getComboMax());
	frame.perfect = score->getNum100s() == 0 && score->getNum50s() == 0 && score->getNumMisses() == 0 && score->getNumSliderBreaks() == 0;
	frame.hp = ScoreFrame::hp_of(beatmap->getHealth());
	frame.tag = 0;
	frame.score_v2 = m_rova->getModScorev2() ? 1 : 0;

	Packet packet;
	packet.id = MATCH_SCORE_UPDATE;
	frame.write(&packet);
	send_packet(packet);
	free(packet.memory);
	m_lastScoreFrameTime = static_cast<int32_t>(now);
}

void RovaRoom::leaveRoom() {
	send_empty_packet(LEAVE_ROOM);

	setVisible(false);
	parlo.in_match = false;

	if (RovaModSelector *selector = m_rova->getModSelector()) {
		selector->resetMods();
		selector->updateButtons(false);
	}

	parlo.room = Room();

	if (RovaMainMenu *menu = m_rova->getMainMenu()) menu->setVisible(true);

	if (RovaChat *chat = m_rova->getChat()) {
		chat->removeChannel(MULTIPLAYER_CHANNEL);
		chat->updateVisibility();
	}
}
