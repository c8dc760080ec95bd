// The user statistics screen.
// Stand-in until issue 51 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaUserStatsScreen : public RovaScreenBackable {
public:
	explicit RovaUserStatsScreen(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override {}
};
