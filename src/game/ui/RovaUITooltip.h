// The tooltip of a themed button or checkbox: its lines and the rule for when it shows.
//
// A hovered widget with lines refills the tooltip overlay in every frame of its update, except in
// the frame right after another element stole its focus, so a tooltip never flashes up for a
// widget that just lost the input.
#pragma once

#include <vector>

#include "EngineString.h"

class Rova;

class RovaUITooltip {
public:
	// The lines become the text split at "\n", replacing the old ones.
	void setText(const EngineString &text) { m_lines = text.split("\n"); }
	// After the widget's own update, in every frame in which it is visible.
	void afterUpdate(Rova *app, bool hovered);
	void onFocusStolen() { m_bFocusStolenDelay = true; }

private:
	std::vector<EngineString> m_lines;
	bool m_bFocusStolenDelay = false;
};
