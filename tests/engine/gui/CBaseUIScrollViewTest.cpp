// The scroll view under a scripted mouse: drag resistance, kinetic throws and their frame-rate
// scaling, wheel notches with and without the overscroll bounce, the scrollbar drag, clipping,
// sticking to the bottom and what clear leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Keyboard.h"
#include "KeyboardKeys.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIScrollView.h"
#include "support/WidgetFixture.h"

namespace {

ConVar *cvar(const char *name) { return convar->getConVarByName(name, false); }

// A 200 x 100 view at (10, 20) over a column of 100 x 30 rows, 40 pixels apart, at the left; the
// right half of the view is empty space.
class ScrollViewTest : public WidgetFixture {
public:
	static constexpr float FRAME = 1.0f / 60.0f;

	ScrollViewTest() {
		headless->setFrameTime(FRAME);
		view = new CBaseUIScrollView(10, 20, 200, 100, "view");
	}
	~ScrollViewTest() override {
		delete view;
		cvar("ui_scrollview_mousewheel_overscrollbounce")->setValue(1.0f);
	}

	void addRows(int count) {
		for (int i = 0; i < count; i++) {
			auto *row = new RecordingElement(0, static_cast<float>(rows.size()) * 40.0f, 100, 30, "row" + std::to_string(rows.size()), &log);
			row->only = {"onMouseUpInside", "draw"};
			rows.push_back(row);
			view->getContainer()->addBaseUIElement(row);
		}
		view->setScrollSizeToContent();
	}

	// One GUI pass, then the animation clock moves on by one frame.
	void step(double frameTime = FRAME) {
		mouse.frame(view);
		advance(frameTime);
	}
	void settle(int frames = 120) {
		for (int i = 0; i < frames; i++) step();
	}

	float contentY() const { return view->getContainer()->getPos().y - view->getPos().y; }

	CBaseUIScrollView *view;
	std::vector<RecordingElement *> rows;
};

}  // namespace

// The press begins on a row (which takes it) or on empty space; the mouse then moves up by the
// given distance, one pixel a frame, and is released.
TEST_F(ScrollViewTest, DragPastTheResistanceStealsTheChildsPressAndTheContentFollowsTheWholeMove) {
	struct Case {
		const char *what;
		float x;
		int pixels;
		bool clicks;
	};
	const Case cases[] = {
	    {"on a row, 5 px (the resistance)", 50, 5, true},
	    {"on a row, 6 px", 50, 6, false},
	    {"on empty space, 3 px", 150, 3, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		delete view;
		view = new CBaseUIScrollView(10, 20, 200, 100, "view");
		rows.clear();
		log.clear();
		addRows(10);
		mouse.moveTo(10 + c.x, 20 + 15);
		step();
		mouse.press();
		step();
		for (int i = 1; i <= c.pixels; i++) {
			mouse.moveTo(10 + c.x, 20 + 15 - static_cast<float>(i));
			step();
		}
		// Below the resistance nothing scrolls; once it scrolls the content has followed every pixel.
		const bool scrolls = !c.clicks;
		EXPECT_EQ(view->isScrolling(), scrolls);
		EXPECT_FLOAT_EQ(contentY(), scrolls ? 1.0f - static_cast<float>(c.pixels) : 1.0f);
		mouse.release();
		step();
		const bool clicked = std::find(log.begin(), log.end(), "row0 onMouseUpInside") != log.end();
		EXPECT_EQ(clicked, c.clicks);
	}
}

// Ten pixels a frame at the end of a drag throw the view 10 x 24 x fps / 60 further; a throw
// whose target rounds to 0 is no target at all.
TEST_F(ScrollViewTest, ReleasingADragThrowsTheContentByTheSmoothedVelocityScaledToTheFrameRate) {
	struct Case {
		const char *what;
		double frameTime;
		int startAt;
		std::vector<float> moves; // mouse y movement per frame
		float dragEnd;            // scroll offset when released
		float restsAt;
	};
	std::vector<float> towardZero{1.0f};
	towardZero.insert(towardZero.end(), 24, 2.0f);
	const Case cases[] = {
	    {"60 fps, 10 px a frame", 1.0 / 60.0, 1, std::vector<float>(40, -10.0f), -399.0f, -399.0f - 240.0f},
	    {"120 fps, 10 px a frame", 1.0 / 120.0, 1, std::vector<float>(40, -10.0f), -399.0f, -399.0f - 480.0f},
	    {"a throw to offset 0", 1.0 / 60.0, -97, towardZero, -48.0f, -48.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		delete view;
		view = new CBaseUIScrollView(10, 20, 200, 100, "view");
		rows.clear();
		addRows(50); // 2000 px of content
		headless->setFrameTime(c.frameTime);
		view->scrollToY(c.startAt, false);

		float y = 100;
		mouse.moveTo(160, y);
		step(c.frameTime);
		mouse.press();
		step(c.frameTime);
		for (float m : c.moves) {
			y += m;
			mouse.moveTo(160, y);
			step(c.frameTime);
		}
		ASSERT_FLOAT_EQ(view->getScrollPos().y, c.dragEnd);
		mouse.release();
		step(c.frameTime);
		for (int i = 0; i < 240; i++) step(c.frameTime);
		EXPECT_NEAR(view->getScrollPos().y, c.restsAt, 1.0f);
	}
}

TEST_F(ScrollViewTest, OneWheelNotchScrolls420PixelsAndPastAnEndTheBounceSpringsBack) {
	struct Case {
		const char *what;
		bool atEnd;
		int delta;
		bool bounce;
		float restsAt; // content 1990 + 5 high in a 100 px view: the end is at -1895
	};
	const Case cases[] = {
	    {"down from the top", false, -120, true, 1.0f - 420.0f},
	    {"up at the top, bounce", false, 120, true, 1.0f},
	    {"up at the top, no bounce", false, 120, false, 1.0f},
	    {"down at the end, bounce", true, -120, true, -1895.0f},
	    {"down at the end, no bounce", true, -120, false, -1895.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		delete view;
		view = new CBaseUIScrollView(10, 20, 200, 100, "view");
		rows.clear();
		addRows(50);
		cvar("ui_scrollview_mousewheel_overscrollbounce")->setValue(c.bounce ? 1.0f : 0.0f);
		if (c.atEnd) view->scrollToY(-100000, false);
		mouse.moveTo(100, 60);
		step();

		mouse.wheel(c.delta);
		step();
		float furthest = view->getScrollPos().y;
		for (int i = 0; i < 60; i++) {
			step();
			furthest = c.delta > 0 ? std::max(furthest, view->getScrollPos().y) : std::min(furthest, view->getScrollPos().y);
		}
		EXPECT_NEAR(view->getScrollPos().y, c.restsAt, 1.0f);
		// With the bounce the content went past the end before it came back; without, never.
		const bool overshot = std::fabs(furthest - c.restsAt) > 5.0f;
		EXPECT_EQ(overshot, c.bounce && (c.atEnd || c.delta > 0));
	}
}

TEST_F(ScrollViewTest, ASecondNotchDuringTheFirstAddsWhatIsLeftOfIt) {
	addRows(50);
	mouse.moveTo(100, 60);
	step();
	mouse.wheel(-120);
	step();
	step();
	ASSERT_GT(view->getScrollPos().y, -419.0f); // the first is still on its way
	mouse.wheel(-120);
	step();
	EXPECT_NEAR(view->getScrollTarget().y, 1.0f - 840.0f, 1.0f);
	settle(30);
	EXPECT_NEAR(view->getScrollPos().y, -839.0f, 0.5f);
}

TEST_F(ScrollViewTest, TheWheelDoesNothingWithAltHeldOutsideTheViewOrWhenTheContentFits) {
	addRows(50);
	mouse.moveTo(100, 60);
	step();
	headless->getKeyboard()->onKeyDown(KEY_ALT);
	mouse.wheel(-120);
	settle(20);
	EXPECT_FLOAT_EQ(view->getScrollPos().y, 1.0f);
	headless->getKeyboard()->onKeyUp(KEY_ALT);

	mouse.moveTo(300, 60);
	step();
	mouse.wheel(-120);
	settle(20);
	EXPECT_FLOAT_EQ(view->getScrollPos().y, 1.0f);

	// Two rows fit into the view: no wheel, no scrollbar.
	delete view;
	view = new CBaseUIScrollView(10, 20, 200, 100, "view");
	rows.clear();
	addRows(2);
	mouse.moveTo(100, 60);
	step();
	mouse.wheel(-120);
	settle(20);
	EXPECT_FLOAT_EQ(view->getScrollPos().y, 1.0f);
	view->draw(&g);
	EXPECT_EQ(g.named("fill").size(), 1u); // the background, and no bar
}

TEST_F(ScrollViewTest, DraggingTheScrollbarToTheBottomShowsTheEnd) {
	addRows(50);
	step();
	const Rect bar = view->getVerticalScrollbar();
	// The bar sits at the right edge, 15 px wide, one bar width below the top.
	EXPECT_FLOAT_EQ(bar.getX(), 10 + 200 - 15);
	EXPECT_FLOAT_EQ(bar.getWidth(), 15);
	EXPECT_FLOAT_EQ(bar.getY(), 20 + 15 + 1);
	EXPECT_FLOAT_EQ(bar.getHeight(), 15); // 100 x 70 / 1995 is below the minimum

	mouse.moveTo(bar.getX() + 5, bar.getY() + 5);
	step();
	mouse.press();
	step();
	EXPECT_TRUE(view->isScrollbarScrolling());
	mouse.moveTo(bar.getX() + 5, 400);
	settle(30);
	EXPECT_NEAR(view->getScrollPos().y, 100.0f - 1995.0f, 0.5f);
	mouse.release();
	step();
	EXPECT_FALSE(view->isScrollbarScrolling());
	settle(30);
	EXPECT_NEAR(view->getScrollPos().y, -1895.0f, 0.5f);
}

TEST_F(ScrollViewTest, ChildrenOutsideTheViewAreHiddenAndThoseInsideShownAgain) {
	addRows(10);
	rows[1]->setVisible(false); // hidden by its owner, but it lies in the view
	step();
	// Rows 0..2 (y 1, 41, 81 inside a 100 px view) are shown, row 3 at 121 is not.
	for (int i = 0; i < 10; i++) EXPECT_EQ(rows[i]->isVisible(), i < 3) << i;

	// Drawing clips to the inside of the frame.
	g.clear();
	view->draw(&g);
	EXPECT_EQ(g.named("pushclip"), (std::vector<std::string>{"pushclip 11 22 199 99"}));
	EXPECT_EQ(g.clipDepth(), 0);

	view->scrollToY(-120, false);
	step();
	for (int i = 0; i < 10; i++) EXPECT_EQ(rows[i]->isVisible(), i >= 3 && i <= 5) << i;
}

TEST_F(ScrollViewTest, StickToBottomFollowsNewContentOnlyWhileTheEndIsShown) {
	struct Case {
		const char *what;
		int scrollTo;
		float expected; // after a row is added (content 10 rows + 5 border, then 11)
	};
	const Case cases[] = {
	    {"at the end", -100000, 100.0f - 435.0f},
	    {"scrolled up", -100, -100.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		delete view;
		view = new CBaseUIScrollView(10, 20, 200, 100, "view");
		view->setStickToBottom(true);
		rows.clear();
		addRows(10);
		view->scrollToY(c.scrollTo, false);
		step();
		addRows(1);
		EXPECT_FLOAT_EQ(view->getScrollPos().y, c.expected);
	}
}

TEST_F(ScrollViewTest, ClearForgetsTheScrollStateUntilTheNextFit) {
	addRows(10);
	view->scrollToY(-100, false);
	step();
	view->clear();
	EXPECT_EQ(view->getScrollPos(), Vector2(0, 0));
	EXPECT_EQ(view->getScrollSize(), Vector2(0, 0));
	EXPECT_TRUE(view->getContainer()->getElements().empty());
	rows.clear();
	addRows(1);
	EXPECT_EQ(view->getScrollSize(), Vector2(105, 35));
}
