// What tests of the HUD share: the application over the real files of the working folder (so
// the generated default skin really loads), a beatmap with the state the HUD draws, and the live
// score's values set by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/SDLFiles.h"
#include "play/RovaScore.h"
#include "renderer/NullGraphicsInterface.h"
#include "support/DecodedImage.h"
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

// The application's window over the real files of the working folder, with images that decode.
class DiskRovaTestEnvironment : public RovaTestEnvironment {
public:
	bool fileExists(std::string path) override { return SDLFiles::fileExists(path); }
	bool directoryExists(std::string path) override { return SDLFiles::directoryExists(path); }
	std::vector<std::string> getFilesInFolder(std::string folder) override { return SDLFiles::getFilesInFolder(folder); }
	std::vector<std::string> getFoldersInFolder(std::string folder) override { return SDLFiles::getFoldersInFolder(folder); }
	std::string getFolderFromFilePath(std::string path) override { return SDLFiles::getFolderFromFilePath(path); }
	std::string getFileExtensionFromFilePath(std::string path) override { return SDLFiles::getFileExtensionFromFilePath(path); }
	std::string getFileNameFromFilePath(std::string path) override { return SDLFiles::getFileNameFromFilePath(path); }
	Graphics *createRenderer() override { return new DecodingGraphics(); }

private:
	class DecodingGraphics : public NullGraphicsInterface {
	public:
		Image *createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) override {
			return new DecodedImage(std::move(filePath), mipmapped, keepInSystemMemory);
		}
	};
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

	double health = 1.0;
	bool inBreak = false;
	float breakFade = 0.0f;
	bool waiting = false;
	float sectionPass = 0.0f;
	float sectionFail = 0.0f;
	std::vector<Break> breaks;
};
