// The on-screen overlay of the engine profiler.
//
// Placeholder until the overlay is built: it draws nothing and keeps the display-mode setting the
// engine's Ctrl+Tab key steps through.
#pragma once

#include "gui/CBaseUIElement.h"

class VisualProfiler : public CBaseUIElement {
public:
	VisualProfiler();
	~VisualProfiler() override = default;

	void draw(Graphics *g) override { (void)g; }

	// Step `vprof_display_mode` through its four pages.
	static void incrementDisplayMode();
	static void decrementDisplayMode();
};
