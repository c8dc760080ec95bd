// One possibly animated, 2x-aware skin element, created and owned by its skin.
//
// Its frames are the files named after the element with a separator and 0, 1, 2 ... (at most
// 512), or the single file named after the element; each frame remembers whether it came from a
// "@2x" file. Outside play the animation runs on engine time, during play it follows the music
// position from an offset that the hit objects set. Every frame image is an unnamed resource of
// this element alone, default-skin files included.
#pragma once

#include <string>
#include <vector>

#include "Vectors.h"

class Graphics;
class Image;
class RovaSkin;

class RovaSkinImage {
public:
	struct IMAGE {
		Image *img;
		float scale;  // 2 for a frame from a "@2x" file, else 1
	};

	static constexpr int MAX_FRAMES = 512;

	RovaSkinImage(RovaSkin *skin, const std::string &elementName, Vector2 baseSizeForScaling2x, float baseLength,
	              const std::string &animationSeparator = "-", bool ignoreDefaultSkin = false);
	virtual ~RovaSkinImage();
	RovaSkinImage(const RovaSkinImage &) = delete;
	RovaSkinImage &operator=(const RovaSkinImage &) = delete;

	// The current frame centred on pos, at the element's skin size times scale.
	virtual void draw(Graphics *g, Vector2 pos, float scale = 1.0f);
	// The current frame centred on pos, at its own pixel size times scale.
	virtual void drawRaw(Graphics *g, Vector2 pos, float scale = 1.0f);
	virtual void update(float speedMultiplier, bool useEngineTimeForAnimations = true, long curMusicPos = 0);

	void setAnimationTimeOffset(float speedMultiplier, long offset);
	void setAnimationFrameForce(int frame);
	// For animations that play once and hold their last frame.
	void clampFrameToLast();
	void setDrawClipWidthPercent(float drawClipWidthPercent) { this->drawClipWidthPercent = drawClipWidthPercent; }
	void setFrameDuration(float frameDuration) { this->frameDuration = frameDuration; }

	// True once no frame is loading any more; frames whose file failed are dropped then.
	bool isReady();
	bool isMissingTexture() const { return missingTexture; }
	bool isFromDefaultSkin() const { return fromDefaultSkin; }

	float getResolutionScale() const;
	float getImageScale() const;
	float getScale() const { return getResolutionScale() * getImageScale(); }
	Vector2 getSize() const;
	Vector2 getSizeBase() const;
	Vector2 getSizeBaseRaw() const;
	Vector2 getImageSizeForCurrentFrame() const;
	IMAGE getImageForCurrentFrame() const;

	int getNumFrames() const { return static_cast<int>(frames.size()); }
	unsigned int getFrameNumber() const { return frameCounter; }
	unsigned int getFrameNumberUnclamped() const { return frameCounterUnclamped; }
	float getFrameDuration() const { return frameDuration; }
	float getDrawClipWidthPercent() const { return drawClipWidthPercent; }
	const std::vector<IMAGE> &getFrames() const { return frames; }
	const std::vector<std::string> &getFilePaths() const { return filePaths; }

private:
	bool loadFrames(const std::string &elementName, const std::string &separator, bool skinOnly);
	bool loadFrame(const std::string &name, bool skinOnly);
	void loadFrameImage(const std::string &path, float scale);
	void updateFrameCounter(float speedMultiplier, bool useEngineTimeForAnimations, long curMusicPos);
	// The frame time as the speed makes it, in seconds.
	float getFrameTime(float speedMultiplier) const;
	void drawScaled(Graphics *g, Vector2 pos, float scale);

	RovaSkin *skin;
	bool ready = false;
	Vector2 baseSizeForScaling2x;
	float baseLength;
	long curMusicPos = 0;
	unsigned int frameCounter = 0;
	unsigned int frameCounterUnclamped = 0;
	float nextFrameTime = 0.0f;
	float frameDuration = 0.0f;
	long animationTimeOffset = 0;
	std::vector<IMAGE> frames;
	bool missingTexture = false;
	bool fromDefaultSkin = false;
	float drawClipWidthPercent = 1.0f;
	std::vector<std::string> filePaths;
};
