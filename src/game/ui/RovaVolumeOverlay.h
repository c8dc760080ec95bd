// The volume overlay: master, music and effects volume, shown while the volume keys are used.
// Stand-in until issue 25 builds it: a hidden screen that does nothing.
#pragma once

#include "screens/RovaScreen.h"

class RovaVolumeOverlay : public RovaScreen {
public:
	explicit RovaVolumeOverlay(Rova *app) : RovaScreen(app) {}

	// Re-applies the effects volume to the current skin's sounds; nothing in the stand-in.
	void updateEffectVolume() {}
};
