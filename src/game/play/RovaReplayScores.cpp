// The replay of a stored score: finding and reading its file, watching it, and asking the server
// for it when it is not on disk.
//
// Paths come from the score record, whose fields come from files and servers: the own path goes
// through the library's one path function (the server as a single safe name), the legacy path
// takes only a well-formed MD5, and files are read through the engine's `File` with its size limit.
#include "play/RovaReplayScores.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "ConVar.h"
#include "Engine.h"
#include "File.h"
#include "Rova.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "play/RovaBeatmap.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"

namespace RovaReplayFile {

namespace {

constexpr Color WHITE = 0xffffffff;

void notify(const EngineString &text) {
	if (rova != nullptr && rova->getNotificationOverlay() != nullptr) rova->getNotificationOverlay()->addNotification(text, WHITE, false, -1.0f);
}

RovaDatabase *appDatabase() {
	if (rova == nullptr || rova->getSongBrowser() == nullptr) return nullptr;
	return rova->getSongBrowser()->getDatabase();
}

bool isLowerHexMD5(const std::string &text) {
	return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The whole file through the engine's reader; false when it cannot be read.
bool readWholeFile(const std::string &path, std::vector<uint8_t> &bytes) {
	if (path.empty()) return false;
	File file(path, File::TYPE::READ);
	if (!file.canRead()) return false;
	const unsigned char *data = file.readFile();
	const size_t size = file.getFileSize();
	if (data == nullptr || size > static_cast<size_t>(INT32_MAX)) return false;
	bytes.assign(data, data + size);
	return true;
}

}  // namespace

std::string getLegacyReplayPath(const RovaDatabase::Score &score) {
	if (score.legacyReplayTimestamp == 0) return {};
	const std::string md5(score.md5hash.hash, strnlen(score.md5hash.hash, 32));
	if (!isLowerHexMD5(md5)) return {};
	const ConVar *folder = convar != nullptr ? convar->getConVarByName("rova_folder", false) : nullptr;
	const std::string base = folder != nullptr ? folder->getString().toUtf8() : "";
	const std::string path = base + "/Data/r/" + md5 + "-" + std::to_string(score.legacyReplayTimestamp) + ".rvr";
	// The main client's file system ignores case, so its folders may be named in any case.
	const std::string existing = File::findPathIgnoringCase(path);
	return existing.empty() ? path : existing;
}

bool loadReplayForScore(RovaDatabase::Score &score, RovaDatabase *database) {
	std::vector<uint8_t> bytes;
	if (score.legacyReplayTimestamp != 0) {
		if (!readWholeFile(getLegacyReplayPath(score), bytes)) return false;
		score.replay = readLegacyReplay(bytes.data(), static_cast<int>(bytes.size())).frames;
	} else {
		if (!readWholeFile(RovaDatabase::getReplayPath(score.server, score.unixTimestamp), bytes)) return false;
		score.replay = decompressFrames(bytes.data(), static_cast<int>(bytes.size()));
	}

	// The library's record keeps the frames too, so the next watch needs no file.
	if (database != nullptr) {
		auto &scores = database->getScores();
		const auto list = scores.find(score.md5hash);
		if (list != scores.end()) {
			for (RovaDatabase::Score &stored : list->second) {
				if (stored.unixTimestamp != score.unixTimestamp || &stored == &score) continue;
				stored.replay = score.replay;
				break;
			}
		}
	}
	return true;
}

bool loadReplayForScore(RovaDatabase::Score &score) { return loadReplayForScore(score, appDatabase()); }

std::string getReplayRequestPath(const std::string &userName, const char *passwordMD5, uint64_t onlineScoreID) {
	std::string user, digest;
	if (!escape_credentials(userName, passwordMD5 != nullptr ? passwordMD5 : "", user, digest)) return {};
	return "/web/rova-getreplay.php?u=" + user + "&h=" + digest + "&m=0&c=" + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(onlineScoreID)));
}

void loadAndWatch(RovaDatabase::Score &score) {
	if (score.replay.empty()) {
		if (!loadReplayForScore(score)) {
			const std::string connected = parlo.server.toUtf8();
			if (score.server != connected) {
				notify(EngineString::format("Please connect to %s to view this replay!", score.server.c_str()));
				return;
			}
			APIRequest request;
			request.type = GET_REPLAY;
			request.path = getReplayRequestPath(parlo.username.toUtf8(), parlo.password_md5, score.onlineScoreID);
			if (request.path.empty()) {
				Engine::debugLog("Failed to encode the replay request!\n");
				notify("Failed to load replay");
				return;
			}
			request.extra = RovaDatabase::Score(score);
			send_api_request(std::move(request));
			notify("Downloading replay...");
			return;
		}
		if (score.replay.empty()) {
			notify("Failed to load replay");
			return;
		}
	}

	RovaDatabase *database = appDatabase();
	RovaDatabaseBeatmap *difficulty = database != nullptr ? database->getBeatmapDifficulty(score.md5hash) : nullptr;
	if (difficulty == nullptr) {
		notify("Missing beatmap for this replay");
		return;
	}
	RovaSongBrowser *browser = rova->getSongBrowser();
	browser->onDifficultySelected(difficulty, false);
	if (RovaBeatmap *beatmap = rova->getSelectedBeatmap()) beatmap->watch(RovaDatabase::Score(score), 0.0);
}

bool onReplayDownloaded(RovaDatabase::Score &score, const std::vector<uint8_t> &bytes) {
	if (!RovaDatabase::writeReplay(RovaDatabase::getReplayPath(score.server, score.unixTimestamp), bytes)) {
		notify("Failed to save replay");
		return false;
	}
	loadAndWatch(score);
	return true;
}

}  // namespace RovaReplayFile
