// The web requests the game queues for the networking thread, and score submission.
// Stand-in until issue 57 builds the web API: a request made while logged out is logged and
// dropped as the real queue does, and nothing is ever sent or submitted.
#pragma once

#include <memory>
#include <string>

#include "Engine.h"
#include "data/RovaDatabase.h"
#include "online/ParloSession.h"

enum APIRequestType : int {
	GET_REPLAY = 2,
};

struct APIRequest {
	int type = 0;
	std::string path;  // appended to the server's web host; may carry credentials, so never logged
	std::unique_ptr<RovaDatabase::Score> score;  // the payload of a replay request
};

inline void send_api_request(APIRequest request) {
	if (!parlo.is_online()) {
		Engine::debugLog("Cannot send API request of type %d since we are not logged in.\n", request.type);
		return;
	}
}

// Sends a finished play with its replay to the server.
inline void submit_score(const RovaDatabase::Score &score) { (void)score; }
