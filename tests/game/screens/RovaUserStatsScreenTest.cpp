// The user statistics screen: the ranked list and its cap, the gear menu and its confirmations,
// copying and deleting all scores of a player, the player switcher, and a recalculation started,
// stopped with back and finished by the update. Headless, with the application object.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "resources/ResourceManager.h"
#include "screens/RovaUserStatsScreen.h"
#include "screens/RovaUserStatsScreenBackgroundPPRecalculator.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "support/BeatmapFiles.h"
#include "support/FolderEnvironment.h"
#include "support/ReadFile.h"
#include "support/RovaTestSupport.h"
#include "support/ScoreRecords.h"
#include "support/ScopedConVar.h"
#include "ui/RovaUIContextMenu.h"

namespace {

// A copy of what one menu button shows. The menus are rebuilt from step to step, so the tests
// compare copies instead of holding on to buttons.
struct Entry {
	std::string text;
	int id;
	bool enabled;
	Color bright;
};


// Writes i + 1 as 32 hex digits padded with zeros, plus the terminator, hence 33 characters. Each
// index from 0 up gives a different digest, and no beatmap in the library belongs to it.
Md5HexDigest fakeMD5(int i) {
	char hex[33];
	std::snprintf(hex, sizeof(hex), "%032x", i + 1);
	return Md5HexDigest(hex);
}

class RovaUserStatsScreenTest : public ::testing::Test {
protected:
	// This body runs once the members are built, so the game is already up when the convar is
	// looked up. The name decides whose scores the screen shows, copies into and deletes.
	RovaUserStatsScreenTest() {
		name = convar->getConVarByName("name", false);
		name->setValue(EngineString("Ana"));
	}

	RovaUserStatsScreen *screen() const { return game.app->getUserStatsScreen(); }
	RovaDatabase *db() const { return game.app->getSongBrowser()->getDatabase(); }

	Md5HexDigest addBeatmap(const std::string &folder, int circles = 200) {
		std::unique_ptr<RovaDatabaseBeatmap> written = writeTestBeatmap(game.app, folder, circleStream(circles));
		// The library reads the folder again and builds a set of its own; the written object is
		// only needed for the path.
		RovaDatabaseBeatmap *set = db()->addBeatmap(written->folder);
		EXPECT_NE(set, nullptr);
		return set != nullptr ? set->getDifficulties().front()->md5hash : Md5HexDigest();
	}
	// The pp is given outright, so a test knows the order of the ranked list beforehand. The sort
	// value comes from the database's own counter, as a new score's would.
	RovaDatabase::Score &addScore(const Md5HexDigest &md5, const char *player, bool legacy, uint64_t timestamp, float pp = 1.0f) {
		RovaDatabase::Score s = playedScore(md5, player, legacy, timestamp);
		s.sortHack = db()->nextScoreSortCounter();
		s.pp = pp;
		db()->addScoreRaw(md5, s);
		return db()->getScores()[md5].back();
	}
	// Walks the lists of all beatmaps. The whole condition belongs to the conditional operator, so
	// a score adds 1 only when both player and kind match.
	int count(const char *player, bool legacy) {
		int n = 0;
		for (const auto &[md5, list] : db()->getScores())
			for (const RovaDatabase::Score &s : list) n += s.playerName == player && s.isLegacyScore == legacy ? 1 : 0;
		return n;
	}
	// Reads the open menu from top to bottom. Separators and headers are buttons too and appear in
	// the result, while elements of another type are left out.
	std::vector<Entry> menu() const {
		std::vector<Entry> entries;
		for (CBaseUIElement *element : screen()->getContextMenu()->getContainer()->getElements())
			if (auto *button = dynamic_cast<RovaUIContextMenuButton *>(element))
				entries.push_back({button->getText().toUtf8(), button->getID(), button->isEnabled(), button->getTextBrightColor()});
		return entries;
	}
	std::vector<std::string> menuTexts() const {
		std::vector<std::string> texts;
		for (const Entry &e : menu()) texts.push_back(e.text);
		return texts;
	}

	RovaHeadless game{new WithFolders<RovaTestEnvironment>()};
	ConVar *name = nullptr;
};

TEST_F(RovaUserStatsScreenTest, TheBestScorePerBeatmapIsListedByPPUpToTheCap) {
	const Md5HexDigest known = addBeatmap("userstats_known");
	// The best own score of the one real beatmap. With 249 made-up beatmaps below it, the uncapped
	// list has 250 rows.
	addScore(known, "Ana", false, 1, 1000.0f);
	addScore(known, "Ana", false, 2, 900.0f);   // not the best of its beatmap
	addScore(known, "Ana", true, 3, 5000.0f);   // the main client's: not counted
	addScore(known, "Ben", false, 4, 4000.0f);  // another player
	// Their pp runs from 1 to 249, all below the 1000 of the real beatmap, so each rank is known
	// in advance.
	for (int i = 0; i < 249; i++) addScore(fakeMD5(i), "Ana", false, 10 + i, static_cast<float>(i + 1));

	ConVar *cap = convar->getConVarByName("rova_ui_top_ranks_max", false);
	ASSERT_NE(cap, nullptr);
	EXPECT_EQ(cap->getInt(), 200);
	struct Case {
		int cap;
		size_t listed;
	};
	// The cap cuts 250 rows to 200, a cap above the total lists all 250, and both zero and a
	// negative cap give an empty list.
	for (const Case c : {Case{200, 200}, Case{300, 250}, Case{0, 0}, Case{-1, 0}}) {
		SCOPED_TRACE(c.cap);
		cap->setValue(static_cast<float>(c.cap));
		// Showing the screen again rebuilds the list even when it is already visible, which is how
		// a new cap takes effect here.
		screen()->setVisible(true);
		ASSERT_EQ(screen()->getScoreButtons().size(), c.listed);
		// The rows in the container must match the button list, or rows of an earlier round would
		// still be on screen.
		EXPECT_EQ(screen()->getScoreList()->getContainer()->getElements().size(), c.listed);
	}

	cap->setValue(200.0f);
	screen()->setVisible(true);
	const std::vector<RovaUISongBrowserScoreButton *> &rows = screen()->getScoreButtons();
	EXPECT_FLOAT_EQ(rows[0]->getScore().pp, 1000.0f);
	const std::string title = rows[0]->getTitleText().toUtf8();
	// Only the separators between the parts and the closing bracket are checked, not the names in
	// between.
	EXPECT_NE(title.find(" - "), std::string::npos) << title;
	EXPECT_NE(title.find(" ["), std::string::npos) << title;
	EXPECT_EQ(title.back(), ']') << title;
	EXPECT_EQ(std::string(rows[1]->getTitleText().toUtf8()), "...") << "its beatmap is not in the library";
	EXPECT_FLOAT_EQ(rows[1]->getScore().pp, 249.0f);
	// From the second row on, row i has 250 - i pp: 249 in row 1 and 51 in row 199, the last one
	// under the cap.
	EXPECT_FLOAT_EQ(rows[199]->getScore().pp, 51.0f);
	// The weights fit a factor of 0.95 per row. Row 2 has 0.9025, shown as 90%, and row 14 has
	// about 0.488, shown as 49%, so the percentage is rounded and not cut off.
	EXPECT_EQ(std::string(rows[0]->getWeightedText().toUtf8()), "weighted 100%");
	EXPECT_EQ(std::string(rows[2]->getWeightedText().toUtf8()), "weighted 90%");
	EXPECT_EQ(std::string(rows[14]->getWeightedText().toUtf8()), "weighted 49%");

	// Laid out down the list, one under the other, inside the list's width.
	screen()->updateLayout();
	EXPECT_LT(rows[0]->getRelPos().y, rows[1]->getRelPos().y);
	EXPECT_LE(rows[0]->getSize().x, screen()->getScoreList()->getSize().x);
	EXPECT_EQ(std::string(screen()->getUserButton()->getText().toUtf8()), "Ana");
}

// The screen lays itself out again only when what its layout is made of changes; a scale set
// while it is open still reaches the rows on the next frame, and so does setting it back.
TEST_F(RovaUserStatsScreenTest, TheRowsFollowTheUIScaleSetWhileTheScreenIsOpen) {
	addScore(fakeMD5(0), "Ana", false, 1, 10.0f);
	screen()->setVisible(true);
	ASSERT_EQ(screen()->getScoreButtons().size(), 1u);
	RovaUISongBrowserScoreButton *row = screen()->getScoreButtons()[0];
	bool propagate = true;
	// Worked out anew on each call, since the scale changes during the test. It is cut to a whole
	// number, like the position of the rows it is compared with.
	auto margin = [&] { return static_cast<int>(5.0f * Rova::getUIScale(game.app)); };

	screen()->update(&propagate);
	const int before = margin();
	EXPECT_FLOAT_EQ(row->getRelPos().x, static_cast<float>(before));
	{
		// Lasts to the end of the inner block, so the update after it sees the old scale again.
		ScopedConVar larger("rova_ui_scale", 2.0f);
		// Without a real difference in the margin, the check after the update would pass even if
		// the rows had never moved.
		ASSERT_NE(margin(), before);
		screen()->update(&propagate);
		EXPECT_FLOAT_EQ(row->getRelPos().x, static_cast<float>(margin()));
	}
	// Nothing but the update is called after the scale goes back, so the screen has to notice the
	// change by itself.
	screen()->update(&propagate);
	EXPECT_FLOAT_EQ(row->getRelPos().x, static_cast<float>(before));
}

TEST_F(RovaUserStatsScreenTest, CopyingAddsEachScoreOnceAndDeletingKeepsTheMainClientsScores) {
	// The second beatmap has 210 circles, so its file and its MD5 differ from the first.
	const Md5HexDigest a = addBeatmap("userstats_copy_a"), b = addBeatmap("userstats_copy_b", 210);
	addScore(a, "Ben", false, 1, 100.0f);
	addScore(b, "Ben", false, 2, 200.0f);
	addScore(b, "Ben", true, 3, 300.0f);  // legacy: never copied
	addScore(a, "Ana", true, 4, 50.0f);   // Ana's legacy score survives the delete
	screen()->setVisible(true);
	// Ana has just a legacy score at this point, and those aren't ranked.
	EXPECT_TRUE(screen()->getScoreButtons().empty());

	// The copy source list leaves out the current player.
	screen()->onCopyAllScoresClicked();
	EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Select user to copy from:", "Ben"}));
	// The header has id 0, which tells it apart from a player's entry.
	EXPECT_EQ(menu()[0].id, 0);
	// Choosing a player only stores the source and asks for confirmation. No score is copied until
	// the answer arrives.
	screen()->onCopyAllScoresUserSelected("Ben", -1);
	EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Really copy all scores from \"Ben\" into \"Ana\"?", "---", "Yes", "No"}));

	// Declining copies nothing and keeps the chosen source, so the "Yes" below works without
	// choosing again.
	screen()->onCopyAllScoresConfirmed("No", -1);
	EXPECT_EQ(count("Ana", false), 0);
	// The second pass copies from the same source once more. Both scores already have a copy with
	// Ana's name, so her count stays at 2.
	for (int pass = 0; pass < 2; pass++) {
		SCOPED_TRACE(pass);
		screen()->onCopyAllScoresConfirmed("Yes", 1);
		EXPECT_EQ(count("Ana", false), 2) << "a second copy finds its twins";
		EXPECT_EQ(count("Ben", false), 2);
	}
	EXPECT_TRUE(db()->scoresChanged());
	ASSERT_EQ(screen()->getScoreButtons().size(), 2u);
	// The best copy comes first, the one with 200 pp. Only the player's name changes, while time
	// stamp and pp are taken over.
	const RovaDatabase::Score &copy = screen()->getScoreButtons()[0]->getScore();
	EXPECT_EQ(copy.playerName, "Ana");
	EXPECT_EQ(copy.unixTimestamp, 2u) << "the time stamp is the source's";
	EXPECT_FLOAT_EQ(copy.pp, 200.0f);

	// Nothing happens from an empty source or into the source itself.
	screen()->onCopyAllScoresUserSelected("", -1);
	screen()->onCopyAllScoresConfirmed("Yes", 1);
	// The target is the current name, so this makes source and target the same player.
	name->setValue(EngineString("Ben"));
	screen()->onCopyAllScoresUserSelected("Ben", -1);
	screen()->onCopyAllScoresConfirmed("Yes", 1);
	EXPECT_EQ(count("Ben", false), 2);
	// Deleting also goes by the current name, so Ana has to be the player again before the next
	// step.
	name->setValue(EngineString("Ana"));

	screen()->onDeleteAllScoresClicked();
	EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Really delete all scores of \"Ana\"?", "---", "Yes", "No"}));
	screen()->onDeleteAllScoresConfirmed("No", -1);
	EXPECT_EQ(count("Ana", false), 2);
	// Removes the two copies alone. Ana's legacy score and all three of Ben's stay, and the list
	// is empty as it shows no legacy scores.
	screen()->onDeleteAllScoresConfirmed("Yes", 1);
	EXPECT_EQ(count("Ana", false), 0);
	EXPECT_EQ(count("Ana", true), 1);
	EXPECT_EQ(count("Ben", false), 2);
	EXPECT_EQ(count("Ben", true), 1);
	EXPECT_TRUE(screen()->getScoreButtons().empty());
}

TEST_F(RovaUserStatsScreenTest, TheGearMenuLeadsToItsConfirmations) {
	screen()->setVisible(true);
	// The sender isn't needed to open the menu, so null will do.
	screen()->onMenuClicked(nullptr);
	EXPECT_TRUE(screen()->getContextMenu()->isMenuVisible());
	const std::vector<Entry> gear = menu();
	EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Recalculate pp", "---", "Import rova! Scores of \"Ana\"", "-", "Copy All Scores from ...",
	                                                 "---", "Delete All Scores of \"Ana\""}));
	// In menu order: the four actions have the ids 1 to 4, and each separator has -1 and is
	// disabled, whether it is drawn as "---" or as "-".
	const int ids[] = {1, -1, 2, -1, 3, -1, 4};
	for (size_t i = 0; i < gear.size(); i++) {
		EXPECT_EQ(gear[i].id, ids[i]) << gear[i].text;
		EXPECT_EQ(gear[i].enabled, ids[i] > 0) << gear[i].text;
	}

	// The text is left empty because the choice is made by id: 2 asks about the import and 3 opens
	// the copy list.
	screen()->onMenuSelected("", 2);
	EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Really import all rova! scores of \"Ana\"?", "NOTE: You can NOT mix-and-match-import.",
	                                                 "Only scores matching the EXACT username", "of your currently selected profile are imported.",
	                                                 "---", "Yes", "No"}));

	// Nobody else to copy from: a notification, and the menu stays shut.
	screen()->getContextMenu()->setMenuVisible(false);
	screen()->onMenuSelected("", 3);
	EXPECT_FALSE(screen()->getContextMenu()->isMenuVisible());

	// An id without an entry is ignored and must not start a recalculation.
	screen()->onMenuSelected("", 99);
	EXPECT_FALSE(screen()->isRecalculatingPP());
	screen()->setVisible(false);
	EXPECT_FALSE(screen()->getContextMenu()->isMenuVisible());
}

TEST_F(RovaUserStatsScreenTest, ThePlayerSwitcherMarksTheCurrentPlayerAndIgnoresItAndTheHeader) {
	const Md5HexDigest map = addBeatmap("userstats_switch");
	addScore(map, "Ben", false, 1, 120.0f);
	addScore(map, "Ana", false, 2, 80.0f);
	screen()->setVisible(true);
	screen()->onUserClicked(nullptr);
	const std::vector<Entry> entries = menu();
	// The header and one entry for each of the two players.
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].text, "Switch User:");
	EXPECT_EQ(entries[0].id, 0);
	// Compares two conditions, so it fails if Ana's entry isn't green and also if another one is.
	// The order of the players is left open.
	for (size_t i = 1; i < entries.size(); i++) EXPECT_EQ(entries[i].bright == 0xff00ff00, entries[i].text == "Ana") << entries[i].text;

	// The header's text must not end up as the player's name, which its id of 0 prevents.
	screen()->onUserButtonChange("Switch User:", 0);
	screen()->onUserButtonChange("Ana", -1);
	EXPECT_EQ(std::string(name->getString().toUtf8()), "Ana");
	// Switching writes the name convar and rebuilds the list at once, so the row and the button
	// text below belong to Ben without an update in between.
	screen()->onUserButtonChange("Ben", -1);
	EXPECT_EQ(std::string(name->getString().toUtf8()), "Ben");
	ASSERT_EQ(screen()->getScoreButtons().size(), 1u);
	EXPECT_FLOAT_EQ(screen()->getScoreButtons()[0]->getScore().pp, 120.0f);
	EXPECT_EQ(std::string(screen()->getUserButton()->getText().toUtf8()), "Ben");
}

TEST_F(RovaUserStatsScreenTest, BackStopsARecalculationAndTheScreenFinishesItAndRebuilds) {
	const Md5HexDigest map = addBeatmap("userstats_recalc");
	// Three scores on one beatmap: the list shows a single row, but the recalculation covers all
	// three.
	for (uint64_t t = 1; t <= 3; t++) addScore(map, "Ana", false, t, 1.0f);
	screen()->setVisible(true);
	ASSERT_EQ(screen()->getScoreButtons().size(), 1u);

	screen()->onRecalculatePP(false);
	EXPECT_TRUE(screen()->isRecalculatingPP());
	ASSERT_NE(screen()->getRecalculator(), nullptr);
	// Only the beginning is compared, as the numbers after it depend on how far the loader has
	// come. A search fixed to position 0 can only find a prefix.
	EXPECT_EQ(std::string(screen()->getProgressText().toUtf8()).rfind("Recalculating scores ... (", 0), 0u);
	screen()->onBack();  // interrupts, and stays
	EXPECT_TRUE(screen()->isRecalculatingPP());

	ResourceManager *resources = engine->getResourceManager();
	bool propagate = true;
	// Both updates are needed: the manager's lets the job write its results, and the screen's then
	// notices that it is ready and rebuilds. With either one left out, the loop would run through
	// all its rounds.
	for (int i = 0; i < 5000 && screen()->isRecalculatingPP(); i++) {
		resources->update();
		screen()->update(&propagate);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_FALSE(screen()->isRecalculatingPP());
	EXPECT_TRUE(screen()->isVisible());
	// The interruption can take effect after any number of scores, so only the upper limit is
	// certain. The recalculator is still there to be asked after the job has ended.
	EXPECT_LE(screen()->getRecalculator()->getNumScoresRecalculated(), 3);
	EXPECT_TRUE(db()->scoresChanged());

	// Uninterrupted, every score gets its new pp and the list shows the best.
	screen()->onRecalculatePP(false);
	// The same pair of updates as before, this time without an interruption, so the exact count
	// can be expected below.
	for (int i = 0; i < 5000 && screen()->isRecalculatingPP(); i++) {
		resources->update();
		screen()->update(&propagate);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_FALSE(screen()->isRecalculatingPP());
	EXPECT_EQ(screen()->getRecalculator()->getNumScoresRecalculated(), 3);
	// The text keeps its final numbers after the end: 3 of 3 scores make 100 percent.
	EXPECT_EQ(std::string(screen()->getProgressText().toUtf8()), "Recalculating scores ... (100 %, 3/3)");
	ASSERT_EQ(screen()->getScoreButtons().size(), 1u);
	EXPECT_GT(screen()->getScoreButtons()[0]->getScore().pp, 1.0f);

	// Back now leaves for the song browser.
	screen()->onBack();
	// The change of screen is carried out during a frame, so the screen is checked only after one
	// has passed.
	game.frame();
	EXPECT_FALSE(screen()->isVisible());
}

TEST(RovaUserStatsScreenShutdown, QuittingDuringARecalculationLeavesTheScoreFileAsItWas) {
	// The same comparison as for the recalculation alone, but here the screen owns the job and has
	// to stop it when the game ends.
	const std::string scoresFile = "scores.db";
	const bool existed = std::filesystem::exists(scoresFile);
	const std::string before = existed ? readFile(scoresFile) : std::string();
	{
		RovaHeadless game{new WithFolders<RovaTestEnvironment>()};
		// Looked up and set after the game is built, and before the recalculation starts for the
		// current name.
		convar->getConVarByName("name", false)->setValue(EngineString("Ana"));
		RovaDatabase *db = game.app->getSongBrowser()->getDatabase();
		for (int m = 0; m < 12; m++) {
			std::unique_ptr<RovaDatabaseBeatmap> written = writeTestBeatmap(game.app, "userstats_large_" + std::to_string(m), circleStream(4000));
			RovaDatabaseBeatmap *set = db->addBeatmap(written->folder);
			ASSERT_NE(set, nullptr);
			db->addScoreRaw(set->getDifficulties().front()->md5hash, fullComboScore("Ana", static_cast<uint64_t>(m + 1), 4000));
		}
		// The application owns the screen, so this pointer is only good inside the block.
		RovaUserStatsScreen *screen = game.app->getUserStatsScreen();
		screen->setVisible(true);
		screen->onRecalculatePP(false);
		// Neither the manager nor the screen is updated while waiting, so the job can't be
		// completed and the screen still counts as recalculating afterwards, however fast the
		// loader is.
		for (int i = 0; i < 2000 && screen->getRecalculator()->getNumScoresRecalculated() < 1; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		EXPECT_TRUE(screen->isRecalculatingPP());
		// The game ends here, the screen's destructor stopping the loader mid-way.
	}
	// Checked after the block, when the game is completely gone. Neither a new file nor a changed
	// one may be left behind.
	EXPECT_EQ(std::filesystem::exists(scoresFile), existed);
	if (existed) {
		EXPECT_EQ(readFile(scoresFile), before);
	}
}

}  // namespace
