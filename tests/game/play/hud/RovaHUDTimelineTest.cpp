// The scrubbing timeline drawn into a recording renderer: where its times stand at both ends of
// the song, the hover and quick-seek times, the two-pixel minimum of a break, the replay fade, the
// clearance a large cursor needs, and nothing at all for a beatmap without objects. The game runs
// headless on the generated default skin.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "Engine.h"
#include "Mouse.h"
#include "Rova.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "support/HUDTestSupport.h"
#include "support/RecordingGraphics.h"
#include "support/RovaTestSupport.h"
#include "support/ScopedConVar.h"

namespace {

// What was drawn, with the colour and alpha in force for each text, fill and image.
class TimelineGraphics : public RecordingGraphics {
public:
	struct Text {
		std::string text;
		float x, y;
		Color color;
		float alpha;
	};
	struct Fill {
		int x, y, w, h;
		Color color;
	};
	std::vector<Text> texts;
	std::vector<Fill> fills;
	// A count is enough here, since the tests only ask how many triangles and shadows were drawn.
	int images = 0;

	void setColor(Color c) override {
		RecordingGraphics::setColor(c);
		color = c;
		alpha = static_cast<float>(COLOR_GET_Ai(c)) / 255.0f;
	}
	void setAlpha(float a) override {
		RecordingGraphics::setAlpha(a);
		alpha = a;
	}
	void drawString(KlFont *font, EngineString text) override {
		RecordingGraphics::drawString(font, text);
		const Matrix4 world = getWorldMatrix();
		// The matrix's translation is where the text begins, so x is its left edge; the right edge
		// needs the string's width added.
		texts.push_back({text.toUtf8(), world[12], world[13], color, alpha});
	}
	void fillRect(int x, int y, int w, int h) override {
		RecordingGraphics::fillRect(x, y, w, h);
		fills.push_back({x, y, w, h, color});
	}
	void drawImage(Image *image) override {
		RecordingGraphics::drawImage(image);
		images++;
	}
	void reset() {
		clear();
		texts.clear();
		fills.clear();
		images = 0;
	}
	// The text drawn in that colour (the shadow before it is black).
	const Text *inColor(Color c) const {
		// Both alpha bytes are forced to ff before comparing, so a text is found however far it
		// has faded. The first match wins, and the pointer holds only until the next draw clears
		// or extends the list.
		for (const Text &t : texts)
			if ((t.color | 0xff000000) == (c | 0xff000000)) return &t;
		return nullptr;
	}

private:
	Color color = 0xffffffff;
	float alpha = 1.0f;
};

double engineClock() { return engine->getTime(); }

class RovaHUDTimelineTest : public ::testing::Test {
protected:
	RovaHUDTimelineTest() {
		anim->setClock(&engineClock);
		for (int i = 0; i < 2000 && !(game.app->getSkin() != nullptr && game.app->getSkin()->isReady()); i++) game.frame();
		game.app->getSongBrowser()->setSelectedBeatmap(&beatmap);
		game.app->getSongBrowser()->setHasSelectedAndIsPlaying(true);
		moveMouse(Vector2(400, 300));
	}
	// The quick-seek point is set back to 0, which counts as none remembered, while the game still
	// exists.
	~RovaHUDTimelineTest() override { RovaTestAccess::setQuickSaveTime(game.app, 0.0f); }

	// Writes the position to the environment and to the engine's mouse, so that the two agree
	// whichever is read next.
	void moveMouse(Vector2 pos) {
		game.environment->mouse = pos;
		engine->getMouse()->onPosChange(pos);
	}
	// A 10 s song whose objects run from 1 s to 9 s.
	void draw(unsigned long time, float percent, const std::vector<Vector2> &breaks = {}, unsigned long start = 1000,
	          unsigned long playable = 8000) {
		g.reset();
		game.app->getHUD()->drawScrubbingTimeline(&g, time, 10000, playable, start, percent, breaks);
	}
	float width(const std::string &text) const { return game.app->getSubTitleFont()->getStringWidth(text.c_str()); }

	RovaHeadless game{new DiskRovaTestEnvironment()};
	RecordingHUDBeatmap beatmap{game.app};
	TimelineGraphics g;
	// Cut to whole pixels, as the expected positions are. W and u are declared after game because
	// their values need it running.
	const float W = static_cast<float>(static_cast<int>(Rova::getInternalResolution().x));
	const float u = Rova::getUIScale(game.app);
};

// The timeline's texts are told apart by colour alone, so these must match the colours it draws
// with.
constexpr Color GREEN = 0xff00ff00, HOVER = 0xff666666, QUICK = 0xffbbbbbb;

TEST_F(RovaHUDTimelineTest, TheCurrentTimeStaysOnScreenAtBothEndsOfTheSong) {
	draw(0, 0.0f);
	const TimelineGraphics::Text *atStart = g.inColor(GREEN);
	ASSERT_NE(atStart, nullptr);
	EXPECT_EQ(atStart->text, "0:00");
	// At 0 percent a text centred on the position would hang over the left edge, so it is held at
	// the margin instead.
	EXPECT_FLOAT_EQ(atStart->x, 5.0f * u) << "its left edge 5 u in";

	draw(9000, 1.0f);
	const TimelineGraphics::Text *atEnd = g.inColor(GREEN);
	ASSERT_NE(atEnd, nullptr);
	EXPECT_EQ(atEnd->text, "0:09");
	EXPECT_NEAR(atEnd->x + width("0:09"), W - 5.0f * u, 0.01f) << "its right edge 5 u in";

	// Below the line: the playable part's start and end.
	std::vector<std::string> grey;
	for (const TimelineGraphics::Text &t : g.texts)
		if (t.color == 0xff777777) grey.push_back(t.text);
	// The playable part starts at 1000 ms and ends at 1000 + 8000 = 9000 ms; the start stands in
	// brackets.
	EXPECT_EQ(grey, (std::vector<std::string>{"(0:01)", "0:09"}));
}

TEST_F(RovaHUDTimelineTest, TheHoverTimeIsTheStartLeftOfTheScreenAndTheEndRightOfIt) {
	struct Case {
		float mouseX;
		const char *hover;
	};
	// The width of the screen maps onto the 9 s up to the playable end, not onto the song's 10 s:
	// the middle is 4.5 s, shown as 0:04 because part seconds are cut.
	for (const Case &c : {Case{-50.0f, "0:00"}, Case{W / 2.0f, "0:04"}, Case{W + 50.0f, "0:09"}}) {
		moveMouse(Vector2(c.mouseX, 300));
		draw(3000, 0.33f);
		const TimelineGraphics::Text *hover = g.inColor(HOVER);
		ASSERT_NE(hover, nullptr) << c.mouseX;
		EXPECT_EQ(hover->text, c.hover) << c.mouseX;
		EXPECT_LT(hover->y, g.inColor(GREEN)->y) << "above the current time";
	}
}

TEST_F(RovaHUDTimelineTest, TheQuickSeekPointShowsOnlyWhenOneIsRemembered) {
	draw(3000, 0.33f);
	EXPECT_EQ(g.images, 2) << "the position triangle and its shadow";
	EXPECT_EQ(g.inColor(QUICK), nullptr);

	RovaTestAccess::setQuickSaveTime(game.app, 0.45f);
	draw(3000, 0.33f);
	// Each triangle is drawn with a shadow, so a second one adds two images.
	EXPECT_EQ(g.images, 4) << "and the upside-down triangle below the line";
	const TimelineGraphics::Text *quick = g.inColor(QUICK);
	ASSERT_NE(quick, nullptr);
	// The point is a fraction of the playable end: 0.45 x 9000 = 4050 ms.
	EXPECT_EQ(quick->text, "0:04");
	EXPECT_GT(quick->y, static_cast<float>(static_cast<int>(Rova::getInternalResolution().y)) * 0.8f) << "below the line";
}

TEST_F(RovaHUDTimelineTest, ABreakOfLessThanTwoPixelsStillShowsTwoPixelsWide) {
	draw(3000, 0.33f, {Vector2(0.25f, 0.25001f), Vector2(0.5f, 0.75f)});
	std::vector<std::pair<int, int>> breaks;
	// The colour is compared without its alpha, so only the grey itself marks a fill as a break.
	for (const TimelineGraphics::Fill &f : g.fills)
		if ((f.color & 0x00ffffff) == 0x00bbbbbb) breaks.emplace_back(f.x, f.w);
	ASSERT_EQ(breaks.size(), 2u);
	EXPECT_EQ(breaks[0], std::make_pair(static_cast<int>(0.25f * W), 2));
	// The wide break keeps its true width, a quarter of the screen; the minimum applies only to
	// the narrow one.
	EXPECT_EQ(breaks[1], std::make_pair(static_cast<int>(0.5f * W), static_cast<int>(W * 0.25f)));
}

TEST_F(RovaHUDTimelineTest, InAReplayTheTimelineFadesOutDuringTheSecondSecondOfAStillMouse) {
	beatmap.watchingReplay = true;
	moveMouse(Vector2(410, 300));
	draw(3000, 0.33f);
	EXPECT_FLOAT_EQ(g.inColor(GREEN)->alpha, 1.0f);
	// 90 frames make 1.5 s, half-way between the start of the fade at 1 s and its end at 2 s.
	for (int i = 0; i < 90; i++) game.frame(1.0 / 60.0);
	moveMouse(Vector2(410, 300));  // where it was: still
	draw(3000, 0.33f);
	EXPECT_NEAR(g.inColor(GREEN)->alpha, 0.5f, 0.05f) << "half-way through the fade";
	// Brings the stillness to 2.5 s, past the end of the fade. The move to the same spot before
	// did not restart the count.
	for (int i = 0; i < 60; i++) game.frame(1.0 / 60.0);
	draw(3000, 0.33f);
	EXPECT_FLOAT_EQ(g.inColor(GREEN)->alpha, 0.0f);

	moveMouse(Vector2(420, 300));
	draw(3000, 0.33f);
	EXPECT_FLOAT_EQ(g.inColor(GREEN)->alpha, 1.0f) << "a movement shows it at once";

	// Outside a replay a still mouse changes nothing.
	beatmap.watchingReplay = false;
	// 2.5 s again, which in a replay would have hidden the timeline.
	for (int i = 0; i < 150; i++) game.frame(1.0 / 60.0);
	draw(3000, 0.33f);
	EXPECT_FLOAT_EQ(g.inColor(GREEN)->alpha, 1.0f);
}

TEST_F(RovaHUDTimelineTest, ALargeCursorMovesTheHoverTimeUpAndTheQuickSeekTimeDown) {
	RovaTestAccess::setQuickSaveTime(game.app, 0.45f);
	const auto positions = [&](float cursorScale) {
		// The cursor scale has to hold while the timeline is drawn, so it lives as long as this
		// call and is gone before the next one.
		ScopedConVar scale("rova_cursor_scale", cursorScale);
		draw(3000, 0.33f);
		return std::make_pair(g.inColor(HOVER)->y, g.inColor(QUICK)->y);
	};
	const auto [hover1, quick1] = positions(1.0f);
	const auto [hover2, quick2] = positions(2.0f);
	// Screen y grows downwards, so a smaller value is higher up.
	EXPECT_LT(hover2, hover1);
	EXPECT_GT(quick2, quick1);
}

TEST_F(RovaHUDTimelineTest, NothingIsDrawnWithoutObjectsOrFromACalculatorStillRunning) {
	// Start and playable length are both 0, so the playable end is 0 as well. A break is passed
	// along to show that it is not drawn either.
	draw(0, 0.0f, {Vector2(0.1f, 0.2f)}, 0, 0);
	EXPECT_TRUE(g.calls.empty()) << "no objects: nothing to map the times onto";

	// The song browser's calculator has not been armed: the strain graph stays out, the rest draws.
	ScopedConVar graph("rova_draw_scrubbing_timeline_strain_graph", 1.0f);
	draw(3000, 0.33f);
	// No breaks were passed this time, so a fill could only have come from the strain graph.
	EXPECT_TRUE(g.fills.empty());
	EXPECT_NE(g.inColor(GREEN), nullptr);
}

}  // namespace
