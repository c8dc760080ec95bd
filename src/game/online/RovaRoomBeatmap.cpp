// The room's beatmap: looked up by MD5 in the local library and selected for the match, or, when
// it is missing, its set asked of the server's web API, downloaded from the beatmap mirror, added
// to the library and looked up again. The settings panel's map title tells how far that got, and
// the start button stays loading until the beatmap is selected.
//
// The room's beatmap id 0 means no beatmap (also set here to end the attempts after a failure),
// -1 that the host is picking one.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUILabel.h"
#include "online/ParloSession.h"
#include "online/ParloWebApi.h"
#include "online/RovaDownloads.h"
#include "online/RovaRoom.h"
#include "play/RovaBeatmap.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaRankingScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUIButton.h"

bool beatmapset_id_from_search_reply(std::string_view reply, uint32_t &setId) {
	// Fields split the way strtok splits them: a run of separators is one, and empty fields do
	// not count.
	int field = 0;
	size_t at = 0;
	std::string_view eighth;
	bool found = false;
	while (at < reply.size()) {
		while (at < reply.size() && reply[at] == '|') at++;
		if (at >= reply.size()) break;
		const size_t end = std::min(reply.find('|', at), reply.size());
		if (++field == 8) {
			eighth = reply.substr(at, end - at);
			found = true;
			break;
		}
		at = end;
	}
	if (!found) return false;

	// Its leading decimal digits (after blanks); none read as 0. A number beyond 32 bits names no
	// set this client could ask for, so it counts as none rather than as its low bits.
	size_t i = 0;
	while (i < eighth.size() && (eighth[i] == ' ' || eighth[i] == '\t' || eighth[i] == '\n' || eighth[i] == '\r')) i++;
	uint64_t value = 0;
	for (; i < eighth.size() && eighth[i] >= '0' && eighth[i] <= '9'; i++) {
		value = value * 10 + static_cast<uint64_t>(eighth[i] - '0');
		if (value > std::numeric_limits<uint32_t>::max()) {
			value = 0;
			break;
		}
	}
	setId = static_cast<uint32_t>(value);
	return true;
}

bool beatmapset_search_path(int32_t beatmapId, const std::string &userName, const std::string &passwordMD5, std::string &path) {
	std::string user, digest;
	if (!escape_credentials(userName, passwordMD5, user, digest)) return false;
	path = "/web/rova-search-set.php?b=" + std::to_string(beatmapId) + "&u=" + user + "&h=" + digest;
	return true;
}

void RovaRoom::setMapTitle(const EngineString &text) {
	if (CBaseUILabel *title = getMapTitle()) {
		title->setText(text);
		title->setSizeToContent(0, 0);
	}
}

void RovaRoom::setStartButtonLoading(bool loading) {
	if (RovaUIButton *start = getStartGameButton()) start->setLoading(loading);
}

void RovaRoom::onMapChange(bool download) {
	if (m_rova->getRankingScreen() != nullptr && m_rova->getRankingScreen()->isVisible()) return;

	const Room &room = parlo.room;
	engine->debugLog("Map changed to ID %d, MD5 %s: %s\n", room.beatmap_id, room.beatmap_md5.hash, room.beatmap_name.toUtf8());
	setStartButtonLoading(true);

	RovaSongBrowser *browser = m_rova->getSongBrowser();
	if (RovaBeatmap *selected = m_rova->getSelectedBeatmap()) {
		if (getPauseButton() != nullptr) getPauseButton()->setPaused(true);
		selected->deselect();
		if (browser != nullptr) {
			browser->setSelectedBeatmap(nullptr);
			browser->setSelectedDifficulty(nullptr);
		}
	}

	if (room.beatmap_id == 0) {
		setMapTitle(EngineString("(no map selected)"));
	} else {
		RovaDatabase *database = browser != nullptr ? browser->getDatabase() : nullptr;
		RovaDatabaseBeatmap *difficulty = database != nullptr ? database->getBeatmapDifficulty(room.beatmap_md5) : nullptr;
		if (difficulty != nullptr) {
			browser->onDifficultySelected(difficulty, false);
			setMapTitle(room.beatmap_name);
			const auto setLine = [this](int line, const EngineString &text) {
				if (CBaseUILabel *label = getMapLine(line)) {
					label->setText(text);
					label->setSizeToContent(0, 0);
				}
			};
			setLine(2, EngineString::format("AR: %.1f, CS: %.1f, HP: %.1f, OD: %.1f", difficulty->AR, difficulty->CS, difficulty->HP,
			                                difficulty->OD));
			setLine(3, EngineString::format("Length: %d seconds, BPM: %d (%d - %d)", static_cast<int>(difficulty->lengthMS / 1000),
			                                difficulty->mostCommonBPM, difficulty->minBPM, difficulty->maxBPM));
			setLine(1, EngineString::format("Star rating: %.2f*", difficulty->starsNoMod));
			setStartButtonLoading(false);
			send_empty_packet(MATCH_HAS_BEATMAP);
		} else if (download) {
			APIRequest request;
			request.type = GET_BEATMAPSET_INFO;
			request.extra_int = room.beatmap_id;
			if (beatmapset_search_path(room.beatmap_id, parlo.username.toUtf8(), parlo.password_md5, request.path))
				send_api_request(std::move(request));
			else
				engine->debugLog("RovaRoom: could not build the beatmap-set search for map ID %d\n", room.beatmap_id);
			setMapTitle(EngineString("Loading..."));
			send_empty_packet(MATCH_NO_BEATMAP);
		} else {
			setMapTitle(EngineString("Failed to load map. Is it for another game mode?"));
			parlo.room.beatmap_id = 0;
			send_empty_packet(MATCH_NO_BEATMAP);
		}
	}

	updateLayout(m_rova->getScreenSize());
}

void RovaRoom::onBeatmapsetInfo(const std::string &reply, uint32_t beatmapId) {
	if (reply.empty()) {
		m_beatmapSetIds[beatmapId] = 0;
		return;
	}
	uint32_t setId = 0;
	if (beatmapset_id_from_search_reply(reply, setId)) m_beatmapSetIds[beatmapId] = setId;
}

void RovaRoom::updateBeatmapDownload() {
	const int32_t beatmapId = parlo.room.beatmap_id;
	if (beatmapId == 0) return;
	if (beatmapId == -1) {
		setMapTitle(EngineString("Host is selecting a map..."));
		setStartButtonLoading(true);
		return;
	}

	const auto found = m_beatmapSetIds.find(static_cast<uint32_t>(beatmapId));
	if (found == m_beatmapSetIds.end()) return;  // the search has not answered yet
	const uint32_t setId = found->second;
	if (setId == 0) {
		setMapTitle(EngineString::format("Could not find beatmapset for map ID %d", beatmapId));
		setStartButtonLoading(true);
		return;
	}

	float progress = -1.0f;
	download_beatmapset(setId, &progress);
	if (progress == -1.0f) {
		setMapTitle(EngineString::format("Failed to download beatmapset %u :(", setId));
		setStartButtonLoading(true);
		parlo.room.beatmap_id = 0;
	} else if (progress >= 1.0f) {
		RovaSongBrowser *browser = m_rova->getSongBrowser();
		if (browser != nullptr && browser->getDatabase() != nullptr) {
			browser->getDatabase()->addBeatmap("./maps/" + std::to_string(setId) + "/");
			browser->resortBeatmaps();
		}
		engine->debugLog("Finished loading beatmapset %u.\n", setId);
		onMapChange(false);
	} else {
		setMapTitle(EngineString::format("Downloading... %.2f%%", progress * 100.0f));
		setStartButtonLoading(true);
	}
}
