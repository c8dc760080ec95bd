// The skin: the images, animated elements, sounds and colours every screen and hit object draws
// with, loaded from a skin folder.
//
// Stand-in until issue 24 builds it: ready at once, every image getter hands out the shared
// missing-image placeholder (so every caller takes the "skin has no such image" path), every
// animated element is an empty one, there are no sounds and the values are the defaults.
#pragma once

#include <memory>
#include <vector>

#include "Color.h"
#include "EngineString.h"

class Image;
class Rova;
class RovaSkinImage;
class Sound;

class RovaSkin {
public:
	RovaSkin(Rova *app, EngineString name, EngineString filepath, bool isDefaultSkin = false);
	~RovaSkin();
	RovaSkin(const RovaSkin &) = delete;
	RovaSkin &operator=(const RovaSkin &) = delete;

	bool isReady() const { return true; }
	void update() {}

	const EngineString &getName() const { return m_sName; }
	const EngineString &getFilePath() const { return m_sFilePath; }
	bool isDefaultSkin() const { return m_bIsDefaultSkin; }
	const std::vector<Sound *> &getSounds() const { return m_sounds; }
	float getVersion() const { return 1.0f; }
	float getAnimationSpeed() const { return m_fAnimationSpeedMultiplier; }
	void setAnimationSpeed(float speed) { m_fAnimationSpeedMultiplier = speed; }

	// Callers compare an image against this to learn whether the skin provides it.
	Image *getMissingTexture() const { return m_missingTexture; }

	// images
	Image *getHitCircle() const { return m_missingTexture; }
	Image *getApproachCircle() const { return m_missingTexture; }
	Image *getDefault0() const { return m_missingTexture; }
	Image *getDefault1() const { return m_missingTexture; }
	Image *getDefault2() const { return m_missingTexture; }
	Image *getDefault3() const { return m_missingTexture; }
	Image *getDefault4() const { return m_missingTexture; }
	Image *getDefault5() const { return m_missingTexture; }
	Image *getDefault6() const { return m_missingTexture; }
	Image *getDefault7() const { return m_missingTexture; }
	Image *getDefault8() const { return m_missingTexture; }
	Image *getDefault9() const { return m_missingTexture; }
	Image *getParticle50() const { return m_missingTexture; }
	Image *getParticle100() const { return m_missingTexture; }
	Image *getParticle300() const { return m_missingTexture; }
	Image *getSliderStartCircle() const { return m_missingTexture; }
	Image *getSliderEndCircle() const { return m_missingTexture; }
	Image *getSliderScorePoint() const { return m_missingTexture; }
	Image *getReverseArrow() const { return m_missingTexture; }
	Image *getSliderGradient() const { return m_missingTexture; }
	Image *getBackgroundCube() const { return m_missingTexture; }
	Image *getSpinnerBackground() const { return m_missingTexture; }
	Image *getSpinnerCircle() const { return m_missingTexture; }
	Image *getSpinnerApproachCircle() const { return m_missingTexture; }
	Image *getSpinnerBottom() const { return m_missingTexture; }
	Image *getSpinnerMiddle() const { return m_missingTexture; }
	Image *getSpinnerMiddle2() const { return m_missingTexture; }
	Image *getSpinnerTop() const { return m_missingTexture; }
	Image *getSpinnerSpin() const { return m_missingTexture; }
	Image *getSpinnerClear() const { return m_missingTexture; }
	Image *getButtonLeft() const { return m_missingTexture; }
	Image *getButtonMiddle() const { return m_missingTexture; }
	Image *getButtonRight() const { return m_missingTexture; }
	Image *getDefaultButtonLeft() const { return m_missingTexture; }
	Image *getDefaultButtonMiddle() const { return m_missingTexture; }
	Image *getDefaultButtonRight() const { return m_missingTexture; }
	Image *getLoadingSpinner() const { return m_missingTexture; }
	Image *getCircleEmpty() const { return m_missingTexture; }
	Image *getFollowPoint() const { return m_missingTexture; }
	bool isHitCircle2x() const { return false; }

	// animated elements
	RovaSkinImage *getHitCircleOverlay2() const { return m_emptyImage.get(); }
	RovaSkinImage *getSliderStartCircleOverlay2() const { return m_emptyImage.get(); }
	RovaSkinImage *getSliderEndCircleOverlay2() const { return m_emptyImage.get(); }
	RovaSkinImage *getSliderFollowCircle2() const { return m_emptyImage.get(); }
	RovaSkinImage *getSliderB() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit0() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit50() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit100() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit100k() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit300() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit300g() const { return m_emptyImage.get(); }
	RovaSkinImage *getHit300k() const { return m_emptyImage.get(); }
	RovaSkinImage *getMenuBack() const { return m_emptyImage.get(); }

	// sounds played directly
	Sound *getMenuHit() const { return nullptr; }
	Sound *getMenuClick() const { return nullptr; }
	Sound *getApplause() const { return nullptr; }
	Sound *getShutter() const { return nullptr; }
	Sound *getCombobreak() const { return nullptr; }
	Sound *getFailsoundSound() const { return nullptr; }
	Sound *getSectionPassSound() const { return nullptr; }
	Sound *getSectionFailSound() const { return nullptr; }
	Sound *getSpinnerSpinSound() const { return nullptr; }

	// values from skin.ini
	int getHitCircleOverlap() const { return 0; }
	bool getHitCircleOverlayAboveNumber() const { return true; }
	Color getSpinnerApproachCircleColor() const { return 0xffffffff; }
	Color getSliderBorderColor() const { return 0xffffffff; }
	bool isSliderTrackOverridden() const { return false; }
	Color getSliderTrackOverride() const { return 0xff000000; }
	bool getSliderBallFlip() const { return false; }
	bool getAllowSliderBallTint() const { return false; }
	Color getSliderBallColor() const { return 0xffffffff; }
	int getSampleSet() const { return m_iSampleSet; }

	// hitsounds
	void playHitCircleSound(int sampleType, float pan = 0.0f) { (void)sampleType, (void)pan; }
	void playSliderTickSound(float pan = 0.0f) { (void)pan; }
	void playSliderSlideSound(float pan = 0.0f) { (void)pan; }
	void stopSliderSlideSound(int sampleSet = -2) { (void)sampleSet; }
	void playSpinnerSpinSound() {}
	void stopSpinnerSpinSound() {}
	void playSpinnerBonusSound() {}
	void setSampleSet(int sampleSet) { m_iSampleSet = sampleSet; }
	void setSampleVolume(float volume, bool force = false) { (void)volume, (void)force; }
	void resetSampleVolume() {}

	Color getComboColorForCounter(int colorCounter, int colorOffset) const {
		(void)colorCounter, (void)colorOffset;
		return 0xffffffff;
	}
	void setBeatmapComboColors(std::vector<Color> colors) { (void)colors; }
	void setBeatmapFolder(EngineString folder) { (void)folder; }

private:
	[[maybe_unused]] Rova *m_rova;
	EngineString m_sName;
	EngineString m_sFilePath;
	bool m_bIsDefaultSkin;
	float m_fAnimationSpeedMultiplier = 1.0f;
	int m_iSampleSet = 1;
	std::vector<Sound *> m_sounds;

	Image *m_missingTexture = nullptr;
	std::unique_ptr<RovaSkinImage> m_emptyImage;
};
