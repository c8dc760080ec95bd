// The room's beatmap: the set id read from the search reply, the escaped search request, a local
// beatmap selected and announced at once, a missing one searched for, and the download step from
// the set cache through the mirror into the library, with the map title of every state.
// They run on RoomGame, the LoggedInGame fixture with the game's own screens taking the packets.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RoomGame.h"
#include "gui/CBaseUILabel.h"
#include "online/ParloWebApi.h"
#include "online/RovaDownloads.h"
#include "play/RovaBeatmap.h"
#include "ui/RovaUIButton.h"

namespace {

class RovaRoomBeatmapTest : public RoomGame {
protected:
	void TearDown() override {
		clear_api_queues();
		shutdown_downloads();
		RoomGame::TearDown();
	}
	std::string title() { return room()->getMapTitle()->getText().toUtf8(); }
	bool loading() { return room()->getStartGameButton()->isLoading(); }
	// The room names a beatmap of this MD5 under the id.
	void roomNames(int32_t beatmapId, const Md5HexDigest &md5) {
		parlo.room.beatmap_id = beatmapId;
		parlo.room.beatmap_md5 = md5;
		parlo.room.beatmap_name = EngineString("Rova Test - Test [Test]");
	}
	// The paths of the set searches the server received.
	std::vector<std::string> searches() {
		std::vector<std::string> paths;
		for (const ParloTestServer::WebRequest &r : server->webRequests())
			if (r.path.rfind("/web/rova-search-set.php", 0) == 0) paths.push_back(r.path);
		return paths;
	}
	// The one frame's download step of the visible room.
	void downloadStep() { room()->updateBeatmapDownload(); }

	ScopedConVar mirrorHost{"beatmap_mirror", mirror()};
};

}  // namespace

TEST(BeatmapsetSearchReply, TheEighthNonEmptyFieldIsTheSetId) {
	const struct {
		const char *reply;
		std::optional<uint32_t> setId;
	} cases[] = {
	    {"a|b||c|d|e|f|g|123", 123},  // the empty field does not count
	    {"||a|b|c|d|e|f|g|45|x", 45},
	    {"a|b|c|d|e|f|g", std::nullopt},
	    {"a|b|c|d|e|f|g|", std::nullopt},
	    {"a|b|c|d|e|f|g|h", 0u},
	    {"a|b|c|d|e|f|g| 42 seconds", 42u},
	    {"a|b|c|d|e|f|g|-5", 0u},
	    {"a|b|c|d|e|f|g|4294967295", 4294967295u},
	    {"a|b|c|d|e|f|g|4294967296", 0u},  // beyond 32 bits: no set, not set 0's neighbour
	    {"a|b|c|d|e|f|g|99999999999999999999999", 0u},
	};
	for (const auto &c : cases) {
		uint32_t setId = 77;
		const bool found = beatmapset_id_from_search_reply(c.reply, setId);
		EXPECT_EQ(found, c.setId.has_value()) << c.reply;
		if (found && c.setId) {
			EXPECT_EQ(setId, *c.setId) << c.reply;
		}
	}
}

TEST(BeatmapsetSearchReply, TheRequestEscapesTheNameAndDigest) {
	std::string path;
	ASSERT_TRUE(beatmapset_search_path(315, "a b&u=x", "0123456789abcdef0123456789abcdef", path));
	EXPECT_EQ(path, "/web/rova-search-set.php?b=315&u=a%20b%26u%3Dx&h=0123456789abcdef0123456789abcdef");
}

TEST_F(RovaRoomBeatmapTest, ALocalBeatmapIsSelectedAndAnnouncedWithoutARequest) {
	TestBeatmap spec = matchBeatmap();
	const TestSet set = writeTestSet(game->app, "room_local_set", spec);
	ASSERT_NE(library()->addBeatmap(set.folder), nullptr);
	join();
	roomNames(315, set.md5);
	room()->onMapChange(true);

	RovaBeatmap *selected = game->app->getSelectedBeatmap();
	ASSERT_NE(selected, nullptr);
	ASSERT_NE(selected->getSelectedDifficulty(), nullptr);
	EXPECT_TRUE(selected->getSelectedDifficulty()->md5hash == set.md5) << "the MD5 the test computed from the text";
	EXPECT_EQ(title(), "Rova Test - Test [Test]");
	EXPECT_EQ(room()->getMapLine(2)->getText().toUtf8(), std::string("AR: 9.0, CS: 4.0, HP: 5.0, OD: 5.0"));
	EXPECT_EQ(std::string(room()->getMapLine(3)->getText().toUtf8()).substr(0, 7), std::string("Length:"));
	EXPECT_EQ(std::string(room()->getMapLine(1)->getText().toUtf8()).substr(0, 12), std::string("Star rating:"));
	EXPECT_FALSE(loading());
	EXPECT_TRUE(log.contains("Map changed to ID 315, MD5 " + std::string(set.md5.hash) + ": Rova Test - Test [Test]"));
	EXPECT_EQ(waitForFrame(MATCH_HAS_BEATMAP, 0), "");
	EXPECT_TRUE(framesWithId(MATCH_NO_BEATMAP).empty());
	EXPECT_TRUE(queued_api_requests().empty());
	EXPECT_TRUE(searches().empty());

	// The next map clears the selection before it looks again; id 0 is no map.
	roomNames(0, Md5HexDigest());
	room()->onMapChange(true);
	EXPECT_EQ(game->app->getSelectedBeatmap(), nullptr);
	EXPECT_EQ(title(), "(no map selected)");
	EXPECT_TRUE(loading());
}

TEST_F(RovaRoomBeatmapTest, AMissingBeatmapIsSearchedForWithDownloadAndGivenUpWithout) {
	join();
	roomNames(4242, Md5HexDigest("00000000000000000000000000004242"));
	const EngineString userName = parlo.username;
	parlo.username = EngineString("te ster");
	room()->onMapChange(true);
	parlo.username = userName;
	EXPECT_EQ(title(), "Loading...");
	EXPECT_TRUE(loading());
	EXPECT_EQ(waitForFrame(MATCH_NO_BEATMAP, 0), "");
	ASSERT_TRUE(waitFor([&] { return !searches().empty(); }));
	EXPECT_EQ(searches()[0], std::string("/web/rova-search-set.php?b=4242&u=te%20ster&h=") + parlo.password_md5);

	room()->onMapChange(false);
	EXPECT_EQ(title(), "Failed to load map. Is it for another game mode?");
	EXPECT_EQ(parlo.room.beatmap_id, 0) << "no further attempt";
	EXPECT_EQ(waitForFrame(MATCH_NO_BEATMAP, 1), "");
}

TEST_F(RovaRoomBeatmapTest, TheDownloadStepShowsEachStateAndEndsWithTheSelectedBeatmap) {
	join();
	roomNames(-1, Md5HexDigest());
	downloadStep();
	EXPECT_EQ(title(), "Host is selecting a map...");

	roomNames(11, Md5HexDigest("00000000000000000000000000000011"));
	downloadStep();
	EXPECT_EQ(title(), "Host is selecting a map...") << "no reply yet: nothing changes";
	room()->onBeatmapsetInfo("", 11);
	downloadStep();
	EXPECT_EQ(title(), "Could not find beatmapset for map ID 11");
	EXPECT_TRUE(loading());

	// A set the mirror does not have.
	room()->onBeatmapsetInfo("1|2|3|4|5|6|7|404404", 12);
	roomNames(12, Md5HexDigest("00000000000000000000000000000012"));
	EXPECT_TRUE(frameUntil([&] {
		downloadStep();
		return parlo.room.beatmap_id == 0;
	}));
	EXPECT_EQ(title(), "Failed to download beatmapset 404404 :(");

	// A set without the room's MD5 (another game's set, say): added, then given up.
	const TestSet other = writeTestSet(game->app, "room_other_set", matchBeatmap());
	server->mirrorSet(61, other.folder);
	room()->onBeatmapsetInfo("1|2|3|4|5|6|7|61", 13);
	roomNames(13, Md5HexDigest("00000000000000000000000000000013"));
	EXPECT_TRUE(frameUntil([&] {
		downloadStep();
		return parlo.room.beatmap_id == 0;
	}));
	EXPECT_EQ(title(), "Failed to load map. Is it for another game mode?");
	EXPECT_TRUE(log.contains("Finished loading beatmapset 61."));

	// The room's own set: downloaded into "./maps/62/", added, selected.
	TestBeatmap spec = matchBeatmap();
	spec.OD = 7.0f;
	const TestSet set = writeTestSet(game->app, "room_download_set", spec);
	server->mirrorSet(62, set.folder);
	room()->onBeatmapsetInfo("1|2|3|4|5|6|7|62", 14);
	roomNames(14, set.md5);
	std::vector<std::string> titles;
	EXPECT_TRUE(frameUntil([&] {
		if (game->app->getSelectedBeatmap() == nullptr) downloadStep();
		if (titles.empty() || titles.back() != title()) titles.push_back(title());
		return game->app->getSelectedBeatmap() != nullptr;
	}));
	EXPECT_TRUE(log.contains("Finished loading beatmapset 62.\n"));
	EXPECT_TRUE(std::filesystem::exists("maps/62/map.rova"));
	ASSERT_NE(library()->getBeatmapDifficulty(set.md5), nullptr);
	EXPECT_EQ(library()->getBeatmapDifficulty(set.md5)->folder, "./maps/62/");
	EXPECT_EQ(title(), "Rova Test - Test [Test]");
	EXPECT_FALSE(loading());
	ASSERT_FALSE(titles.empty());
	EXPECT_EQ(titles.front().substr(0, 14), "Downloading...");
	EXPECT_EQ(waitForFrame(MATCH_HAS_BEATMAP, 0), "");
}

TEST_F(RovaRoomBeatmapTest, ASetIdLearnedOnceIsUsedAtOnceWhenTheRoomComesBack) {
	const TestSet set = writeTestSet(game->app, "room_again_set", matchBeatmap());
	server->mirrorSet(63, set.folder);
	join();
	room()->onBeatmapsetInfo("1|2|3|4|5|6|7|63", 21);
	// A reply without an eighth field later on leaves what was learned.
	room()->onBeatmapsetInfo("1|2|3", 21);
	roomNames(21, set.md5);
	room()->onMapChange(true);
	EXPECT_TRUE(frameUntil([&] {
		if (game->app->getSelectedBeatmap() == nullptr) downloadStep();
		return game->app->getSelectedBeatmap() != nullptr;
	})) << "without waiting for the search's answer";
	EXPECT_TRUE(waitFor([&] { return searches().size() == 1; })) << "asked again all the same";
	EXPECT_EQ(room()->m_beatmapSetIds.at(21), 63u);
}
