// The user menu that opens on a player's name.
// Stand-in until issue 58 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaUIUserContextMenuScreen : public RovaScreen {
public:
	explicit RovaUIUserContextMenuScreen(Rova *app) : RovaScreen(app) {}
};
