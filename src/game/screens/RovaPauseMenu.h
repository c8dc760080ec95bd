// The pause menu shown over a paused or failed play.
// Stand-in until issue 48 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaPauseMenu : public RovaScreen {
public:
	explicit RovaPauseMenu(Rova *app) : RovaScreen(app) {}
};
