// The wire forms of the room record and of the score frames of a match.
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/Packet.h"
#include "online/ParloSession.h"

// Reads the fields in the order pack writes them. Nothing on the wire names a field, so a change
// of order or width here must be made in pack too.
Room::Room(Packet *packet) {
	id = read_u16(packet);
	in_progress = read_u8(packet);
	match_type = read_u8(packet);
	mods = read_u32(packet);
	name = read_string(packet);

	// Only the presence of a password travels to clients; its text is dropped.
	has_password = read_u8(packet) != 0;
	// The flag just read is also the first byte of the password string. Stepping back one byte
	// lets skip_string consume the string from its start; a zero byte is the whole field.
	if (has_password) {
		packet->pos--;
		skip_string(packet);
	}

	beatmap_name = read_string(packet);
	// The cast keeps the bit pattern, so 4294967295 on the wire becomes -1.
	beatmap_id = static_cast<int32_t>(read_u32(packet));
	beatmap_md5 = Md5HexDigest(read_stdstring(packet).c_str());

	for (RoomSlot &slot : slots) slot.status = read_u8(packet);
	for (RoomSlot &slot : slots) slot.team = read_u8(packet);
	uint8_t occupied = 0;
	// User ids are present for occupied slots only, so the statuses must be read first. Misjudging
	// one slot shifts every later field by four bytes.
	for (RoomSlot &slot : slots) {
		if ((slot.status & RoomSlot::LOCKED) == 0) open_slot_count++;
		if (slot.is_occupied()) {
			slot.user_id = static_cast<int32_t>(read_u32(packet));
			occupied++;
		}
	}
	player_count = occupied;

	host_id = static_cast<int32_t>(read_u32(packet));
	mode = read_u8(packet);
	win_condition = read_u8(packet);
	team_type = read_u8(packet);
	freemod = read_u8(packet) != 0;
	// Without freemod no per-slot mods are sent; with it there is one word for every slot, empty
	// ones included.
	if (freemod)
		for (RoomSlot &slot : slots) slot.mods = read_u32(packet);
	seed = static_cast<int32_t>(read_u32(packet));
}

void Room::pack(Packet *packet) const {
	write_u16(packet, id);
	write_u8(packet, in_progress);
	write_u8(packet, match_type);
	write_u32(packet, mods);
	write_string(packet, name.toUtf8());
	write_string(packet, password.toUtf8());
	write_string(packet, beatmap_name.toUtf8());
	write_u32(packet, static_cast<uint32_t>(beatmap_id));
	write_string(packet, beatmap_md5.hash);
	for (const RoomSlot &slot : slots) write_u8(packet, slot.status);
	for (const RoomSlot &slot : slots) write_u8(packet, slot.team);
	for (const RoomSlot &slot : slots)
		if (slot.is_occupied()) write_u32(packet, static_cast<uint32_t>(slot.user_id));
	write_u32(packet, static_cast<uint32_t>(host_id));
	write_u8(packet, mode);
	write_u8(packet, win_condition);
	write_u8(packet, team_type);
	write_u8(packet, freemod ? 1 : 0);
	if (freemod)
		for (const RoomSlot &slot : slots) write_u32(packet, slot.mods);
	write_u32(packet, static_cast<uint32_t>(seed));
}

bool Room::is_host() const { return parlo.user_id == host_id; }

// Saturates instead of wrapping: a total of 3000000000 is sent as 2147483647, not as a negative
// score.
int32_t ScoreFrame::score_of(uint64_t total) {
	return static_cast<int32_t>(std::min<uint64_t>(total, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

// Maps health 0.0 to 1.0 onto 0 to 200, dropping the fraction: 0.756 gives 151. Values outside are
// clamped, but NaN and both infinities give 0.
uint8_t ScoreFrame::hp_of(double health) {
	const double hp = std::trunc(health * 200.0);
	return static_cast<uint8_t>(std::isfinite(hp) ? std::clamp(hp, 0.0, 200.0) : 0.0);
}

// Starts after the time and slot that write puts first, so the caller must have consumed those.
void ScoreFrame::read_totals(Packet *packet) {
	num300 = read_u16(packet);
	num100 = read_u16(packet);
	num50 = read_u16(packet);
	num_geki = read_u16(packet);
	num_katu = read_u16(packet);
	num_miss = read_u16(packet);
	score = static_cast<int32_t>(read_u32(packet));
	combo = read_u16(packet);
	max_combo = read_u16(packet);
	perfect = read_u8(packet);
	hp = read_u8(packet);
	tag = read_u8(packet);
	score_v2 = read_u8(packet);
	if (score_v2 != 0) {
		combo_portion = read_f64(packet);
		bonus_portion = read_f64(packet);
	}
}

void ScoreFrame::write(Packet *packet) const {
	write_u32(packet, static_cast<uint32_t>(time));
	write_u8(packet, slot);
	// The list order is the wire order and must match the first six reads in read_totals.
	for (uint16_t count : {num300, num100, num50, num_geki, num_katu, num_miss}) write_u16(packet, count);
	write_u32(packet, static_cast<uint32_t>(score));
	write_u16(packet, combo);
	write_u16(packet, max_combo);
	write_u8(packet, perfect);
	write_u8(packet, hp);
	write_u8(packet, tag);
	write_u8(packet, score_v2);
}

// Does not consult the frame's slot; the caller picks the target.
void ScoreFrame::apply_to(RoomSlot &target) const {
	target.frame_time = time;
	target.num300 = num300;
	target.num100 = num100;
	target.num50 = num50;
	target.num_geki = num_geki;
	target.num_katu = num_katu;
	target.num_miss = num_miss;
	target.score = score;
	target.combo = combo;
	target.max_combo = max_combo;
	target.perfect = perfect;
	target.hp = hp;
	target.tag = tag;
	// Otherwise the target keeps its earlier portions.
	if (score_v2 != 0) {
		target.combo_portion = combo_portion;
		target.bonus_portion = bonus_portion;
	}
}
