// The web API's two hot spots: reading a leaderboard reply of 1,000 score lines into records,
// and encrypting a 4 KiB submission field (key schedule, padding and CBC over 129 blocks).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "online/ParloCipher.h"
#include "online/ParloWebApi.h"

namespace {

// The reply opens with one header line and four empty lines, then carries one 15-field row per
// score. Scores fall by 37 a row, from 9000000 to 8963037 at row 999, so the rows are in
// descending order and every score keeps seven digits.
std::string leaderboardReply(int lines) {
	std::string reply = "2|4242|0|0|1\n\n\n\n\n";
	for (int i = 0; i < lines; i++)
		reply += std::to_string(100000 + i) + "|player" + std::to_string(i) + "|" + std::to_string(9000000 - i * 37) +
		         "|512|3|21|880|2|17|140|0|72|" + std::to_string(5000 + i) + "|1|1700000000\n";
	return reply;
}

void BM_ParseLeaderboard1000(benchmark::State &state) {
	const std::string reply = leaderboardReply(1000);
	const Md5HexDigest md5("0123456789abcdef0123456789abcdef");
	for (auto _ : state) {
		// The records are built and destroyed inside the loop, so their allocation and release are
		// part of the time.
		LeaderboardReply parsed = parse_leaderboard(reply, md5);
		benchmark::DoNotOptimize(parsed.scores.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ParseLeaderboard1000)->Unit(benchmark::kMicrosecond);

void BM_EncryptScoreField4KiB(benchmark::State &state) {
	// 4096 bytes fill 128 blocks of 32 exactly, so the padding adds a whole block, which makes
	// 129.
	const std::vector<uint8_t> field(4096, 'x');
	uint8_t key[32], iv[32];
	for (int i = 0; i < 32; i++) key[i] = static_cast<uint8_t>(i * 7), iv[i] = static_cast<uint8_t>(255 - i);
	for (auto _ : state) {
		std::vector<uint8_t> cipher = encrypt_score_field(key, iv, field.data(), field.size());
		benchmark::DoNotOptimize(cipher.data());
	}
	// Counts the plaintext, not the longer padded output.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_EncryptScoreField4KiB)->Unit(benchmark::kMicrosecond);

}  // namespace
