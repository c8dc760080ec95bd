// The game's application on a real window with a library folder of the test's own (an empty
// Songs/ in the tests' working folder), the skin loaded, for the song browser's window tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameWindowFixture.h"
#include "Rova.h"
#include "play/skin/RovaSkin.h"
#include "resources/ResourceManager.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/ScopedConVar.h"

class SongBrowserWindowTest : public GameWindowTest {
protected:
	// The library folder's name starts with the prefix and ends with the test's name: the tests
	// of one fixture run side by side.
	explicit SongBrowserWindowTest(std::string folderPrefix) : folderPrefix(std::move(folderPrefix)) {}

	void SetUp() override {
		GameWindowTest::SetUp();
		if (HasFatalFailure()) return;
		songs = std::filesystem::current_path() / (folderPrefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::remove_all(songs);
		std::filesystem::create_directories(songs / "Songs");
		// After the application, which sets the folder from the player's home.
		folder = std::make_unique<ScopedConVar>("rova_folder", songs.string() + "/");
		for (int i = 0; i < 5000 && !app->getSkin()->isReady(); i++) engine->getResourceManager()->update();
	}
	// The game goes first: its library may still be loading on a loader thread that reads the folder.
	void onAppDeleted() override {
		folder.reset();
		if (!songs.empty()) std::filesystem::remove_all(songs);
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

	// One frame of the game on the scene's cleared back buffer.
	std::vector<unsigned char> drawFrame() {
		g->beginScene();
		app->draw(g);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		return shot;
	}

	std::filesystem::path songs;
	std::unique_ptr<ScopedConVar> folder;

private:
	std::string folderPrefix;
};
