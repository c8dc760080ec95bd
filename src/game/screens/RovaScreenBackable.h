// A screen the player leaves with Escape (or the pause key) or with the skinned back button in its
// bottom-left corner.
#pragma once

#include "screens/RovaScreen.h"

class RovaUIBackButton;

class RovaScreenBackable : public RovaScreen {
public:
	explicit RovaScreenBackable(Rova *app);
	~RovaScreenBackable() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onResolutionChange(Vector2 newResolution) override;

	// What leaving this screen means.
	virtual void onBack() = 0;
	// Lays the screen out; subclasses call the base version first.
	virtual void updateLayout();

	RovaUIBackButton *getBackButton() const { return m_backButton; }

protected:
	// Owned; not a child of the container.
	RovaUIBackButton *m_backButton;
};
