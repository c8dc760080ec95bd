// Buttons and labels: text measuring and placement, the button's outlines and shadow by font
// DPI, its click callbacks, and the label's justification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/CBaseUIButton.h"
#include "gui/CBaseUILabel.h"
#include "resources/KlFont.h"
#include "support/WidgetFixture.h"

namespace {

using Log = std::vector<std::string>;

// The casts cut the coordinates toward zero, as the recorded calls hold whole pixels: an expected
// position of 39.5, 40.5 becomes "text OK at 39 40".
std::string text(const char *what, float x, float y) {
	return std::string("text ") + what + " at " + std::to_string(static_cast<int>(x)) + " " +
	       std::to_string(static_cast<int>(y));
}

// Distances of the outlines drawn around a button at (x, y): each outline is four lines, the
// first of them the top one at y - distance.
std::vector<int> outlineDistances(const RecordingGraphics &g, int y) {
	std::vector<int> distances;
	const std::vector<std::string> lines = g.named("line");
	// The button's own frame is recorded as "rect", so the "line" entries come from outlines alone
	// and a step of four lands on the top line of the next outline. Reordering those four lines in
	// the drawing code would break this count.
	for (size_t i = 0; i < lines.size(); i += 4) {
		int x1, y1, x2, y2;
		std::sscanf(lines[i].c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2);
		distances.push_back(y - y1);
	}
	return distances;
}

// Callbacks bind the address of a recorder, and the recorder writes through its log pointer, so
// both must outlive the last click the button can deliver.
struct ClickRecorder {
	Log *log;
	void clicked(CBaseUIButton *button) { log->push_back("clicked " + std::string(button->getText().toUtf8())); }
	void clickedVoid() { log->push_back("clickedVoid"); }
};

struct UIButtonTest : WidgetFixture {
	KlFont *font = loadFont();
	CBaseUIButton button{10, 20, 100, 30, "button", "OK"};

	// The default font is not loaded in this fixture, so a new button has none and gets the font
	// here, before any test measures or draws.
	UIButtonTest() { button.setFont(font); }
};

}  // namespace

// ---- button drawing ---------------------------------------------------------------------------

TEST_F(UIButtonTest, AnIdleButtonDrawsBackgroundFrameAndItsCentredTextOverAShadow) {
	ASSERT_TRUE(font->isReady());
	EXPECT_EQ(button.getStringWidth(), font->getStringWidth("OK"));
	EXPECT_EQ(button.getStringHeight(), font->getHeight());

	// The mouse is put off the button and a frame is run, so that no hover outline mixes into the
	// full call list below.
	mouse.moveTo(500, 500).frame(&button);
	button.draw(&g);
	// The text is centred on the middle of the button, x 10 + 50 and y 20 + 15. Half the text
	// height is added to y, not taken away, because the text is placed by its lower edge.
	const float tx = 10 + 50 - button.getStringWidth() / 2;
	const float ty = 20 + 15 + button.getStringHeight() / 2;
	// The order matters: the shadow comes first so that the text covers it, and both lie inside
	// one clip. The text position is cut to whole pixels before the shadow's 1 pixel is added. The
	// fill and the clip start one pixel inside the frame.
	EXPECT_EQ(g.calls, (Log{"color ff000000", "fill 11 21 99 29", "color ffffffff", "rect 10 20 100 30",
	                        "color ffffffff", "pushclip 11 21 99 29", "color ff000000",
	                        text("OK", static_cast<float>(static_cast<int>(tx) + 1), static_cast<float>(static_cast<int>(ty) + 1)),
	                        "color ffffffff", text("OK", tx, ty), "popclip"}));
	// Whatever the button pushes for its text must be popped again, or later widgets would be
	// drawn shifted or clipped.
	EXPECT_EQ(g.getWorldStackSize(), 1u);
	EXPECT_EQ(g.clipDepth(), 0);
}

TEST_F(UIButtonTest, TheShadowIsTheInvertedTextColourUnlessDarkAndBrightColoursAreSet) {
	struct Case {
		Color text, dark, bright;
		Log colors; // background, frame, outline, shadow, text
	};
	// A dark or bright colour of 0 counts as not set. Inverting takes each channel from 255 and
	// makes the result opaque: 80102030 gives ef, df, cf with alpha ff. In the last case the
	// bright colour also replaces the text colour. The outline colour is set even though no
	// outline is drawn.
	const Case cases[] = {
	    {0xffffffff, 0, 0, {"color ff000000", "color ffffffff", "color ffffffff", "color ff000000", "color ffffffff"}},
	    {0x80102030, 0, 0, {"color ff000000", "color ffffffff", "color ffffffff", "color ffefdfcf", "color 80102030"}},
	    {0xffffffff, 0xff00ff00, 0xffff0000,
	     {"color ff000000", "color ffffffff", "color ffffffff", "color ff00ff00", "color ffff0000"}},
	};
	for (const Case &c : cases) {
		g.clear();
		button.setTextColor(c.text)->setTextDarkColor(c.dark)->setTextBrightColor(c.bright);
		button.draw(&g);
		EXPECT_EQ(g.named("color"), c.colors) << std::hex << c.text;
	}
}

TEST_F(UIButtonTest, WithoutFontOrTextOnlyTheBoxAndOutlinesAreDrawn) {
	// The hover adds an outline at distance 3, which shows that outlines do not depend on there
	// being text or a font.
	mouse.moveTo(50, 30).frame(&button);
	button.setText("");
	button.draw(&g);
	EXPECT_TRUE(g.named("text").empty());
	EXPECT_EQ(outlineDistances(g, 20), (std::vector<int>{3}));

	g.clear();
	button.setText("OK")->setFont(nullptr);
	button.draw(&g);
	EXPECT_TRUE(g.named("text").empty());
	EXPECT_TRUE(g.named("pushclip").empty());
	EXPECT_EQ(outlineDistances(g, 20), (std::vector<int>{3}));
}

// A hovered button shows one outline, a pressed one two (the inner only while the mouse is still
// over it); a press that began elsewhere outlines nothing.
TEST_F(UIButtonTest, OutlinesFollowHoverAndPress) {
	struct Case {
		const char *what;
		// The mouse is at pressAt when the press begins and at nowAt when the button is drawn.
		Vector2 pressAt, nowAt;
		bool down, enabled;
		std::vector<int> distances;
	};
	const Vector2 in(50, 30), out(300, 300);
	const Case cases[] = {
	    {"idle", out, out, false, true, {}},
	    {"hovered", out, in, false, true, {3}},
	    {"pressed", in, in, true, true, {3, 6}},
	    {"pressed and left", in, out, true, true, {6}},
	    {"pressed elsewhere, held over it", out, in, true, true, {}},
	    {"hovered while disabled", out, in, false, false, {}},
	};
	for (const Case &c : cases) {
		// A new button for each case keeps the hover and press state of the case before out of
		// this one.
		CBaseUIButton b(10, 20, 100, 30, "b", "OK");
		b.setFont(font)->setEnabled(c.enabled);
		// This frame shows the button a released mouse at pressAt, so the press on the next line
		// is seen as a new one.
		mouse.release().moveTo(c.pressAt).frame(&b);
		if (c.down) mouse.press().frame(&b);
		mouse.moveTo(c.nowAt).frame(&b);
		g.clear();
		b.draw(&g);
		EXPECT_EQ(outlineDistances(g, 20), c.distances) << c.what;
	}
	mouse.release();
}

TEST_F(UIButtonTest, OutlinesAndShadowGrowWithTheFontDPI) {
	struct Case {
		int dpi;
		std::vector<int> distances;
		int shadow;
	};
	// The base distance 3 grows with dpi / 96 and is rounded before it is doubled: at 144 it is
	// 4.5, taken as 5, and the second outline lies at 10, not at 9. The shadow goes from 1.5 to 2
	// in the same way.
	const Case cases[] = {{96, {3, 6}, 1}, {144, {5, 10}, 2}, {192, {6, 12}, 2}};
	for (const Case &c : cases) {
		// This font lives for one pass of the loop, and just its DPI matters here, not what it
		// measures.
		KlFont unloaded("./fonts/DejaVuSans.ttf", 16, true, c.dpi);
		button.setFont(&unloaded);
		mouse.moveTo(50, 30).frame(&button);
		mouse.press().frame(&button);
		g.clear();
		button.draw(&g);
		// The release is polled while this font still exists, and it lets the next case begin with
		// a new press.
		mouse.release().frame(&button);
		EXPECT_EQ(outlineDistances(g, 20), c.distances) << c.dpi;

		const Log texts = g.named("text");
		// The shadow is recorded before the text, so entry 0 less entry 1 is the shadow's shift.
		ASSERT_EQ(texts.size(), 2u);
		float sx, sy, x, y;
		std::sscanf(texts[0].c_str(), "text OK at %f %f", &sx, &sy);
		std::sscanf(texts[1].c_str(), "text OK at %f %f", &x, &y);
		EXPECT_EQ(sx - x, static_cast<float>(c.shadow)) << c.dpi;
		EXPECT_EQ(sy - y, static_cast<float>(c.shadow)) << c.dpi;
	}
	// The last loop font is gone, so the button must be pointed back at one that still exists.
	button.setFont(font);
}

TEST_F(UIButtonTest, TheHoverOutlineLiesAroundTheButtonWithOnePixelOverhang) {
	mouse.moveTo(50, 30).frame(&button);
	button.draw(&g);
	// The box spans 10 to 110 and 20 to 50. The outline lies 3 away, at y 17 and 53 and at x 7 and
	// 113, and its lines run to 111 and 51, one past the box. The corners stay open.
	EXPECT_EQ(g.named("line"), (Log{"line 10 17 111 17", "line 10 53 111 53", "line 7 20 7 51", "line 113 20 113 51"}));
}

// With textLeft the measured width is the button's less 4, so the text starts 2 pixels in.
TEST_F(UIButtonTest, LeftAlignedTextStartsTwoPixelsInAndIsMeasuredOnEveryResize) {
	button.setTextLeft(true)->setText("a longer caption");
	EXPECT_EQ(button.getStringWidth(), 96);
	// No new text is set, so the resize itself has to measure again: 60 - 4 = 56.
	button.setSizeX(60);
	EXPECT_EQ(button.getStringWidth(), 56);
	g.clear();
	button.draw(&g);
	const Log texts = g.named("text");
	ASSERT_EQ(texts.size(), 2u);
	// The start is 10 + 60 / 2 - 56 / 2 = 12. Searching backwards from position 0 tests for a
	// prefix, which leaves y open.
	EXPECT_EQ(texts[1].rfind("text a longer caption at 12 ", 0), 0u) << texts[1];
}

TEST_F(UIButtonTest, SizeToContentAddsTheBordersToTheMeasuredText) {
	button.setSizeToContent(3, 2);
	EXPECT_EQ(button.getSize(), Vector2(font->getStringWidth("OK") + 6, font->getHeight() + 4));
}

TEST_F(UIButtonTest, TheDefaultFontIsTheEnginesDefaultFont) {
	// The font is looked up when the button is made, so this must come before the load below.
	EXPECT_EQ(CBaseUIButton().getFont(), nullptr); // not loaded yet
	KlFont *defaultFont = loadFont(16, 96, "FONT_DEFAULT");
	EXPECT_EQ(CBaseUIButton().getFont(), defaultFont);
	EXPECT_EQ(CBaseUILabel().getFont(), defaultFont);
}

// ---- clicks -----------------------------------------------------------------------------------

TEST_F(UIButtonTest, AClickFiresTheButtonCallbackThenTheVoidOne) {
	ClickRecorder recorder{&log};
	// The void callback is set first but fires last: the order belongs to the button, and setting
	// one kind does not replace the other.
	button.setClickCallback(ButtonClickVoidCallback(&recorder, &ClickRecorder::clickedVoid));
	button.setClickCallback(ButtonClickCallback(&recorder, &ClickRecorder::clicked));
	mouse.click(&button, 50, 30);
	EXPECT_EQ(log, (Log{"clicked OK", "clickedVoid"}));
}

TEST_F(UIButtonTest, APressMustBeginAndEndOnTheButtonToClick) {
	struct Case {
		const char *what;
		std::vector<Vector2> heldPath; // after pressing at the first point
		bool clicks;
	};
	const Vector2 in(50, 30), out(300, 300);
	const Case cases[] = {
	    {"press and release on it", {in, in}, true},
	    {"leave and come back before the release", {in, out, in}, true},
	    {"released outside", {in, out}, false},
	    {"begun outside, released on it", {out, in}, false},
	};
	for (const Case &c : cases) {
		ClickRecorder recorder{&log};
		log.clear();
		// The button still holds a callback to the recorder of the previous pass, now destroyed,
		// so it is replaced before any frame runs.
		button.setClickCallback(ButtonClickVoidCallback(&recorder, &ClickRecorder::clickedVoid));
		mouse.release().moveTo(c.heldPath.front()).frame(&button);
		// No frame is run here. The loop's first point is the place of the press, so its frame is
		// the one that sees the press begin.
		mouse.press();
		for (Vector2 p : c.heldPath) mouse.moveTo(p).frame(&button);
		mouse.release().frame(&button);
		EXPECT_EQ(log.size(), c.clicks ? 1u : 0u) << c.what;
	}
}

TEST_F(UIButtonTest, AStolenPressDoesNotClickAndEmptyCallbacksDoNothing) {
	ClickRecorder recorder{&log};
	button.setClickCallback(ButtonClickVoidCallback(&recorder, &ClickRecorder::clickedVoid));
	mouse.moveTo(50, 30).frame(&button);
	mouse.press().frame(&button);
	// The press has already been seen, so the release over the button would click if the focus
	// were not taken away.
	button.stealFocus();
	mouse.release().frame(&button);
	EXPECT_TRUE(log.empty());

	// A callback with only one half set counts as set but fires nothing.
	const ButtonClickVoidCallback halfSet(&recorder, static_cast<void (ClickRecorder::*)()>(nullptr));
	// Being set means that a half is present, so firing must check both halves before it calls.
	EXPECT_TRUE(halfSet.isSet());
	EXPECT_FALSE(ButtonClickVoidCallback().isSet());
	button.setClickCallback(halfSet);
	mouse.click(&button, 50, 30);
	EXPECT_TRUE(log.empty());
}

// ---- labels -----------------------------------------------------------------------------------

TEST_F(UIButtonTest, LabelTextIsPlacedByItsJustificationWithoutClipOrShadow) {
	struct Case {
		int justification;
		bool centerText;
		const char *text;
	};
	const Case cases[] = {{0, false, "left"},  {1, false, "centre"},   {2, false, "right"},
	                      {2, true, "centre"}, {0, true, "centre"},    {2, false, "a text far wider than the label"}};
	for (const Case &c : cases) {
		CBaseUILabel label(10, 20, 100, 30, "label", c.text);
		label.setFont(font)->setTextJustification(c.justification)->setCenterText(c.centerText);
		g.clear();
		label.draw(&g);

		const float sw = font->getStringWidth(c.text);
		// Centring wins over the justification, so {2, true} is centred. Right justification gives
		// 100 - sw, which is negative for the last, too wide text.
		float offset = 0;
		if (c.centerText || c.justification == 1) offset = 50 - sw / 2;
		else if (c.justification == 2) offset = 100 - sw;
		EXPECT_EQ(g.calls, (Log{"color ff000000", "fill 11 21 99 29", "color ffffffff", "rect 10 20 100 30",
		                        "color ffffffff", text(c.text, 10 + offset, 20 + 15 + font->getHeight() / 2)}))
		    << c.text << " " << c.justification;
	}
}

TEST_F(UIButtonTest, ARightJustifiedTextWiderThanTheLabelStartsLeftOfIt) {
	CBaseUILabel label(10, 20, 20, 30, "label", "much too long");
	label.setFont(font)->setTextJustification(2)->setDrawFrame(false)->setDrawBackground(false);
	label.draw(&g);
	float x, y;
	ASSERT_EQ(g.named("text").size(), 1u);
	std::sscanf(g.named("text")[0].c_str(), "text much too long at %f %f", &x, &y);
	EXPECT_LT(x, 10);
}

TEST_F(UIButtonTest, ALabelSizedToItsTextKeepsThatSizeWhenTheTextChanges) {
	CBaseUILabel label(0, 0, 5, 5, "label", "short");
	label.setFont(font)->setSizeToContent(0, 0);
	EXPECT_EQ(label.getSize(), Vector2(font->getStringWidth("short"), font->getHeight()));
	// The size was taken once from "short". New text is measured again but does not resize the
	// label.
	label.setText("a good deal longer");
	EXPECT_EQ(label.getSize(), Vector2(font->getStringWidth("short"), font->getHeight()));
	EXPECT_EQ(label.getStringWidth(), font->getStringWidth("a good deal longer"));
}
