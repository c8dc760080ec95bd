// The changelog screen.
// Stand-in until issue 51 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaChangelog : public RovaScreenBackable {
public:
	explicit RovaChangelog(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override {}
};
