// The mod selector: the mod grid, the difficulty override sliders and the experimental mods.
// Stand-in until issue 46 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaModSelector : public RovaScreen {
public:
	explicit RovaModSelector(Rova *app) : RovaScreen(app) {}
	bool isCSOverrideSliderActive() { return false; }
	bool isMouseInScrollView() { return false; }
	// Set by the application's toggle: the selector then ignores its toggle key until released.
	void setWaitForF1KeyUp(bool waitForF1KeyUp) { m_bWaitForF1KeyUp = waitForF1KeyUp; }

	bool m_bWaitForF1KeyUp = false;
};
