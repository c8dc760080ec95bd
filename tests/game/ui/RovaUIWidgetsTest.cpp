// The themed widgets on the headless engine, drawn into the recording renderer with small images
// of the test's own: the three-part button with its hover, click flash and loading state, the
// tooltip rule of buttons and checkboxes, the skinned slider, the back button's layout and hover,
// the pause-menu button and the song browser's selection button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Rova.h"
#include "gui/CBaseUISlider.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "support/RecordingUITheme.h"
#include "support/ScopedConVar.h"
#include "support/WidgetFixture.h"
#include "ui/RovaUIBackButton.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUICheckbox.h"
#include "ui/RovaUIPauseMenuButton.h"
#include "ui/RovaUISelectionButton.h"
#include "ui/RovaUISlider.h"

namespace {

using Lines = std::vector<std::string>;

// Target of the click callbacks. The delegate holds this object's address, so a test clicks the
// button only while its counter is in scope. The count starts at 0, so one accepted click reads as
// exactly 1.
struct ClickCounter {
	int clicks = 0;
	void clicked() { clicks++; }
};

// One recorded image call, read back into numbers. An unrotated image has its horizontal scale in
// xform[0] and its vertical scale in xform[3]. For a rotated one, the length and direction of
// xform[0] and xform[1] give scale and angle.
struct DrawnImage {
	int width = 0, height = 0;
	float x = 0, y = 0;
	float xform[4] = {};
};

// Parses the recorder's text lines in drawing order. sscanf stops at the first mismatch and its
// result is not checked, so a changed line format leaves the remaining fields at zero and shows up
// as wrong values in the tests, not as a parse error.
std::vector<DrawnImage> drawnImages(const RecordingGraphics &g) {
	std::vector<DrawnImage> images;
	for (const std::string &line : g.named("image")) {
		DrawnImage d;
		std::sscanf(line.c_str(), "image %dx%d at %f %f xform %f %f %f %f", &d.width, &d.height, &d.x, &d.y, &d.xform[0],
		            &d.xform[1], &d.xform[2], &d.xform[3]);
		images.push_back(d);
	}
	return images;
}

class ThemedWidgetTest : public WidgetFixture {
protected:
	ThemedWidgetTest() {
		// The three parts differ in width, so a swapped or wrongly scaled cap changes the expected
		// quads.
		theme.buttonLeft = image(20, 40);
		theme.buttonMiddle = image(8, 40);
		theme.buttonRight = image(10, 40);
	}

	// Makes an image of a given size through the engine's resource manager. The tests look at its
	// dimensions and placement, not at its pixels.
	Image *image(int width, int height) { return headless->getResourceManager()->createImage(width, height); }

	RecordingUITheme theme;
	KlFont *font = loadFont();
};

// ---- RovaUIButton --------------------------------------------------------------------------------

TEST_F(ThemedWidgetTest, AButtonStretchesTheSkinMiddleBetweenCapsKeptInProportion) {
	// The fractional x checks the rounding. The expected quads fit an x cut to 10 before the parts
	// are laid out: the middle is 200 - 15 - 7.5 = 177.5 wide, and the right cap starts at 10 + 15
	// + 177.5 = 202.5, recorded as 202. Keeping 10.5 would put it at 203.
	RovaUIButton button(nullptr, 10.5f, 20, 200, 30, "b", "Play");
	button.setFont(font);
	button.draw(&g);

	// Caps at the button's height: 20x40 becomes 15 wide, 10x40 becomes 7.5 wide.
	EXPECT_EQ(g.named("quad"), (Lines{"quad 10 20 15 30", "quad 25 20 177 30", "quad 202 20 7 30"}));
	// White at the resting brightness, then the toolkit's text.
	EXPECT_EQ(g.named("color").front(), "color ffd8d8d8");
	EXPECT_EQ(g.named("text").size(), 2u) << "shadow and text";

	// With the default skin's copies, their own proportions count.
	theme.defaultButtonLeft = image(30, 30);
	// The middle is stretched whatever its own width is: square caps at height 30 take 30 each,
	// which leaves 200 - 60 = 140 even for a one-pixel source.
	theme.defaultButtonMiddle = image(1, 30);
	theme.defaultButtonRight = image(30, 30);
	button.setUseDefaultSkin();
	g.clear();
	button.draw(&g);
	EXPECT_EQ(g.named("quad"), (Lines{"quad 10 20 30 30", "quad 40 20 140 30", "quad 180 20 30 30"}));
}

// Pins how hover brightness and click flash combine in the button colour. The alpha of 200 (c8)
// stays the same in every expected colour, so only red, green and blue take part.
TEST_F(ThemedWidgetTest, HoverBrightensAndAClickFlashLiftsEveryChannelThenFades) {
	RovaUIButton button(nullptr, 0, 0, 100, 30, "b", "Go");
	button.setColor(COLOR(200, 10, 100, 40));
	ClickCounter counter;
	button.setClickCallback(ButtonClickVoidCallback(&counter, &ClickCounter::clicked));

	struct Step {
		const char *when;
		double advance;
		const char *color;
	};
	// Hovered: brightness 1. The flash starts at 255 and falls linearly over half a second; each
	// channel shows the larger of its own value and the flash.
	const Step steps[] = {
	    {"right after the click", 0.0, "color c8ffffff"},
	    {"a quarter second later", 0.25, "color c87f7f7f"},
	    {"after the half second", 0.3, "color c80a6428"},
	};
	mouse.click(&button, 50, 15);
	ASSERT_EQ(counter.clicks, 1);
	for (const Step &step : steps) {
		// The advances add up: the last step draws 0.55 s after the click, just past the end of
		// the flash, so the button's own 0a6428 is back.
		advance(step.advance);
		g.clear();
		button.draw(&g);
		EXPECT_EQ(g.named("color").front(), step.color) << step.when;
	}

	// The flash is over by now, so only the resting brightness counts: 10, 100 and 40 times 0.85
	// give 8.5, 85 and 34, cut to 08, 55 and 22.
	mouse.moveTo(300, 300).frame(&button);
	g.clear();
	button.draw(&g);
	EXPECT_EQ(g.named("color").front(), "color c8085522") << "0.85 of each channel once the mouse left";
}

// Covers both sides of the loading state: the click is dropped and the spinner replaces the text
// while it is set, and the same button works again once it is cleared.
TEST_F(ThemedWidgetTest, ALoadingButtonIgnoresClicksAndSpinsInsteadOfShowingItsText) {
	theme.loadingSpinner = image(64, 64);
	RovaUIButton button(nullptr, 0, 0, 100, 40, "b", "Log in");
	button.setFont(font);
	button.setColor(0xff00ff00);
	ClickCounter counter;
	button.setClickCallback(ButtonClickVoidCallback(&counter, &ClickCounter::clicked));
	button.setLoading(true);

	mouse.click(&button, 50, 20);
	EXPECT_EQ(counter.clicks, 0);
	// Keeps the mouse over the button, so the colour check in spinnerAt also shows that hovering
	// does not change the loading grey.
	mouse.moveTo(50, 20).frame(&button);

	// Draws once and returns the spinner. With no image it returns a zeroed DrawnImage, because
	// front() on an empty vector is undefined; the size check has already recorded the failure.
	auto spinnerAt = [&]() {
		g.clear();
		button.draw(&g);
		EXPECT_EQ(g.named("color").front(), "color ff333333") << "dark grey, full alpha, no click flash";
		EXPECT_TRUE(g.named("text").empty());
		const std::vector<DrawnImage> images = drawnImages(g);
		EXPECT_EQ(images.size(), 1u);
		return images.empty() ? DrawnImage{} : images.front();
	};
	// 0.8 of the button's height, centred on it, turning half a circle a second.
	const double start = engine->getTime();
	const DrawnImage first = spinnerAt();
	EXPECT_FLOAT_EQ(first.x, 50);
	EXPECT_FLOAT_EQ(first.y, 20);
	const float scale = 40 * 0.8f / 64;
	// The length of the first matrix pair is the scale whatever the angle: 40 * 0.8 / 64 = 0.5.
	EXPECT_NEAR(std::hypot(first.xform[0], first.xform[1]), scale, 1e-4);

	headless.frame(0.5);
	// The elapsed time is read from the engine's clock, not assumed to be the 0.5 s asked for. At
	// exactly 0.5 s the spinner would have turned 90 degrees.
	const double turned = (engine->getTime() - start) * 180.0;
	// Without this guard, a clock that stood still would let the angle check pass with zero on
	// both sides.
	ASSERT_GT(turned, 1.0);
	const DrawnImage later = spinnerAt();
	const double angle = [](const DrawnImage &d) { return std::atan2(d.xform[1], d.xform[0]) * 180.0 / M_PI; }(later) -
	                     std::atan2(first.xform[1], first.xform[0]) * 180.0 / M_PI;
	// atan2 wraps at 180 degrees, so both angles are reduced to the nearest turn before comparing:
	// a difference of 270 becomes -90. Taking absolute values leaves the direction of the spin
	// open.
	EXPECT_NEAR(std::fabs(std::remainder(angle, 360.0)), std::fabs(std::remainder(turned, 360.0)), 0.01);

	button.setLoading(false);
	mouse.click(&button, 50, 20);
	// Exactly 1 also shows that the click made while loading was dropped and not kept for later.
	EXPECT_EQ(counter.clicks, 1);
}

// ---- tooltip rule (buttons and checkboxes) ---------------------------------------------------------

struct TooltipWidget {
	const char *kind;
	std::function<std::unique_ptr<CBaseUIElement>(const char *tooltip)> make;
};

const TooltipWidget TOOLTIP_WIDGETS[] = {
    {"button",
     [](const char *tooltip) {
	     auto b = std::make_unique<RovaUIButton>(nullptr, 0, 0, 100, 30, "b", "B");
	     b->setTooltipText(tooltip);
	     return std::unique_ptr<CBaseUIElement>(std::move(b));
     }},
    {"checkbox",
     [](const char *tooltip) {
	     auto c = std::make_unique<RovaUICheckbox>(nullptr, 0, 0, 100, 30, "c", "C");
	     c->setTooltipText(tooltip);
	     return std::unique_ptr<CBaseUIElement>(std::move(c));
     }},
};

TEST_F(ThemedWidgetTest, AHoveredWidgetShowsItsTooltipEveryFrameExceptRightAfterAFocusSteal) {
	for (const TooltipWidget &kind : TOOLTIP_WIDGETS) {
		SCOPED_TRACE(kind.kind);
		// The theme is shared by all passes of the loop and its list only grows, so the counts
		// below hold only from an empty start.
		theme.tooltips.clear();
		std::unique_ptr<CBaseUIElement> widget = kind.make("Hit it\nor not");

		mouse.moveTo(300, 300).frame(widget.get());
		EXPECT_TRUE(theme.tooltips.empty()) << "not hovered";

		mouse.moveTo(50, 15).frame(widget.get());
		mouse.frame(widget.get());
		// One entry for each of the two hovered frames: the tooltip is requested anew every frame,
		// not once on entering.
		EXPECT_EQ(theme.tooltips, (std::vector<Lines>{{"Hit it", "or not"}, {"Hit it", "or not"}}));

		// Another element takes the input: the mouse is still over the widget, but the next frame
		// shows nothing, and the one after shows the tooltip again.
		widget->stealFocus();
		mouse.frame(widget.get());
		EXPECT_EQ(theme.tooltips.size(), 2u);
		mouse.frame(widget.get());
		EXPECT_EQ(theme.tooltips.size(), 3u);

		// The mouse is still over the widget here, so only the hidden state can hold the tooltip
		// back.
		widget->setVisible(false);
		mouse.frame(widget.get());
		EXPECT_EQ(theme.tooltips.size(), 3u) << "hidden";
	}
}

TEST_F(ThemedWidgetTest, TooltipTextIsSplitIntoLinesAtEachNewline) {
	struct Case {
		const char *text;
		std::vector<Lines> shown;
	};
	const Case cases[] = {
	    {"One line", {{"One line"}}},
	    {"Above\n\nBelow", {{"Above", "", "Below"}}},
	    {"", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		theme.tooltips.clear();
		RovaUIButton button(nullptr, 0, 0, 100, 30, "b", "B");
		// The earlier text shows that a second call replaces the lines instead of adding to them.
		// With the empty case it also shows that an empty text removes the tooltip, rather than
		// showing one blank line.
		button.setTooltipText("old text");
		button.setTooltipText(c.text);
		mouse.moveTo(50, 15).frame(&button);
		EXPECT_EQ(theme.tooltips, c.shown);
	}
}

// ---- RovaUISlider ------------------------------------------------------------------------------------

TEST_F(ThemedWidgetTest, ASliderInASkinWithoutTheEmptyCircleLooksExactlyLikeTheToolkitSlider) {
	RovaUISlider themed(nullptr, 10, 10, 200, 30, "s");
	CBaseUISlider plain(10, 10, 200, 30, "p");
	// The themed slider is expected to have a 20 by 20 block without being told; the plain one
	// must be given it, or the two recordings would differ.
	plain.setBlockSize(20, 20);
	for (CBaseUISlider *s : {static_cast<CBaseUISlider *>(&themed), &plain}) {
		// Both sliders get the same bounds before the value, so 4 falls at the same place in the
		// range 0 to 10.
		s->setFrameColor(0xff808080)->setBounds(0, 10);
		s->setValue(4, false);
	}
	themed.draw(&g);
	const std::vector<std::string> themedCalls = g.calls;
	g.clear();
	plain.draw(&g);
	EXPECT_EQ(themedCalls, g.calls);
	EXPECT_FALSE(themedCalls.empty());
}

TEST_F(ThemedWidgetTest, ASkinnedSliderDrawsTheTrackBesideTheCircleBlock) {
	theme.circleEmpty = image(40, 40);
	RovaUISlider slider(nullptr, 10, 10, 200, 30, "s");
	slider.setFrameColor(0xff808080)->setBounds(0, 1);

	struct Case {
		float value;
		Lines lines;
	};
	// The block's left edge runs from 0 to 180 inside the slider; a line whose end is not right of
	// its start is left out.
	const Case cases[] = {
	    {0.5f, {"line 20 26 101 26", "line 119 26 200 26"}},
	    {0.0f, {"line 29 26 200 26"}},
	    {1.0f, {"line 20 26 191 26"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		slider.setValue(c.value, false);
		g.clear();
		slider.draw(&g);
		EXPECT_EQ(g.named("line"), c.lines);
		EXPECT_TRUE(g.named("fill").empty() && g.named("rect").empty()) << "no background or frame";
		EXPECT_EQ(g.named("color").front(), "color ff808080");

		const std::vector<DrawnImage> images = drawnImages(g);
		ASSERT_EQ(images.size(), 1u);
		// The slider's corner plus the block's position plus half the 20-pixel block: the circle
		// is anchored at the block's middle, one pixel lower, as the track is.
		EXPECT_FLOAT_EQ(images[0].x, 10 + slider.getBlockPos().x + 10);
		EXPECT_FLOAT_EQ(images[0].y, 10 + slider.getBlockPos().y + 10 + 1);
		EXPECT_FLOAT_EQ(images[0].xform[0], 0.5f) << "20 pixels of a 40-pixel circle";
		EXPECT_FLOAT_EQ(images[0].xform[3], 0.5f);
	}
}

// ---- RovaUIBackButton -----------------------------------------------------------------------------

TEST_F(ThemedWidgetTest, TheBackButtonTakesTheElementsSizeButClampsATallElementAtOneAndAHalfBaseHeights) {
	// Fixes the UI scale for this test, since the expected sizes are in unscaled pixels.
	ScopedConVar uiScale("rova_ui_scale", 1.0f);
	struct Case {
		const char *what;
		Vector2 size, sizeBase;
		Vector2 button;
		float imageScale;
	};
	const Case cases[] = {
	    {"an ordinary element", {100, 60}, {100, 60}, {100, 60}, 1.0f},
	    {"twice the base height", {100, 200}, {100, 100}, {100, 150}, 0.75f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		RecordingUITheme::Element menuBack{image(50, 50), c.size, c.sizeBase, c.sizeBase};
		theme.menuBack = &menuBack;
		RovaUIBackButton button(nullptr, 0, 300, 0, 0, "back");
		// The button is built with no size, so the layout has to run after the theme has its
		// element and before size or scale is read.
		button.updateLayout();
		EXPECT_EQ(button.getSize(), c.button);
		EXPECT_FLOAT_EQ(button.getImageScale(), c.imageScale);

		g.clear();
		button.draw(&g);
		const std::vector<DrawnImage> images = drawnImages(g);
		ASSERT_EQ(images.size(), 1u);
		// Centred on the element's scaled half size from the corner, at the clamped scale.
		EXPECT_FLOAT_EQ(images[0].xform[0], c.imageScale * c.size.x / 50);
		EXPECT_TRUE(g.named("fill").empty()) << "no highlight while not hovered";
	}
	// The theme outlives the elements, which are locals of the loop body, so the pointer is
	// cleared before anything can follow it.
	theme.menuBack = nullptr;
}

TEST_F(ThemedWidgetTest, TheBackButtonLightsUpWhileHoveredUntilItsAnimationIsReset) {
	RecordingUITheme::Element menuBack{image(50, 50), {100, 60}, {100, 60}, {100, 60}};
	theme.menuBack = &menuBack;
	RovaUIBackButton button(nullptr, 0, 300, 0, 0, "back");
	button.updateLayout();
	ClickCounter counter;
	button.setClickCallback(ButtonClickVoidCallback(&counter, &ClickCounter::clicked));

	mouse.moveTo(50, 330).frame(&button);
	advance(0.1);
	button.draw(&g);
	EXPECT_EQ(g.named("alpha"), Lines{"alpha 0.15"});
	// The coordinates are relative to the button's centre: half of 100 by 60 gives -50 and -30.
	// The highlight is 5 pixels taller than the button.
	EXPECT_EQ(g.named("fill"), Lines{"fill -50 -30 100 65"});

	// No frame runs and the mouse stays put, so the highlight goes out through the reset alone.
	button.resetAnimation();
	g.clear();
	button.draw(&g);
	EXPECT_TRUE(g.named("fill").empty());

	mouse.click(&button, 50, 330);
	EXPECT_EQ(counter.clicks, 1);
	button.setVisible(false);
	mouse.click(&button, 50, 330);
	EXPECT_EQ(counter.clicks, 1) << "a hidden back button takes no clicks";
	theme.menuBack = nullptr;
}

// ---- RovaUIPauseMenuButton ---------------------------------------------------------------------------

TEST_F(ThemedWidgetTest, APauseMenuButtonWithoutAnImageDrawsNothingButStillTakesClicks) {
	// The clickable area comes from the size given here, not from the image, which is why a button
	// with nothing to draw can still be hit.
	RovaUIPauseMenuButton button(nullptr, [] { return static_cast<Image *>(nullptr); }, 0, 0, 200, 50, "continue");
	ClickCounter counter;
	button.setClickCallback(ButtonClickVoidCallback(&counter, &ClickCounter::clicked));
	mouse.click(&button, 100, 25);
	button.draw(&g);
	EXPECT_TRUE(g.calls.empty());
	EXPECT_EQ(counter.clicks, 1);
}

TEST_F(ThemedWidgetTest, APauseMenuButtonGrowsWhileHoveredAndFadesWithTheMenu) {
	Image *picture = image(100, 40);
	Image *shown = picture;
	// The image source captures the variable by reference, so clearing it at the end of the test
	// changes what the next draw gets.
	RovaUIPauseMenuButton button(nullptr, [&shown] { return shown; }, 20, 30, 200, 50, "retry");
	button.setBaseScale(0.5f, 0.5f);

	auto drawn = [&]() {
		g.clear();
		button.draw(&g);
		const std::vector<DrawnImage> images = drawnImages(g);
		EXPECT_EQ(images.size(), 1u);
		return images.empty() ? DrawnImage{} : images.front();
	};
	EXPECT_FLOAT_EQ(drawn().xform[0], 0.5f);
	// The image is centred on the button: 20 + 200 / 2 = 120 and 30 + 50 / 2 = 55. Its scale is
	// the base scale, not a fit to the button's 200 by 50.
	EXPECT_FLOAT_EQ(drawn().x, 120);
	EXPECT_FLOAT_EQ(drawn().y, 55);

	mouse.moveTo(120, 55).frame(&button);
	// Hovering adds a tenth to the base scale, 0.5 to 0.55, and 0.09 s is enough for the growth to
	// finish; the way back takes no longer.
	advance(0.09);
	EXPECT_FLOAT_EQ(drawn().xform[0], 0.55f);
	EXPECT_FLOAT_EQ(drawn().xform[3], 0.55f);
	mouse.moveTo(500, 500).frame(&button);
	advance(0.09);
	EXPECT_FLOAT_EQ(drawn().xform[0], 0.5f);

	struct Fade {
		float alpha;
		const char *color;
	};
	// Alpha is clamped to 0 to 1 before it becomes a byte: 0.5 gives 127 (7f), while -1 and 2 end
	// at 00 and ff instead of wrapping.
	for (const Fade &f : {Fade{0.5f, "color 7fffffff"}, Fade{-1.0f, "color 00ffffff"}, Fade{2.0f, "color ffffffff"}}) {
		button.setAlpha(f.alpha);
		drawn();
		EXPECT_EQ(g.named("color").front(), f.color) << f.alpha;
	}

	// The image is asked for at every draw.
	shown = nullptr;
	g.clear();
	button.draw(&g);
	EXPECT_TRUE(g.calls.empty());
}

// The sound is requested when the mouse enters the button; no click is made anywhere in this test.
TEST_F(ThemedWidgetTest, APauseMenuButtonPlaysTheClickSoundOnlyWhileTheWindowHasFocus) {
	RovaUIPauseMenuButton button(nullptr, [] { return static_cast<Image *>(nullptr); }, 0, 0, 200, 50, "quit");
	button.setBaseScale(1, 1);
	engine->onFocusGained();
	mouse.moveTo(100, 25).frame(&button);
	EXPECT_EQ(theme.menuClickRequests, 1);

	// The mouse has to leave first, so that coming back counts as a new entry and only the lost
	// focus can explain the unchanged count.
	mouse.moveTo(500, 500).frame(&button);
	engine->onFocusLost();
	mouse.moveTo(100, 25).frame(&button);
	EXPECT_EQ(theme.menuClickRequests, 1);
}

// ---- RovaUISelectionButton ----------------------------------------------------------------------------

TEST_F(ThemedWidgetTest, ASelectionButtonTakesTheElementsAspectAndFitsItInside) {
	// The elements are declared before the button because its two callbacks hold references to
	// them and are used when it is sized and drawn.
	RecordingUITheme::Element mode{image(88, 180), {44, 90}, {44, 90}, {88, 180}};
	RecordingUITheme::Element over{image(88, 180), {44, 90}, {44, 90}, {88, 180}};
	RovaUISelectionButton button([&] { return RecordingUITheme::element(&mode); }, [&] { return RecordingUITheme::element(&over); },
	                             0, 400, 10, 10, "mode");
	// The width passed in is ignored and worked out from the height: 90 * (0.4889 + 0.025) is
	// about 46.25.
	button.setSize(10, 90);
	// 90 x (88 / 180 + 0.025)
	EXPECT_FLOAT_EQ(button.getSize().x, 90 * (88.0f / 180.0f + 0.025f));
	EXPECT_FLOAT_EQ(button.getSize().y, 90);

	button.draw(&g);
	const std::vector<DrawnImage> images = drawnImages(g);
	ASSERT_EQ(images.size(), 1u) << "no over image while not hovered";
	// The smaller ratio wins: 46.25 / 88 is about 0.526 across, but 90 / 180 = 0.5 down, so the
	// image keeps its proportions and fits both ways.
	EXPECT_FLOAT_EQ(images[0].xform[0], 0.5f) << "the 180-pixel frame fitted into 90 pixels";
	EXPECT_FLOAT_EQ(images[0].x, static_cast<int>(button.getSize().x / 2));
	EXPECT_FLOAT_EQ(images[0].y, 400 + 45);
}

TEST_F(ThemedWidgetTest, AKeyboardPulseFlashesTheOverImageUnlessTheMouseIsOverTheButton) {
	RecordingUITheme::Element mode{image(50, 50), {50, 50}, {50, 50}, {50, 50}};
	RecordingUITheme::Element over{image(50, 50), {50, 50}, {50, 50}, {50, 50}};
	RovaUISelectionButton button([&] { return RecordingUITheme::element(&mode); }, [&] { return RecordingUITheme::element(&over); },
	                             0, 0, 50, 50, "mods");
	// Returns the alpha set for the over image, or "none" when the draw set no alpha, which tells
	// an absent over image from a faint one.
	auto overAlpha = [&]() {
		g.clear();
		button.draw(&g);
		const Lines alpha = g.named("alpha");
		return alpha.empty() ? std::string("none") : alpha.front();
	};

	button.keyboardPulse();
	EXPECT_EQ(overAlpha(), "alpha 1");
	advance(0.05);
	EXPECT_EQ(overAlpha(), "alpha 1") << "held for 0.05 s";
	// After the hold the pulse fades over 0.1 s: at 0.10 s in total it is halfway, and at 0.16 s,
	// past the end at 0.15 s, the over image is not drawn at all.
	advance(0.05);
	EXPECT_EQ(overAlpha(), "alpha 0.5");
	advance(0.06);
	EXPECT_EQ(overAlpha(), "none");

	// Hovered and fully lit: a pulse changes nothing.
	mouse.moveTo(25, 25).frame(&button);
	advance(0.05);
	// The clock does not move between this sample and the next, so a pulse that took effect would
	// show as a different alpha.
	const std::string halfway = overAlpha();
	button.keyboardPulse();
	EXPECT_EQ(overAlpha(), halfway);
	advance(0.1);
	EXPECT_EQ(overAlpha(), "alpha 1");
}

}  // namespace

// ---- in the game: the application's skin --------------------------------------------------------------

namespace {

// The factory HeadlessEngine is given, so that the engine creates the real application instead of
// running without one.
App *createRova() { return new Rova(0); }

}  // namespace

// Without a test source the widgets ask the application's current skin. A skin that has no image
// of its own hands out its missing-image placeholder: the button shows it in its three parts, the
// slider keeps the toolkit's look.
TEST(ThemedWidgetsInTheGame, TakeTheImagesOfTheApplicationsSkin) {
	HeadlessEngine headless(new NullEnvironment(), createRova);
	// Must come before the checks below: the button and slider are handed the global application,
	// and its skin has to exist by then.
	headless.loadApp();
	ASSERT_NE(rova, nullptr);
	ASSERT_NE(rova->getSkin(), nullptr);
	Image *placeholder = rova->getSkin()->missingTexture;
	ASSERT_NE(placeholder, nullptr);

	RecordingGraphics g;
	// Three placeholder widths at the placeholder's own height make the caps keep their natural
	// width and leave exactly one width for the middle, so the expected parts hold whatever size
	// the placeholder has.
	RovaUIButton button(rova, 0, 0, 3 * placeholder->getWidth(), placeholder->getHeight(), "b", "");
	button.draw(&g);
	const int w = placeholder->getWidth();
	auto part = [&](int x) { return "quad " + std::to_string(x) + " 0 " + std::to_string(w) + " " + std::to_string(placeholder->getHeight()); };
	EXPECT_EQ(g.named("quad"), (Lines{part(0), part(w), part(2 * w)}));

	RovaUISlider themed(rova, 10, 10, 200, 30, "s");
	CBaseUISlider plain(10, 10, 200, 30, "p");
	plain.setBlockSize(20, 20);
	themed.setValue(0.5f, false);
	plain.setValue(0.5f, false);
	g.clear();
	// Both sliders draw into the same recorder, so the first recording is copied and cleared
	// before the second is made.
	themed.draw(&g);
	const std::vector<std::string> themedCalls = g.calls;
	g.clear();
	plain.draw(&g);
	EXPECT_EQ(themedCalls, g.calls);
}
