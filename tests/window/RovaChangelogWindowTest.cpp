// The changelog on a real window with the game's fonts: the current version's green heading and
// white lines at the top left, the older versions in grey below. Saves changelog.png.
#include <memory>

#include "Environment.h"
#include "GameWindowFixture.h"
#include "Rova.h"
#include "screens/RovaChangelog.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

class RovaChangelogWindowTest : public GameWindowTest {};

TEST_F(RovaChangelogWindowTest, TheCurrentVersionStandsInGreenAndWhiteAboveTheGreyHistory) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	app->toggleChangelog();
	runFrames(3);
	ASSERT_TRUE(app->getChangelog()->isVisible());

	const std::vector<unsigned char> shot = drawGame("changelog.png");

	int green = 0, white = 0, grey = 0;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width / 2; x++) {
			const Color c = shotPixel(shot, x, y);
			const int r = COLOR_GET_Ri(c), gr = COLOR_GET_Gi(c), b = COLOR_GET_Bi(c);
			if (gr > 200 && r < 60 && b < 60) green++;
			if (r > 230 && gr > 230 && b > 230) white++;
			if (r > 100 && r < 160 && std::abs(r - gr) < 8 && std::abs(r - b) < 8) grey++;
		}
	EXPECT_GT(green, 200) << "the current heading";
	EXPECT_GT(white, 1000) << "its lines";
	EXPECT_GT(grey, 500) << "the older versions";
}

}  // namespace
