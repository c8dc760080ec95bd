// The loaded skin: every image, animated element and sound that screens, the HUD and hit objects
// draw and play, the values of the skin's skin.ini, and the sample set and volume of hit sounds.
//
// A skin is a folder inside the skins folder, with the built-in default skin ("default/" under
// ./materials/) behind it. The elements it asks for, in load order, are one table
// (RovaSkinCatalogue.h) that `load` walks. Files of the skin's own folder are unnamed resources
// that die with the skin; files of the default skin are shared between skins under their resource
// name plus "_DEFAULT", so a second skin reads no default image again.
//
// Map of RovaSkin.cpp: settings; construction and destruction; load (the catalogue walk and its
// derivation rules); readiness and the per-frame update; element lookup (images, sounds, animated
// elements); hitsounds, sample volume and combo colours. The skin.ini reader is RovaSkinIni.cpp.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Color.h"
#include "EngineString.h"
#include "RovaSkinIni.h"
#include "Vectors.h"

class Image;
class Resource;
class RovaSkinHost;
class RovaSkinImage;
class Sound;

// Whether a file name without its extension (the text up to its last ".") is that element name,
// byte for byte; false when either is empty.
bool filenameEqualsWithoutExtension(const std::string &fileName, const std::string &name);

class RovaSkin : public RovaSkinIniValues {
public:
	struct SOUND_SAMPLE {
		Sound *sound;
		float baseVolume;
	};

	// The engine's checkerboard ("MISSING_TEXTURE"): an Image member that holds it was not found.
	static Image *missingTexture;
	// The default skin's folder name; set to "default/" by every constructor.
	static std::string DEFAULT_SKIN_PATH;
	// The pseudo-random source of the random modes (a non-negative integer per draw); tests replace it.
	static std::function<unsigned int()> randomSource;

	// Loads in the calling thread; with rova_skin_async on most files are still loading when it
	// returns, except for the first skin of a process, which waits for them.
	RovaSkin(RovaSkinHost *app, EngineString name, std::string filePath, bool isDefaultSkin);
	virtual ~RovaSkin();
	RovaSkin(const RovaSkin &) = delete;
	RovaSkin &operator=(const RovaSkin &) = delete;

	// True once no element of the skin is loading any more.
	bool isReady();
	// Once per frame for the current skin: latches readiness and advances the animated elements.
	void update();

	// In random-elements mode points the skin folder at a random installed skin.
	void randomizeFilePath();

	// Element lookup: fill one member unless it already holds a found element.
	void checkLoadImage(Image **member, const std::string &elementName, const std::string &resourceName, bool ignoreDefaultSkin = false,
	                    const std::string &fileExtension = "png", bool forceLoadMipmaps = false);
	void checkLoadSound(Sound **member, const std::string &elementName, const std::string &resourceName, bool isOverlayable = true,
	                    bool isSample = true, bool loop = false, float hardcodedVolumeMultiplier = -1.0f);
	RovaSkinImage *createSkinImage(const std::string &elementName, Vector2 baseSizeForScaling2x, float baseLength,
	                               bool ignoreDefaultSkin = false, const std::string &animationSeparator = "-");

	// Reads a skin.ini into the skin's values; false (and a log line) when the file cannot be
	// read. An empty file reads as nothing set.
	bool parseSkinIni(const std::string &filePath);

	// ---- hitsounds and colours ------------------------------------------------------------------
	// Gameplay's timing update sets the section's sample set and volume before objects play.
	void setSampleSet(int sampleSet);
	// The sample volume of the current beatmap section (0..1), applied to every sample sound.
	void setSampleVolume(float volume, bool force = false);
	// Applies the last section volume again with the current effects volume.
	void resetSampleVolume();
	// Loads every sound again (after the output device changed).
	void reloadSounds();
	void setBeatmapFolder(const std::string &folder);
	void setBeatmapComboColors(std::vector<Color> colors);
	// The colour of combo number i: the beatmap's (shifted by offset) unless there are none or they
	// are ignored, then the skin's.
	Color getComboColorForCounter(int i, int offset) const;

	// Sample type bits 2, 4 and 8 add the whistle, finish and clap to the hit normal. pan is -1
	// (left) .. 1 (right), from the object's playfield position.
	void playHitCircleSound(int sampleType, float pan);
	void playSliderTickSound(float pan);
	// Starts the slide loop of the current set (stopping the other sets'), or moves its pan.
	void playSliderSlideSound(float pan);
	// Stops the slide loop of a set: 0 or 1 normal, 2 soft, 3 drum, -2 all three.
	void stopSliderSlideSound(int sampleSet = -2);
	void playSpinnerSpinSound();
	void stopSpinnerSpinSound();
	void playSpinnerBonusSound();

	// The default skin folder, ending in "/".
	static std::string getDefaultSkinFolder();
	// The file for a candidate path: the path itself, or the same path in the letter case that the
	// folders really have (skins name their files in any case); empty when there is none.
	static std::string findFile(const std::string &candidate);
	// The same in the default skin, whose files are named exactly as the catalogue names them:
	// no case-insensitive retry.
	static std::string findDefaultFile(const std::string &candidate);
	// The skin folder's path for a file, or empty when the skin reads no folder of its own.
	std::string getSkinFilePath(const std::string &fileName) const;

	RovaSkinHost *getApp() const { return app; }
	bool isDefault() const { return isDefaultSkin; }
	const std::string &getName() const { return name; }
	const std::string &getFilePath() const { return filePath; }
	const std::string &getSkinIniFilePath() const { return skinIniFilePath; }
	const std::vector<Resource *> &getResources() const { return resources; }
	const std::vector<Sound *> &getSounds() const { return sounds; }
	const std::vector<SOUND_SAMPLE> &getSoundSamples() const { return soundSamples; }
	const std::vector<RovaSkinImage *> &getImages() const { return images; }
	const std::vector<std::string> &getElementFilePaths() const { return elementFilePaths; }
	const std::vector<std::string> &getRandomFolderPaths() const { return randomFolderPaths; }
	bool isRandomSkin() const { return randomSkin; }
	bool isRandomElements() const { return randomElements; }
	int getSampleVolume() const { return sampleVolume; }

	// Written by the application whenever the playback speed or the mods change; 1 until then.
	float animationSpeedMultiplier = 1.0f;

	// ---- images ---------------------------------------------------------------------------------
	Image *loadingSpinner, *cursor, *cursorMiddle, *cursorTrail, *cursorRipple;
	Image *hitCircle, *approachCircle, *reverseArrow;
	Image *default0, *default1, *default2, *default3, *default4, *default5, *default6, *default7, *default8, *default9;
	Image *score0, *score1, *score2, *score3, *score4, *score5, *score6, *score7, *score8, *score9;
	Image *scoreX, *scorePercent, *scoreDot;
	Image *combo0, *combo1, *combo2, *combo3, *combo4, *combo5, *combo6, *combo7, *combo8, *combo9;
	Image *comboX;
	Image *playWarningArrow, *circularMetre;
	Image *particle50, *particle100, *particle300;
	Image *sliderGradient, *sliderScorePoint;
	Image *sliderStartCircle, *sliderStartCircleOverlay, *sliderEndCircle, *sliderEndCircleOverlay;
	Image *spinnerBackground, *spinnerCircle, *spinnerApproachCircle, *spinnerBottom, *spinnerMiddle, *spinnerMiddle2, *spinnerTop,
	    *spinnerSpin, *spinnerClear;
	Image *pauseContinue, *pauseReplay, *pauseRetry, *pauseBack, *pauseOverlay, *failBackground, *unpause;
	Image *buttonLeft, *buttonMiddle, *buttonRight;
	Image *songSelectTop, *songSelectBottom, *menuButtonBackground, *star;
	Image *rankingPanel, *rankingGraph, *rankingTitle, *rankingMaxCombo, *rankingAccuracy;
	Image *rankingA, *rankingB, *rankingC, *rankingD, *rankingS, *rankingSH, *rankingX, *rankingXH;
	Image *beatmapImportSpinner, *circleEmpty, *circleFull, *seekTriangle, *userIcon, *backgroundCube, *menuBackground, *skybox;
	// The default skin's cursor and buttons (the skin's own when the default has none).
	Image *cursorDefault, *buttonLeftDefault, *buttonMiddleDefault, *buttonRightDefault;

	// ---- animated elements ----------------------------------------------------------------------
	RovaSkinImage *hitCircleOverlay = nullptr, *followPoint = nullptr, *playSkip = nullptr, *playWarningArrowAnim = nullptr;
	RovaSkinImage *scorebarBg = nullptr, *scorebarColour = nullptr, *scorebarMarker = nullptr, *scorebarKi = nullptr,
	              *scorebarKiDanger = nullptr, *scorebarKiDanger2 = nullptr;
	RovaSkinImage *sectionPass = nullptr, *sectionFail = nullptr, *inputOverlayBackground = nullptr, *inputOverlayKey = nullptr;
	RovaSkinImage *hit0 = nullptr, *hit50 = nullptr, *hit50g = nullptr, *hit50k = nullptr, *hit100 = nullptr, *hit100g = nullptr,
	              *hit100k = nullptr, *hit300 = nullptr, *hit300g = nullptr, *hit300k = nullptr;
	RovaSkinImage *sliderB = nullptr, *sliderFollowCircle = nullptr;
	RovaSkinImage *sliderStartCircleAnim = nullptr, *sliderStartCircleOverlayAnim = nullptr, *sliderEndCircleAnim = nullptr,
	              *sliderEndCircleOverlayAnim = nullptr;
	RovaSkinImage *selectionModEasy = nullptr, *selectionModNoFail = nullptr, *selectionModHalfTime = nullptr,
	              *selectionModHardRock = nullptr, *selectionModSuddenDeath = nullptr, *selectionModPerfect = nullptr,
	              *selectionModDoubleTime = nullptr, *selectionModNightCore = nullptr, *selectionModDayCore = nullptr,
	              *selectionModHidden = nullptr, *selectionModFlashlight = nullptr, *selectionModRelax = nullptr,
	              *selectionModRelax2 = nullptr, *selectionModSpunOut = nullptr, *selectionModAutoplay = nullptr,
	              *selectionModNightmare = nullptr, *selectionModTarget = nullptr, *selectionModScoreV2 = nullptr,
	              *selectionModTouchDevice = nullptr, *selectionModCinema = nullptr;
	RovaSkinImage *menuBack = nullptr, *selectionMode = nullptr, *selectionModeOver = nullptr, *selectionMods = nullptr,
	              *selectionModsOver = nullptr, *selectionRandom = nullptr, *selectionRandomOver = nullptr, *selectionOptions = nullptr,
	              *selectionOptionsOver = nullptr;
	RovaSkinImage *menuButtonBackgroundAnim = nullptr;
	RovaSkinImage *rankingASmall = nullptr, *rankingBSmall = nullptr, *rankingCSmall = nullptr, *rankingDSmall = nullptr,
	              *rankingSSmall = nullptr, *rankingSHSmall = nullptr, *rankingXSmall = nullptr, *rankingXHSmall = nullptr;
	RovaSkinImage *rankingPerfect = nullptr;

	// ---- sounds ---------------------------------------------------------------------------------
	Sound *normalHitNormal = nullptr, *normalHitWhistle = nullptr, *normalHitFinish = nullptr, *normalHitClap = nullptr,
	      *normalSliderTick = nullptr, *normalSliderSlide = nullptr, *normalSliderWhistle = nullptr;
	Sound *softHitNormal = nullptr, *softHitWhistle = nullptr, *softHitFinish = nullptr, *softHitClap = nullptr,
	      *softSliderTick = nullptr, *softSliderSlide = nullptr, *softSliderWhistle = nullptr;
	Sound *drumHitNormal = nullptr, *drumHitWhistle = nullptr, *drumHitFinish = nullptr, *drumHitClap = nullptr,
	      *drumSliderTick = nullptr, *drumSliderSlide = nullptr, *drumSliderWhistle = nullptr;
	Sound *spinnerBonus = nullptr, *spinnerSpinSound = nullptr, *comboBreak = nullptr, *failSound = nullptr, *applause = nullptr;
	Sound *menuHit = nullptr, *menuClick = nullptr, *checkOn = nullptr, *checkOff = nullptr, *shutter = nullptr;
	Sound *sectionPassSound = nullptr, *sectionFailSound = nullptr;

	// ---- colours --------------------------------------------------------------------------------
	// The combo colours of the beatmap being played (the skin's own come from skin.ini).
	std::vector<Color> beatmapComboColors;

	// ---- 2x flags: the image came from a "@2x" file -----------------------------------------------
	bool isCursor2x = false, isCursorTrail2x = false, isCursorRipple2x = false, isApproachCircle2x = false, isReverseArrow2x = false,
	     isHitCircle2x = false, isDefault02x = false, isDefault12x = false, isScore02x = false, isCombo02x = false,
	     isSpinnerApproachCircle2x = false, isSpinnerBottom2x = false, isSpinnerCircle2x = false, isSpinnerTop2x = false,
	     isSpinnerMiddle2x = false, isSpinnerMiddle22x = false, isSliderScorePoint2x = false, isSliderStartCircle2x = false,
	     isSliderEndCircle2x = false, isCircularMetre2x = false, isPauseContinue2x = false, isMenuButtonBackground2x = false,
	     isStar2x = false, isRankingPanel2x = false, isRankingMaxCombo2x = false, isRankingAccuracy2x = false, isRankingA2x = false,
	     isRankingB2x = false, isRankingC2x = false, isRankingD2x = false, isRankingS2x = false, isRankingSH2x = false,
	     isRankingX2x = false, isRankingXH2x = false;

	// Sample set of the current beatmap section: 2 soft, 3 drum, anything else normal.
	int sampleSet = 1;

private:
	void load();
	// Reads the skin's own skin.ini, else the default skin's.
	void readSkinIni();
	// Tells the player when a skin.ini could not be read (after the load).
	void reportSkinIniFailures() const;
	// The hitsound rules: whether this game instance plays hitsounds, and the pan it plays at.
	bool isHitsoundInstance() const;
	static float getPannedValue(float pan);
	// Derivation rules of the catalogue walk.
	void applyCursorMiddleRule();
	void set2xFlags();
	void setDefaultImages();
	// Loads one image file (queued to the loader threads with rova_skin_async on) into *member.
	void loadImageFile(Image **member, const std::string &path, const std::string &candidate, const std::string &resourceName,
	                   bool mipmapped);
	Sound *loadSoundFile(const std::string &path, const std::string &resourceName, bool isSample, bool isOverlayable, bool loop);
	// Once nothing loads any more: an image member whose file failed to load goes back to the
	// missing texture, before anything draws it.
	void dropFailedImages();

	// The skin whose sample volume a change of rova_ignore_beatmap_sample_volume re-applies: the
	// application's current skin, or without an application the newest skin alive.
	static RovaSkin *getSkinForSampleVolumeCallback();
	static void onIgnoreBeatmapSampleVolumeChange(EngineString oldValue, EngineString newValue);

	RovaSkinHost *app;
	bool ready = false;
	bool failedImagesDropped = false;
	bool isDefaultSkin;
	// A name that is no single folder name reads no folder of its own: the default skin stands in.
	bool hasSkinFolder = true;
	std::string name;
	std::string filePath;
	std::string skinIniFilePath;

	std::vector<Resource *> resources;
	std::vector<Sound *> sounds;
	std::vector<SOUND_SAMPLE> soundSamples;
	std::vector<RovaSkinImage *> images;
	std::vector<std::string> elementFilePaths;
	std::vector<std::string> randomFolderPaths;
	// The candidate path each loaded image was chosen by (the "@2x" flags test it, not the path in
	// the letter case found on disk).
	std::unordered_map<const Image *, std::string> imageCandidatePaths;

	bool skinIniLoaded = false;
	bool defaultSkinIniLoaded = false;

	int sampleVolume;
	// The section volume last given to setSampleVolume: a reset applies it with the effects volume
	// of that moment, instead of the percent that already holds the old effects volume.
	float lastSectionVolume = 1.0f;
	bool randomSkin;
	bool randomElements;
};
