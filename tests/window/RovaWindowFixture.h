// The game's application on a real window with a recording beatmap selected and playing.
#pragma once

#include <memory>

#include "GameWindowFixture.h"
#include "Rova.h"
#include "songbrowser/RovaSongBrowser.h"

template <class Beatmap>
class RovaAppWindowTest : public GameWindowTest {
protected:
	void SetUp() override {
		GameWindowTest::SetUp();
		if (HasFatalFailure()) return;
		beatmap = std::make_unique<Beatmap>(app);
		app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
		app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
	}
	// The song browser lets go of the play; the play itself goes after the application.
	void TearDown() override {
		if (app != nullptr) app->getSongBrowser()->setSelectedBeatmap(nullptr);
		GameWindowTest::TearDown();
	}
	void onAppDeleted() override { beatmap.reset(); }

	std::unique_ptr<Beatmap> beatmap;
};
