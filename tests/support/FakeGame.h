// A stand-in for the game as the settings registry sees it.
//
// Construction installs it as `convarGameLink` (restoring the previous link on destruction); its
// public fields are what the game would answer, and it records what the engine told it.
#pragma once

#include "ConVarGameLink.h"

class FakeGame : public ConVarGameLink {
public:
	FakeGame() : previous(convarGameLink) { convarGameLink = this; }
	~FakeGame() override { convarGameLink = previous; }
	FakeGame(const FakeGame &) = delete;
	FakeGame &operator=(const FakeGame &) = delete;

	// Answers.
	bool gamePresent = true;
	ModFlags mods;
	bool hasSelectedBeatmap = true;
	bool hasWarningLabel = true;
	bool canSubmit = true;
	uint8_t roomOccupiedSlots = 0;

	// State the engine changes.
	bool beatmapVanilla = true;
	bool warningVisible = false;
	int warningUpdates = 0;

	bool isGamePresent() const override { return gamePresent; }
	ModFlags getModFlags() const override { return mods; }
	void andSelectedBeatmapVanilla(bool vanilla) override {
		if (hasSelectedBeatmap) beatmapVanilla = beatmapVanilla && vanilla;
	}
	bool hasScoreSubmissionWarningLabel() const override { return hasWarningLabel; }
	void setScoreSubmissionWarningVisible(bool visible) override {
		warningVisible = visible;
		warningUpdates++;
	}
	bool canSubmitScores() const override { return canSubmit; }
	uint8_t getRoomOccupiedSlots() const override { return roomOccupiedSlots; }

private:
	ConVarGameLink *previous;
};
