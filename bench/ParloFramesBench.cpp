// The online client's reply path: splitting a reply of 10,000 small frames into packets and
// handling each (no screens), beside copying the same bytes once. The bytes-per-second figures
// of the two give the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/Packet.h"
#include "online/ParloSession.h"

namespace {

constexpr int NUM_FRAMES = 10000;

// Small packets a busy lobby sends: spectator notes, ignored words and silences, each a 32-bit
// payload, and an empty one now and then.
std::vector<uint8_t> replyOfSmallFrames() {
	std::vector<uint8_t> body;
	const uint16_t ids[] = {42, 43, 71, 8, 50};
	for (int i = 0; i < NUM_FRAMES; i++) {
		const uint16_t id = ids[i % 5];
		const uint8_t payload[4] = {static_cast<uint8_t>(i), 0, 0, 0};
		append_frame(body, id, payload, id == 8 || id == 50 ? 0 : 4);
	}
	return body;
}

void BM_ParloSplitAndDispatch(benchmark::State &state) {
	const std::vector<uint8_t> body = replyOfSmallFrames();
	std::vector<Packet> packets;
	packets.reserve(NUM_FRAMES);
	for (auto _ : state) {
		packets.clear();
		split_frames(body.data(), body.size(), packets);
		for (Packet &packet : packets) {
			handle_packet(&packet);
			free(packet.memory);
		}
		benchmark::DoNotOptimize(packets.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParloSplitAndDispatch);

void BM_ParloCopyReplyBytes(benchmark::State &state) {
	const std::vector<uint8_t> body = replyOfSmallFrames();
	for (auto _ : state) {
		uint8_t *copy = static_cast<uint8_t *>(malloc(body.size()));
		memcpy(copy, body.data(), body.size());
		benchmark::DoNotOptimize(copy);
		free(copy);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParloCopyReplyBytes);

}  // namespace
