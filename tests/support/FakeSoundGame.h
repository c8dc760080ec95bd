// A stand-in for the game as the sound engine sees it.
//
// Construction installs it as `soundGameLink` (restoring the previous link on destruction). It
// owns a "selected beatmap" music `Sound` made from a file the test names; unloading and
// reselecting it destroy and load a new one, as the song browser does. Every call is counted.
#pragma once

#include <memory>
#include <string>

#include "EngineString.h"
#include "audio/Sound.h"
#include "audio/SoundGameLink.h"

class FakeSoundGame : public SoundGameLink {
public:
	FakeSoundGame() : previous(soundGameLink) { soundGameLink = this; }
	~FakeSoundGame() override { soundGameLink = previous; }
	FakeSoundGame(const FakeSoundGame &) = delete;
	FakeSoundGame &operator=(const FakeSoundGame &) = delete;

	// Loads the music from `path` (as a stream) and makes it the selected beatmap's.
	void selectMusic(const std::string &path) {
		musicPath = path;
		reselectSelectedBeatmap();
		reselects = 0;
	}

	// Answers.
	bool gamePresent = true;
	bool inPlayMode = false;
	bool optionsMenu = true;

	// What the engine did.
	int layoutUpdates = 0;
	int skinReloads = 0;
	int deviceChanges = 0;
	int unloads = 0;
	int reselects = 0;
	EngineString deviceLabel;

	std::unique_ptr<Sound> music;
	std::string musicPath;

	bool isGamePresent() const override { return gamePresent; }
	bool isInPlayMode() const override { return inPlayMode; }
	Sound *getSelectedBeatmapMusic() const override { return music.get(); }
	void unloadSelectedBeatmapMusic() override {
		unloads++;
		music.reset();
	}
	void reselectSelectedBeatmap() override {
		reselects++;
		music = std::make_unique<Sound>(musicPath, true, false, false, false, true);
		music->loadAsync();
		music->load();
	}
	void reloadSkinSounds() override { skinReloads++; }
	bool hasOptionsMenu() const override { return optionsMenu; }
	void updateOptionsMenuLayout() override { layoutUpdates++; }
	void setOutputDeviceLabel(const EngineString &name) override { deviceLabel = name; }
	void onOutputDeviceChange() override { deviceChanges++; }

private:
	SoundGameLink *previous;
};
