// The in-game scoreboard: the live row ranked among the difficulty's stored scores (local or
// online) or a room's players, the six-row window, sliding, fading and the climb flash, and the
// texts of a row. The game runs headless at 1280 x 720 on the generated default skin; room cases
// set the session's room record directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "Engine.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "play/hud/RovaHUD.h"
#include "play/hud/RovaScoreboardSlot.h"
#include "play/skin/RovaSkin.h"
#include "support/HUDTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// Passed to the animation handler as a plain function pointer, so it captures nothing and reads
// the global engine at each call. Animations therefore advance with the frame times the tests hand
// to game.frame().
double engineClock() { return engine->getTime(); }

// Stands both in parlo.user_id and in the user_id of room slot 0, which is how the player's own
// row is recognised. It must differ from 8 and 9, the ids joinRoom() gives the other two.
constexpr int OWN_ID = 7;

// Each test gets a fresh headless game with one difficulty selected and marked as playing. A test
// then stores scores or joins a room, sets the live total, and either resets or updates the
// scoreboard before reading its rows, or asks for the ranked entries directly. The room record and
// user id live in the global session, so they have to be cleared between tests.
class RovaHUDScoreboardTest : public ::testing::Test {
protected:
	RovaHUDScoreboardTest() {
		anim->setClock(&engineClock);
		// The skin pointer may still be null in the first frames, hence the null check before
		// isReady(). The cap of 2000 frames keeps a skin that never gets ready from hanging the
		// run.
		for (int i = 0; i < 2000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		// This hash is the key under which storeScores() files its scores, so it has to be set
		// before any of them are stored.
		difficulty.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
		beatmap.setDifficulty(&difficulty);
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}
	// The body runs while the members still exist, so the game can be told to let go of the
	// beatmap before it is destroyed. The difficulty is detached as well, because it is declared
	// after the beatmap and so is destroyed first.
	~RovaHUDScoreboardTest() override {
		parlo.room = Room();
		parlo.user_id = 0;
		parlo.in_match = false;
		game.app->getSongBrowser()->setSelectedBeatmap(nullptr);
		beatmap.setDifficulty(nullptr);
	}

	RovaHUD *hud() const { return game.app->getHUD(); }
	RovaDatabase *db() const { return game.app->getSongBrowser()->getDatabase(); }
	// Stored scores of 1000, 900, ... by "P1", "P2", ...
	void storeScores(int n, bool online = false) {
		std::vector<RovaDatabase::Score> &list = online ? db()->getOnlineScores()[difficulty.md5hash] : db()->getScores()[difficulty.md5hash];
		for (int k = 0; k < n; k++) {
			RovaDatabase::Score s;
			s.playerName = (online ? "Net" : "P") + std::to_string(k + 1);
			// Keep n at 11 or less: k = 10 gives 0, while k = 11 would give -100, which wraps to a
			// huge value in the unsigned score and would rank first.
			s.score = static_cast<uint64_t>(1000 - 100 * k);
			s.comboMax = 10 * k;
			s.num300s = 10;
			list.push_back(s);
		}
	}
	void liveScore(uint64_t total) { RovaScoreTestAccess::set(game.app->getScore(), total, 0, 1.0f); }
	// Compares whole names, so "P1" does not find "P10". Returns null when no row has the name;
	// the pointer belongs to the HUD.
	RovaScoreboardSlot *slotOf(const std::string &name) const {
		for (RovaScoreboardSlot *slot : hud()->getScoreboardSlots())
			if (std::string(slot->getEntry().name.toUtf8()) == name) return slot;
		return nullptr;
	}
	// The rank numbers drawn, top to bottom as the rows stand.
	std::vector<std::string> drawnRanks() {
		// Drops what earlier draws recorded, so that only this pass is counted.
		g.reset();
		hud()->drawScoreboard(&g);
		std::vector<std::pair<float, std::string>> ranks;
		// A row writes its rank more than once, so only the white text in the bold font counts.
		// The mask ignores alpha, which lets rows that are partly faded through as well.
		for (const auto &t : g.of("text"))
			if ((t.color & 0xffffff) == 0xffffff && t.font == game.app->getSongBrowserFontBold()) ranks.emplace_back(t.world[13], t.text);
		// Element 13 of the world matrix is the vertical position, so sorting on it gives screen
		// order whatever order the rows were drawn in.
		std::sort(ranks.begin(), ranks.end());
		std::vector<std::string> out;
		for (const auto &r : ranks) out.push_back(r.second);
		return out;
	}
	// Advances the engine clock by n times t seconds; 30 frames of 0.02 make 0.6 s.
	void frames(int n, double t) {
		for (int i = 0; i < n; i++) game.frame(t);
	}
	// A room of three: the player (slot 0), one who quit (slot 1) and one who skipped (slot 2).
	void joinRoom(uint8_t ownStatus = RoomSlot::PLAYING) {
		parlo.user_id = OWN_ID;
		Room room;
		room.player_count = 3;
		room.slots[0].status = ownStatus;
		room.slots[0].user_id = OWN_ID;
		room.slots[1].status = RoomSlot::PLAYING | 0x80;
		room.slots[1].user_id = 8;
		room.slots[1].score = 5000;
		room.slots[1].hp = 100;
		room.slots[2].status = 0x40;
		room.slots[2].user_id = 9;
		room.slots[2].skipped = true;
		room.slots[2].score = 3000;
		room.slots[2].hp = 150;
		room.slots[2].num300 = 100;
		room.slots[2].num_miss = 1;
		// The room is copied in whole and replaces anything set there before. Tests that adjust
		// the room, such as its win condition, must do so on parlo.room after this call.
		parlo.room = room;
		get_user_info(8)->name = "Bob";
		get_user_info(9)->name = "Carol";
	}

	// The order of these members matters: the beatmap and the difficulty take game.app in their
	// initialisers, so the game must be built first and destroyed last.
	RovaHeadless game{new DiskRovaTestEnvironment()};
	RecordingHUDBeatmap beatmap{game.app};
	RovaDatabaseBeatmap difficulty{game.app, "demo.txt", "demo/"};
	// Collects draw calls until reset() is called, so a test resets it before each drawing it
	// wants to look at.
	PlacedGraphics g;
};

// ---- ranking and the visible window -------------------------------------------------------------------

TEST_F(RovaHUDScoreboardTest, BelowFifthPlaceTheLeaderAndTheFiveRowsEndingWithThePlayersShow) {
	storeScores(10);
	liveScore(350);  // between 400 and 300: eighth
	hud()->resetScoreboard();
	// Ten stored scores and the live one.
	ASSERT_EQ(hud()->getScoreboardSlots().size(), 11u);
	RovaScoreboardSlot *own = hud()->getOwnScoreboardSlot();
	ASSERT_NE(own, nullptr);
	EXPECT_EQ(own->getIndex(), 7);
	// Positions count in rows. The leader keeps row 0 and ranks 4 to 8 follow, so in this window a
	// row's y is its index minus 2: the own index 7 gives 5, and P4 at index 3 gives 1.
	EXPECT_FLOAT_EQ(own->getY(), 5.0f) << "the sixth row";

	struct Row {
		const char *name;
		bool visible;
		float y;
	};
	const Row rows[] = {{"P1", true, 0}, {"P2", false, 0}, {"P3", false, 0}, {"P4", true, 1}, {"P5", true, 2},
	                    {"P6", true, 3}, {"P7", true, 4}, {"P8", false, 0}, {"P10", false, 0}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		RovaScoreboardSlot *slot = slotOf(r.name);
		ASSERT_NE(slot, nullptr);
		EXPECT_EQ(slot->isVisible(), r.visible);
		EXPECT_FLOAT_EQ(slot->getAlpha(), r.visible ? 1.0f : 0.0f);
		// Hidden rows have only a placeholder y in the table, so their position is not compared.
		if (r.visible) {
			EXPECT_FLOAT_EQ(slot->getY(), r.y);
		}
	}
	EXPECT_EQ(drawnRanks(), (std::vector<std::string>{"1", "4", "5", "6", "7", "8"}));

	// Among the first five the first six ranks show.
	liveScore(950);
	// Updating without animation puts alpha and position in place at once, so the ranks can be
	// drawn without running a frame. 950 lies between 1000 and 900, which is index 1.
	hud()->updateScoreboard(false);
	EXPECT_EQ(own->getIndex(), 1);
	EXPECT_EQ(drawnRanks(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(RovaHUDScoreboardTest, AClimbFlashesTheOwnRowOnceAndTheRowsSlide) {
	storeScores(4);
	liveScore(850);
	hud()->resetScoreboard();
	RovaScoreboardSlot *own = hud()->getOwnScoreboardSlot();
	// 850 falls between P2's 900 and P3's 800.
	ASSERT_EQ(own->getIndex(), 2);
	EXPECT_FLOAT_EQ(own->getFlash(), 0.0f) << "the reset places the rows without animating";

	liveScore(950);
	hud()->updateScoreboard(true);
	EXPECT_EQ(own->getIndex(), 1);
	EXPECT_FLOAT_EQ(own->getFlash(), 1.0f);
	// No frame has run since the update, so the slide is still at its starting point although the
	// index has already changed.
	EXPECT_FLOAT_EQ(own->getY(), 2.0f) << "it slides from where it was";
	g.reset();
	own->draw(&g);
	const std::vector<PlacedGraphics::Placed> fills = g.of("fill");
	ASSERT_FALSE(fills.empty());
	EXPECT_EQ(fills.front().color & 0xffffff, 0xffffffu) << "the white flash over the row";
	// The flash covers the square of 50 and the 131 beside it.
	EXPECT_EQ(fills.front().w, 50 + 131);

	{
		// The flash value is still 1 here because no time has passed, so only this setting can
		// take the white away. The block restores it before the frames below.
		ScopedConVar noFlashes("avoid_flashes", 1.0f);
		g.reset();
		own->draw(&g);
		EXPECT_NE(g.of("fill").front().color & 0xffffff, 0xffffffu);
	}

	// 0.6 s is long enough for both the flash and the slide to finish.
	frames(30, 0.02);
	EXPECT_FLOAT_EQ(own->getFlash(), 0.0f);
	EXPECT_FLOAT_EQ(own->getY(), 1.0f);
	EXPECT_FLOAT_EQ(slotOf("P2")->getY(), 2.0f);

	// Holding the place, or falling, does not flash.
	liveScore(960);
	// 960 still lies between 1000 and 900, so the index stays 1 and there is no climb to mark.
	hud()->updateScoreboard(true);
	EXPECT_FLOAT_EQ(own->getFlash(), 0.0f);
}

TEST_F(RovaHUDScoreboardTest, WithoutAnimationsEveryChangeIsImmediate) {
	storeScores(10);
	liveScore(50);
	hud()->resetScoreboard();
	RovaScoreboardSlot *own = hud()->getOwnScoreboardSlot();
	// 50 is below all ten stored scores. The window then holds the leader and ranks 7 to 11, so
	// P10 is visible and P3 is hidden before the change.
	ASSERT_EQ(own->getIndex(), 10);

	// Switched off only after the reset, so it is the update, called with animation requested,
	// that has to obey it.
	ScopedConVar off("scoreboard_animations", 0.0f);
	liveScore(850);
	hud()->updateScoreboard(true);
	EXPECT_EQ(own->getIndex(), 2);
	EXPECT_FLOAT_EQ(own->getFlash(), 0.0f);
	EXPECT_FLOAT_EQ(own->getY(), 2.0f);
	// P3's 800 is now just below the live 850, at index 3 and inside the first six. P10 drops to
	// index 10 and leaves the window.
	EXPECT_FLOAT_EQ(slotOf("P3")->getY(), 3.0f);
	EXPECT_FLOAT_EQ(slotOf("P3")->getAlpha(), 1.0f) << "faded in at once";
	EXPECT_FLOAT_EQ(slotOf("P10")->getAlpha(), 0.0f) << "faded out at once";
	EXPECT_FALSE(slotOf("P10")->isVisible());
}

// ---- where the entries come from ---------------------------------------------------------------------

TEST_F(RovaHUDScoreboardTest, TheOwnRowIsNamedForThePlayerOrTheAutoPlayer) {
	storeScores(2);
	liveScore(950);
	ScopedConVar name("name", std::string("Ana"));
	hud()->resetScoreboard();
	std::vector<RovaHUD::SCOREBOARD_ENTRY> entries = hud()->getCurrentScores();
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(std::string(entries[1].name.toUtf8()), "Ana");
	EXPECT_TRUE(entries[1].highlight);
	// The live entry has id 0 and stored scores count down from -1, so the ids of a local board
	// never meet.
	EXPECT_EQ(entries[1].entryId, 0);
	EXPECT_EQ(entries[0].entryId, -1);
	EXPECT_EQ(entries[2].entryId, -2);
	// The stored scores hold ten 300s and no other hits.
	EXPECT_FLOAT_EQ(entries[0].accuracy, 1.0f);

	ScopedConVar mods("rova_mods", std::string("auto"));
	// The mods changed after the reset, so the name has to be worked out on each call and not kept
	// from the reset.
	entries = hud()->getCurrentScores();
	EXPECT_EQ(std::string(entries[1].name.toUtf8()), "Velto");
}

TEST_F(RovaHUDScoreboardTest, TheOnlineLeaderboardIsRankedWhenChosenAndHeld) {
	storeScores(3);
	liveScore(0);
	ScopedConVar sorting("rova_songbrowser_scores_sortingtype", std::string("Online Leaderboard"));
	hud()->resetScoreboard();
	EXPECT_EQ(std::string(hud()->getCurrentScores()[0].name.toUtf8()), "P1") << "no online list: the local one";
	// Added after the reset and still found, because the list is looked up on each call.
	storeScores(2, true);
	const std::vector<RovaHUD::SCOREBOARD_ENTRY> entries = hud()->getCurrentScores();
	// Two online scores and the live one: the three local scores are replaced, not mixed in.
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(std::string(entries[0].name.toUtf8()), "Net1");
}

TEST_F(RovaHUDScoreboardTest, ResetRanksTheScoresOfTheDifficultyOfThatReset) {
	storeScores(3);
	beatmap.setDifficulty(nullptr);
	hud()->resetScoreboard();
	EXPECT_TRUE(hud()->getScoreboardSlots().empty()) << "no difficulty, no rows";
	// An update with no rows and no own row has to pass without touching either.
	hud()->updateScoreboard(true);

	beatmap.setDifficulty(&difficulty);
	hud()->resetScoreboard();
	EXPECT_EQ(hud()->getScoreboardSlots().size(), 4u);

	// A later selection does not change what is ranked until the next reset.
	RovaDatabaseBeatmap other(game.app, "other.txt", "other/");
	other.md5hash = Md5HexDigest("ffffffffffffffffffffffffffffffff");
	beatmap.setDifficulty(&other);
	// Still the three scores of the first difficulty plus the live one, although another is
	// selected.
	EXPECT_EQ(hud()->getCurrentScores().size(), 4u);
	hud()->resetScoreboard();
	// Nothing is stored under the other hash, which leaves the live row alone.
	EXPECT_EQ(hud()->getScoreboardSlots().size(), 1u);
}

// ---- rooms ---------------------------------------------------------------------------------------------

TEST_F(RovaHUDScoreboardTest, RoomRowsShowWhoQuitAndWhoSkipped) {
	joinRoom();
	// Places the player between Bob's 5000 and Carol's 3000.
	liveScore(4000);
	beatmap.health = 0.5;
	// The skip mark needs a skippable beatmap that has not got past its first object; both are set
	// here, and the index is raised further down.
	beatmap.skippable = true;
	beatmap.hitObjectIndex = 0;
	std::vector<RovaHUD::SCOREBOARD_ENTRY> entries = hud()->getCurrentScores();
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(std::string(entries[0].name.toUtf8()), "Bob [quit]");
	EXPECT_EQ(entries[1].entryId, OWN_ID);
	EXPECT_TRUE(entries[1].highlight);
	EXPECT_EQ(std::string(entries[2].name.toUtf8()), "Carol [skip]");
	EXPECT_FALSE(entries[0].dead) << "the quit shows dead from the next update";
	EXPECT_EQ(parlo.room.slots[0].score, 4000) << "the own slot carries the live values";
	EXPECT_EQ(parlo.room.slots[0].hp, 100);

	// Nothing was changed between the two calls, yet the answer differs: getCurrentScores() also
	// updates the room record, so the number and order of calls matter here.
	entries = hud()->getCurrentScores();
	EXPECT_TRUE(entries[0].dead);

	// Past the first object the skip mark goes.
	beatmap.hitObjectIndex = 1;
	entries = hud()->getCurrentScores();
	EXPECT_EQ(std::string(entries[2].name.toUtf8()), "Carol");
}

TEST_F(RovaHUDScoreboardTest, UnderTheAccuracyConditionRowsRankAndShowByAccuracy) {
	joinRoom();
	parlo.room.win_condition = 1;
	parlo.in_match = true;
	// By score the player would lead with 9000 against 5000 and 3000, so the order below can only
	// come from accuracy.
	liveScore(9000);
	RovaScoreTestAccess::setCounts(game.app->getScore(), 50, 50, 0, 0);
	hud()->resetScoreboard();
	const std::vector<RovaScoreboardSlot *> &slots = hud()->getScoreboardSlots();
	ASSERT_EQ(slots.size(), 3u);
	EXPECT_EQ(std::string(slots[0]->getEntry().name.toUtf8()), "Carol") << "100 300s and a miss beat half 100s";
	// 100 of 101 hits is 0.990099, which the row shows as 99.01%.
	EXPECT_NEAR(slots[0]->getEntry().accuracy, 100.0f / 101.0f, 1e-6f);

	g.reset();
	slots[0]->draw(&g);
	bool shown = false;
	for (const std::string &t : g.texts()) shown = shown || t == "99.01%";
	EXPECT_TRUE(shown);
}

TEST_F(RovaHUDScoreboardTest, ARoomWithoutThePlayersSlotRanksTheRowsAsForTheLeader) {
	// The user id still matches slot 0, so it is the status of 0 that keeps the player out and
	// leaves two rows.
	joinRoom(0);  // the player's slot is not in play
	hud()->resetScoreboard();
	EXPECT_EQ(hud()->getOwnScoreboardSlot(), nullptr);
	ASSERT_EQ(hud()->getScoreboardSlots().size(), 2u);
	hud()->updateScoreboard(true);
	for (RovaScoreboardSlot *slot : hud()->getScoreboardSlots()) {
		EXPECT_TRUE(slot->isVisible());
		// With no own row to follow, the window starts at the top and each row stands at its
		// index.
		EXPECT_FLOAT_EQ(slot->getY(), static_cast<float>(slot->getIndex()));
	}
}

// ---- a row ---------------------------------------------------------------------------------------------

TEST_F(RovaHUDScoreboardTest, ARowShowsRankNameScoreAndComboInItsPlace) {
	storeScores(1);
	liveScore(500);
	hud()->resetScoreboard();
	RovaScoreboardSlot *leader = slotOf("P1");
	g.reset();
	leader->draw(&g);
	// At 720 lines a row is 50 high and 131 wide beside its square; the first one's top is at 234.
	EXPECT_EQ(g.named("pushclip"), std::vector<std::string>{"pushclip 50 234 131 50"});
	std::vector<std::string> texts = g.texts();
	// The rank comes twice, which is why drawnRanks() filters by colour. P1 is the first stored
	// score, so its combo is 10 x 0.
	EXPECT_EQ(texts, (std::vector<std::string>{"1", "1", "P1", "0x", "1000"}));
	// Each clip pushed by the row has been popped again; a leftover one would cut off whatever is
	// drawn next.
	EXPECT_EQ(g.clipDepth(), 0);

	// The row checks this switch in its own draw(), since it is drawn here without going through
	// drawScoreboard().
	ScopedConVar off("rova_draw_scoreboard", 0.0f);
	g.reset();
	leader->draw(&g);
	EXPECT_TRUE(g.placed.empty());
}

}  // namespace
