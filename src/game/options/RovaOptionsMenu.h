// The settings screen: a category bar beside one long scrolling list of rows, one row per
// setting, filtered by what the player types.
//
// The rows come from the settings catalogue (RovaOptionsCatalogue.h) and are kept by value in
// `entries`, in screen order; the layout places the rows whose show condition holds and that the
// search leaves visible. Each widget reports its change through a callback that finds its row by
// the widget, stores the value in the row's setting and refreshes its label and reset button.
#pragma once

#include "EngineString.h"
#include "gui/CBaseUIButton.h"
#include "gui/CBaseUIElement.h"
#include "screens/RovaScreenBackable.h"
#include "ui/RovaNotificationOverlay.h"

#include <vector>

class ConVar;
class CBaseUICheckbox;
class CBaseUILabel;
class CBaseUIScrollView;
class CBaseUISlider;
class CBaseUITextbox;
class RovaOptionsMenuKeyBindButton;
class RovaOptionsMenuSliderPreviewElement;
class RovaUIButton;
class RovaUICheckbox;
class RovaUIContextMenu;
class RovaUISearchOverlay;
class RovaUISlider;

// The button at a row's left edge that puts the row's setting back to its default. Enabled while
// the value differs from the default; it fades in and out over 0.15 s.
class RovaOptionsMenuResetButton : public CBaseUIButton {
public:
	RovaOptionsMenuResetButton(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name,
	                           EngineString text);
	~RovaOptionsMenuResetButton() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onEnabled() override;
	void onDisabled() override;

	float getFadeAnimation() const { return m_fFadeAnimation; }

private:
	Rova *m_rova;
	float m_fFadeAnimation = 1.0f;
};

// One of the icons of the category bar; a click scrolls the list to its section title.
class RovaOptionsMenuCategoryButton : public CBaseUIButton {
public:
	RovaOptionsMenuCategoryButton(CBaseUIElement *section, float xPos, float yPos, float xSize, float ySize,
	                              EngineString name, EngineString text);

	void drawText(Graphics *g) override;

	CBaseUIElement *getSection() const { return m_section; }
	bool isActiveCategory() const { return m_bActive; }
	void setActiveCategory(bool active) { m_bActive = active; }

private:
	CBaseUIElement *m_section;
	bool m_bActive = false;
};

class RovaOptionsMenu : public RovaScreenBackable, public RovaNotificationOverlayKeyListener {
public:
	enum ENTRY_KIND {
		ENTRY_KIND_SPACER = 0,
		ENTRY_KIND_SECTION = 1,
		ENTRY_KIND_SUBSECTION = 2,
		ENTRY_KIND_LABEL = 3,
		ENTRY_KIND_BUTTON = 4,
		ENTRY_KIND_BINDING = 5,
		ENTRY_KIND_CHECKBOX = 6,
		ENTRY_KIND_SLIDER = 7,
		ENTRY_KIND_TEXTBOX = 8,
		ENTRY_KIND_PREVIEW = 9,
	};

	enum SHOW_CONDITION {
		SHOW_ALWAYS = 0,
		SHOW_IF_ASIO = 1,
		SHOW_IF_WASAPI = 2,
		SHOW_IF_SUBMISSION_OPTIONAL = 3,
	};

	struct OptionsEntry {
		RovaOptionsMenuResetButton *resetButton = nullptr;
		std::vector<CBaseUIElement *> elements;
		ConVar *cvar = nullptr;
		int kind = -1;
		float labelWidth = 0.0f;
		float relSizeDPI = 96.0f;
		int showCondition = SHOW_ALWAYS;
		bool allowOverscale = false;
		bool allowUnderscale = false;
		EngineString searchTags;
	};

	explicit RovaOptionsMenu(Rova *app);
	~RovaOptionsMenu() override;

	void draw(Graphics *g) override;
	void update(bool *propagateClicks) override;
	void onKeyDown(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;
	CBaseUIContainer *setVisible(bool visible) override;
	bool isBusy() override;
	bool isMouseInside() override;
	void onResolutionChange(Vector2 newResolution) override;
	void onBack() override;
	void updateLayout() override;

	// A key captured by the notification overlay for the binding being changed.
	void onKey(KeyboardEvent &e) override;

	// Opens the online settings for the player to log in.
	void askForLoginDetails();
	void setUsername(const EngineString &name);

	// Writes the user configuration file rova.cfg in "./cfg/" (RovaOptionsMenuSave.cpp).
	void save();

	// What save() needs from the rows: the settings they are bound to, in row order, the
	// Fullscreen checkbox, and the text boxes that otherwise apply only on Enter.
	std::vector<ConVar *> getManagedConVars() const;
	bool isFullscreenChecked() const;
	void applyPendingTextBoxes();

	// Set when the menu was opened from the main menu and must return there when it closes.
	bool shouldReturnToMainMenu() const { return m_bReturnToMainMenu; }
	void setReturnToMainMenu(bool returnToMainMenu) { m_bReturnToMainMenu = returnToMainMenu; }

	void setVisibleInternal(bool visible, bool fromOnBack);
	void onSearchUpdate();
	void onCategoryClicked(CBaseUIButton *button);

	// What the layout, the tests and the benchmark look at.
	const std::vector<OptionsEntry> &getEntries() const { return entries; }
	const std::vector<RovaOptionsMenuCategoryButton *> &getCategoryButtons() const { return categoryButtons; }
	CBaseUIScrollView *getOptionsPanel() const { return options; }
	RovaOptionsMenuSliderPreviewElement *getSliderPreviewElement() const { return sliderPreviewElement; }
	CBaseUIScrollView *getCategoryBar() const { return categories; }
	RovaUIContextMenu *getContextMenu() const { return contextMenu; }
	const EngineString &getSearchString() const { return searchString; }
	float getAnimation() const { return animation; }
	bool didLayoutOverflow() const { return layoutOverflowed; }
	// Whether the last layout placed this row.
	bool isEntryShown(size_t index) const { return index < entryShown.size() && entryShown[index]; }
	CBaseUITextbox *getNameTextbox() const { return nameTextbox; }
	CBaseUITextbox *getPasswordTextbox() const { return passwordTextbox; }
	CBaseUITextbox *getServerTextbox() const { return serverTextbox; }
	RovaUIButton *getLogInButton() const { return logInButton; }
	CBaseUISlider *getSliderQualitySlider() const { return sliderQualitySlider; }
	CBaseUILabel *getOnlineSectionLabel() const { return onlineSectionLabel; }

	// Row callbacks, reached through the widgets.
	void onCheckboxChange(CBaseUICheckbox *checkbox);
	void onFullscreenChange(CBaseUICheckbox *checkbox);
	void onBorderlessWindowedChange(CBaseUICheckbox *checkbox);
	void onDPIScalingChange(CBaseUICheckbox *checkbox);
	void onHighQualitySlidersCheckboxChange(CBaseUICheckbox *checkbox);
	void onNightcoreToggle(CBaseUICheckbox *checkbox);
	void onRawInputToWindowChange(CBaseUICheckbox *checkbox);
	void onSliderChange(CBaseUISlider *slider);
	void onSliderChangeFOV(CBaseUISlider *slider);
	void onSliderChangeInt(CBaseUISlider *slider);
	void onSliderChangeIntMS(CBaseUISlider *slider);
	void onSliderChangePercent(CBaseUISlider *slider);
	void onSliderChangeSliderQuality(CBaseUISlider *slider);
	void onSliderChangeLetterboxingOffset(CBaseUISlider *slider);
	void onSliderChangeUIScale(CBaseUISlider *slider);
	void onResetUpdate(CBaseUIButton *button);
	void onResetClicked(CBaseUIButton *button);
	void onResetAllSettingsClicked(CBaseUIButton *button);
	void onResetAllKeyBindingsClicked(CBaseUIButton *button);
	// The resolution list in the context menu, and what a pick does: resize the window, or set the
	// render resolution in fullscreen.
	void onResolutionSelect();
	// The output device list; a pick switches by name. The device row's reset button stands while
	// the current device is not the default one, and returns to it.
	// The skin list of the skins folder, and what a pick does; opening that folder; a reload when
	// the skin's own hitsounds are switched.
	void onSkinSelect();
	void onSkinSelected(EngineString text, int id);
	void onSkinFolderOpen();
	void onUseSkinHitsoundsChange(CBaseUICheckbox *checkbox);
	void onOutputDeviceSelect();
	void onOutputDeviceSelected(EngineString text, int id);
	void setOutputDeviceLabel(const EngineString &name);
	void onOutputDeviceChange();
	void onOutputDeviceResetClicked();
	void onOutputDeviceRestart();
	// The output drivers' buffer rows: the label follows the slider, the setting its release.
	void onWASAPIBufferChange(CBaseUISlider *slider);
	void onWASAPIPeriodChange(CBaseUISlider *slider);
	void onASIOBufferChange(CBaseUISlider *slider);
	void onASIOSettingsClicked();
	void onResolutionSelected(EngineString text, int id);
	void onKeyBindingButtonPressed(CBaseUIButton *button);
	void onKeyUnbindButtonPressed(CBaseUIButton *button);
	void onNotelockSelect();
	void onNotelockSelected(EngineString text, int id);
	void onNotelockResetClicked();
	void onHPDrainSelect();
	void onHPDrainSelected(EngineString text, int id);
	void onHPDrainResetClicked();
	void onDownloadRovaClicked();
	void onManuallyManageBeatmapsClicked();
	void onLogInClicked();
	void onSkinReloadClicked();
	void onSkinRandomClicked();
	void updateRovaFolder();
	void updateFprovaDPI();
	void updateFprovaCM360();
	void onHighQualitySlidersChange();
	void onSliderQualityChange(float quality);

private:
	// Builders: each appends one row and returns its main widget.
	void addSpacer();
	CBaseUILabel *addSection(const EngineString &text);
	CBaseUILabel *addSubSection(const EngineString &text, const EngineString &searchTags = "");
	CBaseUILabel *addLabel(const EngineString &text);
	RovaUIButton *addButton(const EngineString &text);
	OptionsEntry addButtonWithLabel(const EngineString &text, const EngineString &labelText, bool withResetButton);
	OptionsEntry addButtonPair(const EngineString &text1, const EngineString &text2);
	RovaOptionsMenuKeyBindButton *addKeyBindButton(const EngineString &text, ConVar *cvar);
	RovaUICheckbox *addCheckbox(const EngineString &text, const EngineString &tooltipText, ConVar *cvar);
	RovaUISlider *addSlider(const EngineString &text, float min, float max, ConVar *cvar, float labelWidth,
	                        bool allowOverscale, bool allowUnderscale);
	CBaseUITextbox *addTextbox(const EngineString &text, ConVar *cvar);
	CBaseUITextbox *addTextbox(const EngineString &text, const EngineString &labelText, ConVar *cvar);
	CBaseUIElement *addPreview(const EngineString &name);
	RovaOptionsMenuCategoryButton *addCategory(CBaseUIElement *section, wchar_t icon);

	void buildCatalogue();
	void addWidget(OptionsEntry &entry, CBaseUIElement *element);
	OptionsEntry *findEntry(const CBaseUIElement *element);
	OptionsEntry *findEntryByResetButton(const CBaseUIElement *button);
	bool isShown(const OptionsEntry &entry) const;
	bool entryMatches(const OptionsEntry &entry) const;
	void applySliderQualityRule();
	void finishSliderChange(CBaseUISlider *slider, const EngineString &labelText);
	void setRowLabel(CBaseUISlider *slider, const EngineString &text);
	void openLink(ConVar *address);
	void showPicker(CBaseUIButton *button, const std::vector<EngineString> &names, int first, int current,
	                bool notelock);
	void updatePickerRow(ConVar *cvar, const std::vector<EngineString> &names, CBaseUILabel *label,
	                     RovaOptionsMenuResetButton *reset);

	CBaseUIScrollView *categories = nullptr;
	CBaseUIScrollView *options = nullptr;
	RovaUIContextMenu *contextMenu = nullptr;
	RovaUISearchOverlay *search = nullptr;
	CBaseUILabel *spacer = nullptr;
	std::vector<RovaOptionsMenuCategoryButton *> categoryButtons;
	RovaOptionsMenuCategoryButton *fprovaCategoryButton = nullptr;
	std::vector<OptionsEntry> entries;
	std::vector<bool> entryShown;
	std::vector<EngineString> notelockTypes;
	std::vector<EngineString> hpDrainTypes;

	ConVar *sliderCurvePointsSeparation = nullptr;
	ConVar *letterboxingOffsetX = nullptr;
	ConVar *letterboxingOffsetY = nullptr;
	ConVar *modFprova = nullptr;
	ConVar *skinCvar = nullptr;
	ConVar *uiScaleCvar = nullptr;
	ConVar *notelockType = nullptr;
	ConVar *drainType = nullptr;
	ConVar *backgroundColorR = nullptr;
	ConVar *backgroundColorG = nullptr;
	ConVar *backgroundColorB = nullptr;

	CBaseUICheckbox *fullscreenCheckbox = nullptr;
	CBaseUISlider *backgroundDimSlider = nullptr;
	CBaseUISlider *backgroundBrightnessSlider = nullptr;
	std::vector<CBaseUISlider *> hudSliders;
	CBaseUISlider *playfieldBorderSizeSlider = nullptr;
	CBaseUISlider *cursorSizeSlider = nullptr;
	CBaseUISlider *sliderQualitySlider = nullptr;
	CBaseUISlider *letterboxingOffsetXSlider = nullptr;
	CBaseUISlider *letterboxingOffsetYSlider = nullptr;
	CBaseUISlider *uiScaleSlider = nullptr;
	RovaOptionsMenuSliderPreviewElement *sliderPreviewElement = nullptr;
	CBaseUILabel *skinLabel = nullptr;
	CBaseUILabel *resolutionLabel = nullptr;
	RovaOptionsMenuResetButton *outputDeviceResetButton = nullptr;
	CBaseUILabel *outputDeviceLabel = nullptr;
	CBaseUILabel *notelockSelectLabel = nullptr;
	CBaseUILabel *hpDrainSelectLabel = nullptr;
	RovaOptionsMenuResetButton *notelockSelectResetButton = nullptr;
	RovaOptionsMenuResetButton *hpDrainSelectResetButton = nullptr;
	CBaseUITextbox *rovaFolderTextbox = nullptr;
	CBaseUITextbox *dpiTextbox = nullptr;
	CBaseUITextbox *cm360Textbox = nullptr;
	CBaseUITextbox *serverTextbox = nullptr;
	CBaseUITextbox *nameTextbox = nullptr;
	CBaseUITextbox *passwordTextbox = nullptr;
	CBaseUICheckbox *submitScoresCheckbox = nullptr;
	RovaUIButton *logInButton = nullptr;
	CBaseUILabel *onlineSectionLabel = nullptr;

	float animation = 0.0f;
	ConVar *waitingKey = nullptr;
	EngineString searchString;
	float searchPrevUpdateTime = 0.0f;
	float skinFolderErrorTime = 0.0f;
	int resetAllKeyBindingsClicks = 0;
	int resetAllSettingsClicks = 0;
	bool letterboxingOffsetUpdateScheduled = false;
	bool uiScaleChangeScheduled = false;
	bool asioBufferChangeScheduled = false;
	bool wasapiBufferChangeScheduled = false;
	bool wasapiPeriodChangeScheduled = false;
	CBaseUISlider *asioBufferSizeSlider = nullptr;
	CBaseUISlider *wasapiBufferSizeSlider = nullptr;
	CBaseUISlider *wasapiPeriodSizeSlider = nullptr;
	RovaOptionsMenuResetButton *asioBufferSizeResetButton = nullptr;
	RovaOptionsMenuResetButton *wasapiBufferSizeResetButton = nullptr;
	RovaOptionsMenuResetButton *wasapiPeriodSizeResetButton = nullptr;
	bool uiScaleRescaleScheduled = false;
	bool dpiScalingRescaleScheduled = false;
	RovaOptionsMenuResetButton *letterboxingOffsetResetButton = nullptr;
	RovaOptionsMenuResetButton *uiScaleResetButton = nullptr;
	bool updatingLayout = false;
	bool layoutOverflowed = false;
	bool m_bReturnToMainMenu = false;
};
