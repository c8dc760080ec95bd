// The themed widgets' answers from the application: its current skin and its tooltip overlay.
// Every answer is null-safe: without an application, a skin or an overlay, widgets draw without
// images and show no tooltip.
#include "ui/RovaUITheme.h"

#include "Rova.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "ui/RovaTooltipOverlay.h"

namespace {

// Answers the widgets by forwarding to the application's skin and tooltip overlay or, for sizes
// and drawing, to the element itself. get() picks the source at each call, so a reference kept
// across install() may be the wrong one. The skin is looked up anew for each answer, which lets
// widgets follow a skin change.
RovaUITheme applicationTheme;
// Not owned: nothing here deletes it, so an installed theme must stay alive until another or null
// is installed.
RovaUITheme *installedTheme = nullptr;

RovaSkin *skinOf(Rova *app) { return app != nullptr ? app->getSkin() : nullptr; }

}  // namespace

RovaUITheme &RovaUITheme::get() { return installedTheme != nullptr ? *installedTheme : applicationTheme; }

void RovaUITheme::install(RovaUITheme *theme) { installedTheme = theme; }

Image *RovaUITheme::getButtonImage(Rova *app, ButtonPart part, bool defaultSkin) {
	RovaSkin *skin = skinOf(app);
	if (skin == nullptr) return nullptr;
	switch (part) {
		case ButtonPart::LEFT: return defaultSkin ? skin->buttonLeftDefault : skin->buttonLeft;
		case ButtonPart::MIDDLE: return defaultSkin ? skin->buttonMiddleDefault : skin->buttonMiddle;
		case ButtonPart::RIGHT: return defaultSkin ? skin->buttonRightDefault : skin->buttonRight;
	}
	// Reached only by a value outside the three enumerators.
	return nullptr;
}

Image *RovaUITheme::getLoadingSpinner(Rova *app) {
	RovaSkin *skin = skinOf(app);
	return skin != nullptr ? skin->loadingSpinner : nullptr;
}

Image *RovaUITheme::getCircleEmpty(Rova *app) {
	RovaSkin *skin = skinOf(app);
	// The placeholder becomes null because RovaUISlider takes null as its cue to draw the
	// toolkit's look; otherwise the placeholder would appear as its block.
	if (skin == nullptr || skin->circleEmpty == RovaSkin::missingTexture) return nullptr;
	return skin->circleEmpty;
}

RovaSkinImage *RovaUITheme::getMenuBack(Rova *app) {
	RovaSkin *skin = skinOf(app);
	return skin != nullptr ? skin->menuBack : nullptr;
}

Sound *RovaUITheme::getMenuClick(Rova *app) {
	RovaSkin *skin = skinOf(app);
	return skin != nullptr ? skin->menuClick : nullptr;
}

void RovaUITheme::showTooltip(Rova *app, const std::vector<EngineString> &lines) {
	RovaTooltipOverlay *overlay = app != nullptr ? app->getTooltipOverlay() : nullptr;
	if (overlay == nullptr) return;
	overlay->begin();
	for (const EngineString &line : lines) overlay->addLine(line);
	overlay->end();
}

// This and the methods below dereference the element unchecked, so callers must test for null
// first, as RovaUISelectionButton does.
Vector2 RovaUITheme::getSize(RovaSkinImage *image) { return image->getSize(); }

Vector2 RovaUITheme::getSizeBase(RovaSkinImage *image) { return image->getSizeBase(); }

Vector2 RovaUITheme::getSizeBaseRaw(RovaSkinImage *image) { return image->getSizeBaseRaw(); }

Vector2 RovaUITheme::getImageSizeForCurrentFrame(RovaSkinImage *image) { return image->getImageSizeForCurrentFrame(); }

void RovaUITheme::draw(Graphics *g, RovaSkinImage *image, Vector2 centre, float scale) { image->draw(g, centre, scale); }

void RovaUITheme::drawRaw(Graphics *g, RovaSkinImage *image, Vector2 centre, float scale) {
	image->drawRaw(g, centre, scale);
}
