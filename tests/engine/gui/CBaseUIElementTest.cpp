// The widget base: its hit rectangle, the enter/leave and press/release callbacks polled from the
// mouse, click grabbing between elements of one pass, and the anchored setter family.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/CBaseUIElement.h"
#include "support/WidgetFixture.h"

namespace {

using Log = std::vector<std::string>;

// Runs recording elements through scripted mouse frames, then compares their state getters and the
// exact callback order gathered in the shared log. A move, press or release is noticed only when
// the next frame call updates the elements, in the order they are passed. The fixture's element
// spans x 10 to 110 and y 20 to 70, and its empty name leaves its log entries without a prefix.
// Setting only narrows what an element records, so press tests are not cluttered by hover entries.
// The later setter tests need no mouse: they check positions, sizes and the callbacks each setter
// causes.
struct UIElementTest : WidgetFixture {
	RecordingElement element{10, 20, 100, 50, "", &log};
};

}  // namespace

// ---- hit rectangle and hover ------------------------------------------------------------------

TEST_F(UIElementTest, TheHitRectangleLeavesOutTheTopAndLeftEdgeAndIncludesTheBottomAndRight) {
	struct Case {
		Vector2 mouse;
		bool inside;
	};
	// The cases fit 10 < x <= 110 and 20 < y <= 70. One failing axis is enough to be outside: (10,
	// 21) misses on x alone.
	const Case cases[] = {
	    {{10, 20}, false}, {{11, 20}, false}, {{10, 21}, false},    {{11, 21}, true},
	    {{110, 70}, true}, {{60, 45}, true},  {{110.5f, 70}, false}, {{110, 70.5f}, false},
	};
	for (const Case &c : cases) {
		mouse.moveTo(c.mouse).frame(&element);
		EXPECT_EQ(element.isMouseInside(), c.inside) << c.mouse.x << "," << c.mouse.y;
	}
}

TEST_F(UIElementTest, EnteringAndLeavingCallBackOnceEach) {
	mouse.moveTo(0, 0).frame(&element);
	mouse.moveTo(50, 50).frame(&element);
	// Moving from x 50 to 60 stays inside, so this frame must log nothing; callbacks follow a
	// change of the flag, not its value.
	mouse.moveTo(60, 50).frame(&element);
	mouse.moveTo(0, 0).frame(&element);
	EXPECT_EQ(log, (Log{"onMouseInside", "onMouseOutside"}));
}

// The flag follows the mouse while the element is hidden; only the callbacks wait.
TEST_F(UIElementTest, AnElementShownUnderTheMouseGetsNoEnterAndOneLeftWhileHiddenGetsNoLeave) {
	element.setVisible(false);
	mouse.moveTo(50, 50).frame(&element);
	// The getter answers false while hidden even though this frame has already set the flag
	// underneath.
	EXPECT_FALSE(element.isMouseInside());
	element.setVisible(true);
	// The flag was set during the hidden frame, so this one sees no change and no enter is logged.
	mouse.frame(&element);
	EXPECT_TRUE(element.isMouseInside());
	EXPECT_TRUE(log.empty());

	element.setVisible(false);
	// Leaving while hidden clears the flag silently. That is why the last move below counts as a
	// fresh entry and gives the single logged callback.
	mouse.moveTo(0, 0).frame(&element);
	element.setVisible(true);
	mouse.frame(&element);
	mouse.moveTo(50, 50).frame(&element);
	EXPECT_EQ(log, (Log{"onMouseInside"}));
}

TEST_F(UIElementTest, ADisabledElementKeepsItsFlagButHearsNothing) {
	// This call itself logs onDisabled, the one entry expected; the hover, press and release after
	// it add none.
	element.setEnabled(false);
	mouse.moveTo(50, 50).frame(&element);
	mouse.press().frame(&element);
	mouse.release().frame(&element);
	EXPECT_TRUE(element.isMouseInside());
	EXPECT_EQ(log, (Log{"onDisabled"}));
}

// ---- presses ----------------------------------------------------------------------------------

TEST_F(UIElementTest, PressAndReleaseSequencesGiveTheirCallbacks) {
	struct Step {
		Vector2 at;
		bool down;
	};
	struct Case {
		const char *what;
		std::vector<Step> steps;
		Log expected;
	};
	const Vector2 in(50, 40), out(200, 200);
	// A release is reported only to an element that took the press, so the last case ends with
	// onMouseDownOutside alone. Dragging out and back does not repeat the press callback.
	const Case cases[] = {
	    {"click", {{in, false}, {in, true}, {in, true}, {in, false}}, {"onMouseDownInside", "onMouseUpInside"}},
	    {"press inside, leave, come back",
	     {{in, false}, {in, true}, {out, true}, {in, true}, {in, false}},
	     {"onMouseDownInside", "onMouseUpInside"}},
	    {"press inside, release outside", {{in, false}, {in, true}, {out, true}, {out, false}},
	     {"onMouseDownInside", "onMouseUpOutside"}},
	    {"press outside, release inside", {{out, false}, {out, true}, {in, true}, {in, false}}, {"onMouseDownOutside"}},
	};
	for (const Case &c : cases) {
		// A new element for each case keeps hover and press state from carrying over.
		RecordingElement e(10, 20, 100, 50, "", &log);
		e.only = {"onMouseDownInside", "onMouseDownOutside", "onMouseUpInside", "onMouseUpOutside"};
		log.clear();
		mouse.release();
		for (const Step &s : c.steps) {
			mouse.moveTo(s.at);
			if (s.down)
				mouse.press();
			else
				mouse.release();
			mouse.frame(&e);
		}
		EXPECT_EQ(log, c.expected) << c.what;
		EXPECT_FALSE(e.isActive()) << c.what;
	}
}

TEST_F(UIElementTest, APressInsideMakesTheElementActiveUntilTheRelease) {
	mouse.moveTo(50, 40).frame(&element);
	mouse.press().frame(&element);
	EXPECT_TRUE(element.isActive());
	// Dragging out with the button held does not end the press; only the release frame does.
	mouse.moveTo(300, 300).frame(&element);
	EXPECT_TRUE(element.isActive());
	mouse.release().frame(&element);
	EXPECT_FALSE(element.isActive());
}

// A grabbing element holding a press with the mouse inside hides the press from every element
// updated after it in the same pass: they see the button as released.
TEST_F(UIElementTest, AGrabbingElementHidesItsPressFromTheElementsUpdatedAfterIt) {
	RecordingElement grabber(0, 0, 100, 100, "grabber", &log);
	RecordingElement under(0, 0, 100, 100, "under", &log);
	grabber.setGrabsClicks(true);
	grabber.only = under.only = {"onMouseDownInside", "onMouseUpInside", "onMouseUpOutside"};

	mouse.moveTo(50, 50);
	EXPECT_TRUE(mouse.frame({&grabber, &under}));
	mouse.press();
	// The pass returns false while the grab hides the press, and true before it and after the
	// release.
	EXPECT_FALSE(mouse.frame({&grabber, &under}));
	EXPECT_FALSE(under.isActive());
	mouse.release();
	EXPECT_TRUE(mouse.frame({&grabber, &under}));
	// The lower element never saw the press, so it has no release to report either.
	EXPECT_EQ(log, (Log{"grabber onMouseDownInside", "grabber onMouseUpInside"}));

	// An element updated first takes its press as usual; the grab does not reach back.
	log.clear();
	mouse.press();
	mouse.frame({&under, &grabber});
	EXPECT_TRUE(under.isActive());
	EXPECT_TRUE(grabber.isActive());
}

TEST_F(UIElementTest, AGrabThatBeginsDuringAPressReleasesTheActiveElementsAfterIt) {
	RecordingElement grabber(0, 0, 100, 100, "grabber", &log);
	RecordingElement under(0, 0, 300, 300, "under", &log);
	grabber.setGrabsClicks(true);
	grabber.only = under.only = {"onMouseDownInside", "onMouseUpInside"};

	// The press begins outside the grabber and is dragged into it.
	mouse.moveTo(200, 200).frame({&grabber, &under});
	mouse.press().frame({&grabber, &under});
	EXPECT_TRUE(under.isActive());
	// (50, 50) lies in both elements. The grabber hides the held button although it never took the
	// press, so the lower element sees a release with the mouse inside while the button is
	// physically still down.
	mouse.moveTo(50, 50).frame({&grabber, &under});
	EXPECT_EQ(log, (Log{"under onMouseDownInside", "under onMouseUpInside"}));
	EXPECT_FALSE(under.isActive());
	EXPECT_FALSE(grabber.isActive()); // the press began outside it
}

TEST_F(UIElementTest, StealingTheFocusEndsThePressWithoutAReleaseCallback) {
	mouse.moveTo(50, 40).frame(&element);
	mouse.press().frame(&element);
	// Takes effect at once, without a frame, and logs onFocusStolen in place of a release.
	element.stealFocus();
	EXPECT_FALSE(element.isActive());
	mouse.moveTo(0, 0).frame(&element);
	// Coming back with the button still held gives an enter but does not start a new press.
	mouse.moveTo(50, 40).frame(&element);
	mouse.release().frame(&element);
	EXPECT_EQ(log, (Log{"onMouseInside", "onMouseDownInside", "onFocusStolen", "onMouseOutside", "onMouseInside"}));
}

// With keepActive the element stays active after its click, and every later press that reaches
// it, inside or outside, ends in another release callback.
TEST_F(UIElementTest, KeepActiveRepeatsTheReleaseCallbackForLaterPresses) {
	element.setKeepActive(true);
	element.only = {"onMouseDownInside", "onMouseDownOutside", "onMouseUpInside", "onMouseUpOutside"};
	mouse.click(&element, 50, 40);
	EXPECT_TRUE(element.isActive());
	// The press lands outside, yet the element is still active from the first click, so the
	// release is reported as well.
	mouse.click(&element, 300, 300);
	EXPECT_TRUE(element.isActive());
	EXPECT_EQ(log, (Log{"onMouseDownInside", "onMouseUpInside", "onMouseDownOutside", "onMouseUpOutside"}));
}

// Hiding the element mid-press freezes the press; the next visible update finishes it.
TEST_F(UIElementTest, APressHiddenMidwayEndsWhenTheElementIsShownAgain) {
	element.only = {"onMouseDownInside", "onMouseUpInside", "onMouseUpOutside"};
	mouse.moveTo(50, 40).frame(&element);
	mouse.press().frame(&element);
	element.setVisible(false);
	mouse.release().frame(&element);
	EXPECT_EQ(log, (Log{"onMouseDownInside"}));
	element.setVisible(true);
	// The mouse has not moved from (50, 40), so the delayed release counts as inside.
	mouse.frame(&element);
	EXPECT_EQ(log, (Log{"onMouseDownInside", "onMouseUpInside"}));
}

// ---- queries ----------------------------------------------------------------------------------

TEST_F(UIElementTest, HiddenElementsAreNeitherHoveredNorBusyAndBusyOnesCountAsActive) {
	mouse.moveTo(50, 40).frame(&element);
	element.setBusy(true);
	EXPECT_TRUE(element.isActive());
	EXPECT_TRUE(element.isMouseInside());
	// No frame runs after this, so the three getters must check visibility themselves.
	element.setVisible(false);
	EXPECT_FALSE(element.isBusy());
	EXPECT_FALSE(element.isMouseInside());
	EXPECT_FALSE(element.isActive());
}

TEST_F(UIElementTest, OnlyAChangeOfEnabledCallsBackAndVisibilityNever) {
	// The element starts enabled, so this changes nothing and logs nothing.
	element.setEnabled(true);
	element.setVisible(false)->setVisible(true);
	element.setEnabled(false)->setEnabled(false)->setEnabled(true);
	EXPECT_EQ(log, (Log{"onDisabled", "onEnabled"}));
}

// ---- setters ----------------------------------------------------------------------------------

TEST_F(UIElementTest, ThePlainPositionSettersPlaceTheAnchorPointAndCompareBeforeCompensating) {
	RecordingElement e(0, 0, 100, 100, "", &log);
	// Sets the anchor without moving the element or calling back; the log below holds only the two
	// moves from setPos.
	e.setAnchorAbsolute(0.5f, 0.5f);
	// The stored position is the argument minus size times anchor: 200 - 100 * 0.5 = 150.
	e.setPos(200, 200);
	EXPECT_EQ(e.getPos(), Vector2(150, 150));
	e.setPos(Vector2(200, 200)); // stored is (150, 150): not equal, so again
	EXPECT_EQ(e.getPos(), Vector2(150, 150));
	// The comparison comes before the anchor is subtracted; otherwise this would move the element
	// to (100, 100).
	e.setPos(150, 150); // equal to the stored value: nothing
	EXPECT_EQ(log, (Log{"onMoved", "onMoved"}));

	log.clear();
	e.setPos(200, 200);
	log.clear();
	// Width grows by 100, so x moves by -100 * 0.5, from 150 to 100. Height is unchanged, so y
	// stays.
	e.setSize(200, 100); // the centre stays at (200, 200)
	EXPECT_EQ(e.getPos(), Vector2(100, 150));
	EXPECT_EQ(log, (Log{"onResized", "onMoved"}));

	log.clear();
	// The absolute variant skips the anchor compensation, hence no onMoved.
	e.setSizeAbsolute(10, 10);
	EXPECT_EQ(e.getPos(), Vector2(100, 150));
	EXPECT_EQ(log, (Log{"onResized"}));
}

TEST_F(UIElementTest, ChangingTheAnchorKeepsTheOldAnchorPointInPlace) {
	RecordingElement e(0, 0, 10, 10, "", &log);
	// The old anchor point (0, 0) becomes the bottom right corner, so the position is 0 - 10 * 1 =
	// -10 on both axes.
	e.setAnchor(1, 1);
	EXPECT_EQ(e.getPos(), Vector2(-10, -10));
	EXPECT_EQ(e.getRelPos(), Vector2(-10, -10));
	EXPECT_EQ(log, (Log{"onMoved"}));
	// Neither call adds a move: the first repeats the current anchor, the second replaces it
	// without compensating.
	e.setAnchor(Vector2(1, 1));
	e.setAnchorAbsolute(0, 0);
	EXPECT_EQ(e.getPos(), Vector2(-10, -10));
	EXPECT_EQ(log, (Log{"onMoved"}));
}

TEST_F(UIElementTest, SingleComponentSettersUseTheirOwnAxisOnly) {
	RecordingElement e(0, 0, 40, 20, "", &log);
	e.setAnchorAbsolute(0.5f, 0.25f);
	// 100 - 20 * 0.25 = 95, using the height and the y anchor; x below gives 100 - 40 * 0.5 = 80.
	e.setRelPosY(100);
	EXPECT_EQ(e.getRelPos(), Vector2(0, 95));
	e.setRelPosX(100);
	EXPECT_EQ(e.getRelPos(), Vector2(80, 95));
	e.setPosY(10);
	// x is still 0 because the relative setters above left the plain position alone.
	EXPECT_EQ(e.getPos(), Vector2(0, 5));
	e.setSizeX(60); // keeps the x anchor point: pos.x moves by -(60 - 40) * 0.5
	EXPECT_EQ(e.getPos(), Vector2(-10, 5));
	EXPECT_EQ(e.getSize(), Vector2(60, 20));
	e.setRelSizeY(60); // relPos.y moves by -(60 - 20) * 0.25
	EXPECT_EQ(e.getRelPos(), Vector2(80, 85));
	// The relative width stays 40 although setSizeX made the plain width 60.
	EXPECT_EQ(e.getRelSize(), Vector2(40, 60));
}

TEST_F(UIElementTest, ANaNArgumentNeverComparesEqual) {
	const float nan = std::nanf("");
	element.setPosX(nan);
	// NaN differs from itself, so the check for an unchanged value cannot stop the repeat and a
	// second onMoved follows.
	element.setPosX(nan);
	// The height is unchanged, but the NaN width alone makes the size differ. The position is NaN
	// too, so the anchor step also counts as a move.
	element.setSize(nan, 50);
	EXPECT_TRUE(std::isnan(element.getPos().x));
	EXPECT_EQ(log, (Log{"onMoved", "onMoved", "onResized", "onMoved"}));
}
