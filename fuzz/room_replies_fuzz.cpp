// Fuzz target: what the server says about a match and its beatmap, as the room reads it. The first
// byte picks the input: even, a score frame of another player (time, slot, the totals, the
// ScoreV2 portions after a set byte); odd, the reply of a beatmap-set search.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/Packet.h"
#include "online/ParloSession.h"
#include "online/RovaRoom.h"
#include "support/FuzzSupport.h"

namespace {

void scoreFrame(const uint8_t *data, size_t size) {
	Packet packet;
	packet.size = static_cast<uint32_t>(size);
	packet.memory = static_cast<uint8_t *>(std::malloc(size + 1));
	if (size > 0) std::memcpy(packet.memory, data, size);

	ScoreFrame frame;
	frame.time = static_cast<int32_t>(read_u32(&packet));
	frame.slot = read_u8(&packet);
	frame.read_totals(&packet);
	FUZZ_CHECK(packet.pos <= packet.size + 1);
	// Without the byte the portions are never read.
	if (frame.score_v2 == 0) FUZZ_CHECK(frame.combo_portion == 0.0 && frame.bonus_portion == 0.0);

	RoomSlot slot;
	slot.combo_portion = 1.5;
	frame.apply_to(slot);
	FUZZ_CHECK(slot.score == frame.score && slot.hp == frame.hp);
	FUZZ_CHECK(frame.score_v2 != 0 || slot.combo_portion == 1.5);
	std::free(packet.memory);
}

void searchReply(const uint8_t *data, size_t size) {
	const std::string_view reply(reinterpret_cast<const char *>(data), size);
	uint32_t setId = 0;
	const bool found = beatmapset_id_from_search_reply(reply, setId);

	// Eight fields need seven separators between them; fewer fields name no set.
	size_t fields = 0;
	bool inField = false;
	for (char c : reply) {
		if (c != '|' && !inField) fields++;
		inField = c != '|';
	}
	FUZZ_CHECK(found == (fields >= 8));
	if (found) FUZZ_CHECK(std::count(reply.begin(), reply.end(), '|') >= 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0) return 0;
	if (data[0] % 2 == 0)
		scoreFrame(data + 1, size - 1);
	else
		searchReply(data + 1, size - 1);
	return 0;
}
