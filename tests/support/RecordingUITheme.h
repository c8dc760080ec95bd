// The skin and tooltip overlay as the themed widgets see them, made of a test's own small images:
// installed for its lifetime, it hands the widgets the images set below and writes down every
// tooltip they show and every click sound they ask for.
//
// Animated elements are plain records (an image and its sizes); a widget gets one as an opaque
// `RovaSkinImage *` through `element()` and hands it back here to measure and draw it, so a test
// can give an element any size without a skin folder. Header only: it lives with the game's
// tests, which link the game.
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"
#include "renderer/Image.h"
#include "ui/RovaUITheme.h"

class RecordingUITheme : public RovaUITheme {
public:
	struct Element {
		Image *image = nullptr;
		// On screen (the skin scale applied), the base size times the skin scale, and the base
		// size times the frame's own scale.
		Vector2 size, sizeBase, sizeBaseRaw;
	};

	RecordingUITheme() { install(this); }
	~RecordingUITheme() override { install(nullptr); }
	RecordingUITheme(const RecordingUITheme &) = delete;
	RecordingUITheme &operator=(const RecordingUITheme &) = delete;

	static RovaSkinImage *element(Element *e) { return reinterpret_cast<RovaSkinImage *>(e); }

	Image *buttonLeft = nullptr, *buttonMiddle = nullptr, *buttonRight = nullptr;
	Image *defaultButtonLeft = nullptr, *defaultButtonMiddle = nullptr, *defaultButtonRight = nullptr;
	Image *loadingSpinner = nullptr;
	Image *circleEmpty = nullptr;
	Element *menuBack = nullptr;
	Sound *menuClick = nullptr;

	// One entry per tooltip shown, in order.
	std::vector<std::vector<std::string>> tooltips;
	int menuClickRequests = 0;

	Image *getButtonImage(Rova *, ButtonPart part, bool defaultSkin) override {
		switch (part) {
			case ButtonPart::LEFT: return defaultSkin ? defaultButtonLeft : buttonLeft;
			case ButtonPart::MIDDLE: return defaultSkin ? defaultButtonMiddle : buttonMiddle;
			case ButtonPart::RIGHT: return defaultSkin ? defaultButtonRight : buttonRight;
		}
		return nullptr;
	}
	Image *getLoadingSpinner(Rova *) override { return loadingSpinner; }
	Image *getCircleEmpty(Rova *) override { return circleEmpty; }
	RovaSkinImage *getMenuBack(Rova *) override { return menuBack != nullptr ? element(menuBack) : nullptr; }
	Sound *getMenuClick(Rova *) override {
		menuClickRequests++;
		return menuClick;
	}

	void showTooltip(Rova *, const std::vector<EngineString> &lines) override {
		std::vector<std::string> shown;
		for (const EngineString &line : lines) shown.push_back(line.toUtf8());
		tooltips.push_back(shown);
	}

	Vector2 getSize(RovaSkinImage *e) override { return of(e).size; }
	Vector2 getSizeBase(RovaSkinImage *e) override { return of(e).sizeBase; }
	Vector2 getSizeBaseRaw(RovaSkinImage *e) override { return of(e).sizeBaseRaw; }
	Vector2 getImageSizeForCurrentFrame(RovaSkinImage *e) override {
		const Element &el = of(e);
		return el.image != nullptr ? Vector2(el.image->getWidth(), el.image->getHeight()) : Vector2();
	}
	// As the skin draws: the frame centred there, at its on-screen size (draw) or its pixel size
	// (drawRaw), times the caller's scale.
	void draw(Graphics *g, RovaSkinImage *e, Vector2 centre, float scale) override {
		const Element &el = of(e);
		if (el.image == nullptr || el.image->getWidth() <= 0) return;
		drawCentred(g, el.image, centre, scale * el.size.x / static_cast<float>(el.image->getWidth()));
	}
	void drawRaw(Graphics *g, RovaSkinImage *e, Vector2 centre, float scale) override {
		const Element &el = of(e);
		if (el.image != nullptr) drawCentred(g, el.image, centre, scale);
	}

private:
	static const Element &of(RovaSkinImage *e) { return *reinterpret_cast<const Element *>(e); }

	static void drawCentred(Graphics *g, Image *image, Vector2 centre, float scale) {
		g->pushTransform();
		g->scale(scale, scale);
		g->translate(centre.x, centre.y);
		g->drawImage(image);
		g->popTransform();
	}
};
