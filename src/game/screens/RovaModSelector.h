// The mod selector: the mod grid, the difficulty override sliders and the experimental mods.
// Stand-in until issue 46 builds it: a hidden screen that does nothing but hold the two speed
// buttons the application drives.
#pragma once

#include <memory>

#include "screens/RovaScreen.h"
#include "screens/RovaUIModSelectorModButton.h"

class RovaModSelector : public RovaScreen {
public:
	explicit RovaModSelector(Rova *app) : RovaScreen(app) {}
	bool isCSOverrideSliderActive() { return false; }
	bool isMouseInScrollView() { return false; }
	// Set by the application's toggle: the selector then ignores its toggle key until released.
	void setWaitForF1KeyUp(bool waitForF1KeyUp) { m_bWaitForF1KeyUp = waitForF1KeyUp; }

	// The speed buttons: double time with its nightcore variant, half time with its daycore variant.
	RovaUIModSelectorModButton *getModButtonDoubletime() const { return m_modButtonDoubletime.get(); }
	RovaUIModSelectorModButton *getModButtonHalftime() const { return m_modButtonHalftime.get(); }

	bool m_bWaitForF1KeyUp = false;

private:
	std::unique_ptr<RovaUIModSelectorModButton> m_modButtonDoubletime =
	    std::make_unique<RovaUIModSelectorModButton>(std::vector<EngineString>{"dt", "nc"});
	std::unique_ptr<RovaUIModSelectorModButton> m_modButtonHalftime =
	    std::make_unique<RovaUIModSelectorModButton>(std::vector<EngineString>{"ht", "dc"});
};
