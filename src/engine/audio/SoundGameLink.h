// What the sound engine needs from the game, seen from the engine.
//
// The engine never includes game headers. A change of output device has to refresh the game's
// options menu and skin sounds and keep the song browser's music at its place; those few calls
// reach the game through this interface, which the game implements and installs in
// `soundGameLink`. While no game exists the pointer is null and every game step is skipped. The
// speed rules of the nightcore and daycore mods come through the settings registry's game link
// (`convarGameLink`), which already carries the game's mod flags.
#pragma once

class EngineString;
class Sound;

class SoundGameLink {
public:
	virtual ~SoundGameLink() = default;

	// True while the game's application object exists.
	virtual bool isGamePresent() const = 0;
	// True while a beatmap is being played.
	virtual bool isInPlayMode() const = 0;

	// The selected beatmap's music, null when no beatmap is selected or it has no music.
	virtual Sound *getSelectedBeatmapMusic() const = 0;
	// Stops, destroys and forgets the selected beatmap's music.
	virtual void unloadSelectedBeatmapMusic() = 0;
	// Loads the selected beatmap's music again (afterwards getSelectedBeatmapMusic is the new one).
	virtual void reselectSelectedBeatmap() = 0;

	// Reloads every sound of the current skin, in list order.
	virtual void reloadSkinSounds() = 0;

	// The options menu: whether it exists, laying it out again, showing the output device's name
	// in its label and updating the device entry's reset button.
	virtual bool hasOptionsMenu() const = 0;
	virtual void updateOptionsMenuLayout() = 0;
	virtual void setOutputDeviceLabel(const EngineString &name) = 0;
	virtual void onOutputDeviceChange() = 0;
};

// Set by the game while it can answer; null otherwise.
extern SoundGameLink *soundGameLink;
