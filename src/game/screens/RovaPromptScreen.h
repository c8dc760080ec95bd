// The text prompt that takes the keyboard for one line of input.
// Stand-in until issue 48 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaPromptScreen : public RovaScreen {
public:
	explicit RovaPromptScreen(Rova *app) : RovaScreen(app) {}
};
