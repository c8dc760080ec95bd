// The score list of the song browser and the current-user panel, on the application over an
// empty library of the test's own: the selected difficulty is one built in memory, its scores
// records added here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "screens/RovaRankingScreen.h"
#include "ui/RovaUIRankingScreenInfoLabel.h"
#include "ui/RovaUIRankingScreenRankingPanel.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "songbrowser/RovaUISongBrowserScoreLabels.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "support/RecordingGraphics.h"
#include "support/ScoreRecords.h"
#include "support/SyntheticLibrary.h"
#include "SongBrowserFixture.h"

namespace {

// Each test adds score records under the hash of one in-memory difficulty, triggers a rebuild
// (directly, or through a sort, selection, play end or deletion) and reads the widgets back with
// shown(), block() or firstRow(). Adding a record alone changes nothing on screen.
class RovaSongBrowserScoreListTest : public SongBrowserFixture {
protected:
	// The settings are in place before the browser loads, so it never runs with other values. The
	// difficulty is added and selected after loading, so the library scan has no part in it.
	void SetUp() override {
		SongBrowserFixture::SetUp();
		noSave = std::make_unique<ScopedConVar>("rova_scores_save_immediately", 0.0f);
		// With the bonus at 0 the panel's total is exactly the pp of the counted score, which lets
		// the tests compare it with plain numbers such as 120 or 100.
		noBonus = std::make_unique<ScopedConVar>("rova_scores_bonus_pp", 0.0f);
		// A fixed starting sort makes the row order known: the greatest score comes first unless a
		// test changes the sort.
		sort = std::make_unique<ScopedConVar>("rova_songbrowser_scores_sortingtype", "Sort By Score");
		player = std::make_unique<ScopedConVar>("name", "Alice");
		showLoaded();
		difficulty = library.add(SyntheticSet{})->getDifficulties()[0];
		browser->setSelectedDifficulty(difficulty);
	}
	// The login id is cleared here because some tests set it and the session object outlives them.
	// The browser lets go of the difficulty before the base class tears down, and the settings go
	// last, in the reverse order of their creation, so they still hold during that teardown.
	void TearDown() override {
		parlo.user_id = 0;
		browser->setSelectedDifficulty(nullptr);
		SongBrowserFixture::TearDown();
		player.reset();
		sort.reset();
		noBonus.reset();
		noSave.reset();
	}

	RovaDatabase *db() { return browser->getDatabase(); }
	// Returns the database's own list by reference, so resizing it edits the stored scores. The
	// lookup creates an empty list when the hash has none, so calling this is not a pure read.
	std::vector<RovaDatabase::Score> &local() { return db()->getScores()[difficulty->md5hash]; }
	// Stores the record without touching the widgets; a test must cause a rebuild before shown()
	// can include it.
	void add(const RovaDatabase::Score &score) { db()->addScoreRaw(difficulty->md5hash, score); }

	// What the list shows, in order: a row as "index:name:score", a label as its text.
	std::vector<std::string> shown() {
		// The order is that of the container's elements, not of their positions. The row type is
		// tried first, and an element that is neither a row nor a label is left out, so an
		// unexpected widget of another kind would not show up here.
		std::vector<std::string> out;
		for (CBaseUIElement *element : browser->getScoreList()->getContainer()->getElements()) {
			if (auto *row = dynamic_cast<RovaUISongBrowserScoreButton *>(element))
				out.push_back(std::to_string(row->index) + ":" + row->getScore().playerName + ":" + std::to_string(row->getScore().score));
			else if (auto *label = dynamic_cast<CBaseUILabel *>(element))
				out.push_back(label->getText().toUtf8());
		}
		return out;
	}
	std::vector<CBaseUIElement *> block() { return browser->getPersonalBestContainer()->getElements(); }
	// Throws on an empty list and returns null when the first element is a label such as "No
	// records set!", so it needs at least one score and a rebuild before it. Tests ask for it
	// again after a deletion instead of keeping the pointer.
	RovaUISongBrowserScoreButton *firstRow() {
		return dynamic_cast<RovaUISongBrowserScoreButton *>(browser->getScoreList()->getContainer()->getElements().at(0));
	}

	// Held by pointer so that SetUp can create them after the base class's own setup and TearDown
	// can end them at a chosen point, not at the destruction of the fixture.
	std::unique_ptr<ScopedConVar> noSave, noBonus, sort, player;
	SyntheticLibrary library;
	RovaDatabaseBeatmap *difficulty = nullptr;
};

// Mind the order: the name comes first here but last in makeScore. Timestamp and score are both
// plain integers, so swapping them would still compile.
RovaDatabase::Score scoreOf(const char *name, uint64_t timestamp, uint64_t score, int combo) {
	RovaDatabase::Score s = makeScore(timestamp, score, name);
	s.comboMax = combo;
	return s;
}

// ---- local lists -----------------------------------------------------------------------------------

TEST_F(RovaSongBrowserScoreListTest, ADifficultyWithoutScoresShowsNoRecordsAtAThirdOfTheListsHeight) {
	browser->rebuildScoreButtons();
	EXPECT_EQ(shown(), std::vector<std::string>{"No records set!"});
	EXPECT_EQ(db()->getScores().count(difficulty->md5hash), 1u) << "the lookup made an empty list";
	EXPECT_FALSE(browser->getPersonalBestContainer()->isVisible());

	CBaseUIScrollView *list = browser->getScoreList();
	CBaseUILabel *label = browser->getNoRecordsLabel();
	// Label and list positions are both on the screen, so the list's top is subtracted to get a
	// height within the list. For a list 400 high the label's centre has to lie at 130, give or
	// take 2.
	const float middle = label->getPos().y + label->getSize().y / 2.0f - list->getPos().y;
	EXPECT_NEAR(middle, 0.325f * list->getSize().y, 2.0f);
	EXPECT_NEAR(label->getPos().x + label->getSize().x / 2.0f, list->getPos().x + list->getSize().x / 2.0f, 2.0f);
	EXPECT_GT(label->getSize().x, 0.0f);

	// Without a selection too.
	browser->setSelectedDifficulty(nullptr);
	browser->rebuildScoreButtons();
	EXPECT_EQ(shown(), std::vector<std::string>{"No records set!"});
}

TEST_F(RovaSongBrowserScoreListTest, ANewScoreSortReordersTheRowsAndScrollsToTheTop) {
	// Score and combo run in opposite directions: P0 has score 100 and combo 50, P23 has score
	// 2400 and combo 27. Changing the sort from score to combo therefore reverses the whole list,
	// and both ends show it.
	for (int i = 0; i < 24; i++) add(scoreOf(("P" + std::to_string(i)).c_str(), 1000 + i, 100 * (i + 1), 50 - i));
	browser->rebuildScoreButtons();
	std::vector<std::string> rows = shown();
	ASSERT_EQ(rows.size(), 24u);
	EXPECT_EQ(rows.front(), "1:P23:2400");
	EXPECT_EQ(rows.back(), "24:P0:100");

	CBaseUIScrollView *list = browser->getScoreList();
	// Scroll positions are negative further down. The list has to be away from the top first, or
	// the check after the sort would pass without any scrolling.
	list->scrollToY(-200, false);
	ASSERT_LT(list->getScrollPos().y, -100.0f) << "the rows are taller than the list";
	browser->onSortScoresChange("Sort By Combo");
	rows = shown();
	EXPECT_EQ(rows.front(), "1:P0:100");
	EXPECT_EQ(rows.back(), "24:P23:2400");
	EXPECT_STREQ(RovaSongBrowserTestAccess::scoreSortButton(browser)->getText().toUtf8(), "Sort By Combo");
	// Gives the scroll back to the top time to finish; the check then allows less than one pixel
	// of remainder.
	frames(0.5);
	EXPECT_GT(list->getScrollPos().y, -1.0f);

	// A shorter list reuses the pool, which keeps every row.
	local().resize(2);
	browser->rebuildScoreButtons();
	EXPECT_EQ(shown().size(), 2u);
	// The pool holds more rows than the list shows: 24 stay in it while 2 are on display. Code
	// that walks the pool has to expect rows that are not in the list.
	EXPECT_EQ(browser->getScoreButtonPool().size(), 24u);
}

TEST_F(RovaSongBrowserScoreListTest, RowsFillTheListsWidthOneBelowTheOther) {
	add(scoreOf("A", 1000, 300, 10));
	add(scoreOf("B", 1001, 200, 10));
	browser->rebuildScoreButtons();
	const std::vector<CBaseUIElement *> &rows = browser->getScoreList()->getContainer()->getElements();
	ASSERT_EQ(rows.size(), 2u);
	const float h = rows[0]->getSize().y;
	EXPECT_GT(h, 20.0f);
	EXPECT_EQ(rows[0]->getSize().x, browser->getScoreList()->getSize().x);
	// The distance between the two tops equals one row's height, so there is neither a gap nor an
	// overlap.
	EXPECT_FLOAT_EQ(rows[1]->getRelPos().y - rows[0]->getRelPos().y, h);
}

TEST_F(RovaSongBrowserScoreListTest, SelectingADifficultyAndTheEndOfAPlayRebuildTheList) {
	add(scoreOf("Alice", 1000, 300, 10));
	browser->onDifficultySelected(difficulty, false);
	EXPECT_EQ(shown(), std::vector<std::string>{"1:Alice:300"});
	// A play that ended adds its score; one that was quit changes nothing.
	add(scoreOf("Bob", 1001, 900, 10));
	// The argument says whether the play was quit. Bob's score is already stored at this point, so
	// a single row proves that quitting does not rebuild the list.
	browser->onPlayEnd(true);
	EXPECT_EQ(shown().size(), 1u);
	browser->onPlayEnd(false);
	EXPECT_EQ(shown(), (std::vector<std::string>{"1:Bob:900", "2:Alice:300"}));
}

// ---- the online leaderboard -------------------------------------------------------------------------

TEST_F(RovaSongBrowserScoreListTest, OnlineWithoutLocalScoresLoadsThenShowsTheReply) {
	browser->onSortScoresChange("Online Leaderboard");
	EXPECT_EQ(shown(), std::vector<std::string>{"Loading..."});
	EXPECT_FALSE(browser->getPersonalBestContainer()->isVisible());
	// Counts the requests sent for scores. It has to stay at 1 after the reply is in, which shows
	// that a rebuild uses the stored reply and does not ask again.
	EXPECT_EQ(browser->getOnlineScoreRequests(), 1);

	// A reply with scores: its order, and the block with "No records set!" below its label.
	db()->getOnlineScores()[difficulty->md5hash] = {scoreOf("Remote1", 10, 900, 5), scoreOf("Remote2", 11, 950, 5)};
	// Writing into the online scores takes the place of a server reply. Remote1 with 900 stays
	// ahead of Remote2 with 950: the rows keep the reply's order and are not sorted by score.
	browser->rebuildScoreButtons();
	EXPECT_EQ(shown(), (std::vector<std::string>{"1:Remote1:900", "2:Remote2:950"}));
	ASSERT_TRUE(browser->getPersonalBestContainer()->isVisible());
	ASSERT_EQ(block().size(), 2u);
	EXPECT_EQ(block()[0], browser->getPersonalBestLabel());
	EXPECT_EQ(block()[1], browser->getNoRecordsLabel());
	EXPECT_FLOAT_EQ(browser->getNoRecordsLabel()->getRelPos().y, 45.0f);
	EXPECT_EQ(browser->getOnlineScoreRequests(), 1);

	// An empty reply: "No records set!" in the list, no block.
	db()->getOnlineScores()[difficulty->md5hash].clear();
	// Clearing leaves the hash in the map with an empty list. That counts as a reply without
	// scores, unlike a missing entry, which shows "Loading...".
	browser->rebuildScoreButtons();
	EXPECT_EQ(shown(), std::vector<std::string>{"No records set!"});
	EXPECT_FALSE(browser->getPersonalBestContainer()->isVisible());
}

TEST_F(RovaSongBrowserScoreListTest, ThePersonalBestIsTheGreatestLocalScoreTheFirstOfEquals) {
	add(scoreOf("Low", 1000, 100, 10));
	add(scoreOf("First", 1001, 500, 10));
	add(scoreOf("Second", 1002, 500, 90));
	// This step decides the tie. Sorting by combo reorders the stored list itself, so Second
	// (combo 90) moves ahead of First (combo 10), both with score 500. The search for the greatest
	// score then meets Second first and keeps it.
	browser->onSortScoresChange("Sort By Combo");
	browser->onSortScoresChange("Online Leaderboard");
	EXPECT_EQ(shown(), std::vector<std::string>{"Loading..."});
	ASSERT_TRUE(browser->getPersonalBestContainer()->isVisible()) << "shown at once, while loading";
	RovaUISongBrowserScoreButton *best = browser->getPersonalBestButton();
	ASSERT_NE(best, nullptr);
	EXPECT_EQ(block().at(1), best);
	// The combo sort put the later of the two equal scores first in the library's list.
	ASSERT_EQ(local()[0].playerName, "Second");
	EXPECT_EQ(best->getScore().playerName, "Second");
	EXPECT_EQ(best->index, 1);
	// The block takes its room from the list.
	EXPECT_NEAR(browser->getPersonalBestContainer()->getPos().y, browser->getScoreList()->getPos().y + browser->getScoreList()->getSize().y, 0.5f);
}

// ---- deletion, highlight, click -----------------------------------------------------------------------

TEST_F(RovaSongBrowserScoreListTest, DeletingARowRebuildsTheListAndRefreshesThePlayerPanel) {
	RovaDatabase::Score a = scoreOf("Alice", 1000, 300, 10);
	a.pp = 120.0f;
	RovaDatabase::Score b = scoreOf("Alice", 1001, 200, 10);
	b.pp = 80.0f;
	add(a);
	add(b);
	// Sets the starting point for the change checked at the end. Both scores are on one difficulty
	// and only the better counts: 120 now, 80 once it is deleted, a change of -40.
	browser->getUserButton()->updateUserStats();
	EXPECT_FLOAT_EQ(browser->getUserButton()->getPP(), 120.0f);
	browser->rebuildScoreButtons();

	// Calls the handler of the confirmation menu directly, with the text and id of the chosen
	// entry.
	firstRow()->onDeleteConfirmed("No", -1);
	EXPECT_EQ(shown().size(), 2u) << "only Yes deletes";
	firstRow()->onDeleteConfirmed("Yes", 1);
	EXPECT_EQ(shown(), std::vector<std::string>{"1:Alice:200"});
	EXPECT_EQ(local().size(), 1u);
	EXPECT_FLOAT_EQ(browser->getUserButton()->getPP(), 80.0f);
	EXPECT_FLOAT_EQ(browser->getUserButton()->getPPDelta(), -40.0f);
}

TEST_F(RovaSongBrowserScoreListTest, HighlightBlinksTheRowOfThatTimeAndAnUnknownTimeNothing) {
	// The times 1000, 1001 and 1002 get the scores 100, 200 and 300. Sorted by score the newest is
	// on top, so time 1001 lands in the middle, at pool index 1.
	for (int i = 0; i < 3; i++) add(scoreOf("P", 1000 + i, 100 * (i + 1), 10));
	browser->rebuildScoreButtons();
	browser->highlightScore(999);
	for (RovaUISongBrowserScoreButton *row : browser->getScoreButtonPool()) {
		EXPECT_FALSE(row->isHighlighted());
		EXPECT_FALSE(anim->isAnimating(row->getHoverAnimTarget()));
	}
	browser->highlightScore(1001);
	RovaUISongBrowserScoreButton *row = browser->getScoreButtonPool()[1];
	ASSERT_EQ(row->getScore().unixTimestamp, 1001u);
	EXPECT_TRUE(row->isHighlighted());
	// Ten blinks, one every 0.48125 s: up at the start of each, down before the next.
	int peaks = 0;
	bool rising = false;
	float last = 0.0f;
	// Ten blinks of 0.48125 s take 4.8125 s; 360 frames of 1/60 s cover 6 s, enough for all of
	// them and for an eleventh to be noticed.
	for (int i = 0; i < 6 * 60; i++) {
		headless->frame(1.0 / 60.0);
		const float now = row->getHoverAnim();
		if (now > last) rising = true;
		// A peak is counted on the first falling frame after a rise, and only from above 0.9.
		// Clearing the flag keeps the rest of the same fall from counting again.
		if (now < last && rising && last > 0.9f) {
			peaks++;
			rising = false;
		}
		last = now;
	}
	EXPECT_EQ(peaks, 10);
}

// Most expected values are read from the row itself, so the test checks that row and ranking
// screen agree, whatever makeScore filled in.
TEST_F(RovaSongBrowserScoreListTest, AClickShowsTheStoredScoreOnTheRankingScreen) {
	add(scoreOf("Alice", 1700000000, 300, 10));
	browser->rebuildScoreButtons();
	firstRow()->onClicked();
	RovaRankingScreen *ranking = app->getRankingScreen();
	EXPECT_EQ(ranking->getRankingPanel()->getNum300s(), firstRow()->getScore().num300s);
	EXPECT_STREQ(ranking->getSongInfo()->getDate().toUtf8(), firstRow()->getDateText().toUtf8());
	EXPECT_STREQ(ranking->getSongInfo()->getPlayer().toUtf8(), "Alice");
	EXPECT_EQ(ranking->getDifficulty(), difficulty);
	EXPECT_TRUE(ranking->isVisible());
	EXPECT_FALSE(browser->isVisible());
	ranking->setVisible(false);
}

// ---- the right-click menu ---------------------------------------------------------------------------

TEST_F(RovaSongBrowserScoreListTest, TheRowMenuOffersTheReplayOnlyWithOneAndNoDeletionOfTheMainClientsScores) {
	// With the score sort, 300 puts Alice's record in row 0 and 200 puts Bob's in row 1, which the
	// casts below rely on.
	RovaDatabase::Score own = scoreOf("Alice", 1000, 300, 10);
	RovaDatabase::Score legacy = scoreOf("Bob", 1001, 200, 10);
	legacy.isLegacyScore = true;
	legacy.hasReplay = true;
	add(own);
	add(legacy);
	browser->rebuildScoreButtons();
	const std::vector<CBaseUIElement *> &rows = browser->getScoreList()->getContainer()->getElements();
	auto *ownRow = dynamic_cast<RovaUISongBrowserScoreButton *>(rows[0]);
	auto *legacyRow = dynamic_cast<RovaUISongBrowserScoreButton *>(rows[1]);

	ownRow->openContextMenu();
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Use Mods/1", "---/-1", "Delete Score/3"}));
	// Both rows share the browser's one context menu, so opening it here replaces the entries of
	// the first row.
	legacyRow->openContextMenu();
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Use Mods/1", "View replay/2", "---/-1", "Delete Score/3"}));
	const std::vector<CBaseUIElement *> &entries = browser->getContextMenu()->getContainer()->getElements();
	// The deletion entry is still listed for a legacy score, only disabled, so its presence in the
	// text list above says nothing about whether it can be used.
	EXPECT_FALSE(entries.back()->isEnabled());

	// Without Shift the deletion asks first.
	ownRow->onContextMenu("Delete Score", 3);
	EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Really delete score?/-1", "---/-1", "Yes/1", "No/-1"}));
	EXPECT_EQ(local().size(), 2u);
	// Shift is held on the engine's keyboard, since the handler receives only the entry's text and
	// id. It is released before the checks so that it cannot affect anything later.
	engine->getKeyboard()->onKeyDown(KEY_SHIFT);
	ownRow->onContextMenu("Delete Score", 3);
	engine->getKeyboard()->onKeyUp(KEY_SHIFT);
	EXPECT_EQ(local().size(), 1u);
	EXPECT_EQ(shown(), std::vector<std::string>{"1:Bob:200"});
}

TEST_F(RovaSongBrowserScoreListTest, ARightPressOpensTheMenuOnlyWhenPressAndReleaseAreInside) {
	add(scoreOf("Alice", 1000, 300, 10));
	browser->rebuildScoreButtons();
	frames(0.1);
	RovaUISongBrowserScoreButton *row = firstRow();
	const Vector2 inside = row->getPos() + row->getSize() * 0.5f;
	// Straight above the row, 200 pixels over its top edge, so only the vertical position differs
	// from the inside point.
	const Vector2 outside(row->getPos().x + row->getSize().x * 0.5f, row->getPos().y - 200.0f);
	struct Case {
		Vector2 press, release;
		bool opens;
	};
	const Case cases[] = {{inside, outside, false}, {outside, inside, false}, {inside, inside, true}};
	for (const Case &c : cases) {
		// Each case starts with the menu closed, so an open menu at the end can only come from
		// that case's own press and release.
		browser->getContextMenu()->setMenuVisible(false);
		moveMouse(c.press);
		// Frames run between the mouse steps so that the row sees each state in turn; without them
		// a move and a button change would fall into the same update.
		frames(0.05);
		engine->getMouse()->onRightChange(true);
		frames(0.05);
		moveMouse(c.release);
		frames(0.05);
		engine->getMouse()->onRightChange(false);
		frames(0.05);
		EXPECT_EQ(browser->getContextMenu()->isMenuVisible(), c.opens);
	}
}

// ---- the current-user panel ---------------------------------------------------------------------------

TEST_F(RovaSongBrowserScoreListTest, TheSwitcherListsTheNamesWithScoresTheCurrentOneGreen) {
	add(scoreOf("Bob", 1000, 300, 10));
	browser->onUserButtonClicked();
	std::vector<std::string> entries = menuEntries();
	// One heading, two names and three closing entries make six. The order of the two names is
	// left open, which is why the loop below looks them up by text.
	ASSERT_EQ(entries.size(), 6u);
	EXPECT_EQ(entries.front(), "Switch User:/0");
	EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()), (std::vector<std::string>{"/0", ">>> Top Ranks <<</1", "/0"}));
	for (CBaseUIElement *element : browser->getContextMenu()->getContainer()->getElements()) {
		auto *entry = dynamic_cast<CBaseUIButton *>(element);
		const std::string text = entry->getText().toUtf8();
		if (text == "Alice") {
			EXPECT_EQ(entry->getTextBrightColor(), 0xff00ff00u);
		} else if (text == "Bob") {
			EXPECT_NE(entry->getTextBrightColor(), 0xff00ff00u);
		}
	}
	// Above the panel.
	EXPECT_LE(browser->getContextMenu()->getPos().y + browser->getContextMenu()->getSize().y, browser->getUserButton()->getPos().y + 1.0f);

	// Switching writes the "name" setting as well as the panel's text. The fixture's scoped
	// setting covers the same variable, so the change ends with the test.
	browser->onUserSwitch("Bob", -1);
	EXPECT_STREQ(convar->getConVarByName("name", false)->getString().toUtf8(), "Bob");
	EXPECT_STREQ(browser->getUserButton()->getText().toUtf8(), "Bob");

	// Logged in, the server names the player: a click does nothing.
	browser->getContextMenu()->setMenuVisible(false);
	// A nonzero id counts as logged in; TearDown sets it back to 0.
	parlo.user_id = 5;
	browser->onUserButtonClicked();
	EXPECT_FALSE(browser->getContextMenu()->isMenuVisible());
}

// The pp go 0, 100, 112.3 and then 90. The step from 0 only flashes, the next shows a badge of
// 12.3, and the last one, taken from the server's record, gives a negative change.
TEST_F(RovaSongBrowserScoreListTest, ARealPPChangeShowsTheBadgeTheFirstNumbersOnlyFlash) {
	RovaUISongBrowserUserButton *panel = browser->getUserButton();
	panel->updateUserStats();
	const float before = panel->getPP();
	ASSERT_EQ(before, 0.0f);

	RovaDatabase::Score first = scoreOf("Alice", 1000, 300, 10);
	first.pp = 100.0f;
	db()->addScore(difficulty->md5hash, first);
	panel->updateUserStats();
	EXPECT_FLOAT_EQ(panel->getPP(), 100.0f);
	EXPECT_TRUE(anim->isAnimating(panel->getHoverAnimTarget())) << "a flash";
	EXPECT_EQ(panel->getPPDeltaAnim(), 0.0f) << "no badge from 0";

	RovaDatabase::Score better = scoreOf("Alice", 1001, 400, 10);
	better.pp = 112.3f;
	db()->addScore(difficulty->md5hash, better);
	panel->updateUserStats();
	EXPECT_NEAR(panel->getPPDelta(), 12.3f, 0.001f);
	EXPECT_EQ(panel->getPPDeltaAnim(), 1.0f);
	// After 5 of 25 s an even fade would stand at 0.8, so the bound of 0.7 leaves some room.
	frames(5.0);
	EXPECT_GT(panel->getPPDeltaAnim(), 0.7f) << "fading over 25 s";

	// Logged in, the server's numbers count.
	parlo.user_id = 7;
	// The record is filled in place, before the panel is updated, since the panel reads the user's
	// numbers from it.
	UserInfo *info = get_user_info(7);
	info->pp = 90;
	info->accuracy = 0.5f;
	panel->updateUserStats();
	EXPECT_FLOAT_EQ(panel->getPP(), 90.0f);
	EXPECT_LT(panel->getPPDelta(), 0.0f);
	EXPECT_FLOAT_EQ(panel->getAccuracy(), 0.5f);
}

TEST_F(RovaSongBrowserScoreListTest, WithScoresOffThePanelShowsOnlyItsPictureAndName) {
	RovaUISongBrowserUserButton *panel = browser->getUserButton();
	// Draws the panel into a fresh recorder and cuts the position off each text call, so the
	// comparison depends on wording and order but not on layout.
	auto texts = [&] {
		RecordingGraphics g;
		panel->draw(&g);
		std::vector<std::string> out;
		for (const std::string &line : g.named("text")) out.push_back(line.substr(0, line.find(" at ")));
		return out;
	};
	std::vector<std::string> lines = texts();
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[0], "text Alice");
	EXPECT_EQ(lines[1], "text Performance: 0pp");
	EXPECT_EQ(lines[2], "text Accuracy: 0.00%");
	EXPECT_EQ(lines[3], "text LV0");
	// Nothing updates the panel between the two drawings, so the setting has to be read while
	// drawing.
	ScopedConVar off("rova_scores_enabled", 0.0f);
	EXPECT_EQ(texts(), std::vector<std::string>{"text Alice"});
}

// The index is drawn with the alpha of the hover: invisible at rest, shown while hovered.
TEST_F(RovaSongBrowserScoreListTest, TheIndexShowsOnlyWhileHovered) {
	add(scoreOf("Alice", 1000, 300, 10));
	browser->rebuildScoreButtons();
	RovaUISongBrowserScoreButton *row = firstRow();
	// The alpha of the index's second (white) drawing.
	auto indexAlpha = [&] {
		RecordingGraphics g;
		row->draw(&g);
		std::string alpha;
		int seen = 0;
		for (const std::string &call : g.calls) {
			if (call.rfind("alpha ", 0) == 0) alpha = call;
			if (call.rfind("text 1 at ", 0) == 0 && ++seen == 2) return alpha;
		}
		return std::string("none");
	};
	const Vector2 inside = row->getPos() + row->getSize() * 0.5f;
	EXPECT_EQ(indexAlpha(), "alpha 0");
	moveMouse(inside);
	frames(0.3);
	EXPECT_FLOAT_EQ(row->getHoverAnim(), 1.0f);
	EXPECT_EQ(indexAlpha(), "alpha 1");
	// Far enough below the row to leave it for certain; 0.3 s is then enough for the hover to fade
	// out completely.
	moveMouse(Vector2(inside.x, inside.y + 2000.0f));
	frames(0.3);
	EXPECT_FLOAT_EQ(row->getHoverAnim(), 0.0f);
}

}  // namespace
