// The user statistics screen.
// Stand-in until issue 51 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaUISongBrowserScoreButton;

class RovaUserStatsScreen : public RovaScreenBackable {
public:
	explicit RovaUserStatsScreen(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override {}

	// A top-ranks row's menu choice (id 2: its score was deleted, the list is to be rebuilt).
	void onScoreContextMenu(RovaUISongBrowserScoreButton *button, int id) {
		(void)button;
		(void)id;
	}
};
