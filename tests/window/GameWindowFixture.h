// The game's application on a real window, made and updated by the test (it is not the engine's
// app), with the settings restored afterwards.
#pragma once

#include <memory>
#include <vector>

#include "EngineWindowFixture.h"
#include "Environment.h"
#include "Rova.h"
#include "online/ParloSession.h"
#include "online/RovaLobby.h"
#include "online/RovaRoom.h"
#include "screens/RovaMainMenu.h"
#include "support/RovaTestSupport.h"

class GameWindowTest : public EngineWindowTest {
protected:
	void SetUp() override {
		EngineWindowTest::SetUp();
		if (HasFatalFailure()) return;
		settings = std::make_unique<ConVarSnapshot>();
		app = new Rova(0);
	}
	void TearDown() override {
		delete app;
		app = nullptr;
		// The window's resizable flag is process-wide; the game turned it off.
		engine->getEnvironment()->setWindowResizable(true);
		onAppDeleted();
		settings.reset();
		EngineWindowTest::TearDown();
	}
	// What a test made for the game that must outlive the application, but not the engine (a play
	// the application pointed at), goes here; the application is gone, the engine still runs.
	virtual void onAppDeleted() {}

	// Updates the engine and the game for that long, in frames of that length.
	void run(double seconds, double frameTime = 1.0 / 30.0) {
		for (double t = 0.0; t < seconds; t += frameTime) runFrame(frameTime);
	}
	void runFrames(int frames, double frameTime = 1.0 / 30.0) {
		for (int i = 0; i < frames; i++) runFrame(frameTime);
	}
	void runFrame(double frameTime) {
		engine->setFrameTime(frameTime);
		engine->onUpdate();
		app->update();
	}

	// One frame of the whole game over the backdrop (black unless named), saved as that PNG (none
	// without a name); the screenshot, top row first.
	std::vector<unsigned char> drawGame(const char *png = nullptr, Color backdrop = 0xff000000) {
		g->beginScene();
		g->setColor(backdrop);
		g->fillRect(0, 0, width, height);
		app->draw(g);
		std::vector<unsigned char> shot = g->getScreenshot();
		g->endScene();
		if (png != nullptr) Image::saveToImage(shot.data(), width, height, png);
		return shot;
	}

	static int brightness(Color c) { return (COLOR_GET_Ri(c) + COLOR_GET_Gi(c) + COLOR_GET_Bi(c)) / 3; }

	std::unique_ptr<ConVarSnapshot> settings;
	Rova *app = nullptr;
};

// The same, believing it is logged in as "tester" (user 1000): nothing is posted, the networking
// thread is stopped, and the main menu is hidden. For the online screens drawn from records the
// test makes.
class LoggedInWindowTest : public GameWindowTest {
protected:
	void SetUp() override {
		GameWindowTest::SetUp();
		if (HasFatalFailure()) return;
		stop_networking_thread();
		parlo.user_id = 1000;
		parlo.username = EngineString("tester");
		app->getMainMenu()->setVisible(false);
	}
	void TearDown() override {
		if (app != nullptr) {
			app->getRoom()->setVisible(false);
			app->getLobby()->setVisible(false);
		}
		parlo.room = Room();
		parlo.user_id = 0;
		parlo.username = EngineString();
		GameWindowTest::TearDown();
	}
};
