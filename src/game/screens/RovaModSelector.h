// The mod selector: the overlay on which the player chooses the mods of the next play.
//
// A 6 x 3 grid of mod cells, the score-multiplier label, the score-submission warning and the
// buttons "1. Reset All Mods" and "2. Close". The cells are the editing state; every change is
// written as text into `rova_mods`, which `Rova::updateMods` turns into the game's mod flags. The
// legacy mask translation (getModFlags, enableModsFromFlags) serves the server protocol.
//
// Outside play the screen appears at once in the middle of the screen; during a play the grid
// takes the bottom of the screen and slides up. The override rows and the experimental panel are
// owned members outside the child list, updated, laid out and drawn by the screen itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "screens/RovaScreen.h"
#include "screens/RovaUIModSelectorModButton.h"

class CBaseUICheckbox;
class CBaseUILabel;
class CBaseUIScrollView;
class CBaseUISlider;
class ConVar;
class RovaModSelectorOverrideSliderDescButton;
class RovaModSelectorOverrideSliderLockButton;
class RovaSkin;
class RovaUIButton;
class RovaUICheckbox;

class RovaModSelector : public RovaScreen {
public:
	// One difficulty override row: an optional lock, the button showing its name, the slider and
	// the label with the current value. The widgets belong to the override container.
	struct OverrideSlider {
		RovaModSelectorOverrideSliderLockButton *lock = nullptr;
		RovaModSelectorOverrideSliderDescButton *desc = nullptr;
		CBaseUISlider *slider = nullptr;
		// Its element name is the row's short name ("CS:"); its text is rebuilt.
		CBaseUILabel *label = nullptr;
		ConVar *cvar = nullptr;
		ConVar *lockCvar = nullptr;
	};

	explicit RovaModSelector(Rova *app);
	~RovaModSelector() override;

	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	CBaseUIContainer *setVisible(bool visible) override;
	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	bool isMouseInside() override;
	void onResolutionChange(Vector2 newResolution) override;

	// Every cell's states and availability; with the argument each state starts as the game's
	// matching mod flag says.
	void updateButtons(bool takeStatesFromRova = false);
	void updateLayout();
	void updateExperimentalLayout();
	// The experimental checkboxes from their settings, without firing their callbacks.
	void updateExperimentalButtons();
	void updateScoreMultiplierLabelText();
	// Colours and texts of every override row.
	void updateOverrideSliderLabels();
	// The value label's text of a row: its short name and the value the selected difficulty has
	// with the current mods and speed ("a -> b" while overriding).
	EngineString getOverrideSliderLabelText(const OverrideSlider &row, bool overrideActive) const;
	// Writes `rova_mods` from the cells that are on and applies it.
	void updateModsConVar();

	void resetMods();
	void onResetAllModsClicked();
	void onCloseClicked();

	// The legacy mod mask of the cells that are on, and the cells switched on from a mask.
	uint32_t getModFlags() const;
	void enableModsFromFlags(uint32_t flags);

	// The song browser's play start: auto goes on unless it is; and its key toggles auto.
	void enableAuto();
	void toggleAuto();

	bool isCSOverrideSliderActive();
	bool isMouseInScrollView();
	// Set by the application's toggle: the selector then ignores its toggle key until released.
	void setWaitForF1KeyUp(bool waitForF1KeyUp) { m_bWaitForF1KeyUp = waitForF1KeyUp; }

	// The cell at (x, y) of the grid, null outside it.
	RovaUIModSelectorModButton *getModButton(int x, int y) const;
	const std::vector<RovaUIModSelectorModButton *> &getModButtons() const { return m_modButtons; }
	RovaUIModSelectorModButton *getModButtonDoubletime() const { return m_modButtonDoubletime; }
	RovaUIModSelectorModButton *getModButtonHalftime() const { return m_modButtonHalftime; }
	CBaseUILabel *getWarningLabel() const { return m_warningLabel; }
	CBaseUILabel *getScoreMultiplierLabel() const { return m_scoreMultiplierLabel; }
	RovaUIButton *getResetButton() const { return m_resetButton; }
	RovaUIButton *getCloseButton() const { return m_closeButton; }
	CBaseUIContainer *getOverrideContainer() const { return m_overrideContainer; }
	CBaseUIScrollView *getExperimentalView() const { return m_experimentalView; }
	const std::vector<OverrideSlider> &getOverrideSliders() const { return m_overrideSliders; }
	const std::vector<std::pair<CBaseUIElement *, ConVar *>> &getExperimentalElements() const { return m_experimentalElements; }
	bool isExperimentalPanelOut() const { return m_bPanelOut; }
	float getPanelAnimation() const { return m_fPanelAnim; }
	bool isAltHintShown() const { return m_bShowAltHint; }
	float getSlideAnimation() const { return m_fSlideAnim; }

	bool m_bWaitForF1KeyUp = false;

private:
	using ImageField = RovaSkinImage *RovaSkin::*;

	RovaUIModSelectorModButton *setModButtonOnGrid(int x, int y, int state, bool initialOn, const char *modName,
	                                               const char *tooltip, ImageField image);
	RovaUIButton *addActionButton(const char *text);

	// The five override rows and the experimental panel, built once by the constructor.
	void buildOverrideSliders();
	void buildExperimentalPanel();
	OverrideSlider addOverrideSlider(const EngineString &labelText, const EngineString &valueLabelText, ConVar *cvar, float min,
	                                 float max, const EngineString &tooltip, ConVar *lockCvar);
	void onOverrideSliderChange(CBaseUISlider *slider);
	void onOverrideSliderLockChange(CBaseUICheckbox *checkbox);
	void onOverrideARDescClicked();
	void onOverrideODDescClicked();

	CBaseUILabel *addExperimentalLabel(const EngineString &text);
	RovaUICheckbox *addExperimentalCheckbox(const EngineString &text, const EngineString &tooltip, ConVar *cvar);
	void onCheckboxChange(CBaseUICheckbox *checkbox);
	bool isAnyExperimentalModChecked() const;
	void close();
	bool isInRoom() const;
	void drawGridBackdrop(Graphics *g);

	float m_fSlideAnim = 0.0f;
	float m_fPanelAnim = 0.0f;
	bool m_bFadingOut = false;
	bool m_bPanelOut = false;

	CBaseUIContainer *m_overrideContainer = nullptr;
	CBaseUIScrollView *m_experimentalView = nullptr;
	std::vector<OverrideSlider> m_overrideSliders;
	CBaseUISlider *m_csSlider = nullptr, *m_arSlider = nullptr, *m_odSlider = nullptr, *m_hpSlider = nullptr,
	              *m_speedSlider = nullptr;
	CBaseUICheckbox *m_arLock = nullptr, *m_odLock = nullptr;
	bool m_bCSChanged = false, m_bSpeedChanged = false, m_bHPChanged = false;
	bool m_bShowAltHint = true;
	std::vector<std::pair<CBaseUIElement *, ConVar *>> m_experimentalElements;
	RovaUICheckbox *m_randomCheckbox = nullptr;

	static constexpr int GRID_COLUMNS = 6;
	static constexpr int GRID_ROWS = 3;
	std::vector<RovaUIModSelectorModButton *> m_modButtons;
	RovaUIModSelectorModButton *m_modButtonEasy = nullptr, *m_modButtonNofail = nullptr, *m_modButtonHalftime = nullptr,
	                           *m_modButtonHardrock = nullptr, *m_modButtonSuddendeath = nullptr,
	                           *m_modButtonDoubletime = nullptr, *m_modButtonHidden = nullptr, *m_modButtonFlashlight = nullptr,
	                           *m_modButtonTD = nullptr, *m_modButtonRelax = nullptr, *m_modButtonAutopilot = nullptr,
	                           *m_modButtonSpunout = nullptr, *m_modButtonAuto = nullptr, *m_modButtonScoreV2 = nullptr;

	CBaseUILabel *m_warningLabel = nullptr;
	CBaseUILabel *m_scoreMultiplierLabel = nullptr;
	std::vector<RovaUIButton *> m_actionButtons;
	RovaUIButton *m_resetButton = nullptr;
	RovaUIButton *m_closeButton = nullptr;

	ConVar *m_drainTypeCvar = nullptr;
	ConVar *m_touchDeviceCvar = nullptr;
};
