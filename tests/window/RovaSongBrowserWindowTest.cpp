// The song browser on a real window over an empty library, as the player sees it after opening it
// from the main menu: the top bar image with its grouping and sorting controls, the bottom bar
// with the four selection buttons and the back button, and the red and green message about the
// library in the middle. Saves songbrowser_empty_window.png.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "EngineWindowFixture.h"
#include "Environment.h"
#include "Rova.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScriptedMouse.h"
#include "support/WorkFolder.h"

namespace {

class RovaSongBrowserWindowTest : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		settings = std::make_unique<ConVarSnapshot>();
		songs = std::filesystem::current_path() / "songbrowser_window_library";
		std::filesystem::remove_all(songs);
		std::filesystem::create_directories(songs / "Songs");
		folder = std::make_unique<ScopedConVar>("rova_folder", songs.string() + "/");
		app = new Rova(0);
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
	}
	void TearDown() override {
		delete app;
		engine->getEnvironment()->setWindowResizable(true);
		folder.reset();
		std::filesystem::remove_all(songs);
		settings.reset();
		EngineWindowTest::TearDown();
	}

	// Application frames (with the loader threads' work picked up) until the library has loaded.
	void runUntilLoaded() {
		engine->setFrameTime(1.0 / 60.0);
		for (int i = 0; i < 5000; i++) {
			engine->getResourceManager()->update();
			app->update();
			if (app->getSongBrowser()->isVisible() && !app->getSongBrowser()->isLoadingBeatmaps()) return;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

	std::vector<unsigned char> drawFrame() {
		g->beginScene();
		app->draw(g);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		return shot;
	}

	// Pixels in the rectangle that are mostly the one channel: 'r' red, 'g' green; 'w' counts
	// bright pixels of any hue.
	int count(const std::vector<unsigned char> &shot, char kind, int x0, int y0, int x1, int y1) const {
		int n = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++) {
				const Color c = shotPixel(shot, x, y);
				const int r = COLOR_GET_Ri(c), gr = COLOR_GET_Gi(c), b = COLOR_GET_Bi(c);
				if (kind == 'r' && r > 150 && gr < 60 && b < 60) n++;
				if (kind == 'g' && gr > 150 && r < 60 && b < 60) n++;
				if (kind == 'w' && r + gr + b > 3 * 120) n++;
			}
		return n;
	}

	std::unique_ptr<ConVarSnapshot> settings;
	std::filesystem::path songs;
	std::unique_ptr<ScopedConVar> folder;
	Rova *app = nullptr;
};

TEST_F(RovaSongBrowserWindowTest, AnEmptyLibraryShowsTheBarsTheSelectionButtonsAndTheFolderMessage) {
	ASSERT_EQ(width, 1280);
	ASSERT_EQ(height, 720);
	ASSERT_TRUE(app->getSkin()->isReady());
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ScriptedMouse(engine->getMouse()).moveTo(1270, 300);

	app->toggleSongBrowser();
	runUntilLoaded();
	ASSERT_TRUE(app->getSongBrowser()->isVisible());
	ASSERT_FALSE(app->getSongBrowser()->isLoadingBeatmaps());
	ASSERT_TRUE(app->getSongBrowser()->getDatabase()->getDatabaseBeatmaps().empty());

	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "songbrowser_empty_window.png");

	// The message: red on the first line below the middle, green on the second.
	EXPECT_GT(count(shot, 'r', 300, 360, 980, 400), 200) << "the red line";
	EXPECT_GT(count(shot, 'g', 300, 400, 980, 450), 200) << "the green line";
	EXPECT_EQ(count(shot, 'r', 300, 400, 980, 450), 0) << "nothing red on the green line";
	// The top bar image spans the top edge; the grouping and sorting texts sit on its right.
	EXPECT_GT(count(shot, 'w', 500, 0, 1280, 90), 300) << "the top-right controls";
	// The bottom bar with the selection buttons (from x 140 on a wide screen) and the back button.
	const int barTop = height - static_cast<int>(0.116f * height);
	EXPECT_GT(count(shot, 'w', 160, barTop, 560, height), 300) << "the selection buttons";
	EXPECT_GT(count(shot, 'w', 0, barTop - 40, 130, height), 100) << "the back button";
	// Between the bars and away from the message the carousel is empty and dark.
	EXPECT_EQ(count(shot, 'w', 700, 150, 1200, 330), 0) << "an empty carousel";
}

}  // namespace
