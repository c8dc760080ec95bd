// What the settings registry needs to know about the game, seen from the engine.
//
// The engine never includes game headers. The few game states that decide whether the current
// settings and mods are "vanilla" (and whether "nonvanilla" settings must read as their defaults)
// reach ConVar code through this interface, which the game implements and installs in
// `convarGameLink`. While no game exists the pointer is null and every game check is skipped.
#pragma once

#include <cstdint>

class ConVarGameLink {
public:
	// The game's per-mod flags, kept current by the game whenever its mods change.
	struct ModFlags {
		bool targetPractice = false;
		bool nightmare = false;
		bool ez = false;
		bool hr = false;
		bool dt = false;
		bool nc = false;
		bool ht = false;
		bool dc = false;
	};

	virtual ~ConVarGameLink() = default;

	// True while the game object exists (the online session's pointer to it is set).
	virtual bool isGamePresent() const = 0;

	virtual ModFlags getModFlags() const = 0;

	// ANDs the vanilla flag of the song browser's selected beatmap with the verdict, so a play
	// being prepared can only lose its vanilla status here. Nothing when no beatmap is selected.
	virtual void andSelectedBeatmapVanilla(bool vanilla) = 0;

	// The mod selector's "score submission will be disabled" label: whether the mod selector and
	// the label exist, and showing or hiding it.
	virtual bool hasScoreSubmissionWarningLabel() const = 0;
	virtual void setScoreSubmissionWarningVisible(bool visible) = 0;

	// Whether the server's policy lets this client submit scores.
	virtual bool canSubmitScores() const = 0;

	// Occupied slots of the current multiplayer room, 0 when not in a room. Non-zero forces
	// every "nonvanilla" setting to read as its default.
	virtual uint8_t getRoomOccupiedSlots() const = 0;
};

// Set by the game while it can answer; null otherwise.
extern ConVarGameLink *convarGameLink;
