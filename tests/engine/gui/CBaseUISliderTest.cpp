// The slider: values and clamping, key and wheel steps, dragging with and without the glide, the
// deferred and live change callback, vertical sliders, the zero-length track, and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KeyboardEvent.h"
#include "gui/CBaseUISlider.h"
#include "support/WidgetFixture.h"

namespace {

struct ChangeRecorder {
	std::vector<float> values;
	void changed(CBaseUISlider *slider) { values.push_back(slider->getFloat()); }
};

// A horizontal slider whose free track is 200 pixels long with bounds 0..200, so one pixel of
// block travel is one unit of value. The block starts at the left end.
struct UISliderTest : WidgetFixture {
	CBaseUISlider slider{10, 20, 210, 20, "slider"};
	ChangeRecorder recorder;

	UISliderTest() {
		slider.setBlockSize(10, 20)->setBounds(0, 200)->setValue(0, false, false);
		slider.setChangeCallback(SliderChangeCallback(&recorder, &ChangeRecorder::changed));
		slider.hasChanged();
	}

};

}  // namespace

TEST_F(UISliderTest, ConstructionPicksOrientationAndBlockFromTheShape) {
	CBaseUISlider wide(0, 0, 100, 20, "wide");
	CBaseUISlider square(0, 0, 30, 30, "square");
	EXPECT_TRUE(wide.isHorizontal());
	EXPECT_FALSE(square.isHorizontal());
	EXPECT_EQ(wide.getBlockSize(), Vector2(20, 20));
	EXPECT_EQ(wide.getBlockPos(), Vector2(0, 0));
	EXPECT_EQ(wide.getKeyDelta(), 0.1f);
	EXPECT_FALSE(wide.hasChanged());
}

// The comparison uses the value as passed: a value clamped back to the stored one still counts.
TEST_F(UISliderTest, SetValueClampsAndReportsEveryNewArgument) {
	struct Case {
		float value;
		float stored;
		bool changed;
	};
	const Case cases[] = {
	    {0, 0, false}, {50, 50, true}, {50, 50, false}, {200, 200, true}, {205, 200, true}, {-3, 0, true},
	};
	for (const Case &c : cases) {
		recorder.values.clear();
		slider.setValue(c.value, false, true);
		EXPECT_EQ(slider.getFloat(), c.stored) << c.value;
		EXPECT_EQ(slider.hasChanged(), c.changed) << c.value;
		EXPECT_EQ(recorder.values, c.changed ? std::vector<float>{c.stored} : std::vector<float>{}) << c.value;
		EXPECT_EQ(slider.getBlockPos().x, c.stored) << c.value;
	}
	recorder.values.clear();
	slider.setValue(100, false, false);
	EXPECT_TRUE(slider.hasChanged());
	EXPECT_TRUE(recorder.values.empty());
}

TEST_F(UISliderTest, KeysAndWheelStepByATenthOfTheRangeWhileTheMouseIsOver) {
	slider.setAnimated(false);
	struct Case {
		int wheel;
		float delta;
	};
	const Case cases[] = {{120, 20}, {239, 20}, {240, 40}, {360, 60}, {-120, -20}, {-480, -80}};
	mouse.moveTo(150, 30).frame(&slider);
	for (const Case &c : cases) {
		slider.setValue(100, false, false);
		mouse.wheel(c.wheel).frame(&slider);
		EXPECT_EQ(slider.getFloat(), 100 + c.delta) << c.wheel;
		mouse.frame(&slider); // the wheel movement lasts one frame
		EXPECT_EQ(slider.getFloat(), 100 + c.delta) << c.wheel;
	}

	slider.setValue(100, false, false);
	KeyboardEvent right(39), left(37), up(38);
	slider.onKeyDown(right);
	EXPECT_EQ(slider.getFloat(), 120);
	EXPECT_TRUE(right.isConsumed());
	slider.onKeyDown(left);
	slider.onKeyDown(left);
	EXPECT_EQ(slider.getFloat(), 80);
	slider.onKeyDown(up);
	EXPECT_FALSE(up.isConsumed());

	// Not over the slider, or with the wheel switched off: nothing.
	mouse.moveTo(500, 500).frame(&slider);
	KeyboardEvent away(39);
	slider.onKeyDown(away);
	mouse.wheel(120).frame(&slider);
	EXPECT_FALSE(away.isConsumed());
	mouse.moveTo(150, 30).frame(&slider);
	slider.setAllowMouseWheel(false);
	mouse.wheel(120).frame(&slider);
	EXPECT_EQ(slider.getFloat(), 80);
}

// Without the glide the callback fires in every frame the value moves, and once more at the
// release because the value differs from the one at the press.
TEST_F(UISliderTest, APressBesideTheBlockCentresItAndAPressOnItDragsItByTheMovement) {
	slider.setAnimated(false);
	mouse.moveTo(110, 30).frame(&slider);
	EXPECT_FALSE(mouse.press().frame(&slider)); // the slider grabs the press
	EXPECT_EQ(slider.getFloat(), 95);           // block centre (15 px in) under the mouse
	EXPECT_TRUE(slider.isBusy());
	mouse.moveTo(130, 30).frame(&slider);
	mouse.frame(&slider);
	EXPECT_EQ(slider.getFloat(), 115);
	mouse.release().frame(&slider);
	EXPECT_FALSE(slider.isBusy());
	EXPECT_EQ(recorder.values, (std::vector<float>{95, 115, 115}));

	// On the block (now 125..135 on screen): grabbed where it was touched.
	recorder.values.clear();
	mouse.moveTo(127, 30).frame(&slider);
	mouse.press().frame(&slider);
	EXPECT_EQ(slider.getFloat(), 115);
	mouse.moveTo(1000, 30).frame(&slider); // dragged past the end
	EXPECT_EQ(slider.getFloat(), 200);
	mouse.moveTo(17, 300).frame(&slider); // outside, held: still dragging
	EXPECT_EQ(slider.getFloat(), 5);
	mouse.release().frame(&slider);
	EXPECT_EQ(recorder.values, (std::vector<float>{200, 5, 5}));
}

// With the glide and without live updates the value follows the block silently; one callback at
// the release, and only when the value moved since the press.
TEST_F(UISliderTest, AGlidingDragReportsOnceAtTheRelease) {
	mouse.moveTo(110, 30).frame(&slider);
	mouse.press().frame(&slider);
	for (int i = 0; i < 40; i++) { // each frame restarts the short glide toward the mouse
		advance(1.0 / 60.0);
		mouse.frame(&slider);
	}
	EXPECT_EQ(slider.getFloat(), 95);
	EXPECT_TRUE(recorder.values.empty());
	mouse.release().frame(&slider);
	EXPECT_EQ(recorder.values, (std::vector<float>{95}));

	// Pressed on the block and let go without moving: no change, no callback.
	mouse.press().frame(&slider);
	advance(0.5);
	mouse.frame(&slider);
	mouse.release().frame(&slider);
	EXPECT_EQ(recorder.values, (std::vector<float>{95}));
}

TEST_F(UISliderTest, LiveUpdatesReportDuringTheDrag) {
	slider.setLiveUpdate(true);
	mouse.moveTo(110, 30).frame(&slider);
	mouse.press().frame(&slider);
	for (int i = 0; i < 40; i++) { // each frame restarts the short glide toward the mouse
		advance(1.0 / 60.0);
		mouse.frame(&slider);
	}
	EXPECT_GT(recorder.values.size(), 2u);
	EXPECT_EQ(recorder.values.back(), 95);
	mouse.release().frame(&slider);
}

TEST_F(UISliderTest, AStolenDragEndsWithoutACallback) {
	mouse.moveTo(110, 30).frame(&slider);
	mouse.press().frame(&slider);
	advance(0.5);
	mouse.frame(&slider);
	slider.stealFocus();
	EXPECT_FALSE(slider.isBusy());
	mouse.release().frame(&slider);
	EXPECT_TRUE(recorder.values.empty());
}

// hasChanged answers true in every frame of a horizontal glide, then once for the change itself;
// during the glide the value follows the block.
TEST_F(UISliderTest, DuringAGlideTheValueFollowsTheBlockAndCountsAsChanged) {
	slider.setValue(100, true, false);
	float previous = 0;
	int glidingFrames = 0;
	for (int i = 0; i < 30 && slider.getBlockPos().x < 100; i++) {
		advance(1.0 / 60.0);
		mouse.frame(&slider);
		if (slider.getBlockPos().x == 100) break; // the glide is over
		EXPECT_TRUE(slider.hasChanged());
		EXPECT_GE(slider.getFloat(), previous);
		EXPECT_LE(slider.getFloat(), 100);
		previous = slider.getFloat();
		glidingFrames++;
	}
	EXPECT_GT(glidingFrames, 5);
	EXPECT_EQ(slider.getBlockPos().x, 100);
	EXPECT_NEAR(slider.getFloat(), 100, 1);
	EXPECT_TRUE(slider.hasChanged()); // once more, for the change itself
	EXPECT_FALSE(slider.hasChanged());
}

TEST_F(UISliderTest, AVerticalSliderHasItsMaximumAtTheTop) {
	CBaseUISlider vertical(10, 20, 20, 210, "vertical");
	vertical.setBlockSize(20, 10)->setBounds(0, 200)->setAnimated(false);
	vertical.setInitialValue(0);
	EXPECT_EQ(vertical.getBlockPos(), Vector2(0, 200));
	mouse.moveTo(20, 22).frame(&vertical);
	mouse.press().frame(&vertical);
	EXPECT_EQ(vertical.getFloat(), 200);
	mouse.moveTo(20, 130).frame(&vertical); // block centre 5 px down the block
	EXPECT_FLOAT_EQ(vertical.getFloat(), 95);
	mouse.release().frame(&vertical);
}

TEST_F(UISliderTest, InitialValuesPlaceTheBlockWithoutSideEffects) {
	slider.setInitialValue(150);
	EXPECT_EQ(slider.getBlockPos(), Vector2(150, 0));
	EXPECT_FALSE(slider.hasChanged());
	EXPECT_TRUE(recorder.values.empty());

	// Equal bounds: the maximum is the far end.
	slider.setBounds(5, 5)->setInitialValue(5);
	EXPECT_EQ(slider.getBlockPos().x, 200);
}

// A block as long as the track leaves no room to move: the drag reads the start of the track,
// never a division by zero. Equal bounds likewise give the percent 0.
TEST_F(UISliderTest, AZeroLengthTrackOrRangeNeverMakesTheValueNaN) {
	slider.setBlockSize(210, 20)->setAnimated(false);
	slider.setValue(100, false, false);
	mouse.moveTo(110, 30).frame(&slider);
	mouse.press().frame(&slider);
	mouse.moveTo(150, 30).frame(&slider);
	mouse.release().frame(&slider);
	EXPECT_EQ(slider.getFloat(), 0);

	slider.setAnimated(true)->setValue(100, true, false);
	advance(0.05);
	mouse.frame(&slider);
	EXPECT_FALSE(std::isnan(slider.getFloat()));

	CBaseUISlider flat(0, 0, 100, 20, "flat");
	flat.setBounds(3, 3)->setValue(3, false, false);
	EXPECT_EQ(flat.getPercent(), 0);
	EXPECT_EQ(flat.getBlockPos().x, 0);
}

TEST_F(UISliderTest, ASliderDeletedMidGlideLeavesNoAnimationBehind) {
	const int before = anim->getNumActiveAnimations();
	auto *gliding = new CBaseUISlider(0, 0, 210, 20, "gliding");
	gliding->setValue(1, true, false);
	EXPECT_EQ(anim->getNumActiveAnimations(), before + 1);
	delete gliding;
	EXPECT_EQ(anim->getNumActiveAnimations(), before);
	advance(0.1);
}

TEST_F(UISliderTest, ResizingReplacesTheBlockForTheNewTrack) {
	slider.setValue(100, false, false);
	slider.setSize(410, 40);
	EXPECT_EQ(slider.getBlockPos(), Vector2(200, 10));
	slider.setOrientation(false)->setSize(10, 420); // vertical now: the track runs down 420 - 20
	EXPECT_EQ(slider.getBlockPos(), Vector2(0, 200));
}

TEST_F(UISliderTest, DrawsBackgroundFrameTrackLineAndAShadedBlock) {
	slider.setValue(100, false, false);
	slider.draw(&g);
	EXPECT_EQ(g.calls, (std::vector<std::string>{
	                       "color ff000000", "fill 10 20 210 21", "color ffffffff", "rect 10 20 210 21",
	                       "line 15 31 215 31",
	                       "quad 110,20 121,20 121,32 110,32 ffffffff ffffffff fff1f1f1 fff1f1f1",
	                       "quad 110,31 121,31 121,41 110,41 ffe1e1e1 ffe1e1e1 ffffffff ffffffff",
	                   }));

	// A vertical slider draws its block down its own track: a quarter up from the bottom.
	g.clear();
	CBaseUISlider vertical(10, 20, 20, 210, "vertical");
	vertical.setBlockSize(20, 10)->setBounds(0, 200)->setInitialValue(50);
	vertical.setDrawFrame(false)->setDrawBackground(false);
	vertical.draw(&g);
	EXPECT_EQ(g.calls, (std::vector<std::string>{
	                       "color ffffffff", "line 20 25 20 225",
	                       "quad 10,170 31,170 31,177 10,177 ffffffff ffffffff fff1f1f1 fff1f1f1",
	                       "quad 10,176 31,176 31,181 10,181 ffe1e1e1 ffe1e1e1 ffffffff ffffffff",
	                   }));

	// The track line stays without the frame.
	g.clear();
	slider.setDrawFrame(false)->setDrawBackground(false);
	slider.draw(&g);
	EXPECT_EQ(g.named("line").size(), 1u);
	EXPECT_TRUE(g.named("rect").empty());
}
