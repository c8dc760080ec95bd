// The settings screen: construction from the catalogue, the layout and search filter, showing and
// hiding, update, draw, keys, and the row callbacks.
#include "options/RovaOptionsMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUISlider.h"
#include "gui/CBaseUITextbox.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "Mouse.h"
#include "data/RovaGameRules.h"
#include "File.h"
#include "options/RovaOptionsMenuKeyBinding.h"
#include "options/RovaOptionsMenuSkinPreview.h"
#include "options/RovaOptionsMenuSliderPreview.h"
#include "options/RovaResolutionList.h"
#include "renderer/RenderTarget.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "options/RovaOptionsCatalogue.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaUISearchOverlay.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIBackButton.h"
#include "ui/RovaUIButton.h"
#include "ui/RovaUICheckbox.h"
#include "ui/RovaUIContextMenu.h"
#include "ui/RovaUISlider.h"

// The constructor attaches callbacks to this setting and to the slider quality below. They capture
// the menu, so the destructor replaces them with empty ones.
ConVar rova_options_high_quality_sliders("rova_options_high_quality_sliders", false, FCVAR_NONE);
ConVar rova_options_slider_preview_use_legacy_renderer(
    "rova_options_slider_preview_use_legacy_renderer", false, FCVAR_NONE,
    "apparently newer AMD drivers with old gpus are crashing here with the legacy renderer? was just me being "
    "lazy anyway, so now there is a vao render path as it should be");
ConVar rova_options_slider_quality("rova_options_slider_quality", 0.0f, FCVAR_NONE);
// The pages the two beatmap buttons of the General section open; empty opens nothing.
ConVar rova_options_download_page_url("rova_options_download_page_url", "", FCVAR_NONE,
                                      "page opened by \"Download rova! and get some beatmaps!\"");
ConVar rova_options_beatmap_guide_url("rova_options_beatmap_guide_url", "", FCVAR_NONE,
                                      "page opened by \"Manually manage beatmap files?\"");

namespace {

using RovaOptionsCatalogue::K;
using RovaOptionsCatalogue::P;

constexpr const char *KEYBOARD_TAGS = "keyboard keys key bindings binds keybinds keybindings";

// lround rounds halves away from zero, 2.5 to 3 and -2.5 to -3. A plain cast would truncate, so a
// slider product such as 28.999 would become 28 instead of 29.
int roundHalfAway(float v) { return static_cast<int>(std::lround(v)); }

// Case-insensitive substring test of UTF-8 bytes, ASCII letters folded; needle already lowered.
bool containsFolded(const char *haystack, const std::string &needle) {
	// Tested before the needle's length, so a widget without a name does not match even an empty
	// needle.
	if (haystack == nullptr || *haystack == '\0') return false;
	const size_t n = needle.size();
	const size_t h = std::strlen(haystack);
	if (n == 0 || n > h) return n == 0;
	// Tries each start from 0 to h - n, which keeps haystack[i + k] inside the text. For "rate" in
	// "Frame Rate" the starts run from 0 to 6, and the last one matches after 'R' is folded to
	// 'r'.
	for (size_t i = 0; i + n <= h; i++) {
		size_t k = 0;
		while (k < n) {
			char c = haystack[i + k];
			if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
			if (c != needle[k]) break;
			k++;
		}
		if (k == n) return true;
	}
	return false;
}

// Must fold exactly as containsFolded() does, or a typed capital could never match. Bytes of
// multi-byte UTF-8 characters are left as they are, so accented letters compare case-sensitively.
std::string foldedNeedle(const EngineString &text) {
	std::string s = text.toUtf8();
	for (char &c : s)
		if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
	return s;
}

// An os of 1 passes all the platform values. An os of 2 passes WIN_OR_LINUX, and
// WIN_OR_CURSOR_CONTROL only when the cursor can be controlled. With another os just the rows
// marked ANY are built.
bool platformBuilds(P platform, int os, bool cursorControl) {
	switch (platform) {
		case P::ANY: return true;
		case P::WIN_ONLY: return os == 1;
		case P::WIN_OR_LINUX: return os == 1 || os == 2;
		case P::WIN_OR_CURSOR_CONTROL: return os == 1 || (os == 2 && cursorControl);
	}
	return false;
}

void setTooltipLines(RovaUICheckbox *checkbox, const EngineString &text) {
	if (checkbox != nullptr && text.length() > 0) checkbox->setTooltipText(text);
}

} // namespace

// ---- reset and category buttons -----------------------------------------------------------------

RovaOptionsMenuResetButton::RovaOptionsMenuResetButton(Rova *app, float xPos, float yPos, float xSize, float ySize,
                                                       EngineString name, EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_rova(app) {}

// The animation handler works on the address of the fade field, so a running fade must be removed
// before the field goes away.
RovaOptionsMenuResetButton::~RovaOptionsMenuResetButton() {
	if (anim != nullptr) anim->deleteExistingAnimation(&m_fFadeAnimation);
}

void RovaOptionsMenuResetButton::draw(Graphics *g) {
	// The opacity decides, not the enabled state, so a button that was just disabled stays visible
	// until its fade has finished.
	if (!m_bVisible || m_fFadeAnimation <= 0.0f) return;
	const int alpha = std::clamp(static_cast<int>(m_fFadeAnimation * 255.0f), 0, 255);
	const int x = static_cast<int>(m_vPos.x);
	const int y = static_cast<int>(m_vPos.y);
	const int h = static_cast<int>(m_vSize.y);
	const Color left = COLOR(alpha, 255, 211, 50);
	// The gradient runs 1.25 times the button's width before it is fully transparent, 43 pixels
	// for a button 35 wide. The clickable area keeps the button's own size.
	g->fillGradient(x, y, static_cast<int>(1.25f * m_vSize.x), h, left, COLOR(0, 0, 0, 0), left, COLOR(0, 0, 0, 0));
	const int edge = static_cast<int>(4.0f * Rova::getUIScale());
	g->fillGradient(x, y, edge, h, COLOR(alpha, 255, 233, 50), left, COLOR(alpha, 255, 233, 50), left);
}

void RovaOptionsMenuResetButton::update(bool *propagateClicks) {
	// A disabled button returns before the tooltip, so it says nothing even while it is still
	// fading out.
	if (!m_bVisible || !m_bEnabled) return;
	CBaseUIButton::update(propagateClicks);
	if (isMouseInside() && m_rova != nullptr && m_rova->getTooltipOverlay() != nullptr) {
		m_rova->getTooltipOverlay()->begin();
		m_rova->getTooltipOverlay()->addLine("Reset");
		m_rova->getTooltipOverlay()->end();
	}
}

void RovaOptionsMenuResetButton::onEnabled() {
	CBaseUIButton::onEnabled();
	// The time shrinks with the distance left, so a fade reversed halfway does not slow down: from
	// 0.4 it takes 0.6 * 0.15 = 0.09 seconds.
	if (anim != nullptr) anim->moveQuadOut(&m_fFadeAnimation, 1.0f, (1.0f - m_fFadeAnimation) * 0.15f, true);
}

void RovaOptionsMenuResetButton::onDisabled() {
	CBaseUIButton::onDisabled();
	// The mirror of onEnabled(): from 0.4 down to 0 it takes 0.4 * 0.15 = 0.06 seconds. Starting
	// at the current value avoids a jump when the state flips in mid-fade.
	if (anim != nullptr) anim->moveQuadOut(&m_fFadeAnimation, 0.0f, m_fFadeAnimation * 0.15f, true);
}

RovaOptionsMenuCategoryButton::RovaOptionsMenuCategoryButton(CBaseUIElement *section, float xPos, float yPos,
                                                             float xSize, float ySize, EngineString name,
                                                             EngineString text)
    : CBaseUIButton(xPos, yPos, xSize, ySize, std::move(name), std::move(text)), m_section(section) {}

void RovaOptionsMenuCategoryButton::drawText(Graphics *g) {
	if (m_font == nullptr || m_sText.length() == 0) return;
	// An icon larger than the button is cut off at the button's edges.
	g->pushClipRect(Rect(m_vPos.x, m_vPos.y, m_vSize.x, m_vSize.y));
	g->setColor(m_textColor);
	g->pushTransform();
	// Centres the text and truncates to whole pixels. A text 20 wide in a button 50 wide starts 15
	// pixels from the left edge.
	g->translate(static_cast<int>(m_vPos.x + m_vSize.x / 2.0f - m_fStringWidth / 2.0f),
	             static_cast<int>(m_vPos.y + m_vSize.y / 2.0f + m_fStringHeight / 2.0f));
	g->drawString(m_font, m_sText);
	g->popTransform();
	g->popClipRect();
}

// ---- construction ---------------------------------------------------------------------------------

RovaOptionsMenu::RovaOptionsMenu(Rova *app) : RovaScreenBackable(app) {
	// The settings used repeatedly are looked up once and kept as pointers. The code that uses
	// them still tests for null.
	sliderCurvePointsSeparation = convar->getConVarByName("rova_slider_curve_points_separation");
	letterboxingOffsetX = convar->getConVarByName("rova_letterboxing_offset_x");
	letterboxingOffsetY = convar->getConVarByName("rova_letterboxing_offset_y");
	modFprova = convar->getConVarByName("rova_mod_fprova");
	skinCvar = convar->getConVarByName("rova_skin");
	convar->getConVarByName("rova_skin_random");
	uiScaleCvar = convar->getConVarByName("rova_ui_scale");
	notelockType = convar->getConVarByName("rova_notelock_type");
	drainType = convar->getConVarByName("rova_drain_type");
	backgroundColorR = convar->getConVarByName("rova_background_color_r");
	backgroundColorG = convar->getConVarByName("rova_background_color_g");
	backgroundColorB = convar->getConVarByName("rova_background_color_b");

	rova_options_high_quality_sliders.setCallback(
	    ConVarChangeCallback([this](EngineString, EngineString) { onHighQualitySlidersChange(); }));
	// The new value arrives as text. strtof gives 0 for text that is not a number, which
	// onSliderQualityChange() turns into the widest point separation.
	rova_options_slider_quality.setCallback(ConVarChangeCallback(
	    [this](EngineString, EngineString newValue) { onSliderQualityChange(std::strtof(newValue.toUtf8(), nullptr)); }));

	// While a binding row waits for a key, the notification overlay hands the key to onKey(). The
	// destructor takes this registration back.
	if (app != nullptr && app->getNotificationOverlay() != nullptr) app->getNotificationOverlay()->setKeyListener(this);

	// The position in these lists is the value of the setting, so reordering the names would
	// change what a stored number means.
	notelockTypes = {"None", "Velto", "rova!stable (default)", "rova!zirra 2020"};
	// Index 0 gives the value 0 a label in updatePickerRow(). onHPDrainSelect() offers the names
	// from index 1, so "None" appears once in the picker.
	hpDrainTypes = {"None", "None", "rova!stable (default)", "rova!zirra 2020", "rova!zirra 2018"};

	if (getPos().x != -1.0f || getPos().y != 0.0f) setPos(-1.0f, 0.0f);

	options = new CBaseUIScrollView(0, -1, 0, 0, "");
	options->setDrawFrame(true)->setDrawBackground(true)->setBackgroundColor(0xdd000000)->setHorizontalScrolling(false);
	addBaseUIElement(options);
	categories = new CBaseUIScrollView(0, -1, 0, 0, "");
	categories->setDrawFrame(true)->setDrawBackground(true)->setBackgroundColor(0xff000000);
	categories->setHorizontalScrolling(false)->setVerticalScrolling(true)->setScrollResistance(30);
	addBaseUIElement(categories);
	// Built before the rows but not added to the list yet: it has to come after them in the
	// container, and updateLayout() adds it again after each refill.
	contextMenu = new RovaUIContextMenu(app, 50, 50, 150, 0, "", options);
	search = new RovaUISearchOverlay(0, 0, 0, 0, "");
	search->setOffsetRight(20);
	addBaseUIElement(search);
	// Stays outside the container until updateLayout() puts it below the last row, where it adds
	// 40 pixels of room at the end of the scroll range.
	spacer = new CBaseUILabel(0, 0, 1, 40, "", "");
	spacer->setDrawFrame(false)->setDrawBackground(false);

	buildCatalogue();

	options->getContainer()->addBaseUIElement(contextMenu);
	// Needs the quality slider's row, so it can run only after buildCatalogue(). It disables that
	// row at once when high quality sliders are off.
	applySliderQualityRule();
}

RovaOptionsMenu::~RovaOptionsMenu() {
	// Both settings outlive the menu. A change after this point would otherwise call into a
	// destroyed object.
	rova_options_high_quality_sliders.setCallback(ConVarChangeCallback());
	rova_options_slider_quality.setCallback(ConVarChangeCallback());
	if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
		m_rova->getNotificationOverlay()->setKeyListener(nullptr);
	// The layout hands only the shown rows to the list; every row widget belongs to the menu.
	options->getContainer()->empty();
	// Reset buttons are not part of an entry's elements, so they need their own delete. For rows
	// without one the pointer is null and the delete does nothing.
	for (OptionsEntry &entry : entries) {
		for (CBaseUIElement *element : entry.elements) delete element;
		delete entry.resetButton;
	}
	delete spacer;
	delete contextMenu;
}

// Registers the widget twice: in the entry, which is the owning record, and in the scroll list.
// Reset buttons do not pass through here; updateLayout() adds them when their row is shown.
void RovaOptionsMenu::addWidget(OptionsEntry &entry, CBaseUIElement *element) {
	entry.elements.push_back(element);
	options->getContainer()->addBaseUIElement(element);
}

// A spacer has no widgets. updateLayout() passes it through the row code without placing anything
// and just moves y down, by 5 + 25 = 30 pixels at scale 1.
void RovaOptionsMenu::addSpacer() {
	OptionsEntry entry;
	entry.kind = ENTRY_KIND_SPACER;
	entries.push_back(entry);
}

CBaseUILabel *RovaOptionsMenu::addSection(const EngineString &text) {
	// The text is passed twice, as name and as caption, because the search compares widget names
	// and not captions.
	auto *label = new CBaseUILabel(0, 0, options->getSize().x, 25, text, text);
	label->setDrawFrame(false)->setDrawBackground(false);
	if (m_rova != nullptr && m_rova->getTitleFont() != nullptr) label->setFont(m_rova->getTitleFont());
	label->setTextJustification(2)->setSizeToContent(0, 0);
	OptionsEntry entry;
	addWidget(entry, label);
	entry.kind = ENTRY_KIND_SECTION;
	// The entry is copied into the list, so each of its fields has to be set before this line.
	entries.push_back(entry);
	return label;
}

// The tags are extra words for the search. They are tested together with the title, so a query can
// reveal the subsection through a word that is not on screen.
CBaseUILabel *RovaOptionsMenu::addSubSection(const EngineString &text, const EngineString &searchTags) {
	auto *label = new CBaseUILabel(0, 0, options->getSize().x, 25, text, text);
	label->setDrawFrame(false)->setDrawBackground(false);
	if (m_rova != nullptr && m_rova->getSubTitleFont() != nullptr) label->setFont(m_rova->getSubTitleFont());
	label->setTextJustification(0)->setSizeToContent(0, 0);
	OptionsEntry entry;
	addWidget(entry, label);
	entry.kind = ENTRY_KIND_SUBSECTION;
	entry.searchTags = searchTags;
	entries.push_back(entry);
	return label;
}

CBaseUILabel *RovaOptionsMenu::addLabel(const EngineString &text) {
	auto *label = new CBaseUILabel(0, 0, options->getSize().x, 25, text, text);
	label->setDrawFrame(false)->setDrawBackground(false);
	label->setTextJustification(0)->setSizeToContent(0, 0);
	OptionsEntry entry;
	addWidget(entry, label);
	entry.kind = ENTRY_KIND_LABEL;
	entries.push_back(entry);
	return label;
}

RovaUIButton *RovaOptionsMenu::addButton(const EngineString &text) {
	auto *button = new RovaUIButton(m_rova, 0, 0, options->getSize().x, 50, text, text);
	button->setUseDefaultSkin();
	button->setColor(0xff0e94b5);
	OptionsEntry entry;
	addWidget(entry, button);
	entry.kind = ENTRY_KIND_BUTTON;
	entries.push_back(entry);
	return button;
}

RovaOptionsMenu::OptionsEntry RovaOptionsMenu::addButtonWithLabel(const EngineString &text,
                                                                  const EngineString &labelText,
                                                                  bool withResetButton) {
	OptionsEntry entry;
	auto *button = new RovaUIButton(m_rova, 0, 0, options->getSize().x, 50, text, text);
	button->setUseDefaultSkin();
	button->setColor(0xff0e94b5);
	addWidget(entry, button);
	auto *label = new CBaseUILabel(0, 0, options->getSize().x, 50, labelText, labelText);
	label->setDrawFrame(false)->setDrawBackground(false);
	addWidget(entry, label);
	// No callback is set here because the row has no setting of its own. onResetUpdate() leaves
	// such rows alone, so buildCatalogue() attaches the handler and the row's own code switches
	// the button.
	if (withResetButton) entry.resetButton = new RovaOptionsMenuResetButton(m_rova, 0, 0, 35, 50, "", "");
	entry.kind = ENTRY_KIND_BUTTON;
	entries.push_back(entry);
	// The caller gets a copy. Its widget pointers are the real ones, but a field changed in the
	// copy does not reach the entry in the list.
	return entry;
}

RovaOptionsMenu::OptionsEntry RovaOptionsMenu::addButtonPair(const EngineString &text1, const EngineString &text2) {
	OptionsEntry entry;
	// Pointers in the braces avoid a copy of both strings. The first text becomes element 0 and
	// the second element 1, which is the order buildCatalogue() relies on.
	for (const EngineString *text : {&text1, &text2}) {
		auto *button = new RovaUIButton(m_rova, 0, 0, options->getSize().x, 50, *text, *text);
		button->setUseDefaultSkin();
		button->setColor(0xff0e94b5);
		addWidget(entry, button);
	}
	entry.kind = ENTRY_KIND_BUTTON;
	entries.push_back(entry);
	return entry;
}

// The order of the three widgets is fixed: unbind button, bind button, key label. updateLayout()
// sizes them by position, and both buttons find the setting by searching the entries for
// themselves.
RovaOptionsMenuKeyBindButton *RovaOptionsMenu::addKeyBindButton(const EngineString &text, ConVar *cvar) {
	OptionsEntry entry;
	// The caption is empty but the name is the row's text, so the search and findEntry() treat
	// this button as part of the row.
	auto *unbind = new RovaUIButton(m_rova, 0, 0, options->getSize().x, 50, text, "");
	unbind->setTooltipText("Unbind");
	unbind->setColor(0x77ff0000);
	unbind->setUseDefaultSkin();
	unbind->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onKeyUnbindButtonPressed));
	addWidget(entry, unbind);
	auto *bind = new RovaOptionsMenuKeyBindButton(m_rova, 0, 0, options->getSize().x, 50, text, text);
	bind->setColor(0xff0e94b5);
	bind->setUseDefaultSkin();
	bind->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onKeyBindingButtonPressed));
	addWidget(entry, bind);
	auto *keyLabel = new RovaOptionsMenuKeyBindLabel(0, 0, options->getSize().x, 50, "", "", cvar, bind);
	keyLabel->setDrawFrame(false)->setDrawBackground(false);
	addWidget(entry, keyLabel);
	entry.cvar = cvar;
	entry.kind = ENTRY_KIND_BINDING;
	entries.push_back(entry);
	return bind;
}

RovaUICheckbox *RovaOptionsMenu::addCheckbox(const EngineString &text, const EngineString &tooltipText, ConVar *cvar) {
	OptionsEntry entry;
	auto *checkbox = new RovaUICheckbox(m_rova, 0, 0, options->getSize().x, 50, text, text);
	checkbox->setDrawFrame(false);
	checkbox->setDrawBackground(false);
	setTooltipLines(checkbox, tooltipText);
	// Without a setting the checkbox gets neither a callback nor a reset button. The fullscreen
	// row uses this, since its state comes from the window and not from a setting.
	if (cvar != nullptr) {
		// The value goes in before the callback is attached, so taking over the stored state
		// cannot write it back.
		checkbox->setChecked(cvar->getBool(), false);
		checkbox->setChangeCallback(CheckboxChangeCallback(this, &RovaOptionsMenu::onCheckboxChange));
		entry.resetButton = new RovaOptionsMenuResetButton(m_rova, 0, 0, 35, 50, "", "");
		entry.resetButton->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onResetClicked));
	}
	addWidget(entry, checkbox);
	entry.cvar = cvar;
	entry.kind = ENTRY_KIND_CHECKBOX;
	entries.push_back(entry);
	return checkbox;
}

RovaUISlider *RovaOptionsMenu::addSlider(const EngineString &text, float min, float max, ConVar *cvar,
                                         float labelWidth, bool allowOverscale, bool allowUnderscale) {
	OptionsEntry entry;
	auto *slider = new RovaUISlider(m_rova, 0, 0, 100, 50, text);
	// The row sits in a scrolling list. A slider that took the wheel would change its setting
	// while the user scrolls past it.
	slider->setAllowMouseWheel(false);
	slider->setBounds(min, max);
	slider->setLiveUpdate(true);
	if (cvar != nullptr) {
		// The stored value goes in before the callback exists, so construction does not write the
		// setting.
		slider->setValue(cvar->getFloat(), false, false);
		slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onSliderChange));
	}
	auto *name = new CBaseUILabel(0, 0, options->getSize().x, 50, text, text);
	name->setDrawFrame(false)->setDrawBackground(false);
	// The measured text plus 2 pixels, or just 2 without a font. A label width above 1 from the
	// catalogue replaces the measurement, which lets neighbouring sliders start at the same x.
	float nameWidth = name->getFont() != nullptr ? name->getFont()->getStringWidth(text) + 2.0f : 2.0f;
	if (labelWidth > 1.0f) nameWidth = labelWidth;
	name->setSizeX(nameWidth);
	name->setRelSizeX(nameWidth);
	// "8.81" is a sample text for measuring the column. The slider's callback replaces it with the
	// real value when updateLayout() fires it.
	auto *value = new CBaseUILabel(0, 0, options->getSize().x, 50, "", "8.81");
	value->setDrawFrame(false)->setDrawBackground(false);
	const float valueWidth = value->getFont() != nullptr ? value->getFont()->getStringWidth("8.81") + 2.0f : 2.0f;
	value->setSizeX(valueWidth);
	value->setRelSizeX(valueWidth);
	if (cvar != nullptr) {
		entry.resetButton = new RovaOptionsMenuResetButton(m_rova, 0, 0, 35, 50, "", "");
		entry.resetButton->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onResetClicked));
	}
	// Name, slider, value: updateLayout(), setRowLabel() and onResetClicked() address the slider
	// as element 1 and the value label as element 2.
	addWidget(entry, name);
	addWidget(entry, slider);
	addWidget(entry, value);
	entry.cvar = cvar;
	entry.kind = ENTRY_KIND_SLIDER;
	entry.labelWidth = labelWidth;
	// The resolution at which the two widths were measured. updateLayout() multiplies them by 96 /
	// relSizeDPI before applying the UI scale, so the font's own scaling is not counted twice. The
	// fallback of 96 makes that factor 1.
	entry.relSizeDPI = name->getFont() != nullptr ? static_cast<float>(name->getFont()->getDPI()) : 96.0f;
	entry.allowOverscale = allowOverscale;
	entry.allowUnderscale = allowUnderscale;
	entries.push_back(entry);
	return slider;
}

CBaseUITextbox *RovaOptionsMenu::addTextbox(const EngineString &text, ConVar *cvar) {
	OptionsEntry entry;
	auto *box = new CBaseUITextbox(0, 0, options->getSize().x, 40, "");
	box->setText(text);
	addWidget(entry, box);
	entry.cvar = cvar;
	entry.kind = ENTRY_KIND_TEXTBOX;
	entries.push_back(entry);
	return box;
}

CBaseUITextbox *RovaOptionsMenu::addTextbox(const EngineString &text, const EngineString &labelText, ConVar *cvar) {
	OptionsEntry entry;
	auto *box = new CBaseUITextbox(0, 0, options->getSize().x, 40, "");
	box->setText(text);
	auto *label = new CBaseUILabel(0, 0, options->getSize().x, 40, labelText, labelText);
	label->setDrawFrame(false)->setDrawBackground(false);
	label->setSizeX(label->getFont() != nullptr ? label->getFont()->getStringWidth(labelText) + 2.0f : 2.0f);
	// Label first and box last. updateLayout() takes the last element as the text box, which works
	// for rows with and without a label.
	addWidget(entry, label);
	addWidget(entry, box);
	entry.cvar = cvar;
	entry.kind = ENTRY_KIND_TEXTBOX;
	entries.push_back(entry);
	return box;
}

CBaseUIElement *RovaOptionsMenu::addPreview(const EngineString &name) {
	OptionsEntry entry;
	CBaseUIElement *preview = nullptr;
	if (name == EngineString("skinsliderpreview")) {
		// The pointer is kept because draw() has to switch this preview's slider body off while
		// the screen swings. The skin preview needs no such care.
		sliderPreviewElement = new RovaOptionsMenuSliderPreviewElement(m_rova, 0, 0, 0, 200, name);
		preview = sliderPreviewElement;
	} else {
		preview = new RovaOptionsMenuSkinPreviewElement(m_rova, 0, 0, 0, 200, name);
	}
	addWidget(entry, preview);
	entry.kind = ENTRY_KIND_PREVIEW;
	entries.push_back(entry);
	return preview;
}

RovaOptionsMenuCategoryButton *RovaOptionsMenu::addCategory(CBaseUIElement *section, wchar_t icon) {
	// One UTF-16 unit and a terminating zero make the caption. The icon must fit into 16 bits,
	// since the cast drops anything above.
	const char16_t units[2] = {static_cast<char16_t>(icon), 0};
	auto *button = new RovaOptionsMenuCategoryButton(section, 0, 0, 50, 50, "", EngineString(units));
	button->setDrawFrame(false)->setDrawBackground(false);
	if (m_rova != nullptr && m_rova->getFontIcons() != nullptr) button->setFont(m_rova->getFontIcons());
	button->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onCategoryClicked));
	categories->getContainer()->addBaseUIElement(button);
	// The order of this list matters: update() goes through it and takes the last section that has
	// scrolled far enough up, so the buttons must follow the order of the sections.
	categoryButtons.push_back(button);
	return button;
}

void RovaOptionsMenu::buildCatalogue() {
	// Without an environment the system is 0 and only rows for all platforms are built.
	const int os = env != nullptr ? env->getOS() : 0;
	const bool cursorControl = env != nullptr && env->canWarpAndConfineCursor();

	CBaseUILabel *sectionGeneral = nullptr, *sectionGraphics = nullptr, *sectionAudio = nullptr,
	             *sectionSkin = nullptr, *sectionInput = nullptr, *subsectionKeyboard = nullptr,
	             *sectionGameplay = nullptr, *sectionFprova = nullptr;

	bool skinPreviewBuilt = false;
	// Each turn builds one row, keeps a pointer to its widget when the catalogue names a member,
	// and attaches the handler that the catalogue names as text. The names are plain strings, so a
	// spelling that matches no test here leaves the default behaviour without an error.
	for (const RovaOptionsCatalogue::Row &row : RovaOptionsCatalogue::ROWS) {
		// A skipped row leaves its member pointer null. That is why the rest of the class tests
		// such pointers before use.
		if (!platformBuilds(row.platform, os, cursorControl)) continue;
		ConVar *cvar = row.cvar[0] != '\0' ? convar->getConVarByName(row.cvar) : nullptr;
		const EngineString text(row.text);
		// The index of the first entry this row adds. The show condition at the end of the loop is
		// applied from here on.
		const size_t before = entries.size();
		CBaseUIElement *main = nullptr;
		const std::string member = row.member;

		switch (row.kind) {
			case K::SECTION: {
				CBaseUILabel *label = addSection(text);
				const std::string t = row.text;
				// Sections are recognised by their title and kept for the category buttons made
				// after the loop. A title changed in the catalogue has to be changed here as well,
				// or its category button disappears.
				if (t == "General") sectionGeneral = label;
				else if (t == "Graphics") sectionGraphics = label;
				else if (t == "Audio") sectionAudio = label;
				else if (t == "Skin") sectionSkin = label;
				else if (t == "Input") sectionInput = label;
				else if (t == "Gameplay") sectionGameplay = label;
				else if (t == "FPRova (3D)") sectionFprova = label;
				else if (t == "Online") onlineSectionLabel = label;
				main = label;
				break;
			}
			case K::SUBSECTION: {
				CBaseUILabel *label = addSubSection(text, row.searchTags);
				// Keyboard is the one subsection that gets a category button of its own.
				if (std::strcmp(row.text, "Keyboard") == 0) subsectionKeyboard = label;
				main = label;
				break;
			}
			case K::LABEL: {
				CBaseUILabel *label = addLabel(text);
				if (row.color != 0) label->setTextColor(row.color);
				if (row.centred) label->setCenterText(true);
				main = label;
				break;
			}
			case K::SPACER: addSpacer(); break;
			case K::BUTTON: {
				RovaUIButton *button = addButton(text);
				if (row.color != 0) button->setColor(row.color);
				main = button;
				break;
			}
			case K::BUTTON_WITH_LABEL: {
				// The entry is a local copy, but the widgets in it are the ones in the list, so
				// colours, texts and callbacks set below take effect.
				OptionsEntry entry = addButtonWithLabel(text, row.second, row.withReset);
				auto *button = static_cast<RovaUIButton *>(entry.elements[0]);
				auto *label = static_cast<CBaseUILabel *>(entry.elements[1]);
				if (row.color != 0) button->setColor(row.color);
				// These rows have no setting attached, so each needs its click handler and, where
				// it has one, its reset handler set by name.
				if (member == "resolutionSelectButton") {
					resolutionLabel = label;
					button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onResolutionSelect));
					if (m_rova != nullptr) {
						const Vector2 size = m_rova->getScreenSize();
						label->setText(EngineString::format("%ix%i", static_cast<int>(size.x), static_cast<int>(size.y)));
					}
				} else if (member == "outputDeviceSelectButton") {
					outputDeviceLabel = label;
					// Kept so that onOutputDeviceChange() can switch the button. The generic reset
					// code skips this row because it has no setting.
					outputDeviceResetButton = entry.resetButton;
					button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onOutputDeviceSelect));
					if (entry.resetButton != nullptr)
						entry.resetButton->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onOutputDeviceResetClicked));
				} else if (member == "skinSelectButton") {
					skinLabel = label;
					button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onSkinSelect));
				} else if (member == "hpDrainSelectButton") {
					hpDrainSelectLabel = label;
					// updatePickerRow() switches this button by comparing the setting with its
					// default.
					hpDrainSelectResetButton = entry.resetButton;
					button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onHPDrainSelect));
					entry.resetButton->setClickCallback(
					    ButtonClickVoidCallback(this, &RovaOptionsMenu::onHPDrainResetClicked));
				} else if (member == "notelockSelectButton") {
					notelockSelectLabel = label;
					notelockSelectResetButton = entry.resetButton;
					button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onNotelockSelect));
					entry.resetButton->setClickCallback(
					    ButtonClickVoidCallback(this, &RovaOptionsMenu::onNotelockResetClicked));
				}
				main = button;
				break;
			}
			case K::BUTTON_PAIR: {
				// main stays null for a pair, so the handling of named clicks after the switch
				// does not apply and both handlers are set here.
				OptionsEntry entry = addButtonPair(text, row.second);
				auto *reload = static_cast<RovaUIButton *>(entry.elements[0]);
				auto *random = static_cast<RovaUIButton *>(entry.elements[1]);
				reload->setTooltipText("(CTRL + ALT + S)");
				reload->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onSkinReloadClicked));
				random->setColor(0xff00566b);
				random->setTooltipText("Temporary, does not change your configured skin (reload to reset).\nUse "
				                       "\"rova_skin_random 1\" to randomize on every skin reload.\nUse "
				                       "\"rova_skin_random_elements 1\" to mix multiple skins.\nUse "
				                       "\"rova_skin_export\" to export the currently active skin.");
				random->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onSkinRandomClicked));
				break;
			}
			case K::CHECKBOX: {
				EngineString tooltip(row.tooltip);
				if (std::strcmp(row.cvar, "rova_mod_fprova") == 0 && os == 1)
					tooltip = "The real 3D FPS mod.\nPlay from a first person shooter perspective in a 3D "
					          "environment.\nThis is only intended for mouse! (Enable \"Tablet/Absolute Mode\" for "
					          "tablets.)";
				// The fullscreen row is built without a setting. The window's real state is the
				// source, and updateLayout() copies it into the box.
				RovaUICheckbox *checkbox = addCheckbox(text, tooltip, member == "fullscreenCheckbox" ? nullptr : cvar);
				// A handler set here replaces the generic one from addCheckbox(). The replacements
				// for rows with a setting therefore call onCheckboxChange() themselves before
				// their extra work, or the setting would not be written.
				const std::string change = row.change;
				if (change == "onFullscreenChange" || member == "fullscreenCheckbox") {
					fullscreenCheckbox = checkbox;
					checkbox->setChangeCallback(CheckboxChangeCallback(this, &RovaOptionsMenu::onFullscreenChange));
				} else if (change == "onBorderlessWindowedChange") {
					checkbox->setChangeCallback(
					    CheckboxChangeCallback(this, &RovaOptionsMenu::onBorderlessWindowedChange));
				} else if (change == "onDPIScalingChange") {
					checkbox->setChangeCallback(CheckboxChangeCallback(this, &RovaOptionsMenu::onDPIScalingChange));
				} else if (change == "onHighQualitySlidersCheckboxChange") {
					checkbox->setChangeCallback(
					    CheckboxChangeCallback(this, &RovaOptionsMenu::onHighQualitySlidersCheckboxChange));
				} else if (std::strcmp(row.cvar, "rova_skin_use_skin_hitsounds") == 0) {
					checkbox->setChangeCallback(CheckboxChangeCallback(this, &RovaOptionsMenu::onUseSkinHitsoundsChange));
				} else if (change == "onNightcoreToggle") {
					checkbox->setChangeCallback(CheckboxChangeCallback(this, &RovaOptionsMenu::onNightcoreToggle));
				} else if (change == "onRawInputToWindowChange") {
					checkbox->setChangeCallback(
					    CheckboxChangeCallback(this, &RovaOptionsMenu::onRawInputToWindowChange));
				}
				if (member == "submitScoresCheckbox") submitScoresCheckbox = checkbox;
				main = checkbox;
				break;
			}
			case K::SLIDER: {
				RovaUISlider *slider =
				    addSlider(text, row.min, row.max, cvar, row.labelWidth, row.overscale, row.underscale);
				// A step of 0 in the catalogue leaves the slider's own key step in place.
				if (row.keyStep > 0.0f) slider->setKeyDelta(row.keyStep);
				// Replaces the generic onSliderChange() from addSlider(). A slider whose handler
				// name matches none of these keeps the generic one, which rounds to hundredths.
				const std::string change = row.change;
				if (change == "onSliderChangeInt")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangeInt));
				else if (change == "onSliderChangeIntMS")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangeIntMS));
				else if (change == "onSliderChangePercent")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangePercent));
				else if (change == "onSliderChangeFOV")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangeFOV));
				else if (change == "onSliderChangeSliderQuality")
					slider->setChangeCallback(
					    SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangeSliderQuality));
				else if (change == "onSliderChangeLetterboxingOffset")
					slider->setChangeCallback(
					    SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangeLetterboxingOffset));
				else if (change == "onSliderChangeUIScale")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onSliderChangeUIScale));
				else if (change == "onWASAPIBufferChange")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onWASAPIBufferChange));
				else if (change == "onWASAPIPeriodChange")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onWASAPIPeriodChange));
				else if (change == "onASIOBufferChange")
					slider->setChangeCallback(SliderChangeCallback(this, &RovaOptionsMenu::onASIOBufferChange));
				// update() watches these sliders and writes their driver settings after they are
				// let go.
				if (member == "wasapiBufferSizeSlider") wasapiBufferSizeSlider = slider;
				else if (member == "wasapiPeriodSizeSlider") wasapiPeriodSizeSlider = slider;
				else if (member == "asioBufferSizeSlider") asioBufferSizeSlider = slider;
				// draw() and update() ask these sliders whether they are being held. rfind with
				// position 0 is a prefix test, so members starting with "hud" or
				// "statisticsOverlay" go into one list that draw() treats as a group.
				if (member == "backgroundDimSlider") backgroundDimSlider = slider;
				else if (member == "backgroundBrightnessSlider") backgroundBrightnessSlider = slider;
				else if (member == "playfieldBorderSizeSlider") playfieldBorderSizeSlider = slider;
				else if (member == "cursorSizeSlider") cursorSizeSlider = slider;
				else if (member == "sliderQualitySlider") sliderQualitySlider = slider;
				else if (member == "letterboxingOffsetXSlider") letterboxingOffsetXSlider = slider;
				else if (member == "letterboxingOffsetYSlider") letterboxingOffsetYSlider = slider;
				else if (member == "uiScaleSlider") uiScaleSlider = slider;
				else if (member.rfind("hud", 0) == 0 || member.rfind("statisticsOverlay", 0) == 0)
					hudSliders.push_back(slider);
				main = slider;
				break;
			}
			case K::TEXTBOX:
			case K::TEXTBOX_WITH_LABEL: {
				// A box without a setting starts empty, and updateLayout() then leaves its text
				// alone.
				const EngineString current = cvar != nullptr ? cvar->getString() : EngineString();
				CBaseUITextbox *box =
				    row.kind == K::TEXTBOX ? addTextbox(current, cvar) : addTextbox(current, row.second, cvar);
				if (member == "rovaFolderTextbox") rovaFolderTextbox = box;
				else if (member == "dpiTextbox") dpiTextbox = box;
				else if (member == "cm360Textbox") cm360Textbox = box;
				else if (member == "serverTextbox") serverTextbox = box;
				else if (member == "nameTextbox") nameTextbox = box;
				else if (member == "passwordTextbox") {
					passwordTextbox = box;
					box->setPasswordMode(true);
				}
				main = box;
				break;
			}
			case K::BINDING: {
				RovaOptionsMenuKeyBindButton *bind = addKeyBindButton(text, cvar);
				// The pause key is never the left mouse button: it would pause at every click.
				if (std::strcmp(row.cvar, "rova_key_game_pause") == 0) bind->setDisallowLeftMouseClick(true);
				if (std::strcmp(row.cvar, "rova_key_toggle_modselect") == 0)
					bind->setTooltipText("(F1 can not be unbound. This is just an additional key.)");
				else if (std::strcmp(row.cvar, "rova_key_random_beatmap") == 0)
					bind->setTooltipText("(F2 can not be unbound. This is just an additional key.)");
				main = bind;
				break;
			}
			case K::PREVIEW:
				// The Skin section shows the skin preview first, then the slider preview.
				main = addPreview(skinPreviewBuilt ? "skinsliderpreview" : "skincirclenumberhitresultpreview");
				skinPreviewBuilt = true;
				break;
		}

		// Buttons whose click the catalogue names.
		if (auto *button = dynamic_cast<RovaUIButton *>(main); button != nullptr && row.kind == K::BUTTON) {
			// Attaches plain buttons to their handlers by name. The cast above gives null for rows
			// without a main widget, so they do not get here.
			const std::string click = row.click;
			if (click == "onDownloadRovaClicked")
				button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onDownloadRovaClicked));
			else if (click == "onManuallyManageBeatmapsClicked")
				button->setClickCallback(
				    ButtonClickVoidCallback(this, &RovaOptionsMenu::onManuallyManageBeatmapsClicked));
			else if (click == "onLogInClicked")
				button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onLogInClicked));
			else if (click == "onResetAllSettingsClicked")
				button->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onResetAllSettingsClicked));
			else if (click == "onResetAllKeyBindingsClicked")
				button->setClickCallback(ButtonClickCallback(this, &RovaOptionsMenu::onResetAllKeyBindingsClicked));
			else if (click == "onSkinFolderOpen")
				button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onSkinFolderOpen));
			else if (click == "onASIOSettingsClicked")
				button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onASIOSettingsClicked));
			else if (click == "onOutputDeviceRestart")
				button->setClickCallback(ButtonClickVoidCallback(this, &RovaOptionsMenu::onOutputDeviceRestart));
			if (member == "logInButton") logInButton = button;
		}

		// The condition is stored as a number and read by isShown(), so the catalogue's values and
		// the SHOW_IF constants have to agree. It is applied to each entry the row added.
		if (row.show != RovaOptionsCatalogue::S::SHOW_ALWAYS)
			for (size_t i = before; i < entries.size(); i++) entries[i].showCondition = static_cast<int>(row.show);
	}

	// Top to bottom in the order of the sections, as update() needs it. A section that was not
	// built for this platform gets no button.
	if (sectionGeneral != nullptr) addCategory(sectionGeneral, 0xf013);
	if (sectionGraphics != nullptr) addCategory(sectionGraphics, 0xf108);
	if (sectionAudio != nullptr) addCategory(sectionAudio, 0xf028);
	if (sectionSkin != nullptr) addCategory(sectionSkin, 0xf1fc);
	if (sectionInput != nullptr) addCategory(sectionInput, 0xf11b);
	if (subsectionKeyboard != nullptr) addCategory(subsectionKeyboard, 0xf11c);
	if (sectionGameplay != nullptr) addCategory(sectionGameplay, 0xf10c);
	if (sectionFprova != nullptr) fprovaCategoryButton = addCategory(sectionFprova, 0xf1b2);
	if (onlineSectionLabel != nullptr) addCategory(onlineSectionLabel, 0xf0ac);
	(void)KEYBOARD_TAGS;
}

void RovaOptionsMenu::applySliderQualityRule() { onHighQualitySlidersChange(); }

// ---- finding rows -----------------------------------------------------------------------------------

RovaOptionsMenu::OptionsEntry *RovaOptionsMenu::findEntry(const CBaseUIElement *element) {
	// A linear search by identity. A null argument matches nothing, so a label that was never
	// built simply gives null. The pointer points into the vector and stays usable because entries
	// are added during construction only.
	for (OptionsEntry &entry : entries)
		for (CBaseUIElement *e : entry.elements)
			if (e == element) return &entry;
	return nullptr;
}

// The argument must not be null: rows without a reset button hold null and would match.
RovaOptionsMenu::OptionsEntry *RovaOptionsMenu::findEntryByResetButton(const CBaseUIElement *button) {
	for (OptionsEntry &entry : entries)
		if (entry.resetButton == button) return &entry;
	return nullptr;
}

// Follows the row order and ignores both the search and the show conditions, so settings of hidden
// rows are included. A setting edited by two rows appears twice.
std::vector<ConVar *> RovaOptionsMenu::getManagedConVars() const {
	std::vector<ConVar *> managed;
	for (const OptionsEntry &entry : entries)
		if (entry.cvar != nullptr) managed.push_back(entry.cvar);
	return managed;
}

// ---- layout and search ------------------------------------------------------------------------------

bool RovaOptionsMenu::isShown(const OptionsEntry &entry) const {
	// Evaluated during each layout, so a change of output driver or of the server's submission
	// policy becomes visible with the next layout, not at once.
	switch (entry.showCondition) {
		case SHOW_IF_ASIO:
		case SHOW_IF_WASAPI: {
			SoundEngine *sound = engine != nullptr ? engine->getSound() : nullptr;
			if (sound == nullptr) return false;
			const int driver = sound->getCurrentOutputDevice().driver;
			return driver == (entry.showCondition == SHOW_IF_ASIO ? SoundEngine::OUTPUT_DRIVER_ASIO
			                                                      : SoundEngine::OUTPUT_DRIVER_WASAPI);
		}
		case SHOW_IF_SUBMISSION_OPTIONAL: return parlo.score_submission_policy == 2;
		default: return true;
	}
}

void RovaOptionsMenu::updateLayout() {
	// The slider callbacks fired below run the same handlers as a user's drag. This flag stops
	// them from scheduling deferred writes of values that were only just read.
	updatingLayout = true;

	// Widgets follow their settings.
	for (OptionsEntry &entry : entries) {
		if (entry.cvar == nullptr) continue;
		if (entry.kind == ENTRY_KIND_SLIDER && entry.elements.size() == 3) {
			auto *slider = static_cast<CBaseUISlider *>(entry.elements[1]);
			const float value = entry.cvar->getFloat();
			// A setting may lie outside the slider's range, for example when it was set elsewhere.
			// With a range of 0 to 1 and a value of 1.5, the maximum becomes 1.5. This has to come
			// before setValue() so that the value fits the range.
			if (entry.allowOverscale && value > slider->getMax()) slider->setBounds(slider->getMin(), value);
			if (entry.allowUnderscale && value < slider->getMin()) slider->setBounds(value, slider->getMax());
			slider->setValue(value, false, true);
			// Fired by hand so that the handler refreshes the value label. For sliders that write
			// directly it also stores the rounded value again.
			slider->fireChangeCallback();
		} else if (entry.kind == ENTRY_KIND_TEXTBOX) {
			static_cast<CBaseUITextbox *>(entry.elements.back())->setText(entry.cvar->getString());
		} else if (entry.kind == ENTRY_KIND_CHECKBOX) {
			for (CBaseUIElement *e : entry.elements) static_cast<CBaseUICheckbox *>(e)->setChecked(entry.cvar->getBool());
		}
	}
	// Runs after the widgets have taken their values, because the slider handlers above can still
	// change a setting by rounding it.
	for (OptionsEntry &entry : entries)
		if (entry.resetButton != nullptr) onResetUpdate(entry.resetButton);

	// Read from the window, since fullscreen can be switched without this checkbox.
	if (fullscreenCheckbox != nullptr && env != nullptr) fullscreenCheckbox->setChecked(env->isFullscreen(), false);
	if (skinLabel != nullptr && skinCvar != nullptr) skinLabel->setText(skinCvar->getString())->setTextColor(0xffffffff);
	updatePickerRow(notelockType, notelockTypes, notelockSelectLabel, notelockSelectResetButton);
	updatePickerRow(drainType, hpDrainTypes, hpDrainSelectLabel, hpDrainSelectResetButton);
	if (outputDeviceLabel != nullptr && engine != nullptr && engine->getSound() != nullptr)
		outputDeviceLabel->setText(engine->getSound()->getCurrentOutputDevice().name);
	RovaScreenBackable::updateLayout();

	const float s = Rova::getUIScale();
	const Vector2 screen = engine != nullptr ? Vector2(engine->getScreenWidth(), engine->getScreenHeight()) : Vector2(0, 0);
	setSize(screen);
	// The panel takes half the screen but at most 627 units before scaling. On a screen 1920 wide
	// at scale 1, halfW is 960, the list 627 and the category bar 627 * 0.135 = 84 wide.
	const int halfW = static_cast<int>(static_cast<int>(screen.x) * 0.5f);
	const int optionsWidth = static_cast<int>(std::min(static_cast<float>(halfW), 627.0f) * s);
	const int categoriesWidth = static_cast<int>(optionsWidth * 0.135f);
	const int height = static_cast<int>(screen.y) + 1;
	// One pixel less than the bar's width, so the two frames overlap instead of leaving a gap.
	options->setRelPos(static_cast<float>(categoriesWidth - 1), 0);
	options->setSize(static_cast<float>(optionsWidth), static_cast<float>(height));
	search->setRelPos(options->getRelPos());
	search->setSize(options->getSize());
	categories->setRelPos(-1, 0);
	categories->setSize(static_cast<float>(categoriesWidth), static_cast<float>(height));

	CBaseUIContainer *content = options->getContainer();
	// The container is refilled with the shown rows only. The widgets survive being taken out,
	// because the entries own them.
	content->empty();
	const int margin = static_cast<int>(50 * s);
	const int indent = static_cast<int>(11 * s);
	const int spacing = static_cast<int>(15 * s);
	const int rowGap = static_cast<int>(10 * s);
	// The column between the margins. At scale 1 on a list 627 wide it is 627 - 100 - 2 = 525, the
	// width used in the examples below.
	const float elementWidth = static_cast<float>(static_cast<int>(optionsWidth - 2 * margin - 2 * s));
	float y = static_cast<float>(static_cast<int>(static_cast<int>(50 * s) + 20 * s));
	// Set when a row needs more than the column. It turns horizontal scrolling on at the end of
	// the layout.
	layoutOverflowed = false;

	// Search state.
	const bool searching = searchString.length() > 0;
	const std::string needle = foldedNeedle(searchString);
	// These flags describe the section and subsection the loop is currently in. Rows below a
	// header read what the header's turn left here, so the entries must be visited in order.
	bool sectionTitleMatch = false, subsectionTitleMatch = false, sectionEmpty = false, subsectionEmpty = false;
	// A row matches when one of its widgets has the needle in its name. A spacer has no widgets
	// and so matches nothing.
	auto widgetMatches = [&](const OptionsEntry &entry) {
		for (CBaseUIElement *e : entry.elements)
			if (containsFolded(e->getName().toUtf8(), needle)) return true;
		return false;
	};

	// One flag per entry at the same index, all false until the row passes both the show condition
	// and the search.
	entryShown.assign(entries.size(), false);
	for (size_t i = 0; i < entries.size(); i++) {
		OptionsEntry &entry = entries[i];
		if (!isShown(entry)) continue;

		if (searching) {
			if (entry.kind == ENTRY_KIND_SECTION) {
				sectionTitleMatch = widgetMatches(entry);
				sectionEmpty = true;
				// Looks ahead to the next section header, because the header must know now whether
				// a row below it will match. Without a match the header is dropped as well, unless
				// its own title matches.
				for (size_t j = i + 1; j < entries.size() && entries[j].kind != ENTRY_KIND_SECTION; j++)
					if (widgetMatches(entries[j])) {
						sectionEmpty = false;
						break;
					}
				// subsectionEmpty may still describe the last subsection of the section before.
				// Left set, it would hide the rows between this header and its first subsection.
				if (!sectionEmpty) subsectionEmpty = false;
				subsectionTitleMatch = false;
			} else if (entry.kind == ENTRY_KIND_SUBSECTION) {
				// A match in the title or the tags counts for the whole subsection: each row below
				// it is shown until the next header, even when its own name does not match.
				subsectionTitleMatch = widgetMatches(entry) || containsFolded(entry.searchTags.toUtf8(), needle);
				subsectionEmpty = true;
				for (size_t j = i + 1; j < entries.size() && entries[j].kind != ENTRY_KIND_SUBSECTION; j++)
					if (widgetMatches(entries[j])) {
						subsectionEmpty = false;
						break;
					}
			}
			bool show;
			// When nothing inside matches, only a matching title keeps the rows. Otherwise headers
			// and spacers stay for structure, and a plain row needs its own match or a matching
			// title. A search for a section's title therefore shows that section in full.
			if (sectionEmpty || subsectionEmpty) show = sectionTitleMatch || subsectionTitleMatch;
			else if (entry.kind == ENTRY_KIND_SPACER || entry.kind == ENTRY_KIND_SECTION || entry.kind == ENTRY_KIND_SUBSECTION)
				show = true;
			else show = widgetMatches(entry) || sectionTitleMatch || subsectionTitleMatch;
			if (!show) continue;
		}
		entryShown[i] = true;

		if (entry.resetButton != nullptr) content->addBaseUIElement(entry.resetButton);
		for (CBaseUIElement *e : entry.elements) content->addBaseUIElement(e);

		// The first entry gets no extra gap above it, since y already starts below the top of the
		// panel.
		if (i != 0) {
			if (entry.kind == ENTRY_KIND_SECTION) y += static_cast<int>(120 * s);
			else if (entry.kind == ENTRY_KIND_SUBSECTION) y += static_cast<int>(65 * s);
		}
		if (entry.resetButton != nullptr) {
			entry.resetButton->setSize(35 * s, 50 * s);
			entry.resetButton->setRelPos(0, y);
		}
		// Starts from the unscaled relative height at each layout. Scaling the current height
		// instead would multiply the scale again with every call.
		for (CBaseUIElement *e : entry.elements) e->setSizeY(e->getRelSize().y * s);

		const size_t count = entry.elements.size();
		// One widget: it fills the column. Labels are indented a little, which aligns them with
		// the names of slider rows.
		if (count == 1) {
			CBaseUIElement *e = entry.elements[0];
			float x = static_cast<float>(margin);
			if (auto *label = dynamic_cast<CBaseUILabel *>(e)) {
				// Fitting to the content replaces the height as well, so the scaled height is set
				// again on the next line.
				label->setSizeToContent(0, 0);
				label->setSizeY(label->getRelSize().y * s);
				x += indent;
				if (entry.kind != ENTRY_KIND_SECTION && entry.kind != ENTRY_KIND_SUBSECTION) e->setSizeX(elementWidth);
				else if (entry.kind == ENTRY_KIND_SECTION) e->setSizeX(elementWidth);
			} else if (auto *checkbox = dynamic_cast<CBaseUICheckbox *>(e)) {
				// The natural width is measured first. A text wider than the column keeps its
				// width and makes the list scroll sideways; a shorter one is stretched to the
				// column.
				checkbox->setSizeToContent(0, 0);
				if (checkbox->getSize().x > elementWidth) layoutOverflowed = true;
				else checkbox->setSizeX(elementWidth);
				checkbox->setSizeY(checkbox->getRelSize().y * s);
			} else {
				e->setSizeX(elementWidth);
			}
			e->setRelPos(x, y);
			y += e->getSize().y;
		} else if (count == 2 || entry.kind == ENTRY_KIND_BINDING) {
			const bool twoButtons = dynamic_cast<CBaseUIButton *>(entry.elements[0]) != nullptr &&
			                        dynamic_cast<CBaseUIButton *>(entry.elements[1]) != nullptr;
			// Two buttons sit closer together than a label and a widget: at scale 1 the gap is 15
			// * 0.35, cut to 5, against 15.
			const float gap = twoButtons ? static_cast<float>(static_cast<int>(static_cast<int>(15 * s) * 0.35f))
			                             : static_cast<float>(spacing);
			CBaseUIElement *e1 = entry.elements[0];
			CBaseUIElement *e2 = entry.elements[1];
			if (entry.kind == ENTRY_KIND_BINDING && count >= 3) {
				CBaseUIElement *e3 = entry.elements[2];
				// The unbind button is square. At scale 1 with a column of 525 and a gap of 5 it
				// takes 50 at x 50, the bind button 323.125 at x 102.5, and the key label 126.25
				// at x 430.625.
				e1->setSizeX(e1->getSize().y);
				e1->setRelPos(static_cast<float>(margin), y);
				e2->setSizeX(0.625f * elementWidth - gap);
				e2->setRelPos(margin + e1->getSize().x + 0.5f * gap, y);
				e3->setSizeX(0.25f * elementWidth - gap);
				e3->setRelPos(margin + e1->getSize().x + e2->getSize().x + 1.5f * gap, y);
			} else {
				// Both halves get half the column less the gap. For two buttons in a column of 525
				// that is 257.5 each, the second at 50 + 257.5 + 10 = 317.5. A leading label is
				// shifted by the indent without moving its neighbour.
				const float x1 = static_cast<float>(margin) + (dynamic_cast<CBaseUILabel *>(e1) != nullptr ? indent : 0);
				e1->setSizeX(0.5f * elementWidth - gap);
				e2->setSizeX(0.5f * elementWidth - gap);
				e1->setRelPos(x1, y);
				e2->setRelPos(margin + e1->getSize().x + 2 * gap, y);
			}
			y += e1->getSize().y;
		} else if (count == 3 && entry.kind != ENTRY_KIND_SLIDER) {
			float x = static_cast<float>(margin);
			for (CBaseUIElement *e : entry.elements) {
				e->setSizeX(static_cast<float>(static_cast<int>(elementWidth / 3) - 2 * rowGap));
				e->setRelPos(x, y);
				x += e->getSize().x + rowGap;
			}
			y += entry.elements[1]->getSize().y;
		} else if (count == 3) {
			CBaseUIElement *name = entry.elements[0];
			auto *slider = static_cast<CBaseUISlider *>(entry.elements[1]);
			CBaseUIElement *value = entry.elements[2];
			// A fixed width from the catalogue is scaled directly. A measured one is first brought
			// to 96 DPI: 120 measured at 96 DPI becomes 180 at scale 1.5.
			const float nameWidth =
			    s * (entry.labelWidth > 0.0f ? entry.labelWidth : 96.0f / entry.relSizeDPI * name->getRelSize().x);
			const float valueWidth = s * 96.0f / entry.relSizeDPI * value->getRelSize().x;
			slider->setBlockSize(20 * s, 20 * s);
			// What the two labels leave for the slider and its gaps. At scale 1, a name of 120 and
			// a value of 32 leave 373 of 525, and the slider gets 373 - 22 - 30 = 321.
			float room = static_cast<float>(static_cast<int>(elementWidth - nameWidth - valueWidth));
			// The slider keeps a usable minimum, even if the row then runs past the column and the
			// list has to scroll sideways.
			if (room < 100.0f) {
				room = 100.0f;
				layoutOverflowed = true;
			}
			name->setSizeX(nameWidth);
			name->setRelPos(static_cast<float>(margin + indent), y);
			slider->setSizeX(room - 2 * indent - 2 * spacing);
			// Each position builds on the one before. In the example the name starts at 61, the
			// slider at 61 + 120 + 15 = 196 and the value at 196 + 321 + 15 = 532.
			slider->setRelPos(name->getRelPos().x + nameWidth + spacing, y);
			value->setSizeX(valueWidth);
			value->setRelPos(slider->getRelPos().x + slider->getSize().x + spacing, y);
			y += slider->getSize().y;
		}

		// The space below a row. At scale 1 it is 5 for a plain row, -10 for a section, whose
		// content moves closer to its title, 20 for a subsection and 30 for a spacer.
		y += static_cast<int>(5 * s);
		if (entry.kind == ENTRY_KIND_SECTION) y += static_cast<int>(-15 * s);
		else if (entry.kind == ENTRY_KIND_SUBSECTION) y += static_cast<int>(15 * s);
		else if (entry.kind == ENTRY_KIND_SPACER) y += static_cast<int>(25 * s);
	}

	// Placed last so that the scroll range ends a little below the final row.
	spacer->setRelPos(0, y);
	content->addBaseUIElement(spacer);
	options->setScrollSizeToContent(5);
	// Goes back to the left edge before sideways scrolling is switched off; otherwise a list
	// scrolled earlier would stay shifted with no way to move it back.
	if (!layoutOverflowed) options->scrollToLeft();
	options->setHorizontalScrolling(layoutOverflowed);
	// Added after the scroll size was computed, so the popup's own size does not lengthen the
	// list, and after the rows, so it comes last in the container.
	content->addBaseUIElement(contextMenu);
	content->updateChildPositions();

	const float barHeight = categories->getSize().y;
	// The buttons share the bar's height less 15% at the top and the bottom. For a bar 1081 high
	// with nine buttons, top is 162 and each button (1081 - 324) / 9 = 84 high.
	const int top = static_cast<int>(barHeight * 0.15f);
	const int buttonHeight =
	    categoryButtons.empty() ? 0 : static_cast<int>((barHeight - 2 * top) / static_cast<float>(categoryButtons.size()));
	for (size_t k = 0; k < categoryButtons.size(); k++) {
		categoryButtons[k]->setRelPos(0, static_cast<float>(top + static_cast<int>(k) * buttonHeight));
		categoryButtons[k]->setSize(categories->getSize().x - 1, static_cast<float>(buttonHeight));
	}
	// The positions set above are relative. This turns them into screen positions before the
	// scroll size is measured.
	categories->getContainer()->updateChildPositions();
	categories->setScrollSizeToContent(5);
	updateChildPositions();
	// Cleared last, after each callback the layout can fire. A return added earlier in this
	// function would leave the deferred settings blocked.
	updatingLayout = false;
}

void RovaOptionsMenu::updatePickerRow(ConVar *cvar, const std::vector<EngineString> &names, CBaseUILabel *label,
                                      RovaOptionsMenuResetButton *reset) {
	if (cvar == nullptr || names.empty()) return;
	// The label uses a clamped index, so a value of 9 with four names shows the last one. The
	// reset button compares the value itself, so it stays available for a value out of range.
	const int index = std::clamp(cvar->getInt(), 0, static_cast<int>(names.size()) - 1);
	if (label != nullptr) label->setText(names[static_cast<size_t>(index)]);
	if (reset != nullptr) reset->setEnabled(cvar->getInt() != static_cast<int>(cvar->getDefaultFloat()));
}

// ---- showing, hiding, update, draw -----------------------------------------------------------------

CBaseUIContainer *RovaOptionsMenu::setVisible(bool visible) {
	setVisibleInternal(visible, false);
	return this;
}

void RovaOptionsMenu::setVisibleInternal(bool visible, bool fromOnBack) {
	// Started only on a real change. The time depends on the distance left: closing from 0.6 takes
	// 0.6 * 0.25 = 0.15 seconds, and the swing continues from where it is.
	if (visible != m_bVisible && anim != nullptr) {
		if (!visible) anim->moveQuadOut(&animation, 0.0f, animation * 0.25f, true);
		else anim->moveQuartOut(&animation, 1.0f, (1.0f - animation) * 0.25f, true);
	}
	RovaNotificationOverlay *overlay = m_rova != nullptr ? m_rova->getNotificationOverlay() : nullptr;
	RovaChat *chat = m_rova != nullptr ? m_rova->getChat() : nullptr;
	// The way out for every close that is not the back button: onBack() has already ended the wait
	// for a key and saved, so it uses the path below.
	if (!visible && !fromOnBack) {
		if (overlay != nullptr) overlay->stopWaitingForKey(false);
		// Only leaving the screen saves; hiding it while already hidden writes nothing.
		if (m_bVisible) save();
		m_bVisible = false;
		// Told after m_bVisible has changed in both paths, so that the chat can base its own
		// visibility on the new state.
		if (chat != nullptr) chat->updateVisibility();
		contextMenu->setMenuVisible(false);
		return;
	}
	m_bVisible = visible;
	if (chat != nullptr) chat->updateVisibility();
	if (m_bVisible) {
		// Each opening lays the rows out again, which picks up settings that changed elsewhere
		// while the menu was hidden.
		updateLayout();
		// Opened during play with the first-person mod on, the menu goes straight to that mod's
		// section, unless it is already the active one. The layout must have run first, as the
		// scroll needs the section's position.
		if (m_rova != nullptr && m_rova->isInPlayMode() && modFprova != nullptr && modFprova->getBool() &&
		    fprovaCategoryButton != nullptr && !fprovaCategoryButton->isActiveCategory())
			onCategoryClicked(fprovaCategoryButton);
		// A confirmation must be completed within one visit; presses from an earlier opening do
		// not count.
		resetAllKeyBindingsClicks = 0;
		resetAllSettingsClicks = 0;
	} else {
		contextMenu->setMenuVisible(false);
	}
}

void RovaOptionsMenu::onBack() {
	if (m_rova != nullptr && m_rova->getNotificationOverlay() != nullptr)
		m_rova->getNotificationOverlay()->stopWaitingForKey(false);
	if (engine != nullptr && engine->getSound() != nullptr && m_rova != nullptr && m_rova->getSkin() != nullptr &&
	    m_rova->getSkin()->menuClick != nullptr)
		engine->getSound()->play(m_rova->getSkin()->menuClick);
	// Saved here because the call below comes with fromOnBack set, and that path does not save.
	save();
	setVisibleInternal(false, true);
}

bool RovaOptionsMenu::isBusy() {
	if (!m_bVisible) return false;
	// The back button lies outside the two scroll views, so it is asked separately.
	return (m_backButton != nullptr && m_backButton->isActive()) || options->isBusy() || categories->isBusy();
}

bool RovaOptionsMenu::isMouseInside() {
	if (!m_bVisible) return false;
	return (m_backButton != nullptr && m_backButton->isMouseInside()) || options->isMouseInside() ||
	       categories->isMouseInside();
}

void RovaOptionsMenu::onResolutionChange(Vector2 newResolution) {
	RovaScreenBackable::onResolutionChange(newResolution);
	// A borderless fullscreen window on that platform is one pixel taller than the monitor.
	if (env != nullptr && env->getOS() == 1 && env->isFullscreen() && env->isFullscreenWindowedBorderless() &&
	    newResolution.y == env->getNativeScreenSize().y + 1.0f)
		newResolution.y -= 1.0f;
	// Shows the corrected height, so 1081 appears as 1080 in that mode. The base class above was
	// given the uncorrected size.
	if (resolutionLabel != nullptr)
		resolutionLabel->setText(EngineString::format("%ix%i", static_cast<int>(newResolution.x), static_cast<int>(newResolution.y)));
	updateLayout();
}

void RovaOptionsMenu::onResolutionSelect() {
	// The label leads to its row, and element 0 of that row is the button at which the popup
	// opens.
	OptionsEntry *entry = findEntry(resolutionLabel);
	if (entry == nullptr || env == nullptr) return;
	auto *button = static_cast<CBaseUIButton *>(entry->elements[0]);

	File file("./cfg/customres.cfg", File::TYPE::READ);
	const std::vector<Vector2> custom =
	    file.canRead() ? RovaResolutionList::parseCustomFile(file.readString()) : std::vector<Vector2>();
	const std::vector<std::string> sizes = RovaResolutionList::entries(env->getNativeScreenSize(), custom);
	// The custom sizes come after the built-in ones. With 12 entries of which 2 are custom, the
	// first 10 are built in, and only those can be marked as the current size.
	const size_t builtIn = sizes.size() - custom.size();

	contextMenu->setPos(button->getPos());
	contextMenu->setRelPos(button->getRelPos());
	contextMenu->begin(0, false);
	for (size_t i = 0; i < sizes.size(); i++) {
		const EngineString text(sizes[i].c_str());
		// The id is -1 for each size because onResolutionSelected() works with the text alone.
		CBaseUIButton *item = reinterpret_cast<CBaseUIButton *>(contextMenu->addButton(text, -1));
		if (item != nullptr && i < builtIn && resolutionLabel != nullptr && text == resolutionLabel->getText())
			item->setTextColor(0xff00ff00);
	}
	contextMenu->end(false, false);
	contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaOptionsMenu::onResolutionSelected));
}

void RovaOptionsMenu::onResolutionSelected(EngineString text, int id) {
	(void)id;
	// In fullscreen the text goes into the resolution setting. In a window it is passed to the
	// "windowed" command as its arguments.
	if (env != nullptr && env->isFullscreen()) {
		if (ConVar *resolution = convar->getConVarByName("rova_resolution", false)) resolution->setValue(text);
	} else if (ConVar *windowed = convar->getConVarByName("windowed", false)) {
		windowed->execArgs(text);
	}
}

void RovaOptionsMenu::update(bool *propagateClicks) {
	if (!m_bVisible) return;
	// The popup is updated before the rows under it. Once it has taken the click, the return below
	// keeps the click from also reaching the row behind.
	contextMenu->update(propagateClicks);
	if (!*propagateClicks) return;
	RovaScreenBackable::update(propagateClicks);
	if (!*propagateClicks) return;

	const float now = engine != nullptr ? static_cast<float>(engine->getTime()) : 0.0f;
	// Set by onDPIScalingChange(). A new scale moves all the rows, so the list is scrolled back to
	// the scale slider to keep the user's place.
	if (dpiScalingRescaleScheduled) {
		dpiScalingRescaleScheduled = false;
		if (uiScaleSlider != nullptr) options->scrollToElement(uiScaleSlider, static_cast<int>(200 * Rova::getUIScale()));
	}
	if (rovaFolderTextbox != nullptr) {
		// After a failed search for skins the box pulses red: brightness is |sin(3 * seconds
		// left)| * 128, and it returns to black once the time has passed.
		Color background = 0xff000000;
		if (skinFolderErrorTime > now)
			background = COLOR(255, static_cast<int>(std::fabs(std::sin(3.0f * (skinFolderErrorTime - now))) * 128.0f), 0, 0);
		rovaFolderTextbox->setBackgroundColor(background);
	}
	RovaNotificationOverlay *overlay = m_rova != nullptr ? m_rova->getNotificationOverlay() : nullptr;
	// Pushes the typing lock ahead for as long as a key is awaited, so the key pressed for a
	// binding does not also land in the search text.
	if (overlay != nullptr && overlay->isVisible() && overlay->isWaitingForKey()) searchPrevUpdateTime = now + 0.1f;

	// The highlighted category follows the scroll.
	RovaOptionsMenuCategoryButton *current = categoryButtons.empty() ? nullptr : categoryButtons[0];
	// Every button is dimmed first. The last one whose section has its top above 40% of the list's
	// height then wins, and with none there the first button stays current.
	for (RovaOptionsMenuCategoryButton *button : categoryButtons) {
		button->setTextColor(0xff737373);
		button->setActiveCategory(false);
		if (button->getSection() != nullptr && button->getSection()->getPos().y < options->getSize().y * 0.4f)
			current = button;
	}
	if (current != nullptr) {
		current->setTextColor(0xffffffff);
		current->setActiveCategory(true);
	}

	// Waits until neither offset slider is held. The handlers only set the flag and the label, so
	// the picture does not shift during the drag.
	if (letterboxingOffsetUpdateScheduled &&
	    !(letterboxingOffsetXSlider != nullptr && letterboxingOffsetXSlider->isActive()) &&
	    !(letterboxingOffsetYSlider != nullptr && letterboxingOffsetYSlider->isActive())) {
		letterboxingOffsetUpdateScheduled = false;
		// Both offsets are written, whichever slider moved; the other one just gets its present
		// value again.
		if (letterboxingOffsetX != nullptr && letterboxingOffsetXSlider != nullptr)
			letterboxingOffsetX->setValue(letterboxingOffsetXSlider->getFloat());
		if (letterboxingOffsetY != nullptr && letterboxingOffsetYSlider != nullptr)
			letterboxingOffsetY->setValue(letterboxingOffsetYSlider->getFloat());
		// The button is judged by the setting, which has only now changed. The check made during
		// the drag still saw the old value.
		if (letterboxingOffsetResetButton != nullptr) onResetUpdate(letterboxingOffsetResetButton);
	}
	// Tested before the block further down that sets it, so the scroll happens one update after
	// the scale has changed.
	if (uiScaleRescaleScheduled) {
		uiScaleRescaleScheduled = false;
		if (uiScaleSlider != nullptr) options->scrollToElement(uiScaleSlider, static_cast<int>(200 * Rova::getUIScale()));
	}
	// The output drivers' buffer settings apply once their slider is let go.
	const auto applyDeferred = [this](bool &scheduled, CBaseUISlider *slider, const char *setting, RovaOptionsMenuResetButton *reset) {
		// The flag is taken by reference, so clearing it here clears the member. While the slider
		// is held the flag stays set and the next update tries again.
		if (!scheduled || slider == nullptr || slider->isActive()) return;
		scheduled = false;
		if (ConVar *cv = convar->getConVarByName(setting, false)) cv->setValue(slider->getFloat());
		if (reset != nullptr) onResetUpdate(reset);
	};
	applyDeferred(asioBufferChangeScheduled, asioBufferSizeSlider, "asio_buffer_size", asioBufferSizeResetButton);
	applyDeferred(wasapiBufferChangeScheduled, wasapiBufferSizeSlider, "win_snd_wasapi_buffer_size", wasapiBufferSizeResetButton);
	applyDeferred(wasapiPeriodChangeScheduled, wasapiPeriodSizeSlider, "win_snd_wasapi_period_size", wasapiPeriodSizeResetButton);

	// Applying the scale during the drag would resize the slider under the mouse, so it waits for
	// the release. The list is scrolled back only if the effective scale really changed.
	if (uiScaleChangeScheduled && uiScaleSlider != nullptr && !uiScaleSlider->isActive()) {
		uiScaleChangeScheduled = false;
		const float old = Rova::getUIScale();
		if (uiScaleCvar != nullptr) uiScaleCvar->setValue(uiScaleSlider->getFloat());
		if (uiScaleResetButton != nullptr) onResetUpdate(uiScaleResetButton);
		if (Rova::getUIScale() != old) uiScaleRescaleScheduled = true;
	}

	// Text boxes.
	if (rovaFolderTextbox != nullptr && rovaFolderTextbox->hitEnter()) updateRovaFolder();
	// Looked up once for the whole run and tested for null at each use.
	static ConVar *nameCvar = convar->getConVarByName("name", false);
	static ConVar *passwordCvar = convar->getConVarByName("mp_password", false);
	static ConVar *serverCvar = convar->getConVarByName("mp_server", false);
	// Copied in each update while the menu is visible, so the login uses what is in the boxes even
	// when Enter was never pressed.
	if (nameTextbox != nullptr && nameCvar != nullptr) nameCvar->setValue(nameTextbox->getText());
	if (passwordTextbox != nullptr && passwordCvar != nullptr) passwordCvar->setValue(passwordTextbox->getText());
	if (serverTextbox != nullptr && serverCvar != nullptr) serverCvar->setValue(serverTextbox->getText());
	// Enter moves from the name to the password, and from the password it logs in. The old box
	// gives up the focus first so that two boxes are not active together.
	if (nameTextbox != nullptr && nameTextbox->hitEnter()) {
		if (nameCvar != nullptr) nameCvar->setValue(nameTextbox->getText());
		nameTextbox->stealFocus();
		if (passwordTextbox != nullptr) passwordTextbox->focus(true);
	}
	if (passwordTextbox != nullptr && passwordTextbox->hitEnter()) {
		passwordTextbox->stealFocus();
		reconnect();
	}
	if (serverTextbox != nullptr && serverTextbox->hitEnter()) {
		serverTextbox->stealFocus();
		reconnect();
	}
	if (dpiTextbox != nullptr && dpiTextbox->hitEnter()) updateFprovaDPI();
	if (cm360Textbox != nullptr && cm360Textbox->hitEnter()) updateFprovaCM360();
	// Set from the session's state in each update, so it also follows a connection that ends
	// without a click here.
	if (logInButton != nullptr) logInButton->setText(parlo.is_online() ? "Disconnect" : "Log in");
}

void RovaOptionsMenu::draw(Graphics *g) {
	const bool swinging = anim != nullptr && anim->isAnimating(&animation);
	// The slider preview's body goes into the same render target the swing uses.
	if (sliderPreviewElement != nullptr) sliderPreviewElement->setDrawSliderHack(m_bVisible && !swinging);
	// The menu is still drawn after it was hidden, until the swing has ended.
	if (!m_bVisible && !swinging) return;
	const bool playing = m_rova != nullptr && m_rova->isInPlayMode();
	const Vector2 screen = engine != nullptr ? Vector2(engine->getScreenWidth(), engine->getScreenHeight()) : Vector2(0, 0);

	// While it swings the screen is drawn into a screen-sized target, which is then turned into
	// place in 3D. The slider target is free here: play and the main menu are done with it.
	RenderTarget *target = swinging && m_rova != nullptr ? m_rova->getSliderFrameBuffer() : nullptr;
	// Without a target, because no swing is running or there is no application, everything below
	// goes straight to the screen.
	if (target != nullptr) {
		target->enable();
		g->setBlendMode(Graphics::BLEND_MODE_PREMUL_ALPHA);
	}

	if (!playing) {
		// While the slider is held, the background colour is previewed at its value: a channel of
		// 255 at 0.5 becomes 127. During play nothing is painted, as it would cover the game.
		if (backgroundBrightnessSlider != nullptr && backgroundBrightnessSlider->isActive()) {
			const float v = std::clamp(backgroundBrightnessSlider->getFloat(), 0.0f, 1.0f);
			if (v > 0.0f) {
				auto channel = [v](ConVar *c) {
					return std::clamp(static_cast<int>((c != nullptr ? c->getFloat() : 0.0f) * v), 0, 255);
				};
				g->setColor(COLOR(255, channel(backgroundColorR), channel(backgroundColorG), channel(backgroundColorB)));
				g->fillRect(0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y));
			}
		}
		// Dimming is previewed as black over the whole screen with the slider's value as opacity,
		// 0.5 giving an alpha of 127. It comes after the brightness preview and before the menu,
		// so the menu itself is not darkened.
		if (backgroundDimSlider != nullptr && backgroundDimSlider->isActive()) {
			const float v = std::clamp(backgroundDimSlider->getFloat(), 0.0f, 1.0f);
			g->setColor(COLOR(static_cast<int>(v * 255.0f), 0, 0, 0));
			g->fillRect(0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y));
		}
	}

	RovaScreenBackable::draw(g);

	// The sample HUD while a HUD slider is held, else the playfield border while its size is.
	RovaHUD *hud = m_rova != nullptr ? m_rova->getHUD() : nullptr;
	const bool hudSliderHeld = std::any_of(hudSliders.begin(), hudSliders.end(), [](CBaseUISlider *slider) {
		return slider->isActive();
	});
	// During play the sample is skipped. The branch is still taken, so the border preview stays
	// away too.
	if (hud != nullptr && hudSliderHeld) {
		if (!playing) hud->drawDummy(g);
	} else if (hud != nullptr && playfieldBorderSizeSlider != nullptr && playfieldBorderSizeSlider->isActive()) {
		static ConVar *topPercent = convar->getConVarByName("rova_playfield_border_top_percent", false);
		static ConVar *bottomPercent = convar->getConVarByName("rova_playfield_border_bottom_percent", false);
		const int width = static_cast<int>(screen.x);
		const int height = static_cast<int>(screen.y);
		const int top = static_cast<int>(height * (topPercent != nullptr ? topPercent->getFloat() : 0.0f));
		const int bottom = static_cast<int>(height * (bottomPercent != nullptr ? bottomPercent->getFloat() : 0.0f));
		// The largest area in the proportion 512 to 384 that fits between the margins. At 1920 by
		// 1080 without margins the factors are 2.8125 and 3.75; the smaller one gives 1440 by
		// 1080.
		const float k = std::min(static_cast<float>(height - top - bottom) / 384.0f, static_cast<float>(width) / 512.0f);
		hud->drawPlayfieldBorder(g, RovaGameRules::getPlayfieldCenter(screen), Vector2(512.0f * k, 384.0f * k), 100.0f);
	}

	// A cursor too small to find gets the mouse's crosshair while its size is being chosen.
	if (cursorSizeSlider != nullptr && cursorSizeSlider->getFloat() < 0.15f && engine != nullptr && engine->getMouse() != nullptr)
		engine->getMouse()->drawDebug(g);

	if (target != nullptr) {
		// m_bVisible is already false while the menu swings out, so the back button is drawn here
		// to leave together with the rest.
		if (!m_bVisible && m_backButton != nullptr) m_backButton->draw(g);
		// The normal blend mode has to be back before the target itself is drawn onto the screen.
		g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
		target->disable();

		// Swung away about the vertical axis, pushed left and back, and faded.
		const float a = std::clamp(animation, 0.0f, 1.0f);
		const Vector2 panel = options->getSize();
		g->push3DScene(Rect(0, 0, panel.x, panel.y));
		{
			// At a = 1 the panel lies flat in its place. At 0.5 it is turned by 45 degrees, moved
			// left by 0.625 of its width, pushed back by 350 and drawn with an alpha of 127.
			g->rotate3DScene(0.0f, -(1.0f - a) * 90.0f, 0.0f);
			g->translate3DScene(-(1.0f - a) * panel.x * 1.25f, 0.0f, -(1.0f - a) * 700.0f);
			target->setColor(COLOR(static_cast<int>(a * 255.0f), 255, 255, 255));
			target->draw(g, 0, 0);
			// The target is shared with the slider drawing, so the fade colour must not stay on
			// it.
			target->setColor(0xffffffff);
		}
		g->pop3DScene();
	}
}

// ---- keys ---------------------------------------------------------------------------------------------

void RovaOptionsMenu::onKeyDown(KeyboardEvent &e) {
	if (!m_bVisible) return;
	// The order decides who gets a key: first the popup, then the tab order of the login boxes,
	// then the search, then the base class, and last the paste shortcut.
	contextMenu->onKeyDown(e);
	if (e.isConsumed()) return;

	const int key = e.getKeyCode();
	if (key == KEY_TAB || key == 65056) {
		// Tab goes from server to name to password. The return matters: without it the next test
		// would find the name box just focused and move on to the password.
		if (serverTextbox != nullptr && serverTextbox->isActive()) {
			serverTextbox->stealFocus();
			if (nameTextbox != nullptr) nameTextbox->focus(true);
			e.consume();
			return;
		}
		if (nameTextbox != nullptr && nameTextbox->isActive()) {
			nameTextbox->stealFocus();
			if (passwordTextbox != nullptr) passwordTextbox->focus(true);
			e.consume();
			return;
		}
	}
	// With a search active, Escape clears it and is consumed, so a second press is needed before
	// the base class sees the key.
	if (searchString.length() > 0) {
		if (key == KEY_ESCAPE) {
			searchString.clear();
			onSearchUpdate();
			e.consume();
			return;
		}
		if (key == KEY_BACKSPACE || key == KEY_DELETE) {
			// The length is above 0 here, so the index of the last character is valid. Delete acts
			// like Backspace, as the search has no cursor.
			searchString.erase(searchString.length() - 1, 1);
			onSearchUpdate();
			e.consume();
			return;
		}
	}
	RovaScreenBackable::onKeyDown(e);
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	// Reached only if the base class did not consume the key, so a widget that takes the paste
	// itself keeps it and the search stays unchanged.
	if (!e.isConsumed() && key == 'V' && keyboard != nullptr && keyboard->isControlDown() && env != nullptr) {
		const EngineString clip = env->getClipBoardText();
		if (clip.length() > 0) {
			searchString.append(clip);
			onSearchUpdate();
			e.consume();
		}
	}
}

void RovaOptionsMenu::onChar(KeyboardEvent &e) {
	if (!m_bVisible) return;
	// A focused text box gets the character first. Only what no widget consumed becomes search
	// text.
	CBaseUIContainer::onChar(e);
	if (e.isConsumed()) return;
	// Control characters such as Enter, Escape and Backspace have codes below 32 and are handled
	// in onKeyDown().
	if (e.getCharCode() < 32) return;
	Keyboard *keyboard = engine != nullptr ? engine->getKeyboard() : nullptr;
	// Control alone marks a shortcut. Control with Alt is let through, because AltGr characters
	// arrive in that combination on some keyboards.
	if (keyboard != nullptr && keyboard->isControlDown() && !keyboard->isAltDown()) return;
	const float now = engine != nullptr ? static_cast<float>(engine->getTime()) : 0.0f;
	// Right after a binding was set, typing is ignored for a tenth of a second, since the same key
	// press can also produce a character.
	if (now < searchPrevUpdateTime) return;
	searchString.append(static_cast<char16_t>(e.getCharCode()));
	onSearchUpdate();
	e.consume();
}

void RovaOptionsMenu::onSearchUpdate() {
	// The filtered list is built before the scroll, so the scroll works with its new length. The
	// popup is closed at the end, because the row it belongs to may have moved or gone.
	updateLayout();
	options->scrollToTop();
	search->setSearchString(searchString);
	search->setHardcodedSearchString("");
	if (contextMenu->isVisible()) contextMenu->setMenuVisible(false);
}

void RovaOptionsMenu::onCategoryClicked(CBaseUIButton *button) {
	// The search is cleared first: a filtered list may lack the section, and its position is only
	// right after the full layout.
	searchString.clear();
	onSearchUpdate();
	if (auto *category = dynamic_cast<RovaOptionsMenuCategoryButton *>(button); category != nullptr)
		options->scrollToElement(category->getSection(), static_cast<int>(100 * Rova::getUIScale()));
}

void RovaOptionsMenu::askForLoginDetails() {
	// Opening the menu lays it out, which the scroll to the Online section depends on. The focus
	// comes last.
	setVisible(true);
	if (onlineSectionLabel != nullptr)
		options->scrollToElement(onlineSectionLabel, static_cast<int>(100 * Rova::getUIScale()));
	if (nameTextbox != nullptr) nameTextbox->focus(true);
}

void RovaOptionsMenu::setUsername(const EngineString &name) {
	if (nameTextbox != nullptr) nameTextbox->setText(name);
}

// Takes over the boxes that otherwise wait for Enter, so text typed but not confirmed is not lost.
// The login boxes need no call, as update() copies them all the time.
void RovaOptionsMenu::applyPendingTextBoxes() {
	if (rovaFolderTextbox != nullptr) updateRovaFolder();
	if (dpiTextbox != nullptr) updateFprovaDPI();
	if (cm360Textbox != nullptr) updateFprovaCM360();
}

// Without the checkbox, the window itself gives the answer.
bool RovaOptionsMenu::isFullscreenChecked() const {
	if (fullscreenCheckbox != nullptr) return fullscreenCheckbox->isChecked();
	return env != nullptr && env->isFullscreen();
}

// ---- key bindings -------------------------------------------------------------------------------------

void RovaOptionsMenu::onKeyBindingButtonPressed(CBaseUIButton *button) {
	OptionsEntry *entry = findEntry(button);
	if (entry == nullptr || entry->cvar == nullptr || m_rova == nullptr || m_rova->getNotificationOverlay() == nullptr)
		return;
	// First half of a binding: the setting is remembered and the overlay is told to wait. onKey()
	// finishes it when the key arrives.
	waitingKey = entry->cvar;
	RovaNotificationOverlay *overlay = m_rova->getNotificationOverlay();
	overlay->addNotification(EngineString::format("Press new key for %s:", button->getText().toUtf8()), 0xffffffff, true);
	const auto *bind = dynamic_cast<RovaOptionsMenuKeyBindButton *>(button);
	// Only a binding button can forbid the left mouse button; for anything else the cast gives
	// null and the click is allowed.
	overlay->setDisallowWaitForKeyLeftClick(bind != nullptr && bind->isLeftMouseClickDisallowed());
}

// The key label shows "<UNBOUND>" from its next update.
void RovaOptionsMenu::onKeyUnbindButtonPressed(CBaseUIButton *button) {
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	if (skin != nullptr && skin->checkOff != nullptr && engine != nullptr && engine->getSound() != nullptr)
		engine->getSound()->play(skin->checkOff, 0.0f, 1.0f);
	OptionsEntry *entry = findEntry(button);
	// The value 0 stands for no key.
	if (entry != nullptr && entry->cvar != nullptr) entry->cvar->setValue(0.0f);
}

void RovaOptionsMenu::onKey(KeyboardEvent &e) {
	// Without a pending binding the key is neither stored nor consumed.
	if (waitingKey == nullptr) return;
	waitingKey->setValue(static_cast<float>(e.getKeyCode()));
	// Cleared at once, so exactly one key is taken for each request. The lock on the next line
	// keeps that key's character out of the search.
	waitingKey = nullptr;
	searchPrevUpdateTime = (engine != nullptr ? static_cast<float>(engine->getTime()) : 0.0f) + 0.1f;
	e.consume();
}

void RovaOptionsMenu::onResetAllKeyBindingsClicked(CBaseUIButton *button) {
	(void)button;
	RovaNotificationOverlay *overlay = m_rova != nullptr ? m_rova->getNotificationOverlay() : nullptr;
	// n is the count before this press. The first three presses announce 3, 2 and 1 more, and the
	// fourth does the reset and starts the count again.
	const int n = resetAllKeyBindingsClicks++;
	if (n + 1 > 3) {
		resetAllKeyBindingsClicks = 0;
		for (ConVar *bind : RovaKeyBindings::ALL) bind->setValue(bind->getDefaultFloat());
		if (overlay != nullptr) overlay->addNotification("All key bindings have been reset.", 0xff00ff00);
	} else if (overlay != nullptr) {
		if (n == 2)
			overlay->addNotification(EngineString::format("Press %i more time to confirm!", 1), 0xffffff00);
		else
			overlay->addNotification(EngineString::format("Press %i more times to confirm.", 3 - n), 0xffffffff);
	}
}

// ---- checkbox and slider callbacks --------------------------------------------------------------------

void RovaOptionsMenu::onCheckboxChange(CBaseUICheckbox *checkbox) {
	OptionsEntry *entry = findEntry(checkbox);
	if (entry == nullptr || entry->cvar == nullptr) return;
	// The setting is written before the reset button is checked, because onResetUpdate() compares
	// the setting and not the checkbox.
	entry->cvar->setValue(checkbox->isChecked() ? 1.0f : 0.0f);
	if (entry->resetButton != nullptr) onResetUpdate(entry->resetButton);
}

void RovaOptionsMenu::onFullscreenChange(CBaseUICheckbox *checkbox) {
	if (env != nullptr) {
		// Acts on the window directly and stores nothing here; updateLayout() later reads the
		// result back from the window.
		if (checkbox->isChecked()) env->enableFullscreen();
		else env->disableFullscreen();
	}
}

void RovaOptionsMenu::onBorderlessWindowedChange(CBaseUICheckbox *checkbox) {
	onCheckboxChange(checkbox);
	// Turning borderless on in a window also enters fullscreen, where the mode applies. Turning it
	// off leaves the window as it is.
	if (checkbox->isChecked() && env != nullptr && !env->isFullscreen()) env->enableFullscreen();
}

void RovaOptionsMenu::onDPIScalingChange(CBaseUICheckbox *checkbox) {
	// The scale is read before the setting changes. It is compared afterwards because the switch
	// need not alter the effective scale, and then no scroll is wanted.
	const float old = Rova::getUIScale();
	onCheckboxChange(checkbox);
	if (Rova::getUIScale() != old) dpiScalingRescaleScheduled = true;
}

void RovaOptionsMenu::onHighQualitySlidersCheckboxChange(CBaseUICheckbox *checkbox) {
	onCheckboxChange(checkbox);
	// The setting's own callback has already run onHighQualitySlidersChange() and enabled the row.
	// Only then is the quality moved to its maximum.
	if (checkbox->isChecked() && sliderQualitySlider != nullptr) sliderQualitySlider->setValue(1.0f, false, true);
}

void RovaOptionsMenu::onNightcoreToggle(CBaseUICheckbox *checkbox) {
	onCheckboxChange(checkbox);
	RovaModSelector *selector = m_rova != nullptr ? m_rova->getModSelector() : nullptr;
	if (selector == nullptr) return;
	RovaUIModSelectorModButton *halftime = selector->getModButtonHalftime();
	RovaUIModSelectorModButton *doubletime = selector->getModButtonDoubletime();
	// Read before updateButtons(), which may change the state that the swap below starts from.
	const int state = halftime != nullptr ? halftime->getState() : 0;
	// The speed cells list their states in the other order now; a speed mod that is on swaps to
	// the other state index, and each cell mirrors its variant to its partner.
	selector->updateButtons(false);
	if (halftime == nullptr || doubletime == nullptr || !(halftime->isOn() || doubletime->isOn())) return;
	const int other = state == 0 ? 1 : 0;
	halftime->setState(other, true);
	doubletime->setState(other, true);
}

void RovaOptionsMenu::onRawInputToWindowChange(CBaseUICheckbox *checkbox) {
	onCheckboxChange(checkbox);
	// Runs after the setting was written, so the mouse code reads the new value.
	if (m_rova != nullptr) m_rova->updateMouseSettings();
}

void RovaOptionsMenu::setRowLabel(CBaseUISlider *slider, const EngineString &text) {
	OptionsEntry *entry = findEntry(slider);
	if (entry != nullptr && entry->elements.size() == 3) static_cast<CBaseUILabel *>(entry->elements[2])->setText(text);
}

// The shared end of the handlers that write their setting at once: the label first, then the reset
// button. The setting has to be written before the call.
void RovaOptionsMenu::finishSliderChange(CBaseUISlider *slider, const EngineString &labelText) {
	setRowLabel(slider, labelText);
	OptionsEntry *entry = findEntry(slider);
	if (entry != nullptr && entry->resetButton != nullptr) onResetUpdate(entry->resetButton);
}

void RovaOptionsMenu::onSliderChange(CBaseUISlider *slider) {
	OptionsEntry *entry = findEntry(slider);
	if (entry == nullptr || entry->cvar == nullptr) return;
	// Rounded to hundredths: 0.1234 becomes 12 and then 0.12. The label shows the setting's own
	// text, so it matches what was stored and not the raw slider position.
	entry->cvar->setValue(static_cast<float>(roundHalfAway(slider->getFloat() * 100.0f)) / 100.0f);
	finishSliderChange(slider, entry->cvar->getString());
}

void RovaOptionsMenu::onSliderChangeFOV(CBaseUISlider *slider) { onSliderChange(slider); }

void RovaOptionsMenu::onSliderChangeInt(CBaseUISlider *slider) {
	OptionsEntry *entry = findEntry(slider);
	if (entry == nullptr || entry->cvar == nullptr) return;
	// Whole numbers only: a slider at 7.6 stores 8.
	entry->cvar->setValue(static_cast<float>(roundHalfAway(slider->getFloat())));
	finishSliderChange(slider, entry->cvar->getString());
}

void RovaOptionsMenu::onSliderChangeIntMS(CBaseUISlider *slider) {
	OptionsEntry *entry = findEntry(slider);
	if (entry == nullptr || entry->cvar == nullptr) return;
	entry->cvar->setValue(static_cast<float>(roundHalfAway(slider->getFloat())));
	// The unit is appended to a copy of the text, so the setting keeps a plain number.
	EngineString text = entry->cvar->getString();
	text.append(" ms");
	finishSliderChange(slider, text);
}

void RovaOptionsMenu::onSliderChangePercent(CBaseUISlider *slider) {
	OptionsEntry *entry = findEntry(slider);
	if (entry == nullptr || entry->cvar == nullptr) return;
	entry->cvar->setValue(static_cast<float>(roundHalfAway(slider->getFloat() * 100.0f)) / 100.0f);
	// Rounded again after the multiplication, since a stored hundredth is not exact in binary and
	// truncation could show one percent too little.
	finishSliderChange(slider, EngineString::format("%i%%", roundHalfAway(entry->cvar->getFloat() * 100.0f)));
}

void RovaOptionsMenu::onSliderChangeSliderQuality(CBaseUISlider *slider) {
	OptionsEntry *entry = findEntry(slider);
	if (entry == nullptr || entry->cvar == nullptr) return;
	entry->cvar->setValue(static_cast<float>(roundHalfAway(slider->getFloat() * 100.0f)) / 100.0f);
	// The label shows the position along the slider and not the value, so it runs from 0 to 100
	// whatever the range. From 50 on an exclamation mark is added.
	const int p = roundHalfAway(slider->getPercent() * 100.0f);
	finishSliderChange(slider, EngineString::format(p >= 50 ? "%i !" : "%i", p));
}

void RovaOptionsMenu::onSliderChangeLetterboxingOffset(CBaseUISlider *slider) {
	// Only the label follows the drag; the setting is written in update() after the release.
	// During a layout the flag stays clear, because the value was just read from the setting.
	if (!updatingLayout) letterboxingOffsetUpdateScheduled = true;
	const float rounded = static_cast<float>(roundHalfAway(slider->getFloat() * 100.0f)) / 100.0f;
	setRowLabel(slider, EngineString::format("%i%%", roundHalfAway(rounded * 100.0f)));
	OptionsEntry *entry = findEntry(slider);
	if (entry != nullptr && entry->resetButton != nullptr) {
		// Remembered for update(), which checks the button again once the setting has its new
		// value.
		letterboxingOffsetResetButton = entry->resetButton;
		onResetUpdate(entry->resetButton);
	}
}

void RovaOptionsMenu::onSliderChangeUIScale(CBaseUISlider *slider) {
	// Deferred like the letterboxing offset: the label changes at once, the scale itself when the
	// slider is let go.
	if (!updatingLayout) uiScaleChangeScheduled = true;
	const float rounded = static_cast<float>(roundHalfAway(slider->getFloat() * 100.0f)) / 100.0f;
	setRowLabel(slider, EngineString::format("%i%%", roundHalfAway(rounded * 100.0f)));
	OptionsEntry *entry = findEntry(slider);
	if (entry != nullptr && entry->resetButton != nullptr) {
		uiScaleResetButton = entry->resetButton;
		onResetUpdate(entry->resetButton);
	}
}

// ---- output driver rows --------------------------------------------------------------------------------

void RovaOptionsMenu::onWASAPIBufferChange(CBaseUISlider *slider) {
	if (!updatingLayout) wasapiBufferChangeScheduled = true;
	// The slider works in seconds and the label in milliseconds: 0.005 shows "5 ms". The setting
	// is written by update() once the slider is released.
	setRowLabel(slider, EngineString::format("%i ms", roundHalfAway(slider->getFloat() * 1000.0f)));
	if (OptionsEntry *entry = findEntry(slider); entry != nullptr && entry->resetButton != nullptr) wasapiBufferSizeResetButton = entry->resetButton;
}

void RovaOptionsMenu::onWASAPIPeriodChange(CBaseUISlider *slider) {
	// Scheduled like the buffer size, with a flag of its own, so that a change to one does not
	// write the other.
	if (!updatingLayout) wasapiPeriodChangeScheduled = true;
	setRowLabel(slider, EngineString::format("%i ms", roundHalfAway(slider->getFloat() * 1000.0f)));
	if (OptionsEntry *entry = findEntry(slider); entry != nullptr && entry->resetButton != nullptr) wasapiPeriodSizeResetButton = entry->resetButton;
}

// No ASIO driver answers on this platform: its information stays the cleared record, so the
// slider's bounds and step become 0 and the label shows the latency of the snapped length.
void RovaOptionsMenu::onASIOBufferChange(CBaseUISlider *slider) {
	if (!updatingLayout) asioBufferChangeScheduled = true;
	SoundEngine::ASIO_BUFFER_INFO info;
	const double rate = SoundEngine::getAsioBufferInfo(info) ? SoundEngine::getAsioSampleRate() : 0.0;
	if (ConVar *size = convar->getConVarByName("asio_buffer_size", false)) size->setDefaultFloat(static_cast<float>(info.preferredSize));
	slider->setBounds(static_cast<float>(info.minSize), static_cast<float>(info.maxSize));
	// A granularity of -1 has no fixed step, so the minimum size is used as the key step.
	slider->setKeyDelta(info.granularity == -1 ? static_cast<float>(info.minSize) : static_cast<float>(info.granularity));
	const unsigned int length = snapAsioBufferSize(info, static_cast<int>(slider->getFloat()));
	// Samples to milliseconds: 512 samples at 44100 Hz are 11.6 ms. The lower limit of 44100 also
	// prevents a division by zero when no driver gives a rate.
	const double latency = static_cast<double>(length) * 1000.0 / std::max(rate, 44100.0);
	setRowLabel(slider, EngineString::format("%.1f ms", latency));
	if (OptionsEntry *entry = findEntry(slider); entry != nullptr && entry->resetButton != nullptr) asioBufferSizeResetButton = entry->resetButton;
}

void RovaOptionsMenu::onASIOSettingsClicked() { SoundEngine::openAsioControlPanel(); }

// ---- reset buttons -------------------------------------------------------------------------------------

void RovaOptionsMenu::onResetUpdate(CBaseUIButton *button) {
	OptionsEntry *entry = findEntryByResetButton(button);
	if (entry == nullptr || entry->cvar == nullptr) return;
	bool differs;
	// A checkbox compares truth values, so a setting of 2 counts as equal to a default of 1. A
	// slider compares the exact numbers. Rows of another kind keep the state their own code gave
	// the button.
	if (entry->kind == ENTRY_KIND_CHECKBOX) differs = entry->cvar->getBool() != (entry->cvar->getDefaultFloat() != 0.0f);
	else if (entry->kind == ENTRY_KIND_SLIDER) differs = entry->cvar->getFloat() != entry->cvar->getDefaultFloat();
	else return;
	// Changed only when the state really differs, as enabling and disabling start a fade.
	if (differs != entry->resetButton->isEnabled()) entry->resetButton->setEnabled(differs);
}

void RovaOptionsMenu::onResetClicked(CBaseUIButton *button) {
	OptionsEntry *entry = findEntryByResetButton(button);
	if (entry == nullptr || entry->cvar == nullptr) return;
	if (entry->kind == ENTRY_KIND_CHECKBOX) {
		for (CBaseUIElement *e : entry->elements)
			static_cast<CBaseUICheckbox *>(e)->setChecked(entry->cvar->getDefaultFloat() != 0.0f, true);
	} else if (entry->kind == ENTRY_KIND_SLIDER && entry->elements.size() == 3) {
		auto *slider = static_cast<CBaseUISlider *>(entry->elements[1]);
		slider->setValue(entry->cvar->getDefaultFloat(), false, true);
		// The handler is fired explicitly after the value was set. For sliders with a deferred
		// write the setting is still the old one below, and update() checks the button again after
		// writing it.
		slider->fireChangeCallback();
	}
	onResetUpdate(button);
}

void RovaOptionsMenu::onResetAllSettingsClicked(CBaseUIButton *button) {
	(void)button;
	RovaNotificationOverlay *overlay = m_rova != nullptr ? m_rova->getNotificationOverlay() : nullptr;
	// Counted before the test: the first three presses leave 3, 2 and 1 to go, and the fourth
	// performs the reset.
	resetAllSettingsClicks++;
	if (resetAllSettingsClicks < 4) {
		const int remaining = 4 - resetAllSettingsClicks;
		if (overlay != nullptr) {
			if (remaining > 1) overlay->addNotification(EngineString::format("Press %i more times to confirm.", remaining));
			else overlay->addNotification(EngineString::format("Press %i more time to confirm!", remaining), 0xffffff00);
		}
		return;
	}
	resetAllSettingsClicks = 0;
	for (size_t i = 0; i < entries.size(); i++) {
		RovaOptionsMenuResetButton *reset = entries[i].resetButton;
		// An enabled reset button marks a row that differs from its default. Clicking it runs that
		// row's own handler, which covers the pickers and the output device too. Rows hidden by
		// the search or a condition are included.
		if (reset != nullptr && reset->isEnabled()) reset->onClicked();
	}
	// Binding rows have no reset button, so their settings are put back directly.
	for (ConVar *bind : RovaKeyBindings::ALL) bind->setValue(bind->getDefaultFloat());
	if (overlay != nullptr) overlay->addNotification("All settings have been reset.", 0xff00ff00);
}

// ---- output device -------------------------------------------------------------------------------------

void RovaOptionsMenu::onOutputDeviceSelect() {
	SoundEngine *sound = engine != nullptr ? engine->getSound() : nullptr;
	OptionsEntry *entry = findEntry(outputDeviceLabel);
	if (sound == nullptr || entry == nullptr) return;
	auto *button = static_cast<CBaseUIButton *>(entry->elements[0]);

	contextMenu->setPos(button->getPos());
	contextMenu->setRelPos(button->getRelPos());
	contextMenu->begin(0, false);
	for (const SoundEngine::OUTPUT_DEVICE &device : sound->getOutputDevices()) {
		// As with the resolutions, the id is not used: onOutputDeviceSelected() passes the chosen
		// name on.
		CBaseUIButton *item = reinterpret_cast<CBaseUIButton *>(contextMenu->addButton(device.name, -1));
		if (item != nullptr && device.name == sound->getCurrentOutputDevice().name) item->setTextColor(0xff00ff00);
	}
	contextMenu->end(false, true);
	contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaOptionsMenu::onOutputDeviceSelected));
}

void RovaOptionsMenu::onOutputDeviceSelected(EngineString text, int id) {
	(void)id;
	if (engine != nullptr && engine->getSound() != nullptr) engine->getSound()->setOutputDevice(text);
}

void RovaOptionsMenu::setOutputDeviceLabel(const EngineString &name) {
	if (outputDeviceLabel != nullptr) outputDeviceLabel->setText(name);
}

void RovaOptionsMenu::onOutputDeviceChange() {
	SoundEngine *sound = engine != nullptr ? engine->getSound() : nullptr;
	if (sound == nullptr || outputDeviceResetButton == nullptr) return;
	// The device has no setting with a default to compare, so its name is compared with that of
	// the default device.
	const bool differs = sound->getCurrentOutputDevice().name != sound->getDefaultDevice().name;
	if (differs != outputDeviceResetButton->isEnabled()) outputDeviceResetButton->setEnabled(differs);
}

void RovaOptionsMenu::onOutputDeviceResetClicked() {
	if (engine != nullptr && engine->getSound() != nullptr) engine->getSound()->switchOutputDevice(engine->getSound()->getDefaultDevice());
}

void RovaOptionsMenu::onOutputDeviceRestart() {
	if (engine != nullptr && engine->getSound() != nullptr) engine->getSound()->restart();
}

// ---- pickers -------------------------------------------------------------------------------------------

void RovaOptionsMenu::showPicker(CBaseUIButton *button, const std::vector<EngineString> &names, int first,
                                 int current, bool notelock) {
	contextMenu->setPos(button->getPos());
	contextMenu->setRelPos(button->getRelPos());
	// The popup is made as wide as the button it opens from.
	contextMenu->begin(static_cast<int>(button->getSize().x), false);
	for (int i = first; i < static_cast<int>(names.size()); i++) {
		CBaseUIButton *entry = reinterpret_cast<CBaseUIButton *>(contextMenu->addButton(names[static_cast<size_t>(i)], i));
		if (i == current && entry != nullptr) entry->setTextColor(0xff00ff00);
	}
	contextMenu->end(false, false);
	// Set on each opening, because the same popup serves several rows and still holds the handler
	// of the last one.
	contextMenu->setClickCallback(notelock ? RovaUIContextMenuClickCallback(this, &RovaOptionsMenu::onNotelockSelected)
	                                       : RovaUIContextMenuClickCallback(this, &RovaOptionsMenu::onHPDrainSelected));
}

void RovaOptionsMenu::onNotelockSelect() {
	OptionsEntry *entry = findEntry(notelockSelectLabel);
	if (entry == nullptr || notelockType == nullptr) return;
	showPicker(static_cast<CBaseUIButton *>(entry->elements[0]), notelockTypes, 0, notelockType->getInt(), true);
}

void RovaOptionsMenu::onNotelockSelected(EngineString text, int id) {
	(void)text;
	if (notelockType == nullptr) return;
	// The id is the index in the name list and goes into the setting unchanged. The label and the
	// reset button are then refreshed without a full layout.
	notelockType->setValue(static_cast<float>(id));
	updatePickerRow(notelockType, notelockTypes, notelockSelectLabel, notelockSelectResetButton);
}

void RovaOptionsMenu::onNotelockResetClicked() {
	if (notelockType == nullptr) return;
	// The setting has to be back at its default before the refresh, which then disables the reset
	// button.
	notelockType->setValue(notelockType->getDefaultFloat());
	updatePickerRow(notelockType, notelockTypes, notelockSelectLabel, notelockSelectResetButton);
}

void RovaOptionsMenu::onHPDrainSelect() {
	OptionsEntry *entry = findEntry(hpDrainSelectLabel);
	// The picker starts at index 1, so it needs at least two names to have an entry.
	if (entry == nullptr || drainType == nullptr || hpDrainTypes.size() <= 1) return;
	showPicker(static_cast<CBaseUIButton *>(entry->elements[0]), hpDrainTypes, 1, drainType->getInt(), false);
}

void RovaOptionsMenu::onHPDrainSelected(EngineString text, int id) {
	(void)text;
	if (drainType == nullptr) return;
	// Stores the item's id, which is never 0 here because the picker starts at 1.
	drainType->setValue(static_cast<float>(id));
	updatePickerRow(drainType, hpDrainTypes, hpDrainSelectLabel, hpDrainSelectResetButton);
}

void RovaOptionsMenu::onHPDrainResetClicked() {
	if (drainType == nullptr) return;
	drainType->setValue(drainType->getDefaultFloat());
	updatePickerRow(drainType, hpDrainTypes, hpDrainSelectLabel, hpDrainSelectResetButton);
}

// ---- other rows ----------------------------------------------------------------------------------------

void RovaOptionsMenu::openLink(ConVar *address) {
	RovaNotificationOverlay *overlay = m_rova != nullptr ? m_rova->getNotificationOverlay() : nullptr;
	// An empty address opens nothing and tells the user instead.
	if (address == nullptr || address->getString().length() == 0) {
		if (overlay != nullptr) overlay->addNotification("No address set.");
		return;
	}
	if (overlay != nullptr) overlay->addNotification("Opening browser, please wait ...", 0xffffffff, false, 0.75f);
	if (env != nullptr) env->openURLInDefaultBrowser(address->getString());
}

void RovaOptionsMenu::onDownloadRovaClicked() { openLink(&rova_options_download_page_url); }
void RovaOptionsMenu::onManuallyManageBeatmapsClicked() { openLink(&rova_options_beatmap_guide_url); }

void RovaOptionsMenu::onLogInClicked() {
	// A click while the button shows its loading state is ignored, so a running login is not
	// started a second time.
	if (logInButton != nullptr && logInButton->isLoading()) return;
	if (engine != nullptr && engine->getSound() != nullptr && m_rova != nullptr && m_rova->getSkin() != nullptr &&
	    m_rova->getSkin()->menuHit != nullptr)
		engine->getSound()->play(m_rova->getSkin()->menuHit);
	// The same button does both, following the state that update() shows in its caption.
	if (parlo.is_online()) disconnect();
	else reconnect();
}

void RovaOptionsMenu::onSkinReloadClicked() {
	if (ConVar *reload = convar->getConVarByName("rova_skin_reload", false)) reload->exec();
}

void RovaOptionsMenu::onUseSkinHitsoundsChange(CBaseUICheckbox *checkbox) {
	onCheckboxChange(checkbox);
	// The reload comes after the setting was written, so the skin is loaded with the new choice.
	onSkinReloadClicked();
}

namespace {
std::string skinsFolder() {
	// The two settings are joined without a separator, so the first has to end in a slash.
	// updateRovaFolder() sees to that for a folder typed into the box.
	const ConVar *folder = convar->getConVarByName("rova_folder", false);
	const ConVar *sub = convar->getConVarByName("rova_folder_sub_skins", false);
	return std::string(folder != nullptr ? folder->getString().toUtf8() : "") + (sub != nullptr ? sub->getString().toUtf8() : "");
}
} // namespace

void RovaOptionsMenu::onSkinSelect() {
	// Takes over the folder from the text box first, so the list below comes from the folder the
	// user sees.
	updateRovaFolder();
	if (m_rova == nullptr || m_rova->isSkinLoadPending() || env == nullptr) return;

	std::vector<std::string> names;
	// The entries for the folder itself and its parent are not skins.
	for (const std::string &name : env->getFoldersInFolder(skinsFolder()))
		if (name != "." && name != "..") names.push_back(name);
	if (names.empty()) {
		if (m_rova->getNotificationOverlay() != nullptr)
			m_rova->getNotificationOverlay()->addNotification("Error: Couldn't find any skins", 0xffff0000);
		options->scrollToTop();
		// Lets update() pulse the folder box for three seconds, and the scroll to the top brings
		// the box into view.
		skinFolderErrorTime = (engine != nullptr ? static_cast<float>(engine->getTime()) : 0.0f) + 3.0f;
		return;
	}

	OptionsEntry *entry = findEntry(skinLabel);
	if (entry == nullptr) return;
	auto *button = static_cast<CBaseUIButton *>(entry->elements[0]);
	const EngineString current = skinCvar != nullptr ? skinCvar->getString() : EngineString("");
	contextMenu->setPos(button->getPos());
	contextMenu->setRelPos(button->getRelPos());
	contextMenu->begin(0, false);
	// Added after the test for an empty list, so a wrong folder is still reported instead of
	// offering just this entry.
	names.insert(names.begin(), "default");
	for (const std::string &name : names) {
		const EngineString text(name.c_str());
		CBaseUIButton *item = reinterpret_cast<CBaseUIButton *>(contextMenu->addButton(text, -1));
		if (item != nullptr && text == current) item->setTextColor(0xff00ff00);
	}
	contextMenu->end(false, true);
	contextMenu->setClickCallback(RovaUIContextMenuClickCallback(this, &RovaOptionsMenu::onSkinSelected));
}

void RovaOptionsMenu::onSkinSelected(EngineString text, int id) {
	(void)id;
	if (m_rova == nullptr) return;
	// A second instance of the game tries skins without changing the configured one.
	if (m_rova->getInstanceID() > 0)
		m_rova->onSkinChange("", text);
	else if (skinCvar != nullptr)
		skinCvar->setValue(text);
	if (skinLabel != nullptr && skinCvar != nullptr) {
		// The label shows the setting and not the clicked text, so in a second instance it keeps
		// naming the configured skin.
		skinLabel->setText(skinCvar->getString());
		skinLabel->setTextColor(0xffffffff);
	}
}

void RovaOptionsMenu::onSkinFolderOpen() {
	if (env != nullptr) env->openDirectory(skinsFolder());
}

void RovaOptionsMenu::onSkinRandomClicked() {
	if (ConVar *reload = convar->getConVarByName("rova_skin_reload", false)) {
		if (ConVar *random = convar->getConVarByName("rova_skin_random", false)) {
			// The reload reads the switch, so it is turned on around that one call and then put
			// back. The order must stay: restoring it earlier would load the configured skin.
			const bool was = random->getBool();
			random->setValue(1.0f);
			reload->exec();
			random->setValue(was ? 1.0f : 0.0f);
		}
	}
}

void RovaOptionsMenu::updateRovaFolder() {
	if (rovaFolderTextbox == nullptr) return;
	rovaFolderTextbox->stealFocus();
	EngineString text = rovaFolderTextbox->getText().trim();
	// Adds the slash that later joins rely on: "/games/rova" becomes "/games/rova/". A trailing
	// backslash is accepted too, and an empty box stays empty instead of becoming the root folder.
	if (text.length() > 0 && text[text.length() - 1] != u'/' && text[text.length() - 1] != u'\\') {
		text.append(u'/');
		rovaFolderTextbox->setText(text);
	}
	// Written even when the text is unchanged or empty.
	if (ConVar *folder = convar->getConVarByName("rova_folder", false)) folder->setValue(text);
}

namespace {
void applyDecimalBox(CBaseUITextbox *box, const char *name) {
	if (box == nullptr) return;
	box->stealFocus();
	std::string text = box->getText().toUtf8();
	// Accepts a decimal comma: "1,5" is stored as "1.5". The text goes to the setting as it is,
	// without a check that it is a number.
	std::replace(text.begin(), text.end(), ',', '.');
	if (ConVar *cvar = convar->getConVarByName(name, false)) cvar->setValue(EngineString(text.c_str()));
}
} // namespace

void RovaOptionsMenu::updateFprovaDPI() { applyDecimalBox(dpiTextbox, "fprova_mouse_dpi"); }
void RovaOptionsMenu::updateFprovaCM360() { applyDecimalBox(cm360Textbox, "fprova_mouse_cm_360"); }

void RovaOptionsMenu::onSliderQualityChange(float quality) {
	// A straight line from quality to point spacing: 0 gives 2.5, 0.5 gives 1.75 and 1 gives 1. A
	// smaller spacing means more points on each curve.
	if (sliderCurvePointsSeparation != nullptr) sliderCurvePointsSeparation->setValue(quality + 2.5f * (1.0f - quality));
}

void RovaOptionsMenu::onHighQualitySlidersChange() {
	if (sliderQualitySlider == nullptr) return;
	OptionsEntry *entry = findEntry(sliderQualitySlider);
	if (entry == nullptr) return;
	// The setting is read as a number, so text that does not start with one counts as off.
	const float h = std::strtof(rova_options_high_quality_sliders.getString().toUtf8(), nullptr);
	const Color color = h > 0.0f ? 0xffffffff : 0xff000000;
	// All three widgets of the row are enabled or disabled together, and the colour shows which:
	// white for on, black for off.
	for (CBaseUIElement *e : entry->elements) {
		e->setEnabled(h > 0.0f);
		if (auto *slider = dynamic_cast<CBaseUISlider *>(e)) slider->setFrameColor(color);
		else if (auto *label = dynamic_cast<CBaseUILabel *>(e)) label->setTextColor(color);
	}
	// Switched off, the quality goes back to its default, in the slider and in the setting, so a
	// high value does not stay in effect behind a disabled row.
	if (!(h > 0.0f) && entry->cvar != nullptr) {
		sliderQualitySlider->setValue(entry->cvar->getDefaultFloat(), false, true);
		entry->cvar->setValue(entry->cvar->getDefaultFloat());
	}
	// Last, because the comparison needs the final value of the setting.
	if (entry->resetButton != nullptr) onResetUpdate(entry->resetButton);
}
