// The mod selector's experimental mods panel: a title and one checkbox per experimental mod
// setting, stacked in a scroll view at the left edge of the screen.
#include <algorithm>

#include "ConVar.h"
#include "Rova.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "online/ParloSession.h"
#include "play/RovaBeatmap.h"
#include "screens/RovaModSelector.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaUICheckbox.h"

namespace {

// The heights the panel's elements are built with, before the UI scale.
constexpr float LABEL_HEIGHT = 25.0f;
constexpr float CHECKBOX_HEIGHT = 35.0f;

}  // namespace

// Adds a line of text to the panel's scroll view and to m_experimentalElements. The container and
// the list get the same order, and updateExperimentalLayout stacks the elements in list order.
// m_experimentalView must exist before this runs, as it is used without a check.
CBaseUILabel *RovaModSelector::addExperimentalLabel(const EngineString &text) {
	auto *label = new CBaseUILabel(0, 0, 0, LABEL_HEIGHT, text, text);
	if (m_rova != nullptr && m_rova->getSubTitleFont() != nullptr) label->setFont(m_rova->getSubTitleFont());
	// Measured after the font is set, since the width depends on it. The label starts with width
	// 0.
	label->setSizeX(label->getStringWidth());
	label->setDrawFrame(false);
	label->setDrawBackground(false);
	m_experimentalView->getContainer()->addBaseUIElement(label);
	// A label has no setting. The null marks it as an entry that updateExperimentalButtons passes
	// over.
	m_experimentalElements.emplace_back(label, nullptr);
	return label;
}

// Creates a checkbox tied to cvar, which may be null: the box then still appears and can be
// ticked, but onCheckboxChange has no setting to write.
RovaUICheckbox *RovaModSelector::addExperimentalCheckbox(const EngineString &text, const EngineString &tooltip, ConVar *cvar) {
	auto *checkbox = new RovaUICheckbox(m_rova, 0, 0, 0, CHECKBOX_HEIGHT, text, text);
	checkbox->setTooltipText(tooltip);
	checkbox->setWidthToContent(0);
	// Before the callback is bound, so that building the panel changes nothing.
	if (cvar != nullptr) checkbox->setChecked(cvar->getBool(), true);
	checkbox->setChangeCallback(CheckboxChangeCallback(this, &RovaModSelector::onCheckboxChange));
	m_experimentalView->getContainer()->addBaseUIElement(checkbox);
	// Box and setting are kept as a pair, so that one shared callback can find the setting from
	// the box that was clicked.
	m_experimentalElements.emplace_back(checkbox, cvar);
	return checkbox;
}

// Carries values from the settings to the boxes, the reverse of onCheckboxChange. It is needed
// when a setting was changed elsewhere than in this panel.
void RovaModSelector::updateExperimentalButtons() {
	for (auto &[element, cv] : m_experimentalElements) {
		auto *checkbox = dynamic_cast<CBaseUICheckbox *>(element);
		if (cv == nullptr || checkbox == nullptr) continue;
		// Boxes that already agree with their setting are left untouched.
		if (checkbox->isChecked() != cv->getBool()) checkbox->setChecked(cv->getBool(), false);
	}
}

// Goes by the ticks of the boxes, not by the settings, so a setting changed elsewhere counts only
// once updateExperimentalButtons has run. Labels fail the cast and are passed over; an empty list
// gives false.
bool RovaModSelector::isAnyExperimentalModChecked() const {
	return std::any_of(m_experimentalElements.begin(), m_experimentalElements.end(), [](const auto &entry) {
		const auto *checkbox = dynamic_cast<const CBaseUICheckbox *>(entry.first);
		return checkbox != nullptr && checkbox->isChecked();
	});
}

// The shared callback of the panel's checkboxes. It finds the pair by the address of the box and
// does nothing for a box that is not in the list.
void RovaModSelector::onCheckboxChange(CBaseUICheckbox *checkbox) {
	auto it = std::find_if(m_experimentalElements.begin(), m_experimentalElements.end(),
	                       [checkbox](const auto &entry) { return entry.first == checkbox; });
	if (it == m_experimentalElements.end()) return;
	// The setting is written before the beatmap and the song browser are told, so that both work
	// with the new value.
	if (it->second != nullptr) it->second->setValue(checkbox->isChecked() ? 1.0f : 0.0f);

	if (m_rova == nullptr) return;
	RovaBeatmap *beatmap = m_rova->getSelectedBeatmap();
	// Only a running play has to take the change over at once; the star recalculation below is
	// asked for in either case.
	if (m_rova->isInPlayMode() && beatmap != nullptr) beatmap->onModUpdate(true, true);
	if (m_rova->getSongBrowser() != nullptr) m_rova->getSongBrowser()->recalculateStarsForSelectedBeatmap(true);
}

// Lays the panel out in up to two passes: the first sizes the elements and finds the total height,
// the second moves them down if they fit the screen. The scroll size is computed last because it
// depends on the final positions and sizes.
void RovaModSelector::updateExperimentalLayout() {
	const float uiScale = Rova::getUIScale();
	const int H = static_cast<int>(Rova::getScreenHeight());
	const int step = static_cast<int>(6.0f * uiScale);
	int maxWidth = 0;

	// Stacks the elements from y, returning where the next one would start.
	const auto stack = [&](int y, bool measure) {
		bool first = true;
		for (auto &[element, cv] : m_experimentalElements) {
			(void)cv;
			// Positions are relative to the scroll view's container, so scrolling does not disturb
			// them.
			element->setRelPosY(static_cast<float>(y));
			if (measure) {
				if (auto *checkbox = dynamic_cast<CBaseUICheckbox *>(element)) {
					checkbox->setSizeY(uiScale * CHECKBOX_HEIGHT);
					checkbox->setWidthToContent(0);
				} else if (auto *label = dynamic_cast<CBaseUILabel *>(element)) {
					label->setSizeY(uiScale * LABEL_HEIGHT);
					// Width is taken from the text again here, so a changed font is followed.
					label->setSizeX(label->getStringWidth());
				}
				maxWidth = std::max(maxWidth, static_cast<int>(element->getSize().x));
			}
			// At UI scale 1 the title starts at 5 and is 25 high, so the next element starts at 5
			// + 6 + 25 + 8 = 44. Each checkbox then takes 35 + 6 = 41.
			y = static_cast<int>(static_cast<float>(y + step) + element->getSize().y);
			// The extra gap sets the title, the first element added, apart from the checkboxes.
			if (first) y = static_cast<int>(static_cast<float>(y) + 8.0f * uiScale);
			first = false;
		}
		return y;
	};

	// With the title and 24 checkboxes at UI scale 1, end is 44 + 24 * 41 = 1028. On a screen 1080
	// high the second pass starts at 5 + 540 - 514 = 31; on one 768 high the list stays at 5.
	const int end = stack(static_cast<int>(5.0f * uiScale), true);
	// A list that fits the height is centred; a longer one starts at the top and scrolls.
	if (end < H) stack(static_cast<int>(5.0f * uiScale + static_cast<float>(H) / 2.0f - static_cast<float>(end) / 2.0f), false);

	m_experimentalView->setSizeX(25.0f * uiScale + static_cast<float>(maxWidth));
	m_experimentalView->setPosY(-1.0f);
	m_experimentalView->setScrollSizeToContent(static_cast<int>(uiScale));
	m_experimentalView->getContainer()->updateChildPositions();
	// The panel is hidden in a multiplayer room. This is decided only when the layout runs, so
	// entering or leaving a room needs a new layout to show.
	m_experimentalView->setVisible(!parlo.is_in_a_multi_room());
}

// Fills the panel from a table whose order is the order on screen. It appends without clearing, so
// a second call would double every entry.
void RovaModSelector::buildExperimentalPanel() {
	const auto cvar = [](const char *name) { return convar->getConVarByName(name, false); };
	addExperimentalLabel(" Experimental Mods (!)");
	const struct {
		const char *text, *setting, *tooltip;
	} mods[] = {
	    {"FPRova: Strafing", "fprova_mod_strafing", "Playfield moves in 3D space (see fprova_mod_strafing_...).\nOnly works in FPRova mode!"},
	    {"FPRova 4D: Z Wobble", "fprova_mod_3d_depthwobble",
	     "Each hitobject individually moves in 3D space (see fprova_mod_3d_depthwobble_...)\nOnly works in FPRova \"4D Mode\"!"},
	    {"Wobble", "rova_mod_wobble", "Playfield rotates and moves."},
	    {"AR Wobble", "rova_mod_arwobble", "Approach rate oscillates between -1 and +1."},
	    {"Approach Different", "rova_mod_approach_different",
	     "Customize the approach circle animation.\nSee rova_mod_approach_different_style.\nSee rova_mod_approach_different_initial_size."},
	    {"Timewarp", "rova_mod_timewarp", "Speed increases from 100% to 150% over the course of the beatmap."},
	    {"AR Timewarp", "rova_mod_artimewarp", "Approach rate decreases from 100% to 50% over the course of the beatmap."},
	    {"Minimize", "rova_mod_minimize", "Circle size decreases from 100% to 50% over the course of the beatmap."},
	    {"Fading Cursor", "rova_mod_fadingcursor", "The cursor fades the higher the combo, becoming invisible at 50."},
	    {"First Person", "rova_mod_fps", "Centered cursor."},
	    {"Full Alternate", "rova_mod_fullalternate", "You can never use the same key twice in a row."},
	    {"Jigsaw 1", "rova_mod_jigsaw1", "Unnecessary clicks count as misses."},
	    {"Jigsaw 2", "rova_mod_jigsaw2", "Massively reduced slider follow circle radius."},
	    {"Random", "rova_mod_random", "Randomizes hitobject positions. (VERY experimental!)\nUse rova_mod_random_seed to set a fixed rng seed."},
	    {"Reverse Sliders", "rova_mod_reverse_sliders", "Reverses the direction of all sliders. (Reload beatmap to apply!)"},
	    {"No 50s", "rova_mod_no50s", "Only 300s or 100s. Try harder."},
	    {"No 100s no 50s", "rova_mod_no100s", "300 or miss. PF \"lite\""},
	    {"Dovrek", "rova_mod_dovrek", "No 100s. Only 300s or 50s. Git gud."},
	    {"Half Timing Window", "rova_mod_halfwindow", "The hit timing window is cut in half. Hit early or perfect (300)."},
	    {"Halvine", "rova_mod_halvine", "Go below AR 0. Doubled approach time."},
	    {"Orvane", "rova_mod_orvane",
	     "Approach rate is set to negative infinity. See the entire beatmap at once.\nUses very aggressive optimizations to keep the "
	     "framerate high, you have been warned!"},
	    {"Strict Tracking", "rova_mod_strict_tracking",
	     "Leaving sliders in any way counts as a miss and combo break. (Reload beatmap to apply!)"},
	    {"Flip Up/Down", "rova_playfield_mirror_horizontal", "Playfield is flipped upside down (mirrored at horizontal axis)."},
	    {"Flip Left/Right", "rova_playfield_mirror_vertical", "Playfield is flipped left/right (mirrored at vertical axis)."},
	};
	for (const auto &mod : mods) {
		RovaUICheckbox *checkbox = addExperimentalCheckbox(mod.text, mod.tooltip, cvar(mod.setting));
		// Compared as EngineString because comparing the two char pointers would compare
		// addresses, not text. The box is remembered for direct access.
		if (EngineString(mod.setting) == EngineString("rova_mod_random")) m_randomCheckbox = checkbox;
	}
}
