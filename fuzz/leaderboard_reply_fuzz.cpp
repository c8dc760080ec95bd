// Fuzz target: a leaderboard reply of any bytes read into score records, as the online client
// reads the server's answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/ParloWebApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string reply(reinterpret_cast<const char *>(data), size);
	const Md5HexDigest md5("0123456789abcdef0123456789abcdef");
	const LeaderboardReply parsed = parse_leaderboard(reply, md5);
	// Never more records than lines.
	size_t lines = 1;
	for (char c : reply) lines += c == '\n';
	if (parsed.scores.size() > lines) std::abort();
	for (const RovaDatabase::Score &score : parsed.scores)
		if (!(score.md5hash == md5) || score.grade != 9) std::abort();
	return 0;
}
