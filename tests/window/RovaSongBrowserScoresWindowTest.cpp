// The score list and the current-user panel on a real window, as the player sees them: rows of
// the selected difficulty at the left edge under the info panel with grade, name, pp line, mods,
// accuracy and age, one row hovered with its index and tooltip; the "Loading..." label with the
// personal-best block under the online leaderboard; and the player panel in the bottom bar.
// Saves songbrowser_scores.png and songbrowser_scores_loading.png.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "SongBrowserWindowFixture.h"
#include "Environment.h"
#include "Rova.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "play/RovaReplayFile.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserScoreButton.h"
#include "songbrowser/RovaUISongBrowserUserButton.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScoreRecords.h"
#include "support/SyntheticLibrary.h"

namespace {

class RovaSongBrowserScoresWindowTest : public SongBrowserWindowTest {
protected:
	RovaSongBrowserScoresWindowTest() : SongBrowserWindowTest("songbrowser_scores_window_") {}

	void SetUp() override {
		SongBrowserWindowTest::SetUp();
		if (HasFatalFailure()) return;
		noSave = std::make_unique<ScopedConVar>("rova_scores_save_immediately", 0.0f);
		player = std::make_unique<ScopedConVar>("name", "Alice");
	}
	void TearDown() override {
		if (app != nullptr) app->getSongBrowser()->setSelectedDifficulty(nullptr);
		SongBrowserWindowTest::TearDown();
	}
	void onAppDeleted() override {
		player.reset();
		noSave.reset();
		SongBrowserWindowTest::onAppDeleted();
	}

	void frames(int n) {
		for (int i = 0; i < n; i++) {
			engine->onUpdate();
			app->update();
			std::this_thread::sleep_for(std::chrono::milliseconds(16));
		}
	}
	int bright(const std::vector<unsigned char> &shot, int x0, int y0, int x1, int y1) const {
		int n = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				if (COLOR_GET_Ri(c) + COLOR_GET_Gi(c) + COLOR_GET_Bi(c) > 3 * 150) n++;
			}
		return n;
	}

	// The browser open over an empty library, one difficulty of our own selected, with its scores.
	RovaSongBrowser *openWithScores(const std::vector<RovaDatabase::Score> &scores) {
		app->toggleSongBrowser();
		runUntilLoaded();
		RovaSongBrowser *browser = app->getSongBrowser();
		difficulty = library.add(SyntheticSet{})->getDifficulties()[0];
		difficulty->AR = 9.0f;
		difficulty->CS = 4.0f;
		difficulty->OD = 8.0f;
		difficulty->HP = 5.0f;
		browser->setSelectedDifficulty(difficulty);
		for (const RovaDatabase::Score &s : scores) browser->getDatabase()->addScoreRaw(difficulty->md5hash, s);
		browser->rebuildScoreButtons();
		browser->getUserButton()->updateUserStats();
		return browser;
	}

	std::unique_ptr<ScopedConVar> noSave, player;
	RovaDatabaseBeatmap *difficulty = nullptr;
	SyntheticLibrary library;
};

RovaDatabase::Score play(const char *name, uint64_t age, uint64_t points, int num100s, uint32_t mods, float pp) {
	const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
	RovaDatabase::Score s = makeScore(now - age, points, name, 200 - num100s);
	s.num100s = num100s;
	s.comboMax = 300;
	s.maxPossibleCombo = 300;
	s.modsLegacy = mods;
	s.pp = pp;
	s.speedMultiplier = (mods & 0x40) != 0 ? 1.5f : 1.0f;
	// The values the difficulty (AR 9, CS 4, OD 8, HP 5) has under the mods.
	const RovaReplayFile::BeatmapValues v = RovaReplayFile::getBeatmapValuesForModsLegacy(mods, 9.0f, 4.0f, 8.0f, 5.0f);
	s.AR = v.AR;
	s.CS = v.CS;
	s.OD = v.OD;
	s.HP = v.HP;
	return s;
}

TEST_F(RovaSongBrowserScoresWindowTest, TheSelectedDifficultysScoresListAtTheLeftEdgeWithThePlayerPanelBelow) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	RovaDatabase::Score tweaked = play("Carol", 3 * 86400, 612000, 20, 0x48, 151.0f);
	tweaked.AR = 10.0f;
	tweaked.experimentalModsConVars = "rova_mod_wobble;";
	RovaSongBrowser *browser = openWithScores({
	    play("Alice", 90, 987654, 0, 0x18, 212.4f),
	    play("Bob", 2 * 3600, 850000, 8, 0, 180.2f),
	    tweaked,
	    play("Alice", 40 * 86400, 400000, 60, 0x1, 90.0f),
	});
	const std::vector<CBaseUIElement *> &rows = browser->getScoreList()->getContainer()->getElements();
	ASSERT_EQ(rows.size(), 4u);
	// Hover the second row: its index shows, and its tooltip.
	const Vector2 hover = rows[1]->getPos() + rows[1]->getSize() * 0.5f;
	SDL_WarpMouseInWindow(window, static_cast<int>(hover.x), static_cast<int>(hover.y));
	frames(30);

	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "songbrowser_scores.png");

	// Text in every row, nothing to the right of the list but the ages.
	const int listRight = static_cast<int>(browser->getScoreList()->getPos().x + browser->getScoreList()->getSize().x);
	for (size_t i = 0; i < rows.size(); i++) {
		const int top = static_cast<int>(rows[i]->getPos().y), bottom = static_cast<int>(rows[i]->getPos().y + rows[i]->getSize().y);
		EXPECT_GT(bright(shot, 0, top, listRight, bottom), 150) << "row " << i;
	}
	// The player panel in the bottom bar.
	RovaUISongBrowserUserButton *panel = browser->getUserButton();
	EXPECT_GT(bright(shot, static_cast<int>(panel->getPos().x), static_cast<int>(panel->getPos().y),
	                 static_cast<int>(panel->getPos().x + panel->getSize().x), static_cast<int>(panel->getPos().y + panel->getSize().y)),
	          200);
	EXPECT_GT(panel->getPP(), 200.0f);
}

TEST_F(RovaSongBrowserScoresWindowTest, TheOnlineLeaderboardLoadsAboveThePersonalBest) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ScopedConVar sort("rova_songbrowser_scores_sortingtype", "Online Leaderboard");
	SDL_WarpMouseInWindow(window, 1200, 300);
	RovaSongBrowser *browser = openWithScores({play("Alice", 600, 700000, 4, 0x8, 120.0f)});
	frames(10);
	ASSERT_TRUE(browser->getPersonalBestContainer()->isVisible());

	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "songbrowser_scores_loading.png");

	CBaseUILabel *loading = browser->getLoadingLabel();
	EXPECT_GT(bright(shot, static_cast<int>(loading->getPos().x), static_cast<int>(loading->getPos().y),
	                 static_cast<int>(loading->getPos().x + loading->getSize().x), static_cast<int>(loading->getPos().y + loading->getSize().y)),
	          100)
	    << "the label's frame, icon and text";
	RovaUISongBrowserScoreButton *best = browser->getPersonalBestButton();
	ASSERT_NE(best, nullptr);
	EXPECT_GT(bright(shot, 0, static_cast<int>(best->getPos().y), static_cast<int>(best->getPos().x + best->getSize().x),
	                 static_cast<int>(best->getPos().y + best->getSize().y)),
	          150);
}

// The top-ranks style the user statistics screen lists, and the player panel just after a rise
// of its pp, drawn alone on the screen. Saves score_rows_top_ranks.png.
TEST_F(RovaSongBrowserScoresWindowTest, TopRanksRowsAndThePlayerPanelWithItsPPBadge) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ScopedConVar noBonus("rova_scores_bonus_pp", 0.0f);
	RovaSongBrowser *browser = openWithScores({play("Alice", 600, 700000, 4, 0x8, 100.0f)});
	RovaUISongBrowserUserButton *panel = browser->getUserButton();
	ASSERT_FLOAT_EQ(panel->getPP(), 100.0f);
	RovaDatabase::Score better = play("Alice", 60, 800000, 2, 0x18, 112.3f);
	browser->getDatabase()->addScore(difficulty->md5hash, better);
	panel->updateUserStats();
	ASSERT_GT(panel->getPPDeltaAnim(), 0.0f);

	std::vector<std::unique_ptr<RovaUISongBrowserScoreButton>> rows;
	const float weights[] = {1.0f, 0.95f, 0.9025f};
	for (int i = 0; i < 3; i++) {
		rows.push_back(std::make_unique<RovaUISongBrowserScoreButton>(app, nullptr, 100.0f, 100.0f + 90.0f * i, 700.0f, 80.0f,
		                                                              RovaUISongBrowserScoreButton::STYLE_TOP_RANKS));
		RovaDatabase::Score score = play("Alice", 400 * 86400 * i + 3600, 900000 - 100000 * i, 3 * i, i == 0 ? 0x18 : 0x40, 240.0f - 30.0f * i);
		rows.back()->setScore(score, nullptr, i + 1, "Rova Demo - First Light [Hard]", weights[i]);
	}
	g->beginScene();
	g->setColor(0xff202020);
	g->fillRect(0, 0, width, height);
	for (auto &row : rows) row->draw(g);
	panel->setPos(100.0f, 400.0f);
	panel->draw(g);
	const std::vector<unsigned char> shot = g->getScreenshot();
	g->endScene();
	Image::saveToImage(shot.data(), width, height, "score_rows_top_ranks.png");

	for (int i = 0; i < 3; i++) EXPECT_GT(bright(shot, 100, 100 + 90 * i, 800, 180 + 90 * i), 300) << "row " << i;
	// The green badge at the panel's top right.
	int green = 0;
	for (int y = 400; y < 400 + static_cast<int>(panel->getSize().y) / 2; y++)
		for (int x = 100 + static_cast<int>(panel->getSize().x) / 2; x < 100 + static_cast<int>(panel->getSize().x); x++) {
			const Color c = shotPixel(shot, x, y);
			if (COLOR_GET_Gi(c) > 150 && COLOR_GET_Ri(c) < 80 && COLOR_GET_Bi(c) < 80) green++;
		}
	EXPECT_GT(green, 30);
}

}  // namespace
