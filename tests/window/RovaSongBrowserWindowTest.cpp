// The song browser on a real window over an empty library, as the player sees it after opening it
// from the main menu: the top bar image with its grouping and sorting controls, the bottom bar
// with the four selection buttons and the back button, and the red and green message about the
// library in the middle. Saves songbrowser_empty_window.png.
#include <chrono>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "SongBrowserWindowFixture.h"
#include "Environment.h"
#include "Rova.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "songbrowser/RovaSongBrowser.h"
#include "songbrowser/RovaUISongBrowserCollectionButton.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"
#include "support/ScriptedMouse.h"
#include "support/SyntheticLibrary.h"
#include "songbrowser/RovaUISongBrowserSongButton.h"
#include "support/WorkFolder.h"

namespace {

class RovaSongBrowserWindowTest : public SongBrowserWindowTest {
protected:
	RovaSongBrowserWindowTest() : SongBrowserWindowTest("songbrowser_window_") {}

	void TearDown() override {
		// The carousel only borrows the buttons.
		if (app != nullptr) app->getSongBrowser()->getCarousel()->getContainer()->empty();
		folders.clear();
		maps.clear();
		SongBrowserWindowTest::TearDown();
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

	std::vector<std::unique_ptr<RovaUISongBrowserButton>> maps;
	std::vector<std::unique_ptr<RovaUISongBrowserCollectionButton>> folders;
	// Declared after nothing the application needs: it outlives the application, deleted in TearDown.
	SyntheticLibrary library;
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
	// Between the bars (the top one as high as the info label's lines) and away from the message
	// the carousel is empty and dark.
	EXPECT_EQ(count(shot, 'w', 700, 180, 1200, 330), 0) << "an empty carousel";
}

// Folders placed into the carousel by hand: skinned bars sliding in from the right, the selected
// one green and further out, each titled with its name and count. Saves songbrowser_folders.png.
TEST_F(RovaSongBrowserWindowTest, FoldersInTheCarouselAreSkinnedBarsWithTheirTitlesTheSelectedOneGreen) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ScriptedMouse(engine->getMouse()).moveTo(300, 300);
	app->toggleSongBrowser();
	runUntilLoaded();
	RovaSongBrowser *browser = app->getSongBrowser();
	ASSERT_FALSE(browser->isLoadingBeatmaps());
	CBaseUIScrollView *carousel = browser->getCarousel();

	const char *names[] = {"Favourites", "Practice", "Tournament", "Warm-up"};
	float y = 0.0f;
	for (int i = 0; i < 4; i++) {
		std::vector<RovaUISongBrowserButton *> children;
		for (int k = 0; k <= i; k++) {
			maps.push_back(std::make_unique<RovaUISongBrowserButton>(app, browser, carousel, browser->getContextMenu(), 0.0f, 0.0f, 0.0f,
			                                                         0.0f, ""));
			children.push_back(maps.back().get());
		}
		folders.push_back(std::make_unique<RovaUISongBrowserCollectionButton>(app, browser, carousel, browser->getContextMenu(), 0.0f, y,
		                                                                      0.0f, 0.0f, "", EngineString(names[i]), children));
		RovaUISongBrowserCollectionButton *folder = folders.back().get();
		folder->updateLayout();
		carousel->getContainer()->addBaseUIElement(folder);
		// Neighbours overlap by their transparent borders.
		y += folder->getSize().y - 2.0f * folder->getActualOffset().y;
	}
	folders[1]->select(false, false, false);
	// A second of frames lets the slide-in settle.
	for (int i = 0; i < 60; i++) {
		engine->onUpdate();
		app->update();
		std::this_thread::sleep_for(std::chrono::milliseconds(16));
	}
	ASSERT_TRUE(folders[0]->isVisible());

	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "songbrowser_folders.png");

	// Pixels of the folder colours inside the carousel: blue bars (35, 50, 143) and a green one
	// (163, 240, 44), tinted through the white skin image.
	auto near = [&](Color want, int x0, int y0, int x1, int y1) {
		int n = 0;
		for (int yy = y0; yy < y1; yy++)
			for (int xx = x0; xx < x1; xx++) {
				const Color c = shotPixel(shot, xx, yy);
				if (std::abs(COLOR_GET_Ri(c) - COLOR_GET_Ri(want)) < 40 && std::abs(COLOR_GET_Gi(c) - COLOR_GET_Gi(want)) < 40 &&
				    std::abs(COLOR_GET_Bi(c) - COLOR_GET_Bi(want)) < 40)
					n++;
			}
		return n;
	};
	const auto row = [&](int i) {
		const float top = carousel->getPos().y + folders[static_cast<size_t>(i)]->getRelPos().y;
		return std::pair<int, int>(static_cast<int>(top), static_cast<int>(top + folders[static_cast<size_t>(i)]->getSize().y));
	};
	const int left = static_cast<int>(carousel->getPos().x);
	const auto [top0, bottom0] = row(0);
	const auto [top1, bottom1] = row(1);
	const auto [top2, bottom2] = row(2);
	// The first folder stands partly under the top bar; the third is in the open.
	EXPECT_GT(near(0xff23328f, left, top2, width, bottom2), 2000) << "a blue folder";
	EXPECT_GT(near(0xffa3f02c, left, top1, width, bottom1), 2000) << "the green selected folder";
	EXPECT_EQ(near(0xffa3f02c, left, top0, width, top1), 0) << "no green above the selection";
	// Every bar leaves the left part of the carousel free.
	EXPECT_EQ(near(0xff23328f, left, top0, left + static_cast<int>(0.1f * carousel->getSize().x), bottom0), 0);
}

// A library in the carousel with one set opened by a click: its three difficulties stand in its
// place, indented and blue, the hardest selected (white) with its stars; the other sets are pink
// bars. Saves songbrowser_open_set.png.
TEST_F(RovaSongBrowserWindowTest, AClickedSetOpensIntoItsDifficultiesTheHardestSelected) {
	ScopedConVar noFps("rova_draw_fps", 0.0f);
	ScriptedMouse(engine->getMouse()).moveTo(300, 300);
	app->toggleSongBrowser();
	runUntilLoaded();
	RovaSongBrowser *browser = app->getSongBrowser();
	ASSERT_FALSE(browser->isLoadingBeatmaps());

	auto difficulty = [](float stars, const char *name) {
		SyntheticDifficulty d;
		d.stars = stars;
		d.name = name;
		return d;
	};
	const char *artists[] = {"Aurora Lane", "Brass Cartel", "Cinder Hollow", "Delta Fox"};
	for (int i = 0; i < 4; i++) {
		SyntheticSet set;
		set.artist = artists[i];
		set.creator = "Rova";
		set.title = std::string("Song ") + static_cast<char>('A' + i);
		set.difficulties = {difficulty(1.5f + static_cast<float>(i), "Normal")};
		if (i == 1) set.difficulties = {difficulty(5.4f, "Insane"), difficulty(1.2f, "Easy"), difficulty(3.3f, "Hard")};
		library.add(set);
	}
	browser->buildCarousel(library.sets);
	browser->onSortChange("By Artist", false);
	RovaUISongBrowserSongButton *open = nullptr;
	for (RovaUISongBrowserButton *b : browser->getSongButtons())
		if (!b->getChildren().empty()) open = dynamic_cast<RovaUISongBrowserSongButton *>(b);
	ASSERT_NE(open, nullptr);
	open->select(true, true, true);
	for (int i = 0; i < 60; i++) {
		engine->onUpdate();
		app->update();
		std::this_thread::sleep_for(std::chrono::milliseconds(16));
	}
	const std::vector<unsigned char> shot = drawFrame();
	Image::saveToImage(shot.data(), width, height, "songbrowser_open_set.png");

	CBaseUIScrollView *carousel = browser->getCarousel();
	auto near = [&](Color want, const RovaUISongBrowserButton *button) {
		const int top = static_cast<int>(button->getPos().y);
		const int bottom = std::min(height, static_cast<int>(top + button->getSize().y));
		int n = 0;
		for (int y = std::max(0, top); y < bottom; y++)
			for (int x = static_cast<int>(carousel->getPos().x); x < width; x++) {
				const Color c = shotPixel(shot, x, y);
				if (std::abs(COLOR_GET_Ri(c) - COLOR_GET_Ri(want)) < 40 && std::abs(COLOR_GET_Gi(c) - COLOR_GET_Gi(want)) < 40 &&
				    std::abs(COLOR_GET_Bi(c) - COLOR_GET_Bi(want)) < 40)
					n++;
			}
		return n;
	};
	const std::vector<RovaUISongBrowserButton *> &children = open->getChildren();
	ASSERT_EQ(children.size(), 3u);
	EXPECT_TRUE(children.back()->isSelected());
	EXPECT_GT(near(0xff0096ec, children[0]), 2000) << "an unselected difficulty of the open set is blue";
	EXPECT_GT(near(0xffeb4999, browser->getSongButtons()[2]), 2000) << "a closed set is pink";
	EXPECT_EQ(near(0xffeb4999, children.back()), 0) << "the selected difficulty is not pink";
}

}  // namespace
