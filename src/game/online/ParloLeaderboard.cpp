// Online leaderboards: the request of a difficulty's list and the reader of the server's reply.
//
// The reply is text: a header line whose second field is the beatmap id, four lines the client
// does not use, then one score per line of "|"-separated fields.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "Engine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "online/RovaUsers.h"

namespace {

// Splits at "|" into at most `limit` fields; runs of separators count as one, so empty fields do
// not exist.
size_t fields_of(std::string_view line, std::string_view *fields, size_t limit) {
	// "a||b" yields "a" and "b"; with a limit of 2, "1|2|3" yields "1" and "2" and the rest is
	// ignored. The views point into the line, so they live no longer than its text.
	size_t count = 0, start = 0;
	while (start < line.size() && count < limit) {
		const size_t end = line.find('|', start);
		const size_t stop = end == std::string_view::npos ? line.size() : end;
		if (stop > start) fields[count++] = line.substr(start, stop - start);
		if (end == std::string_view::npos) break;
		start = end + 1;
	}
	return count;
}

// The leading decimal digits as an unsigned number, 0 without any; a value past the type's range
// reads as its largest.
uint64_t u64(std::string_view text) {
	size_t at = 0;
	while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at++;
	// from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by hand.
	// A minus sign stops an unsigned parse at once, so "-5" reads as 0.
	if (at < text.size() && text[at] == '+') at++;
	uint64_t value = 0;
	const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
	(void)end;
	return error == std::errc::result_out_of_range ? UINT64_MAX : value;
}
// Keeps the low 32 bits rather than clamping: 4294967297 becomes 1.
uint32_t u32(std::string_view text) { return static_cast<uint32_t>(u64(text)); }
// Goes through the unsigned value, so 4294967295 becomes -1.
int i32(std::string_view text) { return static_cast<int>(u32(text)); }

}  // namespace

// Builds the request path for one difficulty with the player's credentials in it. It returns false
// when a part can't be escaped, and path is then left as it was.
bool leaderboard_path(const RovaDatabaseBeatmap *difficulty, uint32_t modFlags, std::string &path) {
	const std::string &filePath = difficulty->filePath;
	const size_t slash = filePath.rfind('/');
	const std::string fileName = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
	std::string md5, file, user, digest;
	if (!CurlTransfer::escape(std::string(difficulty->md5hash.hash), md5) || !CurlTransfer::escape(fileName, file) ||
	    !escape_credentials(parlo.username.toUtf8(), parlo.password_md5, user, digest))
		return false;
	path = "/web/rova-rvz2-getscores.php?s=0&vv=4&v=1";
	path += "&c=" + md5;
	path += "&f=" + file;
	// The mask is sent as a signed number, so with bit 31 alone set it appears as -2147483648.
	path += "&m=0&i=" + std::to_string(difficulty->beatmapSetID) + "&mods=" + std::to_string(static_cast<int32_t>(modFlags));
	path += "&h=&a=0&us=" + user + "&ha=" + digest;
	return true;
}

void fetch_online_scores(const RovaDatabaseBeatmap *difficulty) {
	if (difficulty == nullptr) return;
	APIRequest request;
	if (!leaderboard_path(difficulty, parlo_events_or_none().getModFlags(), request.path)) {
		Engine::debugLog("Failed to encode map filename!\n");
		return;
	}
	request.type = GET_MAP_LEADERBOARD;
	// The MD5 travels with the request and tells handle_leaderboard_response which list the reply
	// belongs to. It must stay a std::string, the type the handler casts to.
	request.extra = std::string(difficulty->md5hash.hash);
	send_api_request(std::move(request));
}

// Resets the score and fills it from as many fields as the line has; the others keep their
// defaults. Returns true only when all fifteen are present.
bool parse_score_line(RovaDatabase::Score &score, std::string_view line) {
	score = RovaDatabase::Score();
	score.isLegacyScore = true;
	score.isImportedLegacyScore = true;
	score.grade = 9;
	score.speedMultiplier = 1.0f;
	score.server = parlo.server.toUtf8();

	std::string_view f[15];
	const size_t n = fields_of(line, f, 15);
	if (n > 0) score.onlineScoreID = u64(f[0]);
	if (n > 1) score.playerName = std::string(f[1]);
	if (n > 2) score.score = u64(f[2]);
	if (n > 3) score.comboMax = i32(f[3]);
	if (n > 4) score.num50s = i32(f[4]);
	if (n > 5) score.num100s = i32(f[5]);
	if (n > 6) score.num300s = i32(f[6]);
	if (n > 7) score.numMisses = i32(f[7]);
	if (n > 8) score.numKatus = i32(f[8]);
	if (n > 9) score.numGekis = i32(f[9]);
	if (n > 10) score.perfect = u32(f[10]) == 1;
	if (n > 11) score.modsLegacy = u32(f[11]);
	if (n > 12) score.playerId = i32(f[12]);
	if (n > 13) score.hasReplay = u32(f[13]) != 0;
	if (n > 14) score.unixTimestamp = u64(f[14]);
	if (n < 15) return false;

	// Only a complete line reaches the user table. There the name is replaced if it differs, and
	// the privilege bit is added without clearing the others.
	UserInfo *user = get_user_info(static_cast<uint32_t>(score.playerId));
	if (std::string_view(user->name.toUtf8()) != score.playerName) user->name = EngineString(score.playerName.c_str());
	user->privileges |= 0x01;
	return true;
}

LeaderboardReply parse_leaderboard(const std::string &reply, const Md5HexDigest &md5) {
	LeaderboardReply result;
	const std::string_view text(reply);
	const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
	// Only a sizing hint: seven newlines with an unterminated last line make eight lines, of which
	// three are scores.
	result.scores.reserve(lines > 5 ? lines - 4 : 0);
	size_t start = 0;
	int lineNumber = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string_view::npos) end = text.size();
		const std::string_view line = text.substr(start, end - start);
		// For a last line without a newline this lands past the end of the text, which ends the
		// loop.
		start = end + 1;
		lineNumber++;
		if (lineNumber == 1) {
			std::string_view header[2];
			if (fields_of(line, header, 2) > 1) result.beatmap_id = u32(header[1]);
			continue;
		}
		if (lineNumber <= 5 || line.empty()) continue;
		RovaDatabase::Score score;
		parse_score_line(score, line);
		// Set after parsing, because parse_score_line starts by resetting the whole score.
		score.md5hash = md5;
		result.scores.push_back(std::move(score));
	}
	return result;
}

void handle_leaderboard_response(const APIResponse &response) {
	// A failed transfer leaves the list uncached, so the next rebuild asks again.
	if (!response.ok) return;
	// The pointer form of any_cast gives null on a type mismatch instead of throwing.
	const std::string *md5 = std::any_cast<std::string>(&response.extra);
	if (md5 == nullptr) return;
	ParloEvents &screens = parlo_events_or_none();
	// During play the reply is dropped entirely, so nothing is cached or rebuilt under a running
	// game.
	if (screens.isInPlayMode()) return;

	const Md5HexDigest digest(md5->c_str());
	LeaderboardReply reply = parse_leaderboard(response.body, digest);
	Engine::debugLog("Received online leaderbord for Beatmap ID %u\n", reply.beatmap_id);
	// The list is stored first, since the rebuild reads its scores from that cache.
	screens.setOnlineScores(digest, std::move(reply.scores));
	screens.rebuildScoreButtons();
}
