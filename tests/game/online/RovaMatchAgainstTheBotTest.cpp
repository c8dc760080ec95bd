// Whole matches in the headless game against the loopback server's match bot, through the real
// packet handling, web API, mirror and play: joining a room whose beatmap has to be downloaded,
// readying, the start, loading, the skip, score frames both ways, the bot's failure, the end on
// the ranking screen and back to the room; and a match the server aborts, which stops the play.
// They run on RoomGame, the LoggedInGame fixture with the game's own screens taking the packets.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Engine.h"
#include "Mouse.h"
#include "RoomGame.h"
#include "gui/CBaseUILabel.h"
#include "online/RovaDownloads.h"
#include "online/RovaLobby.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/hud/RovaScoreboardSlot.h"
#include "screens/RovaRankingScreen.h"
#include "ui/RovaUIButton.h"

namespace {

class RovaMatchAgainstTheBotTest : public RoomGame {
protected:
	void TearDown() override {
		shutdown_downloads();
		RoomGame::TearDown();
	}

	// A packet of the player, as the room's buttons and the play send them.
	static void sendEmpty(uint16_t id) {
		Packet packet;
		packet.id = id;
		send_packet(packet);
	}
	// The bot's move goes out with the reply to the next post, which a ping makes at once.
	void bot(const std::string &action, const std::string &fields = "") {
		server->matchBot(action, fields);
		sendEmpty(PING);
	}
	void openRoom(const TestSet &set) {
		server->openMatchRoom("\"id\": 6, \"name\": \"bot room\", \"beatmap_id\": 4242, \"beatmap_md5\": \"" + std::string(set.md5.hash) +
		                      "\", \"beatmap_name\": \"" + set.name + "\"");
	}
	// Both ready, the host starts with the room's start button: the play runs once the bot has
	// loaded too.
	void startMatch() {
		bot("ready");
		room()->onStartGameClicked();  // "Ready!"
		ASSERT_TRUE(frameUntil([] { return parlo.room.slots[0].status == 8 && parlo.room.slots[1].status == 8; }));
		room()->onStartGameClicked();  // "Start game"
		ASSERT_TRUE(frameUntil([] { return parlo.in_match; }));
		EXPECT_FALSE(room()->isVisible());
		ASSERT_TRUE(frameUntil([&] { return !framesWithId(MATCH_LOAD_COMPLETE).empty(); })) << "the play's own loading ends";
		EXPECT_TRUE(game->app->getSelectedBeatmap()->isLoading()) << "waiting for the bot";
		bot("load");
		ASSERT_TRUE(frameUntil([] { return parlo.room.all_players_loaded; }));
	}
	// The in-game scoreboard has a row of the player with that score.
	bool scoreboardShows(int32_t userId, uint64_t score) {
		for (const RovaScoreboardSlot *slot : game->app->getHUD()->getScoreboardSlots())
			if (slot->getEntry().playerId == userId && slot->getEntry().score == score) return true;
		return false;
	}
	const ScoreFrame lastOwnFrame() {
		const std::vector<std::string> frames = framesWithId(MATCH_SCORE_UPDATE);
		ScoreFrame frame;
		if (frames.empty()) return frame;
		Incoming packet(MATCH_SCORE_UPDATE, frames.back());
		frame.time = static_cast<int32_t>(read_u32(&packet.packet));
		frame.slot = read_u8(&packet.packet);
		frame.read_totals(&packet.packet);
		return frame;
	}

	ScopedConVar mirrorHost{"beatmap_mirror", mirror()};
	// A short intro counts as skippable.
	ScopedConVar cheats{"sv_cheats", 1.0f};
	ScopedConVar skipTime{"rova_skip_time", 500.0f};
};

}  // namespace

TEST_F(RovaMatchAgainstTheBotTest, AMatchFromJoiningARoomWithAMissingBeatmapToTheRankingScreenAndBack) {
	const TestSet set = writeTestSet(game->app, "bot_match_set", matchBeatmap());
	server->mirrorSet(60, set.folder);
	server->queueWebReply("/web/rova-search-set.php", 200, "4242|a|b|c|d|e|f|60|g");
	openRoom(set);

	// Joining: the beatmap is missing, searched for, downloaded and selected.
	game->app->getLobby()->joinRoom(6, EngineString(""));
	ASSERT_TRUE(frameUntil([&] { return room()->isVisible() && game->app->getSelectedBeatmap() != nullptr; }, 15.0));
	EXPECT_TRUE(log.contains("Joined room #6\nPlayers:\n- tester\n- bot\n"));
	EXPECT_TRUE(log.contains("Finished loading beatmapset 60."));
	EXPECT_EQ(std::string(room()->getMapTitle()->getText().toUtf8()), set.name);
	EXPECT_FALSE(room()->getStartGameButton()->isLoading());
	EXPECT_EQ(waitForFrame(MATCH_NO_BEATMAP, 0), "");
	EXPECT_EQ(waitForFrame(MATCH_HAS_BEATMAP, 0), "");

	startMatch();
	RovaBeatmap *beatmap = game->app->getSelectedBeatmap();
	ASSERT_TRUE(beatmap->isPlaying());

	// The player and then the bot ask to skip: the intro goes for both.
	ASSERT_LT(beatmap->getTime(), 1500);
	sendEmpty(MATCH_SKIP_REQUEST);
	bot("skip");
	ASSERT_TRUE(frameUntil([] { return parlo.room.all_players_skipped; }));
	EXPECT_TRUE(frameUntil([&] { return beatmap->getTime() >= 1500; }, 2.0)) << "the music jumps to just before the first circle";

	// The bot's frames, with and without the ScoreV2 portions, and its failure.
	bot("score", "\"time\": 1600, \"score\": 5000, \"count300\": 1, \"maxCombo\": 1, \"portions\": [0.5, 0.25]");
	ASSERT_TRUE(frameUntil([] { return parlo.room.slots[1].score == 5000; }));
	EXPECT_EQ(parlo.room.slots[1].combo_portion, 0.5);
	EXPECT_EQ(parlo.room.slots[1].bonus_portion, 0.25);
	bot("score", "\"time\": 1700, \"score\": 6000, \"v2_without_portions\": true");
	ASSERT_TRUE(frameUntil([] { return parlo.room.slots[1].score == 6000; }));
	EXPECT_EQ(parlo.room.slots[1].combo_portion, 0.0);
	EXPECT_TRUE(scoreboardShows(BOT_ID, 6000)) << "the in-game scoreboard follows the bot's frames";
	bot("fail");
	ASSERT_TRUE(frameUntil([] { return parlo.room.slots[1].failed; }));

	// The player hits both circles with the first key on their times, and the play ends.
	const auto started = std::chrono::steady_clock::now();
	const std::vector<TestBeatmap::Circle> circles = matchBeatmap().circles;
	size_t next = 0;
	ASSERT_TRUE(frameUntil([&] {
		if (next < circles.size() && beatmap->getTime() >= circles[next].time - 8) {
			engine->getMouse()->onPosChange(beatmap->rovaCoords2Pixels(Vector2(static_cast<float>(circles[next].x), static_cast<float>(circles[next].y))));
			beatmap->keyPressed1(false);
			beatmap->keyReleased1(false);
			next++;
		}
		return !beatmap->isPlaying();
	}, 8.0));
	const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
	EXPECT_EQ(game->app->getScore()->getNum300s() + game->app->getScore()->getNum100s() + game->app->getScore()->getNum50s(), 2);
	EXPECT_EQ(waitForFrame(MATCH_COMPLETE, 0), "");
	EXPECT_TRUE(parlo.in_match) << "the room waits for the server's end";

	// The last frame, forced, carries the final totals; the others came at most once a second.
	const ScoreFrame last = lastOwnFrame();
	EXPECT_EQ(last.num300 + last.num100 + last.num50, 2);
	EXPECT_EQ(last.slot, 0);
	EXPECT_LE(framesWithId(MATCH_SCORE_UPDATE).size(), static_cast<size_t>(played) + 4);

	// The bot completes too: the ranking screen; closing it goes back to the room.
	bot("complete");
	ASSERT_TRUE(frameUntil([&] { return game->app->getRankingScreen()->isVisible(); }));
	EXPECT_FALSE(parlo.in_match);
	EXPECT_TRUE(parlo.is_in_a_multi_room());
	game->app->getRankingScreen()->setVisible(false);
	EXPECT_TRUE(room()->isVisible());
	EXPECT_NE(game->app->getSelectedBeatmap(), nullptr) << "the room's beatmap selected again";
	EXPECT_EQ(waitForFrame(MATCH_HAS_BEATMAP, 1), "");
}

TEST_F(RovaMatchAgainstTheBotTest, AnAbortedMatchStopsThePlayAndReturnsToTheRoomAndAKickLeavesIt) {
	const TestSet set = writeTestSet(game->app, "bot_abort_set", matchBeatmap());
	ASSERT_NE(library()->addBeatmap(set.folder), nullptr);
	openRoom(set);
	game->app->getLobby()->joinRoom(6, EngineString(""));
	ASSERT_TRUE(frameUntil([&] { return room()->isVisible() && game->app->getSelectedBeatmap() != nullptr; }));

	startMatch();
	RovaBeatmap *beatmap = game->app->getSelectedBeatmap();
	ASSERT_TRUE(beatmap->isPlaying());
	bot("abort");
	ASSERT_TRUE(frameUntil([] { return !parlo.in_match; }));
	EXPECT_TRUE(room()->isVisible());
	EXPECT_FALSE(beatmap->isPlaying()) << "nothing plays on behind the room";
	EXPECT_FALSE(game->app->getRankingScreen()->isVisible());
	EXPECT_TRUE(framesWithId(MATCH_COMPLETE).empty());

	bot("kick");
	ASSERT_TRUE(frameUntil([] { return !parlo.is_in_a_multi_room(); }));
	EXPECT_FALSE(room()->isVisible());
	EXPECT_EQ(waitForFrame(LEAVE_ROOM, 0), "");
}
