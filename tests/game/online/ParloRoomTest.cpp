// The room record's wire form: golden bytes both ways and the reader's counting rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RecordingParloEvents.h"
#include "data/Packet.h"
#include "online/ParloSession.h"

namespace {

std::string packed(const Room &room) {
	// pack() writes into memory that the caller frees, and pos tells how many bytes of it are the
	// record.
	Packet packet;
	room.pack(&packet);
	std::string bytes(reinterpret_cast<const char *>(packet.memory), packet.pos);
	free(packet.memory);
	return bytes;
}

Room readRoom(const std::string &bytes) {
	// Kept as a named local so that the payload is still there while the Room constructor reads
	// it.
	ReceivedPacket received(ROOM_UPDATED, bytes);
	return Room(&received.packet);
}

// A freemod room with a password: slot 0 holds user 7 (status 0x04), slot 1 is locked (0x02),
// slot 2 is open and empty (0x01), the rest locked.
Room freemodRoom() {
	Room room;
	room.id = 0x0102;
	room.in_progress = 1;
	room.match_type = 0;
	room.mods = 0x48;
	room.name = EngineString("fun");
	room.password = EngineString("pw");
	room.beatmap_name = EngineString("A - B [C]");
	room.beatmap_id = 99;
	room.beatmap_md5 = Md5HexDigest("0123456789abcdef0123456789abcdef");
	// Locks the sixteen slots first, so the two assignments that follow open slots 0 and 2 and
	// nothing else. Slot 2 gets mods although nobody sits there, because with freemod the record
	// carries mods for empty slots too.
	for (RoomSlot &slot : room.slots) slot.status = RoomSlot::LOCKED;
	room.slots[0] = {0x04, 1, 7, 0x10};
	room.slots[2].status = 0x01;
	room.slots[2].mods = 0x20;
	room.host_id = 7;
	room.mode = 0;
	room.win_condition = 3;
	room.team_type = 2;
	room.freemod = true;
	room.seed = -5;
	return room;
}

// Written by hand and not through pack(), so writer and reader are both held to the same fixed
// bytes. The two le32(7) in a row are different fields: the id of the one occupied slot, then the
// host. Zero bytes come from std::string(1, '\0') because a zero in a literal would end it.
std::string freemodRoomBytes() {
	std::string statuses(16, '\x02');
	statuses[0] = 0x04;
	statuses[2] = 0x01;
	std::string teams(16, '\0');
	teams[0] = 1;
	std::string slotMods;
	for (int i = 0; i < 16; i++) slotMods += le32(i == 0 ? 0x10 : i == 2 ? 0x20 : 0);
	return le16(0x0102) + "\x01" + std::string(1, '\0') + le32(0x48) + wireString("fun") + wireString("pw") + wireString("A - B [C]") +
	       le32(99) + wireString("0123456789abcdef0123456789abcdef") + statuses + teams + le32(7) + le32(7) + std::string(1, '\0') +
	       "\x03\x02\x01" + slotMods + le32(static_cast<uint32_t>(-5));
}

TEST(ParloRoom, AFreemodRoomWithAPasswordPacksToItsWireForm) { EXPECT_EQ(packed(freemodRoom()), freemodRoomBytes()); }

TEST(ParloRoom, ReadingCountsPlayersAndOpenSlotsAndDropsThePasswordText) {
	const Room room = readRoom(freemodRoomBytes());
	EXPECT_EQ(room.id, 0x0102);
	EXPECT_TRUE(room.has_password);
	// The bytes carry "pw", but the reader keeps just the has_password flag.
	EXPECT_STREQ(room.password.toUtf8(), "");
	EXPECT_STREQ(room.beatmap_name.toUtf8(), "A - B [C]");
	EXPECT_STREQ(room.beatmap_md5.hash, "0123456789abcdef0123456789abcdef");
	EXPECT_EQ(room.slots[0].user_id, 7);
	// 0x04 occupied and open, 0x01 open only, 0x02 neither.
	EXPECT_EQ(room.player_count, 1);
	EXPECT_EQ(room.open_slot_count, 2);
	EXPECT_TRUE(room.freemod);
	EXPECT_EQ(room.slots[2].mods, 0x20u);
	EXPECT_EQ(room.host_id, 7);
	EXPECT_EQ(room.seed, -5);
	EXPECT_FALSE(room.all_players_loaded);
}

TEST(ParloRoom, AnEmptyRoomWithoutFreemodReadsNoIdsAndPacksEmptyStrings) {
	Room room;
	room.id = 3;
	room.seed = 11;
	const std::string bytes = packed(room);
	// No password, no name, no beatmap: single zero bytes; no user ids and no slot mods.
	const std::string expected = le16(3) + std::string(2, '\0') + le32(0) + std::string(3, '\0') + le32(0) + std::string(1, '\0') +
	                             std::string(32, '\0') + le32(0) + std::string(4, '\0') + le32(11);
	EXPECT_EQ(bytes, expected);

	const Room back = readRoom(bytes);
	EXPECT_FALSE(back.has_password);
	EXPECT_EQ(back.player_count, 0);
	// A fresh slot has status 0, which is not locked, so the sixteen slots count as open although
	// no open bit is set.
	EXPECT_EQ(back.open_slot_count, 16);
	EXPECT_EQ(back.seed, 11);
}

TEST(ParloRoom, ATruncatedPayloadLeavesTheRestZero) {
	const std::string bytes = freemodRoomBytes();
	// The seed is the last field and takes four bytes. With two of them cut off it reads as 0 and
	// not as half a value, while the host id before it is intact.
	const Room room = readRoom(bytes.substr(0, bytes.size() - 2));
	EXPECT_EQ(room.host_id, 7);
	EXPECT_EQ(room.seed, 0);
}

TEST(ParloRoom, TheHostIsTheOwnUser) {
	Room room = freemodRoom();
	parlo.user_id = 7;
	EXPECT_TRUE(room.is_host());
	parlo.user_id = 8;
	EXPECT_FALSE(room.is_host());
	// parlo is shared by the whole program, so the user id is put back to logged out for the tests
	// that follow.
	parlo.user_id = 0;
}

}  // namespace
