// The toolkit window: open and close with their animation, the core window, title bar moves,
// border-zone resizes with their cursors, layout and drawing; and the window manager's order,
// focus and input.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnimationHandler.h"
#include "Environment.h"
#include "KeyboardEvent.h"
#include "Mouse.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUIWindow.h"
#include "gui/CWindowManager.h"
#include "platform/MessageBoxSink.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedMouse.h"

namespace {

// Writes down every cursor shape the window asks for.
class CursorEnvironment : public NullEnvironment {
public:
	// The newest entry is the shape asked for last, so a test empties the list before it hovers
	// and then reads back().
	void setCursor(int cursor) override { cursors.push_back(cursor); }
	std::vector<int> cursors;
};

// A window that counts its close hooks and records its key events.
class TestWindow : public CBaseUIWindow {
public:
	using CBaseUIWindow::CBaseUIWindow;
	// Counts first and then runs the base hook, so a counted close still does all that closing
	// does.
	void onClosed() override {
		closed++;
		CBaseUIWindow::onClosed();
	}
	int closed = 0;
};

// testClock takes no arguments and cannot reach a fixture, so the time lives at namespace scope.
// It outlasts a single test, which is why the fixture's constructor sets it back to 0.
double g_clock = 0.0;
double testClock() { return g_clock; }

class WindowTest : public ::testing::Test {
protected:
	// Members are built in the order of their declaration, not of this list: the engine needs the
	// environment pointer and the mouse needs the engine, so those three declarations must keep
	// their order.
	WindowTest() : environment(new CursorEnvironment()), headless(environment), mouse(headless->getMouse()) {
		g_clock = 0.0;
		anim->setClock(&testClock);
		window = std::make_unique<TestWindow>(100.0f, 100.0f, 300.0f, 200.0f, "test");
	}

	// Moves the clock and the animations but does not update the window. What the window does when
	// an animation ends, such as hiding itself, needs a frame() afterwards.
	void advance(double seconds) {
		g_clock += seconds;
		anim->update();
	}

	void frame() { mouse.frame(window.get()); }

	// Opens the window and lets the animation end.
	void openFully() {
		window->open();
		advance(1.0);
		frame();
	}

	// Press at one point, drag to another (one frame each), release.
	void drag(Vector2 from, Vector2 to) {
		// Every change of the mouse gets its own frame, so the window sees the hover, the press,
		// the movement and the release as separate steps. The window moves or resizes by the
		// distance between the two points.
		mouse.moveTo(from);
		frame();
		mouse.press();
		frame();
		mouse.moveTo(to);
		frame();
		mouse.release();
		frame();
	}

	Vector2 pos() const { return window->getPos(); }
	Vector2 size() const { return window->getSize(); }

	CursorEnvironment *environment;  // owned by the engine
	HeadlessEngine headless;
	ScriptedMouse mouse;
	RecordingGraphics g;
	// Declared last and so destroyed first, while the engine it was built under still exists.
	std::unique_ptr<TestWindow> window;
};

TEST_F(WindowTest, ConstructedHiddenWithItsTitleBarAndContentBelowIt) {
	EXPECT_FALSE(window->isVisible());
	EXPECT_EQ(window->getTitle(), EngineString("test"));
	// Read from the window instead of written as a number, so the positions below hold for any bar
	// height that leaves room for the 13 pixel button.
	const int bar = window->getTitleBarHeight();
	EXPECT_GE(bar, 13);

	CBaseUIContainer *content = window->getMainContainer();
	EXPECT_EQ(content->getPos(), Vector2(100, 100 + static_cast<float>(bar)));
	EXPECT_EQ(content->getSize(), Vector2(300, 200 - static_cast<float>(bar)));
	EXPECT_EQ(window->getTitleBarContainer()->getSize(), Vector2(300, static_cast<float>(bar)));

	// The close button sits at the right end of the bar; the minimize button is hidden.
	CBaseUIButton *close = window->getCloseButton();
	EXPECT_EQ(close->getSize(), Vector2(13, 13));
	// The gap at the right equals the gap above and below a centred button: a bar of 21 gives 4
	// and x = 383. A bar of 20 gives 3.5, and the tolerance of half a pixel lets the position be
	// rounded either way.
	EXPECT_NEAR(close->getPos().x, 100 + 300 - 13 - static_cast<float>(bar - 13) / 2.0f, 0.5f);
	EXPECT_FALSE(window->getMinimizeButton()->isVisible());

	// Moving and resizing carry the content along.
	window->setPos(10, 20);
	window->setSize(400, 300);
	EXPECT_EQ(content->getPos(), Vector2(10, 20 + static_cast<float>(bar)));
	EXPECT_EQ(content->getSize(), Vector2(400, 300 - static_cast<float>(bar)));
	EXPECT_NEAR(close->getPos().x, 10 + 400 - 13 - static_cast<float>(bar - 13) / 2.0f, 0.5f);
}

TEST_F(WindowTest, AWindowReachingBelowTheScreenIsShortenedAtConstruction) {
	TestWindow low(0, 600, 200, 300, "low");
	EXPECT_EQ(low.getSize(), Vector2(200, 720 - 12));
	// 420 + 300 is exactly 720, the height of the screen. Touching the bottom edge does not count
	// as reaching below it, so the size stays.
	TestWindow fits(0, 420, 200, 300, "fits");
	EXPECT_EQ(fits.getSize(), Vector2(200, 300));
}

TEST_F(WindowTest, CloseRightAfterOpenWaitsForTheOpenAnimation) {
	window->open();
	EXPECT_TRUE(window->isVisible());
	EXPECT_FLOAT_EQ(window->getAnimation(), 0.001f);

	// The open animation has only just begun, so this call must not run the close hook. At 0.1 s
	// the window is still opening, and at 0.4 s the animation has arrived at 1.
	window->close();
	EXPECT_EQ(window->closed, 0);
	advance(0.1);
	frame();
	EXPECT_TRUE(window->isVisible());

	advance(0.3);
	EXPECT_FLOAT_EQ(window->getAnimation(), 1.0f);
	// open on a visible window changes nothing.
	window->open();
	EXPECT_FLOAT_EQ(window->getAnimation(), 1.0f);

	window->close();
	// The hook runs inside close itself, before the closing animation. Code in onClosed therefore
	// still meets a visible window.
	EXPECT_EQ(window->closed, 1);
	advance(0.1);
	frame();
	EXPECT_TRUE(window->isVisible());
	// Neither open nor close does anything while the close animation runs.
	window->open();
	// The count must stay at 1: a second close during the animation would otherwise run the hook
	// twice for one closing.
	window->close();
	EXPECT_EQ(window->closed, 1);

	advance(0.3);
	// 0.4 s have passed and the animation is over, yet the clock alone hides nothing. The window
	// disappears in its next update.
	EXPECT_TRUE(window->isVisible());
	frame();
	EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, ACoreWindowFillsTheScreenOpensAtOnceAndItsCloseShutsTheEngineDown) {
	window->enableCoreWindow();
	EXPECT_EQ(pos(), Vector2(0, 0));
	// One less than the 1280 x 720 screen in each direction. The background is filled one pixel
	// larger than the window, as the drawing test shows with 301 x 201 for 300 x 200, so this size
	// covers the screen exactly.
	EXPECT_EQ(size(), Vector2(1279, 719));
	EXPECT_TRUE(window->getMinimizeButton()->isVisible());

	window->onResolutionChange(Vector2(800, 600));
	EXPECT_EQ(size(), Vector2(799, 599));

	window->open();
	// No time has passed since open, so there is no opening animation for the next close to wait
	// for.
	EXPECT_FLOAT_EQ(window->getAnimation(), 1.0f);
	window->close();
	EXPECT_EQ(window->closed, 1);
	EXPECT_TRUE(headless->isShuttingDown());
}

TEST_F(WindowTest, OtherWindowsIgnoreAResolutionChange) {
	window->onResolutionChange(Vector2(800, 600));
	EXPECT_EQ(size(), Vector2(300, 200));
	// This window was never opened and is not a core window, so closing it must leave the engine
	// running.
	window->close();
	EXPECT_FALSE(headless->isShuttingDown());
}

TEST_F(WindowTest, TheTitleBarDragsTheWindowWithoutLimits) {
	openFully();
	// 10 pixels below the top edge and far from the sides: inside the bar, which is at least 13
	// high, but outside the border zones that would resize. The drag is then (-500, -60), which
	// takes (100, 100) to (-400, 40).
	mouse.moveTo(200, 110);
	frame();
	mouse.press();
	frame();
	EXPECT_TRUE(window->isMoving());
	mouse.moveTo(-300, 50);
	frame();
	EXPECT_EQ(pos(), Vector2(-400, 40));
	mouse.release();
	frame();
	EXPECT_FALSE(window->isMoving());
	// With the button up the window must no longer follow the mouse.
	mouse.moveTo(0, 0);
	frame();
	EXPECT_EQ(pos(), Vector2(-400, 40));
}

TEST_F(WindowTest, APressInTheContentNeitherMovesNorResizes) {
	openFully();
	drag(Vector2(200, 200), Vector2(250, 260));
	EXPECT_EQ(pos(), Vector2(100, 100));
	EXPECT_EQ(size(), Vector2(300, 200));
}

TEST_F(WindowTest, EachBorderZoneResizesItsSidesWithItsCursor) {
	// Window at (100, 100), 300 x 200, dragged by (10, 20). Cursors: 2 west-east, 3 north-south,
	// 4 north-east/south-west, 5 north-west/south-east.
	const struct {
		// Each point lies 2 pixels inside an edge or corner of the window, whose right edge is at
		// 400 and bottom edge at 300. A dragged left or top edge changes position and size
		// together so that the opposite edge stays: 110 + 290 is still 400.
		const char *zone;
		Vector2 at;
		int cursor;
		// The numbers run counter-clockwise from the top left corner: 1 top left, 2 left, 3 bottom
		// left, 4 bottom, 5 bottom right, 6 right, 7 top right, 8 top.
		int type;
		Vector2 pos;
		Vector2 size;
	} cases[] = {
	    {"top left", {102, 102}, 5, 1, {110, 120}, {290, 180}},
	    {"bottom left", {102, 298}, 4, 3, {110, 100}, {290, 220}},
	    {"bottom right", {398, 298}, 5, 5, {100, 100}, {310, 220}},
	    {"top right", {398, 102}, 4, 7, {100, 120}, {310, 180}},
	    {"left", {102, 200}, 2, 2, {110, 100}, {290, 200}},
	    {"right", {398, 200}, 2, 6, {100, 100}, {310, 200}},
	    {"bottom", {250, 298}, 3, 4, {100, 100}, {300, 220}},
	    {"top", {250, 102}, 3, 8, {100, 120}, {300, 180}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.zone);
		// A fresh window per zone, because the case before has changed the position and size that
		// the expected numbers start from.
		window = std::make_unique<TestWindow>(100.0f, 100.0f, 300.0f, 200.0f, "test");
		openFully();

		// Opening runs a frame with the mouse where the last case left it, which may already have
		// asked for a cursor.
		environment->cursors.clear();
		mouse.moveTo(c.at);
		frame();
		// An assertion that stops the test, since back() on an empty vector is undefined.
		ASSERT_FALSE(environment->cursors.empty());
		EXPECT_EQ(environment->cursors.back(), c.cursor);

		mouse.press();
		frame();
		EXPECT_TRUE(window->isResizing());
		EXPECT_FALSE(window->isMoving());
		EXPECT_EQ(window->getResizeType(), c.type);
		mouse.moveTo(c.at + Vector2(10, 20));
		frame();
		EXPECT_EQ(pos(), c.pos);
		EXPECT_EQ(size(), c.size);
		mouse.release();
		frame();
		EXPECT_FALSE(window->isResizing());
	}
}

TEST_F(WindowTest, DraggingACornerPastTheOppositeOneKeepsTheMinimumSize) {
	openFully();
	// The top left corner is pulled 898 pixels, far beyond the opposite corner. The position must
	// follow from the limited size, not from the mouse, or the bottom right corner would leave
	// (400, 300).
	drag(Vector2(102, 102), Vector2(1000, 1000));
	EXPECT_EQ(size(), window->getMinimumSize());
	EXPECT_EQ(pos() + size(), Vector2(400, 300));

	window->setPos(100, 100);
	window->setSize(300, 200);
	// Here the top left corner is the fixed one, so only the size is limited and the position
	// stays.
	drag(Vector2(398, 298), Vector2(-500, -500));
	EXPECT_EQ(pos(), Vector2(100, 100));
	EXPECT_EQ(size(), window->getMinimumSize());
}

TEST_F(WindowTest, AWindowThatIsNotResizableOnlyMoves) {
	window->setResizable(false);
	openFully();
	drag(Vector2(398, 298), Vector2(420, 320));
	EXPECT_EQ(size(), Vector2(300, 200));
	// This point is in the top resize zone of a resizable window. Without resizing the press falls
	// to the title bar instead and moves the window 20 pixels down.
	drag(Vector2(250, 102), Vector2(250, 122));
	EXPECT_EQ(pos(), Vector2(100, 120));
	EXPECT_EQ(size(), Vector2(300, 200));
}

TEST_F(WindowTest, ACoreWindowIsNeitherMovedNorResizedByItsZones) {
	window->enableCoreWindow();
	window->open();
	frame();
	drag(Vector2(200, 10), Vector2(300, 100));
	// 2 pixels inside the bottom right corner at (1279, 719), where an ordinary window would start
	// to resize.
	drag(Vector2(1277, 717), Vector2(1000, 500));
	EXPECT_EQ(pos(), Vector2(0, 0));
	EXPECT_EQ(size(), Vector2(1279, 719));
}

TEST_F(WindowTest, AClickOnTheCloseButtonClosesTheWindow) {
	openFully();
	const Vector2 button = window->getCloseButton()->getPos() + window->getCloseButton()->getSize() / 2.0f;
	mouse.moveTo(button);
	frame();
	mouse.press();
	frame();
	// The press also starts a title bar move.
	EXPECT_TRUE(window->isMoving());
	mouse.release();
	frame();
	// The hook has run by the frame of the release, while the window itself goes only after the
	// closing animation.
	EXPECT_EQ(window->closed, 1);
	advance(1.0);
	frame();
	EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, SizeToContentWrapsTheChildrenWithTheBorders) {
	window->setSizeToContent(7, 7);
	EXPECT_EQ(size(), Vector2(300, 200));  // empty: nothing

	window->getMainContainer()->addBaseUIElement(new CBaseUIButton(10, 20, 100, 30, "a", "a"));
	window->getMainContainer()->addBaseUIElement(new CBaseUIButton(50, 5, 20, 10, "b", "b"));
	// The children reach to x = 10 + 100 = 110 and y = 20 + 30 = 50. Each border is added once:
	// 110 + 5 = 115 wide and 50 + 8 = 58 high, plus the title bar, because the children are
	// measured inside the content below it.
	window->setSizeToContent(5, 8);
	EXPECT_EQ(size(), Vector2(115, 58 + static_cast<float>(window->getTitleBarHeight())));
}

class KeyRecorder : public CBaseUIButton {
public:
	explicit KeyRecorder(std::vector<int> *keys) : CBaseUIButton(0, 0, 10, 10, "keys", ""), m_keys(keys) {}
	// Does not consume the event or call the base, so the same event can still reach a second
	// recorder that shares the vector.
	void onKeyDown(KeyboardEvent &e) override { m_keys->push_back(e.getKeyCode()); }

private:
	std::vector<int> *m_keys;
};

TEST_F(WindowTest, KeysReachTheContentOnlyWhileTheWindowIsVisible) {
	std::vector<int> keys;
	window->getMainContainer()->addBaseUIElement(new KeyRecorder(&keys));
	KeyboardEvent first(65);
	window->onKeyDown(first);
	// The window counts as visible from the call to open, so key 66 arrives although the animation
	// has not advanced.
	window->open();
	KeyboardEvent second(66);
	window->onKeyDown(second);
	EXPECT_EQ(keys, std::vector<int>{66});
}

TEST_F(WindowTest, DrawsFrameContentTitleAndButtonSymbolsInsideBalancedClips) {
	window->open();
	g.clear();
	window->draw(&g);
	EXPECT_EQ(g.clipDepth(), 0);

	const int bar = window->getTitleBarHeight();
	const auto &calls = g.calls;
	// Finds a whole recorded line, not a prefix. A line that is missing gives the size of the
	// list. The list is held by reference, so after a clear and a new draw the same lambda
	// searches the new calls.
	auto at = [&](const std::string &line) { return std::find(calls.begin(), calls.end(), line) - calls.begin(); };
	const long background = at("fill 100 100 301 201");
	const long frameRect = at("rect 100 100 300 200");
	const long clip = at("pushclip 101 102 299 199");
	const long titleBar = at("fill 100 100 300 " + std::to_string(bar));
	const long line = at("line 100 " + std::to_string(100 + bar) + " 400 " + std::to_string(100 + bar));
	const long n = static_cast<long>(calls.size());
	// Checked before the order: a missing last line would give n and still pass as coming after
	// the title bar.
	for (long index : {background, frameRect, clip, titleBar, line}) EXPECT_LT(index, n);
	EXPECT_LT(background, frameRect);
	EXPECT_LT(frameRect, clip);
	EXPECT_LT(clip, titleBar);
	EXPECT_LT(titleBar, line);
	EXPECT_FALSE(g.named("text").empty());

	// The cross on the close button.
	const CBaseUIButton *close = window->getCloseButton();
	const int x = static_cast<int>(close->getPos().x);
	const int y = static_cast<int>(close->getPos().y);
	EXPECT_LT(at("line " + std::to_string(x + 1) + " " + std::to_string(y + 1) + " " + std::to_string(x + 13) + " " +
	             std::to_string(y + 13)),
	          n);

	// Two-colour frames draw the four-sided outline.
	window->setFrameBrightColor(0xffb7b7b7)->setFrameDarkColor(0xff343434);
	g.clear();
	window->draw(&g);
	EXPECT_LT(at("rect 100 100 300 200 ff343434 ffb7b7b7 ffb7b7b7 ff343434"), static_cast<long>(g.calls.size()));

	window->setRoundedRectangle(true);
	g.clear();
	window->draw(&g);
	EXPECT_LT(at("roundfill 100 100 301 201 6"), static_cast<long>(g.calls.size()));

	// A hidden window draws nothing.
	TestWindow hidden(0, 0, 100, 100, "hidden");
	g.clear();
	hidden.draw(&g);
	EXPECT_TRUE(g.calls.empty());
}

// ---- window manager -------------------------------------------------------------------------------

class WindowManagerTest : public WindowTest {
protected:
	// Two open windows side by side: `left` added first, `right` in front.
	void addTwo() {
		left = new TestWindow(0, 0, 300, 200, "left");
		right = new TestWindow(400, 0, 300, 200, "right");
		manager.addWindow(left);
		manager.addWindow(right);
		manager.openAll();
		advance(1.0);
	}

	void managerFrame() {
		// Wheel movement from an earlier frame must not count again, and each frame starts with a
		// click that nobody has taken yet.
		mouse.get()->resetWheelDelta();
		bool propagateClicks = true;
		manager.update(&propagateClicks);
	}

	CWindowManager manager;
	TestWindow *left = nullptr;
	TestWindow *right = nullptr;
};

TEST_F(WindowManagerTest, AddingANullWindowShowsTheErrorOnceAndAddsNothing) {
	// The recorded boxes are reached through static functions and not through the fixture, so the
	// list is emptied before its size is checked.
	MessageBoxSink::clear();
	manager.addWindow(nullptr);
	ASSERT_EQ(MessageBoxSink::boxes().size(), 1u);
	EXPECT_EQ(MessageBoxSink::boxes()[0].title, "Window Manager Error");
	EXPECT_EQ(MessageBoxSink::boxes()[0].message, "addWindow(NULL), you maggot!");
	EXPECT_TRUE(manager.getWindows().empty());

	manager.setFocus(nullptr);
	EXPECT_EQ(MessageBoxSink::boxes().back().message, "setFocus(NULL), you noodle!");
}

TEST_F(WindowManagerTest, TheNewestWindowIsInFrontAndTheOthersAreDisabled) {
	addTwo();
	// Index 0 is the front window, so the newest one comes first in the list.
	EXPECT_EQ(manager.getWindows(), (std::vector<CBaseUIWindow *>{right, left}));
	EXPECT_FALSE(left->isEnabled());
	EXPECT_TRUE(right->isEnabled());

	// Back to front: the front window is drawn last.
	g.clear();
	manager.draw(&g);
	const auto fills = g.named("fill");
	ASSERT_FALSE(fills.empty());
	// The list is drawn from its end to its start: the first fill is the background of the left
	// window, which is at the back.
	EXPECT_EQ(fills.front(), "fill 0 0 301 201");
}

TEST_F(WindowManagerTest, AWindowBehindComesToTheFrontWhenPressedAndStaysEnabled) {
	addTwo();
	mouse.moveTo(150, 100);
	managerFrame();
	// Hovering alone hands the enabled state to the window under the mouse. The order changes only
	// with the press.
	EXPECT_TRUE(left->isEnabled());
	EXPECT_FALSE(right->isEnabled());

	mouse.press();
	managerFrame();
	EXPECT_EQ(manager.getWindows(), (std::vector<CBaseUIWindow *>{left, right}));
	EXPECT_TRUE(left->isEnabled());
	mouse.release();
	managerFrame();
	// The press moved the left window from index 1 to 0. The enabled state has to follow the
	// window to its new index, or the wrong one would be disabled here.
	EXPECT_TRUE(left->isEnabled());
	EXPECT_EQ(manager.getTopMouseWindowIndex(), 0);
}

TEST_F(WindowManagerTest, SetFocusReordersWithoutTouchingEnabledStates) {
	addTwo();
	manager.setFocus(left);
	EXPECT_EQ(manager.getWindows(), (std::vector<CBaseUIWindow *>{left, right}));
	EXPECT_FALSE(left->isEnabled());
	// Focusing the window already in front must neither add it twice nor change the order.
	manager.setFocus(left);
	EXPECT_EQ(manager.getWindows(), (std::vector<CBaseUIWindow *>{left, right}));
}

TEST_F(WindowManagerTest, KeysReachEveryWindowWhileVisible) {
	addTwo();
	std::vector<int> keys;
	left->getMainContainer()->addBaseUIElement(new KeyRecorder(&keys));
	right->getMainContainer()->addBaseUIElement(new KeyRecorder(&keys));
	KeyboardEvent key(65);
	manager.onKeyDown(key);
	EXPECT_EQ(keys.size(), 2u);
	manager.setVisible(false);
	manager.onKeyDown(key);
	EXPECT_EQ(keys.size(), 2u);
	EXPECT_FALSE(manager.isVisible());
}

TEST_F(WindowManagerTest, AnEmptyManagerDoesNothing) {
	g.clear();
	manager.draw(&g);
	managerFrame();
	manager.setEnabled(true);
	// Both calls must cope with an empty list, where no window can be enabled or disabled.
	manager.setEnabled(false);
	EXPECT_TRUE(g.calls.empty());
	EXPECT_EQ(manager.getTopMouseWindowIndex(), -1);
	EXPECT_FALSE(manager.isVisible());
	EXPECT_FALSE(manager.isActive());
	EXPECT_FALSE(manager.isMouseInside());
}

TEST_F(WindowManagerTest, DisablingTheManagerDisablesEveryWindowAndFreezesTheFocus) {
	addTwo();
	manager.setEnabled(false);
	EXPECT_FALSE(left->isEnabled());
	EXPECT_FALSE(right->isEnabled());
	mouse.moveTo(150, 100);
	managerFrame();
	// The mouse is over the left window, but a disabled manager neither enables it nor remembers
	// it. Had this frame stored index 1, enabling the manager again would pick the left window
	// instead of the right.
	EXPECT_FALSE(left->isEnabled());
	manager.setEnabled(true);
	EXPECT_TRUE(right->isEnabled());  // the window last found under the mouse: index 0
}

}  // namespace
