// The editor screen.
// Stand-in until issue 51 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaEditor : public RovaScreenBackable {
public:
	explicit RovaEditor(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override {}
};
