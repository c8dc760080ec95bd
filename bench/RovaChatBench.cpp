// The chat's two heavy frames: one server reply carrying 1,000 messages for one channel (each
// stored and laid out as it arrives), and laying a full channel (100 messages of two lines) out
// again after a resize. Each iteration is one frame's work.
#include <benchmark/benchmark.h>

#include <string>

#include "Rova.h"
#include "online/RovaChat.h"
#include "support/RovaTestSupport.h"

namespace {

ChatMessage message(int i) {
	ChatMessage m;
	m.time = 1700000000 + i;
	m.author_id = 5 + i % 7;
	m.author_name = EngineString::format("player%d", i % 7);
	m.text = EngineString::format("message %d: a line of ordinary chat that is long enough to wrap once on a narrow strip of the screen", i);
	return m;
}

void BM_ChatReplyOfThousandMessages(benchmark::State &state) {
	RovaHeadless game;
	RovaChat *chat = game.app != nullptr ? game.app->getChat() : nullptr;
	if (chat == nullptr) {
		state.SkipWithError("no chat");
		return;
	}
	for (auto _ : state) {
		state.PauseTiming();
		chat->removeAllChannels();
		chat->addChannel("#rova");
		state.ResumeTiming();
		for (int i = 0; i < 1000; i++) chat->addMessage("#rova", message(i));
	}
}
BENCHMARK(BM_ChatReplyOfThousandMessages)->Unit(benchmark::kMillisecond);

void BM_ChatRelayoutOfAFullChannel(benchmark::State &state) {
	RovaHeadless game;
	RovaChat *chat = game.app != nullptr ? game.app->getChat() : nullptr;
	if (chat == nullptr) {
		state.SkipWithError("no chat");
		return;
	}
	chat->addChannel("#rova");
	for (int i = 0; i < 100; i++) chat->addMessage("#rova", message(i));
	bool wide = false;
	for (auto _ : state) {
		wide = !wide;
		chat->updateLayout(wide ? Vector2(1920, 1080) : Vector2(1280, 720));
	}
}
BENCHMARK(BM_ChatRelayoutOfAFullChannel)->Unit(benchmark::kMillisecond);

}  // namespace
