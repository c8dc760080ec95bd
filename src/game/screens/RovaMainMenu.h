// The main menu: the hub screen the game starts on, with its menu music.
// Stand-in until issue 45 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaMainMenu : public RovaScreen {
public:
	explicit RovaMainMenu(Rova *app) : RovaScreen(app) {}
	// Picks the menu music.
	void selectRandomBeatmap() {}
};
