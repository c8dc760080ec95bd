// The web API's request queue, its transfers and the dispatch of its replies.
//
// Locks: `api_request_lock` guards the queue of requests, `api_response_lock` the queue of
// replies. The networking thread never holds both; the main thread holds the reply lock while
// handlers run and may take the request lock inside it (a handler that queues a request).
#include "online/ParloWebApi.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "ConVar.h"
#include "Engine.h"
#include "online/ParloEvents.h"
#include "online/ParloSession.h"

extern ConVar mp_connect_timeout;
extern ConVar mp_transfer_timeout;

namespace {

// A replay or a leaderboard of a few thousand lines stays far below this.
constexpr size_t MAX_API_REPLY_SIZE = 32 * 1024 * 1024;

std::mutex api_request_lock;
std::deque<APIRequest> api_requests;
std::mutex api_response_lock;
std::vector<APIResponse> api_responses;

// Whether a queued request gives way to the newer one.
bool replaced_by(const APIRequest &queued, const APIRequest &newer) {
	if (queued.type != newer.type) return false;
	switch (newer.type) {
		case SUBMIT_SCORE: return false;
		case MARK_AS_READ: return queued.path == newer.path;
		default: return true;
	}
}

void save_replay(const APIResponse &response) {
	const RovaDatabase::Score *score = std::any_cast<RovaDatabase::Score>(&response.extra);
	if (score == nullptr) return;
	ParloEvents &screens = parlo_events_or_none();
	if (!response.ok || response.status != 200 || response.body.empty()) {
		screens.addNotification(EngineString("Failed to download replay"));
		return;
	}
	const std::string path = RovaDatabase::getReplayPath(score->server, score->unixTimestamp);
	const std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
	if (!RovaDatabase::writeReplay(path, bytes)) {
		screens.addNotification(EngineString("Failed to save replay"));
		return;
	}
	screens.watchReplay(*score);
}

void handle_submission_result(const APIResponse &response) {
	if (!response.ok) {
		Engine::debugLog("Score submit failed: %s\n", response.error.c_str());
		return;
	}
	Engine::debugLog("Score submit result: %s\n", response.body.c_str());
	ParloEvents &screens = parlo_events_or_none();
	screens.clearOnlineScores();
	screens.rebuildScoreButtons();
}

}  // namespace

void send_api_request(APIRequest request) {
	if (parlo.user_id <= 0) {
		Engine::debugLog("Cannot send API request of type %d since we are not logged in.\n", request.type);
		return;
	}
	// The server name changes only on the main thread, so the networking thread never reads it.
	request.host = parlo_web_host();
	std::lock_guard<std::mutex> lock(api_request_lock);
	const auto gone = std::remove_if(api_requests.begin(), api_requests.end(), [&](const APIRequest &queued) { return replaced_by(queued, request); });
	api_requests.erase(gone, api_requests.end());
	api_requests.push_back(std::move(request));
}

void perform_next_api_request(const std::atomic<bool> *cancel) {
	APIRequest request;
	{
		std::lock_guard<std::mutex> lock(api_request_lock);
		if (api_requests.empty()) return;
		request = std::move(api_requests.front());
		api_requests.pop_front();
	}

	CurlTransfer::Request transfer;
	transfer.url = "https://" + request.host + request.path;
	transfer.httpsOnly = true;
	transfer.form = std::move(request.mime);
	if (request.type == SUBMIT_SCORE) transfer.headers.push_back("token: " + parlo_login_reason());
	transfer.timeout = mp_transfer_timeout.getInt();
	transfer.connectTimeout = std::min(transfer.timeout, mp_connect_timeout.getInt());
	transfer.maxBytes = MAX_API_REPLY_SIZE;
	transfer.cancel = cancel;
	const CurlTransfer::Result result = CurlTransfer::perform(transfer);
	if (result.cancelled) return;

	APIResponse response;
	response.type = request.type;
	response.extra = std::move(request.extra);
	response.extra_int = request.extra_int;
	response.ok = result.started && result.code == 0 && !result.tooLarge;
	response.status = response.ok ? result.status : 0;
	if (response.ok)
		response.body = result.body;
	else
		response.error = !result.started ? "no transfer handle" : (result.tooLarge ? "reply too large" : result.error);

	std::lock_guard<std::mutex> lock(api_response_lock);
	api_responses.push_back(std::move(response));
}

void receive_api_responses() {
	std::lock_guard<std::mutex> lock(api_response_lock);
	// A handler may queue a request but never a reply, so the list stays put while it runs.
	for (APIResponse &response : api_responses) handle_api_response(response);
	api_responses.clear();
}

void handle_api_response(APIResponse &response) {
	switch (response.type & 0xffff) {
		case GET_BEATMAPSET_INFO:
			if (response.ok) parlo_events_or_none().onBeatmapsetInfo(response.body, response.extra_int);
			break;
		case GET_MAP_LEADERBOARD: handle_leaderboard_response(response); break;
		case GET_REPLAY: save_replay(response); break;
		case MARK_AS_READ: break;
		case SUBMIT_SCORE: handle_submission_result(response); break;
		default: Engine::debugLog("No handler for API response type %d!\n", response.type); break;
	}
}

std::vector<std::pair<int32_t, std::string>> queued_api_requests() {
	std::lock_guard<std::mutex> lock(api_request_lock);
	std::vector<std::pair<int32_t, std::string>> queued;
	for (const APIRequest &request : api_requests) queued.emplace_back(request.type, request.path);
	return queued;
}

void clear_api_queues() {
	{
		std::lock_guard<std::mutex> lock(api_request_lock);
		api_requests.clear();
	}
	std::lock_guard<std::mutex> lock(api_response_lock);
	api_responses.clear();
}

bool escape_credentials(const std::string &userName, const std::string &passwordMD5, std::string &user, std::string &digest) {
	return CurlTransfer::escape(userName, user) && CurlTransfer::escape(passwordMD5, digest);
}
