// The tooltip overlay: the hover text of the widget under the cursor, drawn above every screen.
// Stand-in until issue 25 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaTooltipOverlay : public RovaScreen {
public:
	explicit RovaTooltipOverlay(Rova *app) : RovaScreen(app) {}

	// A hovered widget fills the tooltip in every frame: begin, its lines, end.
	void begin() {}
	void addLine(const EngineString &text) { (void)text; }
	void end() {}
};
