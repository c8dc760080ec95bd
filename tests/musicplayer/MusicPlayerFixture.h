// What the music player's headless tests share: an environment with a settable DPI that lists real
// folders, a headless engine on it (optionally hosting the player), a scripted mouse, a recording
// renderer and an animation clock the test moves on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "platform/SDLFiles.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedEnvironment.h"
#include "support/ScriptedMouse.h"

class MusicEnvironment : public ScriptedEnvironment {
public:
	explicit MusicEnvironment(int dpi) : dpi(dpi) { windowSize = Vector2(1280.0f, 720.0f); }

	int getDPI() override { return dpi; }
	bool fileExists(std::string path) override { return SDLFiles::fileExists(path); }
	bool directoryExists(std::string path) override { return SDLFiles::directoryExists(path); }
	std::vector<std::string> getFilesInFolder(std::string folder) override { return SDLFiles::getFilesInFolder(folder); }
	std::vector<std::string> getFoldersInFolder(std::string folder) override { return SDLFiles::getFoldersInFolder(folder); }
	std::vector<EngineString> getLogicalDrives() override { return {EngineString("/")}; }
	std::string getFileNameFromFilePath(std::string path) override { return SDLFiles::getFileNameFromFilePath(path); }

	int dpi;
};

class MusicPlayerFixture : public ::testing::Test {
public:
	explicit MusicPlayerFixture(int dpi = 96, AppFactory factory = nullptr)
	    : environment(new MusicEnvironment(dpi)), headless(environment, factory), mouse(headless->getMouse()) {}

	~MusicPlayerFixture() override {
		for (const char *name : {"sf_repeat", "sf_shuffle", "sf_volume", "sf_percent", "sf_browser_animspeed"})
			if (ConVar *c = convar->getConVarByName(name, false)) c->setValue(c->getDefaultFloat());
	}

	// The widget tests' own clock for the animation handler.
	void useFakeClock() {
		clockNow = 0.0;
		anim->setClock(&MusicPlayerFixture::clock);
	}
	void advance(double seconds) {
		clockNow += seconds;
		anim->update();
	}

	static double clockNow;
	static double clock() { return clockNow; }

	MusicEnvironment *environment;  // owned by the engine
	HeadlessEngine headless;
	ScriptedMouse mouse;
	RecordingGraphics g;
};

inline double MusicPlayerFixture::clockNow = 0.0;
