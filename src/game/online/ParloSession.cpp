// The online client's state while no client exists yet: logged out, no room, nothing to send.
#include "online/ParloSession.h"

#include "data/Packet.h"

ParloSession parlo;

void Room::pack(Packet *packet) const { (void)packet; }

uint8_t Room::nb_occupied_slots() const {
	uint8_t count = 0;
	for (const Slot &slot : slots)
		if (slot.player_id != 0) count++;
	return count;
}

void start_networking_thread() {}
void reconnect() {}
void disconnect() {}
void receive_packets() {}
void receive_api_responses() {}
void send_packet(Packet &packet) {
	if (!parlo.is_online()) return;
	const uint32_t length = packet.pos;
	const uint8_t header[7] = {static_cast<uint8_t>(packet.id & 0xff), static_cast<uint8_t>(packet.id >> 8), 0,
	                           static_cast<uint8_t>(length & 0xff), static_cast<uint8_t>((length >> 8) & 0xff),
	                           static_cast<uint8_t>((length >> 16) & 0xff), static_cast<uint8_t>(length >> 24)};
	parlo.outgoing.insert(parlo.outgoing.end(), header, header + 7);
	if (length > 0 && packet.memory != nullptr) parlo.outgoing.insert(parlo.outgoing.end(), packet.memory, packet.memory + length);
}
