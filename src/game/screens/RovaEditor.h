// The editor's place among the screens: a back button and nothing else. Nothing in the program
// opens it; its back action returns to the main menu.
#pragma once

#include "screens/RovaScreenBackable.h"

class RovaEditor : public RovaScreenBackable {
public:
	explicit RovaEditor(Rova *app);

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onResolutionChange(Vector2 newResolution) override;
	void onBack() override;
};
