// Laying the lobby out with 500 listed rooms: every room's entry is built again, as each room
// event does.
#include <benchmark/benchmark.h>

#include <memory>

#include "Rova.h"
#include "online/RovaLobby.h"
#include "support/RovaTestSupport.h"

namespace {

void BM_LobbyLayoutOf500Rooms(benchmark::State &state) {
	RovaHeadless game;
	RovaLobby *lobby = game.app != nullptr ? game.app->getLobby() : nullptr;
	if (lobby == nullptr) {
		state.SkipWithError("no lobby");
		return;
	}
	for (int i = 0; i < 500; i++) {
		auto room = std::make_unique<Room>();
		room->id = static_cast<uint16_t>(i + 1);
		room->name = EngineString::format("room number %d", i);
		room->has_password = i % 3 == 0;
		room->player_count = static_cast<uint8_t>(i % 16);
		room->open_slot_count = 16;
		lobby->addRoom(std::move(room));
	}
	for (auto _ : state) lobby->updateLayout(Vector2(1280, 720));
}
BENCHMARK(BM_LobbyLayoutOf500Rooms)->Unit(benchmark::kMillisecond);

}  // namespace
