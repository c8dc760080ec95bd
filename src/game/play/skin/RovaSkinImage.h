// One skin element that may be animated: its frames, their scale (2 for @2x frames) and the
// animation clock.
//
// Stand-in until issue 24 builds it: an element without frames, of size 0, that draws nothing.
#pragma once

#include "Vectors.h"

class Graphics;
class RovaSkin;

class RovaSkinImage {
public:
	explicit RovaSkinImage(RovaSkin *skin) : m_skin(skin) {}

	// The current frame centred there, at the element's skin scale times scale; drawRaw at its pixel
	// size times scale.
	void draw(Graphics *g, Vector2 pos, float scale = 1.0f) { (void)g, (void)pos, (void)scale; }
	void drawRaw(Graphics *g, Vector2 pos, float scale = 1.0f) { (void)g, (void)pos, (void)scale; }

	Vector2 getSize() const { return Vector2(); }
	Vector2 getSizeBase() const { return Vector2(); }
	Vector2 getSizeBaseRaw() const { return Vector2(); }
	Vector2 getImageSizeForCurrentFrame() const { return Vector2(); }
	int getNumImages() const { return 0; }

	void setAnimationTimeOffset(float speedMultiplier, long offset) { (void)speedMultiplier, (void)offset; }
	void clampFrameToLast() {}

private:
	[[maybe_unused]] RovaSkin *m_skin;
};
