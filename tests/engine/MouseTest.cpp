// The mouse's per-frame position (sensitivity, raw and absolute input, clip, offset, fake lag),
// its buttons, wheel and listeners, against a scripted environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConVar.h"
#include "EngineString.h"
#include "Mouse.h"
#include "MouseListener.h"
#include "platform/MessageBoxSink.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedEnvironment.h"

namespace {

double fakeTime = 0.0;
double fakeClock() { return fakeTime; }

ConVar *cvar(const char *name) {
	ConVar *c = convar->getConVarByName(name, false);
	EXPECT_NE(c, nullptr) << name;
	return c;
}

class RecordingMouseListener : public MouseListener {
public:
	RecordingMouseListener(std::string name, std::vector<std::string> *log) : name(std::move(name)), log(log) {}
	void onLeftChange(bool down) override { hear("left", down); }
	void onMiddleChange(bool down) override { hear("middle", down); }
	void onRightChange(bool down) override { hear("right", down); }
	void onButton4Change(bool down) override { hear("button4", down); }
	void onButton5Change(bool down) override { hear("button5", down); }
	void onWheelVertical(int delta) override { log->push_back(name + " wheel " + std::to_string(delta)); }
	void onWheelHorizontal(int delta) override { log->push_back(name + " hwheel " + std::to_string(delta)); }

private:
	void hear(const char *what, bool down) { log->push_back(name + " " + what + (down ? " down" : " up")); }
	std::string name;
	std::vector<std::string> *log;
};

// Every mouse setting back at its default after each test.
struct MouseFixture : ::testing::Test {
	ScriptedEnvironment environment;

	void SetUp() override {
		environment.mouse = Vector2(100.0f, 100.0f);
		fakeTime = 0.0;
		MessageBoxSink::clear();
	}
	void TearDown() override {
		for (const char *name : {"mouse_sensitivity", "mouse_raw_input", "mouse_raw_input_absolute_to_window",
		                         "mouse_fakelag", "tablet_sensitivity_ignore", "win_ink_workaround"})
			cvar(name)->setValue(cvar(name)->getDefaultFloat());
	}

	static void set(const char *name, float value) { cvar(name)->setValue(value); }
};

} // namespace

TEST_F(MouseFixture, AtSensitivityOneThePositionFollowsTheSystemCursorAndIsNeverWarped) {
	Mouse mouse;
	mouse.setOffset(Vector2(-10.0f, 5.0f));
	environment.cursorVisible = false;
	const Vector2 path[] = {{100, 100}, {130.5f, 90}, {0, 0}, {799, 599}};
	for (Vector2 os : path) {
		environment.mouse = os;
		mouse.update();
		EXPECT_EQ(mouse.getPos(), os + Vector2(-10.0f, 5.0f));
	}
	EXPECT_TRUE(environment.warps.empty());
}

// With the cursor hidden the engine integrates the motion itself and puts the system cursor back
// under its own position; that warp is not seen as movement in the next frame.
TEST_F(MouseFixture, SensitivityTwoDoublesMotionAndWarpsTheSystemCursorUnderThePosition) {
	set("mouse_sensitivity", 2.0f);
	Mouse mouse;
	mouse.update(); // cursor still visible: the position is the system cursor's
	EXPECT_EQ(mouse.getPos(), Vector2(100.0f, 100.0f));

	environment.cursorVisible = false;
	environment.warps.clear();
	environment.mouse = Vector2(110.0f, 100.0f); // the player moves 10 px to the right
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(120.0f, 100.0f));
	EXPECT_EQ(mouse.getDelta(), Vector2(20.0f, 0.0f));
	ASSERT_EQ(environment.warps.size(), 1u);
	EXPECT_EQ(environment.warps[0], std::make_pair(120, 100));

	mouse.update(); // only the warp happened since
	EXPECT_EQ(mouse.getPos(), Vector2(120.0f, 100.0f));
	EXPECT_EQ(mouse.getDelta(), Vector2());

	environment.mouse = Vector2(125.0f, 95.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(130.0f, 90.0f));

	// The integrated position stays inside the window.
	environment.mouse = Vector2(700.0f, 0.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(800.0f, 0.0f));
}

TEST_F(MouseFixture, MovementBelowOneWholePixelIsIgnoredWhileTheEngineIntegrates) {
	set("mouse_sensitivity", 0.5f);
	Mouse mouse;
	mouse.update();
	environment.cursorVisible = false;
	environment.mouse = Vector2(100.6f, 100.2f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(100.0f, 100.0f));
}

// Relative raw motion is scaled once, when it arrives; it drives the position only while the
// cursor is hidden, and is reported as the frame's raw delta in any case.
TEST_F(MouseFixture, RawInputIsScaledOnArrivalAndDrivesTheHiddenCursor) {
	set("mouse_raw_input", 1.0f);
	set("mouse_sensitivity", 2.0f);
	Mouse mouse;
	mouse.update();

	mouse.onRawMove(10, 0);
	mouse.onRawMove(0, -3);
	set("mouse_sensitivity", 3.0f); // changes nothing already received
	mouse.update();
	EXPECT_EQ(mouse.getRawDelta(), Vector2(20.0f, -6.0f));
	EXPECT_EQ(mouse.getPos(), Vector2(100.0f, 100.0f)); // visible cursor: the system's position

	environment.cursorVisible = false;
	mouse.onRawMove(5, 5);
	environment.mouse = Vector2(400.0f, 400.0f); // ignored: raw input decides
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(115.0f, 115.0f));
	EXPECT_EQ(environment.warps.back(), std::make_pair(115, 115));

	mouse.update();
	EXPECT_EQ(mouse.getRawDelta(), Vector2());
}

// A raw event without motion only records whether it was absolute and whether it spans the
// virtual desktop; the absolute position stays the last one received.
TEST_F(MouseFixture, AbsoluteEventWithoutMotionOnlyUpdatesTheFlags) {
	Mouse mouse;
	mouse.onRawMove(32768, 32768, true, false); // the middle of the device
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(960.0f, 540.0f)); // the monitor's middle, window at (0, 0)
	EXPECT_EQ(mouse.getDelta(), Vector2());

	mouse.onRawMove(0, 0, true, true);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(1920.0f, 540.0f)); // same device position, whole virtual desktop
	EXPECT_TRUE(environment.warps.empty());

	mouse.onRawMove(0, 0, false, false);
	environment.mouse = Vector2(42.0f, 43.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(42.0f, 43.0f));
}

TEST_F(MouseFixture, AbsoluteInputMapsTheDeviceRangeOntoMonitorOrWindow) {
	struct Case {
		const char *what;
		bool rawInput, toWindow, inkWorkaround, ignoreSensitivity;
		float sensitivity;
		Vector2 offset, windowPos, device, expected;
	};
	const Case cases[] = {
	    {"monitor, window moved", false, false, false, false, 1.0f, {}, {100, 50}, {16384, 16384}, {380, 220}},
	    {"monitor, sensitivity around the window centre", false, false, false, false, 2.0f, {}, {0, 0}, {16384, 16384},
	     {560, 240}},
	    {"window with its offset borders", true, true, false, false, 1.0f, {50, 0}, {0, 0}, {16384, 49152},
	     {175 + 50, 450}},
	    {"window, sensitivity around its centre", true, true, false, false, 2.0f, {}, {0, 0}, {49152, 32768},
	     {800, 300}},
	    {"range from the native screen size", false, false, true, false, 1.0f, {}, {0, 0}, {960, 270}, {960, 270}},
	    {"following the system cursor", false, false, false, true, 2.0f, {}, {0, 0}, {16384, 16384}, {100, 100}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		set("mouse_raw_input", c.rawInput);
		set("mouse_raw_input_absolute_to_window", c.toWindow);
		set("win_ink_workaround", c.inkWorkaround);
		set("tablet_sensitivity_ignore", c.ignoreSensitivity);
		set("mouse_sensitivity", c.sensitivity);
		environment.windowPos = c.windowPos;
		Mouse mouse;
		mouse.setOffset(c.offset);
		mouse.onRawMove(static_cast<int>(c.device.x), static_cast<int>(c.device.y), true, false);
		mouse.update();
		EXPECT_EQ(mouse.getPos(), c.expected);
	}
}

TEST_F(MouseFixture, ClipRectangleLimitsThePositionInsideItsEdges) {
	environment.cursorClipped = true;
	environment.cursorClip = Rect(100.0f, 100.0f, 200.0f, 200.0f);
	Mouse mouse;
	environment.mouse = Vector2(50.0f, 400.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(101.0f, 299.0f));

	// The offset shifts the limits into engine coordinates; the scale stretches the far edge.
	mouse.setOffset(Vector2(20.0f, 0.0f));
	mouse.setScale(Vector2(1.5f, 1.0f));
	environment.mouse = Vector2(500.0f, 150.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(100.0f - 20.0f + 300.0f - 1.0f + 20.0f, 150.0f));
}

TEST_F(MouseFixture, WithoutCursorWarpingThePlatformKeepsTheSystemPosition) {
	environment.canWarp = false;
	environment.cursorVisible = false;
	environment.cursorClipped = true;
	environment.cursorClip = Rect(0.0f, 0.0f, 10.0f, 10.0f);
	set("mouse_sensitivity", 2.0f);
	Mouse mouse;
	environment.mouse = Vector2(110.0f, 100.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(110.0f, 100.0f));
	EXPECT_TRUE(environment.warps.empty());
}

// pos moves 0.1 s after the movement; until the first entry is due it stays where the lag last
// left it. With the lag back at 0 the position is set directly again.
TEST_F(MouseFixture, FakeLagDelaysEveryPositionByItsTime) {
	set("mouse_fakelag", 0.1f);
	Mouse mouse;
	mouse.setClock(fakeClock);

	environment.mouse = Vector2(50.0f, 60.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(0.0f, 0.0f));

	fakeTime = 0.05;
	environment.mouse = Vector2(70.0f, 80.0f);
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(0.0f, 0.0f));

	fakeTime = 0.1;
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(50.0f, 60.0f));

	fakeTime = 0.2;
	mouse.update();
	EXPECT_EQ(mouse.getPos(), Vector2(70.0f, 80.0f));

	fakeTime = 0.21;
	mouse.onPosChange(Vector2(5.0f, 5.0f)); // placed by the game: delayed as well
	EXPECT_EQ(mouse.getPos(), Vector2(70.0f, 80.0f));

	set("mouse_fakelag", 0.0f);
	mouse.onPosChange(Vector2(5.0f, 5.0f));
	EXPECT_EQ(mouse.getPos(), Vector2(5.0f, 5.0f));
}

TEST_F(MouseFixture, SetPosMovesTheSystemCursorAndSkipsThisFramesWarp) {
	set("mouse_sensitivity", 2.0f);
	Mouse mouse;
	mouse.update();
	environment.warps.clear();

	mouse.setPos(Vector2(300.7f, 200.2f));
	EXPECT_EQ(mouse.getPos(), Vector2(300.7f, 200.2f));
	ASSERT_EQ(environment.warps.size(), 1u);
	EXPECT_EQ(environment.warps[0], std::make_pair(300, 200));

	mouse.update(); // no second warp in the frame setPos ran
	EXPECT_EQ(environment.warps.size(), 1u);
	EXPECT_EQ(mouse.getPos(), Vector2(300.0f, 200.0f));
}

TEST_F(MouseFixture, OnPosChangeAddsTheOffset) {
	Mouse mouse;
	mouse.setOffset(Vector2(10.0f, -10.0f));
	mouse.onPosChange(Vector2(40.0f, 40.0f));
	EXPECT_EQ(mouse.getPos(), Vector2(50.0f, 30.0f));
}

// Wheel turns add up within a frame and show in that frame's delta; each turn reaches the
// listeners as it happens. resetWheelDelta swallows the frame's turn for later readers.
TEST_F(MouseFixture, WheelEventsOfOneFrameAddUpAndReachListenersOneByOne) {
	std::vector<std::string> log;
	RecordingMouseListener first("first", &log);
	RecordingMouseListener second("second", &log);
	Mouse mouse;
	mouse.addListener(&second);
	mouse.addListener(&first, true);

	mouse.onWheelVertical(120);
	mouse.onWheelVertical(120);
	mouse.onWheelHorizontal(-120);
	EXPECT_EQ(mouse.getWheelDeltaVertical(), 0); // not before the frame's update
	mouse.update();
	EXPECT_EQ(mouse.getWheelDeltaVertical(), 240);
	EXPECT_EQ(mouse.getWheelDeltaHorizontal(), -120);
	EXPECT_EQ(log, (std::vector<std::string>{"first wheel 120", "second wheel 120", "first wheel 120",
	                                         "second wheel 120", "first hwheel -120", "second hwheel -120"}));

	mouse.resetWheelDelta();
	EXPECT_EQ(mouse.getWheelDeltaVertical(), 0);
	mouse.update();
	EXPECT_EQ(mouse.getWheelDeltaVertical(), 0);
}

TEST_F(MouseFixture, ButtonChangesAreStoredAndReachEveryListener) {
	std::vector<std::string> log;
	RecordingMouseListener a("a", &log);
	RecordingMouseListener b("b", &log);
	Mouse mouse;
	mouse.addListener(&a);
	mouse.addListener(&b);
	mouse.addListener(nullptr);

	mouse.onLeftChange(true);
	mouse.onRightChange(true);
	mouse.onMiddleChange(true);
	mouse.onButton4Change(true);
	mouse.onButton5Change(true);
	EXPECT_TRUE(mouse.isLeftDown() && mouse.isRightDown() && mouse.isMiddleDown() && mouse.isButton4Down() &&
	            mouse.isButton5Down());
	mouse.onLeftChange(false);
	EXPECT_FALSE(mouse.isLeftDown());
	EXPECT_EQ(log, (std::vector<std::string>{"a left down", "b left down", "a right down", "b right down", "a middle down",
	                                         "b middle down", "a button4 down", "b button4 down", "a button5 down",
	                                         "b button5 down", "a left up", "b left up"}));

	const auto boxes = MessageBoxSink::boxes();
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].title, "Mouse Error");
	EXPECT_EQ(boxes[0].message, "addListener(NULL)!");

	mouse.removeListener(&a);
	log.clear();
	mouse.onMiddleChange(false);
	EXPECT_EQ(log, std::vector<std::string>{"b middle up"});
}

TEST_F(MouseFixture, CursorShapeAndVisibilityGoToTheEnvironment) {
	Mouse mouse;
	mouse.setCursorType(6);
	mouse.setCursorVisible(false);
	EXPECT_EQ(environment.cursor, 6);
	EXPECT_FALSE(mouse.isCursorVisible());
}

// The debug overlay (a cheat setting): crosshair and square at pos, the lag-free position in
// green, the system cursor and the clip rectangle in red, and the mapped area in green.
TEST_F(MouseFixture, DebugOverlayMarksPositionsClipAndMappedArea) {
	RecordingGraphics g;
	Mouse mouse;
	mouse.draw(&g);
	EXPECT_TRUE(g.calls.empty()); // debug_mouse is off

	cvar("sv_cheats")->setValue(1.0f);
	cvar("debug_mouse")->setValue(1.0f);
	environment.cursorClipped = true;
	environment.cursorClip = Rect(10.0f, 20.0f, 300.0f, 200.0f);
	mouse.setOffset(Vector2(-5.0f, 0.0f));
	mouse.setScale(Vector2(2.0f, 1.0f));
	environment.mouse = Vector2(200.0f, 150.0f);
	mouse.update();
	mouse.draw(&g);
	cvar("debug_mouse")->setValue(0.0f);
	cvar("sv_cheats")->setValue(0.0f);

	EXPECT_EQ(g.calls, (std::vector<std::string>{
	                       "color ff000000", "line 194 149 -1 149", "line 194 149 799 149", "line 194 149 194 -1",
	                       "line 194 149 194 599", "color ffffffff", "line 195 150 -1 150", "line 195 150 799 150",
	                       "line 195 150 195 -1", "line 195 150 195 599",
	                       "color ff000000", "rect 174 129 40 40", "color ffffffff", "rect 175 130 40 40",
	                       "color ff00ff00", "rect 185 140 20 20",  // pos before the lag
	                       "color ffff0000", "rect 190 140 20 20",  // the system cursor
	                       "rect 10 20 299 199",                    // the clip rectangle
	                       "color ff00ff00", "rect 5 0 1600 600",   // the mapped area
	                   }));
}
