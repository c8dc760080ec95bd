// The settings screen.
// Stand-in until issue 53 builds it: a hidden screen; saving the user configuration comes with the
// configuration writer (issue 55).
#pragma once

#include "screens/RovaScreenBackable.h"
#include "ui/RovaNotificationOverlay.h"

#include <vector>

class ConVar;

class RovaOptionsMenu : public RovaScreenBackable, public RovaNotificationOverlayKeyListener {
public:
	explicit RovaOptionsMenu(Rova *app) : RovaScreenBackable(app) {}

	void onBack() override { save(); }
	void onKey(KeyboardEvent &e) override { (void)e; }

	// Opens the online settings for the player to log in.
	void askForLoginDetails() {}

	// Writes the user configuration file rova.cfg in "./cfg/" (RovaOptionsMenuSave.cpp).
	void save();

	// What save() needs from the rows: the settings they are bound to, in row order, the
	// Fullscreen checkbox, and the text boxes that otherwise apply only on Enter.
	std::vector<ConVar *> getManagedConVars() const { return {}; }
	bool isFullscreenChecked() const;
	void applyPendingTextBoxes() {}

	// Set when the menu was opened from the main menu and must return there when it closes.
	bool shouldReturnToMainMenu() const { return m_bFullscreen; }
	void setReturnToMainMenu(bool returnToMainMenu) { m_bFullscreen = returnToMainMenu; }

private:
	bool m_bFullscreen = false;
};
