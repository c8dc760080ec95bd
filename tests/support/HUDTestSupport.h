// What tests of the HUD share: the application over the real files of the working folder (so
// the generated default skin really loads), a beatmap with the state the HUD draws, and the live
// score's values set by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/RovaScore.h"
#include "support/DiskEnvironment.h"
#include "support/FolderEnvironment.h"
#include "support/RovaTestSupport.h"

// The live score's values, set as the judging would have left them.
class RovaScoreTestAccess {
public:
	static void set(RovaScore *score, uint64_t total, int combo, float accuracy) {
		score->m_iScore = total;
		score->m_iCombo = combo;
		score->m_fAccuracy = accuracy;
	}
};

// The application's environment over the real files of the working folder, with images that decode.
class DiskRovaTestEnvironment : public WithFolders<RovaTestEnvironment> {
public:
	Graphics *createRenderer() override { return DiskEnvironment::createDecodingRenderer(); }
};

// A play whose HUD-facing state the test sets.
class RecordingHUDBeatmap : public RecordingBeatmap {
public:
	using RecordingBeatmap::RecordingBeatmap;

	double getHealth() const override { return health; }
	bool isInBreak() const override { return inBreak; }
	float getBreakBackgroundFadeAnim() const override { return breakFade; }
	bool isWaiting() const override { return waiting; }
	float getSectionPassAlpha() const override { return sectionPass; }
	float getSectionFailAlpha() const override { return sectionFail; }
	const std::vector<Break> &getBreaks() const override { return breaks; }
	float getHitcircleDiameter() const override { return 80.0f; }
	float getCS() const override { return cs; }

	double health = 1.0;
	bool inBreak = false;
	float breakFade = 0.0f;
	bool waiting = false;
	float sectionPass = 0.0f;
	float sectionFail = 0.0f;
	std::vector<Break> breaks;
	float cs = 5.0f;
};
