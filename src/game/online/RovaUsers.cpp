// The user table and the avatar downloads.
#include "online/RovaUsers.h"

#include <sys/stat.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AtomicFile.h"
#include "Engine.h"
#include "data/RovaDatabase.h"
#include "online/ParloSession.h"
#include "online/RovaDownloads.h"

namespace {

// Each record has its own heap allocation. A rehash of the table moves only the owning pointers,
// which is why the addresses given out by get_user_info() stay valid.
std::unordered_map<uint32_t, std::unique_ptr<UserInfo>> users;
std::unordered_set<int32_t> failed_avatars;

// Makes one level only, so the parent has to exist: download_avatar() makes "./avatars" before the
// server's folder.
void make_folder(const std::string &path) {
	struct stat info;
	if (::stat(path.c_str(), &info) != 0) ::mkdir(path.c_str(), 0755);
}

}  // namespace

UserInfo *get_user_info(uint32_t userId) {
	auto found = users.find(userId);
	if (found != users.end()) return found->second.get();
	auto info = std::make_unique<UserInfo>();
	info->user_id = userId;
	info->name = EngineString::format("User #%u", userId);
	UserInfo *result = info.get();
	users.emplace(userId, std::move(info));
	return result;
}

std::string avatar_path(int32_t userId) {
	// The cast names the file by the unsigned value, so id -1 becomes "4294967295".
	return "./avatars/" + RovaDatabase::toReplayFolderName(parlo.server.toUtf8()) + "/" + std::to_string(static_cast<uint32_t>(userId));
}

bool avatar_download_failed(int32_t userId) { return failed_avatars.count(userId) != 0; }

bool download_avatar(int32_t userId) {
	if (userId == 0 || avatar_download_failed(userId)) return false;

	make_folder("./avatars");
	make_folder("./avatars/" + RovaDatabase::toReplayFolderName(parlo.server.toUtf8()));

	const std::string url = "https://" + parlo_avatar_host() + "/" + std::to_string(userId);
	float progress = 0.0f;
	int responseCode = 0;
	std::vector<uint8_t> data;
	// Progress, status and data start empty in each call, so a transfer that spans several frames
	// has to be remembered behind download().
	download(url, &progress, &data, &responseCode, MAX_AVATAR_BYTES);
	// Progress -1 marks a failed transfer. It is tested before the status, because a status of 0
	// otherwise means that the transfer is still running.
	if (progress == -1.0f) {
		failed_avatars.insert(userId);
		return false;
	}
	if (responseCode == 0) return false;  // still running
	if (responseCode != 200) {
		failed_avatars.insert(userId);
		return false;
	}
	if (!AtomicFile::replace(avatar_path(userId), data.data(), data.size())) {
		failed_avatars.insert(userId);
		return false;
	}
	return true;
}
