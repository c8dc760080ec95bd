// The game's application on a real window with a recording beatmap selected and playing, and a
// frame of the application drawn over black and read back.
#pragma once

#include <memory>
#include <vector>

#include "EngineWindowFixture.h"
#include "Environment.h"
#include "Rova.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/RovaTestSupport.h"

template <class Beatmap>
class RovaAppWindowTest : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		settings = std::make_unique<ConVarSnapshot>();
		app = new Rova(0);
		beatmap = std::make_unique<Beatmap>(app);
		app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
		app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}
	void TearDown() override {
		app->getSongBrowser()->setSelectedBeatmap(nullptr);
		delete app;
		// The window's resizable flag is process-wide; the game turned it off.
		engine->getEnvironment()->setWindowResizable(true);
		beatmap.reset();
		settings.reset();
		EngineWindowTest::TearDown();
	}

	std::vector<unsigned char> drawFrame() {
		g->beginScene();
		g->setColor(0xff000000);
		g->fillRect(0, 0, width, height);
		app->draw(g);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		return shot;
	}

	std::unique_ptr<ConVarSnapshot> settings;
	Rova *app = nullptr;
	std::unique_ptr<Beatmap> beatmap;
};
