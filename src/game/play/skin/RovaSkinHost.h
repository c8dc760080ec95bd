// What a skin asks of the application that owns it.
//
// The application object is built on top of the skin, so the skin sees it only through this small
// interface: `Rova` derives from it and hands itself to every `RovaSkin` it creates. A skin made
// without a host (tests, tools) behaves as the first skin of a process outside play, drawn at a
// scale of 1.
#pragma once

#include "Color.h"
#include "Vectors.h"

class EngineString;

class RovaSkin;

class RovaSkinHost {
public:
	virtual ~RovaSkinHost() = default;

	// The current skin, null before the first one became current.
	virtual RovaSkin *getSkin() const = 0;

	// A beatmap is being played (paused or not).
	virtual bool isInPlayMode() const = 0;
	// The song browser's selected beatmap: whether there is one, whether it is playing right now,
	// and its music position in ms (0 without one).
	virtual bool hasSelectedBeatmap() const = 0;
	virtual bool isSelectedBeatmapPlaying() const = 0;
	virtual long getSelectedBeatmapMusicPos() const = 0;

	// The application's image scale for an element of that pixel size drawn at baseLength base
	// pixels (the larger of the two fits into the 4:3 area of the internal resolution).
	virtual float getElementImageScale(Vector2 size, float baseLength) const = 0;

	// The application's instance number: above 0 it names one of several game instances running
	// side by side, and only the one that rova2_sound_source_id names plays hitsounds.
	virtual int getInstanceID() const = 0;

	// The notification overlay: a text in an ARGB colour, waiting for a key or not, shown for a
	// duration in seconds (negative: the default one).
	virtual void addNotification(const EngineString &text, Color color, bool waitForKey, float duration) = 0;

	// The volume overlay re-applies the effects volume to every sound of the current skin and then
	// the sample volume; a skin asks for it on its first ready frame.
	virtual void updateEffectVolume() = 0;
};
