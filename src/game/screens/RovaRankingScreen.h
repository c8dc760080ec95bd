// The ranking screen: the result of a play or of a stored score.
// Stand-in until issue 49 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaRankingScreen : public RovaScreenBackable {
public:
	explicit RovaRankingScreen(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override {}
};
