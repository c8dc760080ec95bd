// What the server has told the client about other players, one record per user id, and the
// avatar files cached under "./avatars/<server>/<user id>". Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "EngineString.h"

struct UserInfo {
	uint32_t user_id = 0;
	bool is_friend = false;
	EngineString name;
	uint8_t utc_offset = 0;
	uint8_t country = 0;
	uint8_t privileges = 0;
	float longitude = 0.0f;
	float latitude = 0.0f;
	int32_t global_rank = 0;
	int32_t action = 7;
	int32_t mode = 0;
	EngineString status_text{"Loading..."};
	EngineString beatmap_md5;
	int32_t beatmap_id = 0;
	uint32_t mods = 0;
	uint64_t total_score = 0;
	uint64_t ranked_score = 0;
	int32_t play_count = 0;
	uint16_t pp = 0;
	float accuracy = 0.0f;
};

// The user's record, made with the defaults ("User #<id>", "Loading...", action 7) on first use.
// Records live for the whole run; the pointer stays valid.
UserInfo *get_user_info(uint32_t userId);

// "./avatars/<server as a safe folder name>/<user id>".
std::string avatar_path(int32_t userId);

// Called once per frame by an avatar without an image: fetches the user's picture from the
// avatar host. True once the file has been written. Id 0 and ids that failed before never
// download; a failed transfer, a status other than 200 or a failed write puts the id on the
// failed list for the rest of the run.
bool download_avatar(int32_t userId);
// Whether the id is on the failed list, for tests.
bool avatar_download_failed(int32_t userId);
