// What the game's data and rule code asks of the application object and of the beatmap being
// played.
//
// The application object and the play are built on top of the data code, so the data code sees
// them only through these two small interfaces: `Rova` implements `RovaAppServices` and installs
// itself in `rovaAppServices` for its lifetime; the beatmap being played implements
// `RovaPlayedBeatmap`. Without an application the fallbacks below answer.
#pragma once

#include <cstdint>

#include "Vectors.h"

class RovaPlayedBeatmap;

class RovaAppServices {
public:
	virtual ~RovaAppServices() = default;

	// The internal resolution: the game's own screen size in pixels, in which every screen and the
	// playfield lay themselves out.
	virtual Vector2 getScreenSize() const = 0;

	// The current play settings as the pp of a perfect play read them on the main thread: the
	// selected beatmap (null without a selection, and then there is no pp), the playback speed and
	// the live score's legacy mod mask.
	virtual const RovaPlayedBeatmap *getSelectedPlayedBeatmap() const { return nullptr; }
	virtual float getPlaySpeedMultiplier() const { return 1.0f; }
	virtual int getLiveScoreModsLegacy() const { return 0; }
};

// Set by the application object while it exists; null otherwise.
extern RovaAppServices *rovaAppServices;

// The internal resolution, or 640 x 480 (the game's reference screen) without an application.
Vector2 rovaGetScreenSize();

// The beatmap being played, as the game rules read it.
class RovaPlayedBeatmap {
public:
	virtual ~RovaPlayedBeatmap() = default;

	// Effective approach rate and overall difficulty (mods and overrides applied).
	virtual float getAR() const = 0;
	virtual float getOD() const = 0;
	// Whether a difficulty is selected at all.
	virtual bool hasSelectedDifficulty() const = 0;
	// The map length in ms: the loaded music's length, else the selected difficulty's stored
	// length, 0 without a difficulty.
	virtual uint32_t getLength() const = 0;
};
