// The server's web API beside the packet channel: leaderboards, score submission, replay
// downloads, beatmap-set lookups and marking chat channels read.
//
// The main thread queues requests; the networking thread performs one per turn and queues its
// reply, also a failed one; the main thread hands every reply to its handler once per update.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/RovaDatabase.h"
#include "platform/CurlTransfer.h"

class RovaDatabaseBeatmap;

enum APIRequestType : int32_t {
	GET_BEATMAPSET_INFO = 0,
	GET_MAP_LEADERBOARD = 1,
	GET_REPLAY = 2,
	MARK_AS_READ = 3,
	SUBMIT_SCORE = 4,
};

struct APIRequest {
	int32_t type = 0;
	// Path and query behind "https://" + the web host.
	std::string path;
	// The parts of a multipart POST; none makes the request a GET.
	std::vector<CurlTransfer::FormPart> mime;
	// The caller's data, handed back with the reply (a beatmap MD5 text, a score record).
	std::any extra;
	int32_t extra_int = 0;
	// The web host of the server at the time the request was queued (set by send_api_request).
	std::string host;
};

struct APIResponse {
	int32_t type = 0;
	bool ok = false;     // the transfer completed (whatever its HTTP status)
	long status = 0;     // the HTTP status; 0 when the transfer failed before one arrived
	std::string error;   // why the transfer failed
	std::string body;
	std::any extra;
	int32_t extra_int = 0;
};

// Main thread. Refused while logged out. A leaderboard, set lookup or replay request replaces
// the queued ones of its type; a mark-as-read replaces the one queued for the same channel; a
// submission never replaces another.
void send_api_request(APIRequest request);
// Main thread, once per update: every reply in arrival order to handle_api_response.
void receive_api_responses();
void handle_api_response(APIResponse &response);

// Networking thread: performs the oldest queued request, if any, and queues its reply. The cancel
// flag, when set, aborts the transfer.
void perform_next_api_request(const std::atomic<bool> *cancel = nullptr);
// The queued requests' types and paths in order, for tests.
std::vector<std::pair<int32_t, std::string>> queued_api_requests();
// Drops every queued request and reply (tests, shutdown).
void clear_api_queues();

// The player's name and password digest as query values, every request that names the player
// sends them; false when either could not be escaped.
bool escape_credentials(const std::string &userName, const std::string &passwordMD5, std::string &user, std::string &digest);

// ---- leaderboards ----------------------------------------------------------------------------------

// Queues the leaderboard request of a difficulty, for the mod selector's mods.
void fetch_online_scores(const RovaDatabaseBeatmap *difficulty);
// Its path and query; false when a value could not be escaped.
bool leaderboard_path(const RovaDatabaseBeatmap *difficulty, uint32_t modFlags, std::string &path);
// Fills a fresh record from one "|"-separated score line; true when all 15 fields were present.
bool parse_score_line(RovaDatabase::Score &score, std::string_view line);
// The beatmap id of the header and the score lines of a reply, in the server's order.
struct LeaderboardReply {
	uint32_t beatmap_id = 0;
	std::vector<RovaDatabase::Score> scores;
};
LeaderboardReply parse_leaderboard(const std::string &reply, const Md5HexDigest &md5);
void handle_leaderboard_response(const APIResponse &response);

// ---- score submission -----------------------------------------------------------------------------

constexpr int32_t SUBMIT_BUILD_NUMBER = 20240411;

// Builds the encrypted submission of a finished play and queues it; logs and sends nothing
// while the protocol constants are not set, without a random source or with a replay below
// 25 bytes.
void submit_score(const RovaDatabase::Score &score);
// The request submit_score queues; false (with its log line) when nothing may be sent.
bool build_submission(const RovaDatabase::Score &score, APIRequest &request);

// The pieces of a submission, exposed for tests.
const char *grade_letter(int grade);
// "%y%m%d%H%M%S" of the local time of the time stamp.
std::string submission_date(uint64_t unixTimestamp);
// The MD5 over the fields and the six protocol fragments.
std::string score_checksum(const RovaDatabase::Score &score, const std::string &playerName, const std::string &date,
                           const std::string &clientHashes, const std::string fragments[6]);
std::string score_text(const RovaDatabase::Score &score, const std::string &playerName, const std::string &checksum,
                       const std::string &date);
