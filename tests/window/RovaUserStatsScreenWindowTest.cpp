// The user statistics screen on a real window with the game's fonts: the player panel with the
// gear button beside it and the grey version text before it, the ranked scores in the dark list
// below. Saves userstats.png.
#include <memory>
#include <string>

#include "ConVar.h"
#include "Environment.h"
#include "GameWindowFixture.h"
#include "Rova.h"
#include "data/RovaDatabase.h"
#include "screens/RovaUserStatsScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

class RovaUserStatsScreenWindowTest : public GameWindowTest {};

TEST_F(RovaUserStatsScreenWindowTest, TheRankedScoresStandInTheDarkListUnderThePlayerPanel) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	convar->getConVarByName("name", false)->setValue(EngineString("Ana"));
	RovaDatabase *db = app->getSongBrowser()->getDatabase();
	for (int i = 0; i < 12; i++) {
		char hex[33];
		std::snprintf(hex, sizeof(hex), "%032x", i + 1);
		RovaDatabase::Score s;
		s.playerName = "Ana";
		s.unixTimestamp = 1700000000u + static_cast<uint64_t>(i);
		s.num300s = 300 - i * 3;
		s.num100s = i * 3;
		s.comboMax = 400;
		s.score = 2000000 - static_cast<uint64_t>(i) * 10000;
		s.pp = 300.0f - static_cast<float>(i) * 12.0f;
		s.grade = 1;
		s.passed = true;
		s.speedMultiplier = 1.0f;
		s.md5hash = Md5HexDigest(hex);
		db->addScoreRaw(s.md5hash, s);
	}
	app->showUserStatsScreen();
	runFrames(3);
	RovaUserStatsScreen *screen = app->getUserStatsScreen();
	ASSERT_TRUE(screen->isVisible());
	ASSERT_EQ(screen->getScoreButtons().size(), 12u);

	const std::vector<unsigned char> shot = drawGame("userstats.png");

	// The list: centred, 60 % wide, the bottom 80 % of the window, its dark grey background.
	const int listLeft = width / 2 - static_cast<int>(width * 0.6) / 2, listTop = height - static_cast<int>(height * 0.8);
	int dark = 0, bright = 0;
	for (int y = listTop + 2; y < height - 2; y++)
		for (int x = listLeft + 2; x < listLeft + static_cast<int>(width * 0.6) - 2; x++) {
			const Color c = shotPixel(shot, x, y);
			const int r = COLOR_GET_Ri(c), gr = COLOR_GET_Gi(c), b = COLOR_GET_Bi(c);
			if (r == 0x22 && gr == 0x22 && b == 0x22) dark++;
			if (r > 200 && gr > 200 && b > 200) bright++;
		}
	EXPECT_GT(dark, 10000) << "the list's background";
	EXPECT_GT(bright, 500) << "the rows' texts";
	// Above the list: the panel and the gear, something drawn in the band.
	int band = 0;
	for (int y = 0; y < listTop; y++)
		for (int x = 0; x < width; x++) band += shotPixel(shot, x, y) != 0xff000000 ? 1 : 0;
	EXPECT_GT(band, 1000) << "the player panel";
}

}  // namespace
