// The replay of a stored score: where it lies, loading it into the record, watching it (fetching
// it from the server first when it is not on disk), and storing a downloaded one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/RovaDatabase.h"
#include "play/RovaReplayFile.h"

namespace RovaReplayFile {

// The main client's replay file of a score: "<rova_folder>/Data/r/<md5>-<ticks>.rvr"; empty
// unless the score has a legacy replay time and its beatmap MD5 is 32 lower-case hex digits.
std::string getLegacyReplayPath(const RovaDatabase::Score &score);

// Fills the score's frames from disk: the legacy file when the score has a legacy replay time,
// else the own file. False when the file cannot be read; true otherwise, even with no frames.
// The frames are copied into the library's own record of that score too (`database` may be
// null; the one-argument form uses the application's library).
bool loadReplayForScore(RovaDatabase::Score &score, RovaDatabase *database);
bool loadReplayForScore(RovaDatabase::Score &score);

// Watches a stored score: loads its replay (or asks the server for it), selects its beatmap
// without playing and starts the replay.
void loadAndWatch(RovaDatabase::Score &score);

// The request path of a score's replay download, user name and password hash escaped; empty when
// they could not be.
std::string getReplayRequestPath(const std::string &userName, const char *passwordMD5, uint64_t onlineScoreID);

// The download of a score's replay arrived: stored at the score's own path, then watched. A write
// that fails shows "Failed to save replay"; false then.
bool onReplayDownloaded(RovaDatabase::Score &score, const std::vector<uint8_t> &bytes);

}  // namespace RovaReplayFile
