// The pause menu shown over a paused or failed play.
//
// It dims the play, shows the skin's pause overlay (the fail background after a fail) and three
// image buttons stacked in the middle of the screen: continue (not after a fail), retry and back.
// The mouse, the two game click keys, Up/Down and Enter work it; two bouncing arrows mark the
// keyboard selection. A button's action hides the menu in the next update, so the frame of the
// click completes first. Everything fades in and out over `rova_pause_anim_duration`.
#pragma once

#include <vector>

#include "screens/RovaScreen.h"
#include "ui/RovaUIPauseMenuButton.h"

class RovaPauseMenu : public RovaScreen {
public:
	explicit RovaPauseMenu(Rova *app);
	// The fade and arrow animations must not be written into a freed menu.
	~RovaPauseMenu() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;

	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	CBaseUIContainer *setVisible(bool visible) override;
	void onResolutionChange(Vector2 newResolution) override;

	RovaUIPauseMenuButton *addButton(RovaUIPauseMenuButton::ImageSource getImage);

	void onContinueClicked();
	void onRetryClicked();
	void onBackClicked();

	// State a player sees: the buttons (continue, retry, back), the keyboard selection, whether
	// continue is offered, the fade (0 hidden .. 1 shown) and the arrows.
	const std::vector<RovaUIPauseMenuButton *> &getButtons() const { return m_buttons; }
	RovaUIPauseMenuButton *getSelectedButton() const { return m_selectedButton; }
	bool isContinueEnabled() const { return m_bContinueEnabled; }
	float getFadeAnim() const { return m_fFadeAnim; }
	float getArrowAlpha() const { return m_fArrowAlpha; }
	Vector2 getArrowPos() const { return Vector2(m_fArrowX, m_fArrowY); }

private:
	void updateLayout();
	void onSelectionChange();
	// Plays the sound, does nothing while the fade runs; false when the action must not go on.
	bool beginAction(bool isContinue);
	void endAction();
	void selectNext(bool down);

	bool m_bVisibilityChangePending = false;
	bool m_bPendingVisible = false;
	std::vector<RovaUIPauseMenuButton *> m_buttons;  // owned by the container
	RovaUIPauseMenuButton *m_selectedButton = nullptr;
	float m_fArrowStartTime = 0.0f;
	float m_fArrowAlpha = 0.0f;
	float m_fArrowX = 0.0f;
	float m_fArrowY = 0.0f;
	bool m_bInitialSelection = true;
	bool m_bContinueEnabled = true;
	bool m_bLeftClickHeld = false;
	bool m_bRightClickHeld = false;
	float m_fFadeAnim = 0.0f;
};
