// The room's side of the server's room packets and of a match: joining, room updates and being
// removed, the score frames received into their slots and the ones sent (once per clock second,
// the forced one always, values kept within their fields), failures and skips, and the match
// packets that only count during a match.
// They run on RoomGame, the LoggedInGame fixture with the game's own screens taking the packets.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KeyboardEvent.h"
#include "RoomGame.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUITextbox.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaRankingScreen.h"
#include "ui/RovaUIButton.h"

namespace {

// Each constant is a single bit of the mod mask, so the checks below pick it out with & and do not
// care which other mods are set.
constexpr uint32_t HIDDEN = 0x8;
constexpr uint32_t HARD_ROCK = 0x10;

class RovaRoomMatchTest : public RoomGame {
protected:
	// Goes through the chat's current channels on every call, so the same helper shows that
	// joining a room opens the channel and that leaving it closes it again.
	bool hasMultiplayerChannel() {
		for (const ChatChannel *channel : game->app->getChat()->getChannels())
			if (channel->name == EngineString("#multiplayer")) return true;
		return false;
	}
};

// Turns a score frame into its wire bytes by letting the frame write itself into a packet. The
// tests use the result as the payload of a received packet, so reading is checked against the
// game's own writing.
std::string bytesOf(const ScoreFrame &frame) {
	Packet packet;
	frame.write(&packet);
	// The length is passed along because the frame holds zero bytes, at which a plain C string
	// would end. The copy has to be made before the packet's memory is freed.
	std::string bytes(reinterpret_cast<const char *>(packet.memory), packet.pos);
	free(packet.memory);
	return bytes;
}

// Gives the wire bytes of one double, for appending the ScoreV2 portions after a written frame.
std::string f64(double value) {
	Packet packet;
	write_f64(&packet, value);
	std::string bytes(reinterpret_cast<const char *>(packet.memory), packet.pos);
	free(packet.memory);
	return bytes;
}

}  // namespace

TEST_F(RovaRoomMatchTest, JoiningShowsTheRoomWithItsModsChannelAndPresenceAndSendsNoRename) {
	game->app->getLobby()->setVisible(true);
	// A leftover text that differs from the name of the room about to be joined. A host's box that
	// disagrees with the record is sent as a rename, so joining has to overwrite it.
	room()->getRoomNameBox()->setText(EngineString("Last room's name"));
	Room record = roomOf({OWN_ID, BOT_ID}, OWN_ID);
	record.mods = HIDDEN;
	join(record);

	EXPECT_TRUE(log.contains("Joined room #5\nPlayers:\n- tester\n- bot\n"));
	EXPECT_TRUE(room()->isVisible());
	EXPECT_FALSE(game->app->getLobby()->isVisible());
	EXPECT_TRUE(hasMultiplayerChannel());
	EXPECT_EQ(game->app->getModSelector()->getModFlags() & HIDDEN, HIDDEN) << "the room's mods";
	EXPECT_EQ(room()->getMapTitle()->getText().toUtf8(), std::string("(no map selected)"));
	EXPECT_TRUE(room()->getStartGameButton()->isLoading());
	EXPECT_EQ(room()->getRoomNameBox()->getText().toUtf8(), std::string("Friday match"));

	// The presence names the room, with the in-room action.
	ASSERT_TRUE(waitFor([&] {
		for (const std::string &status : framesWithId(CHANGE_ACTION))
			if (status.substr(0, 1) == "\x05" && status.find("Friday match") != std::string::npos) return true;
		return false;
	}));

	// The host's first frames find the box and the room agreeing: no rename goes out.
	for (int i = 0; i < 5; i++) game->frame();
	// The ping marks the end of the wait: it is sent after the five frames, so a rename they had
	// queued would be ahead of it. The index is the number of pings received so far, which keeps
	// an earlier one from ending the wait.
	Packet ping;
	ping.id = PING;
	send_packet(ping);
	waitForFrame(PING, framesWithId(PING).size());
	EXPECT_TRUE(framesWithId(MATCH_CHANGE_SETTINGS).empty());
}

TEST_F(RovaRoomMatchTest, RoomUpdatesReplaceTheRecordAndTheBoxTakesTheNameOnBecomingHost) {
	join(roomOf({OWN_ID, BOT_ID}, BOT_ID));
	room()->getRoomNameBox()->setText(EngineString("typed as a guest"));

	// The bot hands the host over: the box takes the room's name.
	Room update = roomOf({OWN_ID, BOT_ID}, OWN_ID);
	update.name = EngineString("Mine now");
	update.mods = HARD_ROCK;
	room()->onRoomUpdate(update);
	EXPECT_EQ(parlo.room.host_id, OWN_ID);
	EXPECT_EQ(parlo.room.name.toUtf8(), std::string("Mine now"));
	EXPECT_EQ(room()->getRoomNameBox()->getText().toUtf8(), std::string("Mine now"));
	EXPECT_EQ(game->app->getModSelector()->getModFlags() & HARD_ROCK, HARD_ROCK);

	// Still host: the box keeps what the host typed.
	room()->getRoomNameBox()->setText(EngineString("Mine now, renamed"));
	// The same record again, but now the player is host both before and after it. Only the step
	// from guest to host writes the box, otherwise each update would wipe what the host is typing.
	room()->onRoomUpdate(update);
	EXPECT_EQ(room()->getRoomNameBox()->getText().toUtf8(), std::string("Mine now, renamed"));

}

TEST_F(RovaRoomMatchTest, BeingRemovedAndEscapeLeaveTheRoomAlike) {
	const struct {
		const char *name;
		std::function<void(RovaRoom *)> leave;
	} cases[] = {
	    {"an update without the own slot", [](RovaRoom *screen) { screen->onRoomUpdate(roomOf({BOT_ID}, BOT_ID)); }},
	    {"Escape",
	     [](RovaRoom *screen) {
		     KeyboardEvent escape(27);
		     screen->onKeyDown(escape);
	     }},
	};
	// Counts the leave packets across both cases: the first case waits for index 0, the second for
	// index 1, so the packet of the first cannot satisfy the second.
	size_t left = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Room record = roomOf({OWN_ID, BOT_ID}, BOT_ID);
		record.mods = HARD_ROCK;
		join(record);
		// Hidden first, so that finding the menu visible afterwards proves that leaving brought it
		// back.
		game->app->getMainMenu()->setVisible(false);
		c.leave(room());
		EXPECT_EQ(waitForFrame(LEAVE_ROOM, left++), "");
		EXPECT_FALSE(parlo.is_in_a_multi_room());
		EXPECT_FALSE(room()->isVisible());
		EXPECT_TRUE(game->app->getMainMenu()->isVisible());
		EXPECT_FALSE(hasMultiplayerChannel());
		EXPECT_EQ(game->app->getModSelector()->getModFlags(), 0u) << "mods reset";
	}
}

TEST_F(RovaRoomMatchTest, UpdatesOutsideARoomOrDuringAMatchAreIgnored) {
	room()->onRoomUpdate(roomOf({OWN_ID, BOT_ID}, OWN_ID));
	EXPECT_FALSE(parlo.is_in_a_multi_room()) << "not joined";

	join();
	parlo.in_match = true;
	// This record lacks the own slot, which outside a match removes the player from the room.
	// Still being in the room afterwards shows that the whole update was dropped.
	Room update = roomOf({BOT_ID}, BOT_ID);
	room()->onRoomUpdate(update);
	EXPECT_EQ(parlo.room.host_id, OWN_ID) << "the match keeps the record it started with";
	EXPECT_TRUE(parlo.is_in_a_multi_room());
}

TEST_F(RovaRoomMatchTest, ReceivedScoreFramesFillTheirSlot) {
	ScoreFrame frame;
	frame.time = 1500;
	frame.slot = 1;
	frame.num300 = 7, frame.num100 = 2, frame.num50 = 1, frame.num_geki = 3, frame.num_katu = 1, frame.num_miss = 4;
	frame.score = 123456;
	frame.combo = 5, frame.max_combo = 9;
	frame.hp = 150;
	const std::string plain = bytesOf(frame);
	// Set only after the plain bytes were taken, so the two payloads differ in nothing but the
	// ScoreV2 byte.
	frame.score_v2 = 1;
	const std::string v2 = bytesOf(frame);

	// The last payload is patched by hand: 1500 is 0x05dc, so the time is dc 05 00 00 in
	// little-endian order, then c8 puts 200 in the slot byte at offset 4, and the rest of the
	// plain frame follows from offset 5.
	const struct {
		const char *name;
		std::string payload;
		int slot;
		bool stored;
		double comboPortion, bonusPortion;
	} cases[] = {
	    {"a plain frame", plain, 1, true, 0.5, 0.25},  // the portions stay as they were
	    {"the ScoreV2 portions", v2 + f64(0.75) + f64(0.125), 1, true, 0.75, 0.125},
	    {"the ScoreV2 byte without portions", v2, 1, true, 0.0, 0.0},
	    {"slot 200", std::string("\xdc\x05\x00\x00\xc8", 5) + plain.substr(5), 200, false, 0.0, 0.0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		parlo.room = Room();
		// Starting values that are neither zero nor sent by a case tell "left alone" from
		// "written": the plain frame keeps 0.5 and 0.25, while the ScoreV2 byte without portions
		// turns both into 0.
		for (RoomSlot &slot : parlo.room.slots) slot.combo_portion = 0.5, slot.bonus_portion = 0.25;
		Incoming packet(MATCH_SCORE_UPDATED, c.payload);
		handle_packet(&packet.packet);
		if (!c.stored) {
			// Slot 200 lies beyond the room's 16 slots, so no slot may have taken the frame's 7.
			// The loop then moves on before c.slot is used as an index.
			for (const RoomSlot &slot : parlo.room.slots) EXPECT_EQ(slot.num300, 0);
			continue;
		}
		const RoomSlot &slot = parlo.room.slots[c.slot];
		EXPECT_EQ(slot.frame_time, 1500);
		EXPECT_EQ(slot.num300, 7);
		EXPECT_EQ(slot.num100, 2);
		EXPECT_EQ(slot.num50, 1);
		EXPECT_EQ(slot.num_geki, 3);
		EXPECT_EQ(slot.num_katu, 1);
		EXPECT_EQ(slot.num_miss, 4);
		EXPECT_EQ(slot.score, 123456);
		EXPECT_EQ(slot.combo, 5);
		EXPECT_EQ(slot.max_combo, 9);
		EXPECT_EQ(slot.hp, 150);
		EXPECT_EQ(slot.combo_portion, c.comboPortion);
		EXPECT_EQ(slot.bonus_portion, c.bonusPortion);
	}
}

TEST_F(RovaRoomMatchTest, ScoreFramesGoOutOncePerClockSecondAndTheForcedOneAlways) {
	join();
	game->play();

	// Outside a match nothing goes out, however old the last frame.
	room()->m_lastScoreFrameTime = 0;
	room()->onClientScoreChange(false);
	room()->onClientScoreChange(true);

	parlo.in_match = true;
	const time_t second = time(nullptr);
	room()->m_lastScoreFrameTime = static_cast<int32_t>(second);
	room()->onClientScoreChange(false);  // the same clock second: nothing
	// If the second changed, the unforced call may rightly have sent a frame, and the counts below
	// would no longer hold.
	if (time(nullptr) != second) GTEST_SKIP() << "the clock moved on between two calls";
	room()->onClientScoreChange(true);   // forced: at once
	// Moving the last time back by one second stands for the clock going on, without a wait.
	room()->m_lastScoreFrameTime = static_cast<int32_t>(second) - 1;
	room()->onClientScoreChange(false);  // a later second: at once

	const std::string last = waitForFrame(MATCH_SCORE_UPDATE, 1);
	EXPECT_EQ(framesWithId(MATCH_SCORE_UPDATE).size(), 2u);
	ASSERT_EQ(last.size(), 29u) << "the frame without the ScoreV2 portions";
	EXPECT_EQ(last.substr(4, 1), std::string(1, '\0')) << "the own slot";
	EXPECT_EQ(last[25], 1) << "perfect so far";
	// Where char is signed, the byte 200 would read as -56, hence the cast.
	EXPECT_EQ(static_cast<uint8_t>(last[26]), 200) << "full health";
	EXPECT_EQ(last.substr(27), std::string("\0\0", 2)) << "tag and ScoreV2";
	EXPECT_GE(room()->m_lastScoreFrameTime, static_cast<int32_t>(second));
}

TEST(ScoreFrameValues, TheScoreSaturatesAndHealthStaysWithinItsByte) {
	const struct {
		uint64_t total;
		int32_t sent;
	} scores[] = {
	    {0, 0},
	    {2147483647u, 2147483647},
	    {2147483648u, 2147483647},
	    {std::numeric_limits<uint64_t>::max(), 2147483647},
	};
	for (const auto &c : scores) EXPECT_EQ(ScoreFrame::score_of(c.total), c.sent) << c.total;

	// Health is scaled by 200 and cut, not rounded: 0.9999 gives 199.98 and so 199. Values outside
	// 0 to 1 go to the nearer end, as 1.3 would give 260, too much for a byte. NaN compares false
	// with everything, so it needs its own row.
	const struct {
		double health;
		int hp;
	} healths[] = {
	    {0.0, 0}, {0.5, 100}, {0.9999, 199}, {1.0, 200}, {1.3, 200}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
	};
	for (const auto &c : healths) EXPECT_EQ(ScoreFrame::hp_of(c.health), c.hp) << c.health;
}

TEST_F(RovaRoomMatchTest, MatchPacketsOutsideAMatchChangeNothing) {
	join();
	Incoming finished(MATCH_FINISHED, "");
	handle_packet(&finished.packet);
	Incoming aborted(MATCH_ABORTED, "");
	handle_packet(&aborted.packet);
	EXPECT_FALSE(game->app->getRankingScreen()->isVisible());
	EXPECT_TRUE(room()->isVisible());

	// Started without a selected beatmap: only the record and the log line.
	Room started = roomOf({OWN_ID, BOT_ID}, OWN_ID);
	started.in_progress = 1;
	room()->onMatchStarted(started);
	EXPECT_TRUE(log.contains("We received MATCH_STARTED without being ready, wtf!"));
	EXPECT_EQ(parlo.room.in_progress, 1);
	EXPECT_FALSE(parlo.in_match);
	EXPECT_TRUE(room()->isVisible());
}

TEST_F(RovaRoomMatchTest, FailuresAndSkipsMarkTheirSlotsAndTheLastSkipSkipsForEveryone) {
	Room record = roomOf({OWN_ID, BOT_ID}, OWN_ID);
	// Only these two slots are playing. The other 14 never skip, yet the room counts as skipped at
	// the end, so they do not hold it back.
	record.slots[0].status = record.slots[1].status = RoomSlot::PLAYING;
	join(record);

	// The valid slots are 0 to 15, so -1 and 16 are the nearest indexes outside, and none of the
	// three may mark a slot.
	for (int32_t index : {-1, 16, 1000}) room()->onPlayerFailed(index);
	room()->onPlayerFailed(1);
	for (int i = 0; i < 16; i++) EXPECT_EQ(parlo.room.slots[i].failed, i == 1) << i;

	// A skip packet names the player by user id and the slot has to be looked up, whereas
	// onPlayerFailed above takes the slot index itself.
	Incoming botSkipped(MATCH_PLAYER_SKIPPED, ParloTestServer::int32(BOT_ID));
	handle_packet(&botSkipped.packet);
	EXPECT_TRUE(parlo.room.slots[1].skipped);
	EXPECT_FALSE(parlo.room.all_players_skipped) << "the player has not skipped yet";
	Incoming ownSkipped(MATCH_PLAYER_SKIPPED, ParloTestServer::int32(OWN_ID));
	handle_packet(&ownSkipped.packet);
	EXPECT_TRUE(parlo.room.slots[0].skipped);
	EXPECT_TRUE(parlo.room.all_players_skipped);
}
