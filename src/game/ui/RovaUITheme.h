// What the themed widgets take from the application: the current skin's widget images, its menu
// click sound and animated elements, and the tooltip overlay.
//
// Every themed widget asks through here, so the widgets reach no deeper into the application and
// the skin than these few questions, and a test can answer them with small images of its own.
// The base class answers from the application (RovaUITheme.cpp); `install` puts another source in
// its place until it is removed again. Main thread only.
#pragma once

#include <vector>

#include "EngineString.h"
#include "Vectors.h"

class Graphics;
class Image;
class Rova;
class RovaSkinImage;
class Sound;

class RovaUITheme {
public:
	enum class ButtonPart { LEFT, MIDDLE, RIGHT };

	virtual ~RovaUITheme() = default;

	// The installed source, else the one that answers from the application.
	static RovaUITheme &get();
	// Null puts the application's source back.
	static void install(RovaUITheme *theme);

	// The skin's "button-left", "button-middle" and "button-right", or with defaultSkin the
	// default skin's copies; null without a skin.
	virtual Image *getButtonImage(Rova *app, ButtonPart part, bool defaultSkin);
	virtual Image *getLoadingSpinner(Rova *app);
	// Null when the skin has no "circle-empty" of its own (it hands out the missing-image
	// placeholder then) or there is no skin.
	virtual Image *getCircleEmpty(Rova *app);
	virtual RovaSkinImage *getMenuBack(Rova *app);
	virtual Sound *getMenuClick(Rova *app);

	// Fills the tooltip overlay for this frame: begin, one line after the other, end.
	virtual void showTooltip(Rova *app, const std::vector<EngineString> &lines);

	// The animated element's sizes and drawing, as the skin defines them.
	virtual Vector2 getSize(RovaSkinImage *image);
	virtual Vector2 getSizeBase(RovaSkinImage *image);
	virtual Vector2 getSizeBaseRaw(RovaSkinImage *image);
	virtual Vector2 getImageSizeForCurrentFrame(RovaSkinImage *image);
	virtual void draw(Graphics *g, RovaSkinImage *image, Vector2 centre, float scale);
	virtual void drawRaw(Graphics *g, RovaSkinImage *image, Vector2 centre, float scale);
};
