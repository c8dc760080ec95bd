// The mod selector: construction, the grid's states and availability, the `rova_mods` text, the
// reset and close actions, the legacy mask translation, the layout, drawing, update and keys.
#include "play/RovaScore.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaModSelectorOverrideSlider.h"
#include "ui/RovaUICheckbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "audio/SoundEngine.h"
#include "gui/CBaseUICheckbox.h"
#include "gui/CBaseUILabel.h"
#include "gui/CBaseUIScrollView.h"
#include "gui/CBaseUISlider.h"
#include "online/ParloSession.h"
#include "online/RovaPresenceReporter.h"
#include "online/RovaRoom.h"
#include "play/RovaBeatmap.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaUIButton.h"

// Two scales meet in the layout: this setting is read directly for the grid, the action buttons
// and the bottom labels, while the override rows follow Rova::getUIScale().
extern ConVar rova_mods;
extern ConVar rova_ui_scale;
extern ConVar nightcore_enjoyer;

namespace {

// Grid index of the cells reached only by their place.
constexpr int NIGHTMARE_INDEX = 4 * 3 + 0;
// Cells are stored column by column, so an index is x * 3 + y: column 4, row 2 gives 14. The 3
// stands for the row count, so changing the number of rows means changing both constants.
constexpr int TARGET_INDEX = 4 * 3 + 2;

constexpr const char *WARNING_TEXT = "WARNING: Score submission will be disabled due to non-vanilla mod selection.";

// The binding's value is read at the moment of the key event, so a rebound key works at once.
bool is(const KeyboardEvent &e, const ConVar &binding) { return e == binding.getInt(); }

// The sound is passed as a pointer to a skin member and resolved only here, so it comes from the
// skin in use now. Without a game, skin, sound or sound engine the call is silent.
void playSound(Rova *app, Sound *RovaSkin::*which) {
	RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
	if (skin == nullptr || skin->*which == nullptr || engine->getSound() == nullptr) return;
	engine->getSound()->play(skin->*which, 0.0f, 1.0f);
}

// The state of the cell that names the mod, or -1.
int stateNamed(const RovaUIModSelectorModButton *button, const char *name) {
	// Searches in state order and returns the lowest matching index. The index of a name is not
	// fixed: "dt" is state 0 or 1 depending on nightcore_enjoyer, which is why callers look it up
	// by name.
	for (int i = 0; i < button->getStateCount(); i++)
		if (button->getStateModName(i) == EngineString(name)) return i;
	return -1;
}

// Switches the cell on silently in the state that names the mod (a cell without it keeps its state).
void enableNamed(RovaUIModSelectorModButton *button, const char *name) {
	// A null button is ignored, so callers can pass cells without checking them first.
	if (button == nullptr) return;
	button->setOn(true, true);
	const int state = stateNamed(button, name);
	if (state >= 0) button->setState(state, true);
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------------

RovaModSelector::RovaModSelector(Rova *app) : RovaScreen(app) {
	const float w = static_cast<float>(static_cast<int>(Rova::getScreenWidth()));
	const float h = static_cast<float>(static_cast<int>(Rova::getScreenHeight()));
	setSize(w, h);

	// These two are not added as children of the screen, because they are shown, moved and clipped
	// separately from the grid. The base class therefore does nothing for them: update, draw,
	// onKeyDown, onResolutionChange and the destructor each have to handle them by hand.
	m_overrideContainer = new CBaseUIContainer(0, 0, w, h, "");
	m_experimentalView = new CBaseUIScrollView(-1, 0, w, h, "");
	m_experimentalView->setDrawFrame(false);
	m_experimentalView->setDrawBackground(false);
	m_experimentalView->setHorizontalScrolling(false);
	m_experimentalView->setVerticalScrolling(true);

	// Either lookup may leave a null pointer, and the readers supply the fallback: a missing drain
	// type counts as 2, a missing touch setting as off.
	m_drainTypeCvar = convar->getConVarByName("rova_drain_type", false);
	m_touchDeviceCvar = convar->getConVarByName("rova_mod_touchdevice", false);

	// The columns must stay the outer loop. getModButton, the two index constants and the order of
	// names in rova_mods all rely on a cell lying at x * GRID_ROWS + y.
	for (int x = 0; x < GRID_COLUMNS; x++) {
		for (int y = 0; y < GRID_ROWS; y++) {
			auto *button = new RovaUIModSelectorModButton(app, this, 50, 50, 100, 100, "");
			button->setDrawBackground(false);
			// Cells start hidden and setModButtonOnGrid reveals the ones it fills. Two places,
			// (3,0) and (5,0), get no mod and stay hidden, but they still exist so that the index
			// arithmetic holds.
			button->setVisible(false);
			addBaseUIElement(button);
			m_modButtons.push_back(button);
		}
	}

	buildOverrideSliders();
	buildExperimentalPanel();

	m_warningLabel = new CBaseUILabel(0, 0, 0, 0, "", WARNING_TEXT);
	m_warningLabel->setDrawFrame(false);
	m_warningLabel->setDrawBackground(false);
	m_warningLabel->setCenterText(true);
	m_warningLabel->setTextColor(0xffff0000);
	m_warningLabel->setVisible(false);
	addBaseUIElement(m_warningLabel);

	m_scoreMultiplierLabel = new CBaseUILabel(0, 0, 0, 0, "", "");
	m_scoreMultiplierLabel->setDrawFrame(false);
	m_scoreMultiplierLabel->setDrawBackground(false);
	m_scoreMultiplierLabel->setCenterText(true);
	addBaseUIElement(m_scoreMultiplierLabel);

	m_resetButton = addActionButton("1. Reset All Mods");
	m_resetButton->setColor(0xffff3800);
	m_resetButton->setClickCallback(ButtonClickVoidCallback(this, &RovaModSelector::onResetAllModsClicked));
	// updateLayout returns early while this pointer is null, so the close button has to exist
	// before the layout call at the end of the constructor.
	m_closeButton = addActionButton("2. Close");
	m_closeButton->setColor(0xff8f8f8f);
	m_closeButton->setClickCallback(ButtonClickVoidCallback(this, &RovaModSelector::onCloseClicked));

	// The states come first and the layout second. By now the whole grid exists, which
	// updateButtons needs since it reaches two cells by index without a check.
	updateButtons(true);
	updateLayout();
}

// The animation handler works on the addresses of these two floats, so running animations must be
// removed before the object goes away. The two containers are deleted here because they were never
// handed over as children.
RovaModSelector::~RovaModSelector() {
	if (anim != nullptr) {
		anim->deleteExistingAnimation(&m_fSlideAnim);
		anim->deleteExistingAnimation(&m_fPanelAnim);
	}
	delete m_overrideContainer;
	delete m_experimentalView;
}

// The order of calls is the order on screen: updateLayout stacks m_actionButtons from top to
// bottom, so the reset button stands above the close button.
RovaUIButton *RovaModSelector::addActionButton(const char *text) {
	auto *button = new RovaUIButton(m_rova, 50, 50, 100, 100, text, text);
	m_actionButtons.push_back(button);
	addBaseUIElement(button);
	return button;
}

RovaUIModSelectorModButton *RovaModSelector::getModButton(int x, int y) const {
	// Places outside the grid give null instead of a neighbouring cell. Inside it, (2,1) gives 2 *
	// 3 + 1 = 7 with three rows.
	if (x < 0 || x >= GRID_COLUMNS || y < 0 || y >= GRID_ROWS) return nullptr;
	return m_modButtons[static_cast<size_t>(x * GRID_ROWS + y)];
}

// Fills one state of a cell. Calling it again for the same place with another state number adds a
// variant to the same button, as the half time, double time and sudden death cells do, so either
// call's return value can be kept as the cell's pointer.
RovaUIModSelectorModButton *RovaModSelector::setModButtonOnGrid(int x, int y, int state, bool initialOn, const char *modName,
                                                                const char *tooltip, ImageField image) {
	RovaUIModSelectorModButton *button = getModButton(x, y);
	if (button == nullptr) return nullptr;
	Rova *app = m_rova;
	// The current skin's element at draw time, so a skin change needs no rebuild.
	button->setModState(state, initialOn, modName, tooltip, [app, image]() -> RovaSkinImage * {
		// The lambda holds the game pointer and the member pointer, not a skin or an image, and
		// gives null while there is no skin.
		RovaSkin *skin = app != nullptr ? app->getSkin() : nullptr;
		return skin != nullptr ? skin->*image : nullptr;
	});
	button->setVisible(true);
	return button;
}

bool RovaModSelector::isInRoom() const { return parlo.is_in_a_multi_room(); }

// ---- the grid's states -------------------------------------------------------------------------------

void RovaModSelector::updateButtons(bool takeStatesFromRova) {
	// Rebuilds the cells' states, then decides which cells may be used in the current room and
	// settings. Passing false starts the mods as off, except touch device, which still follows its
	// own setting.
	Rova *a = m_rova;
	// Wraps a getter of the game so that a missing game or takeStatesFromRova being false reads as
	// "off" without repeating the test for each mod.
	const auto flag = [a, takeStatesFromRova](bool (Rova::*get)() const) { return takeStatesFromRova && a != nullptr && (a->*get)(); };
	// The setting alone is enough to show the cell as on, whatever takeStatesFromRova says.
	const bool touchDevice = (m_touchDeviceCvar != nullptr && m_touchDeviceCvar->getBool()) || flag(&Rova::getModTD);

	m_modButtonEasy = setModButtonOnGrid(0, 0, 0, flag(&Rova::getModEZ), "ez",
	                                     "Reduces overall difficulty - larger circles, more forgiving HP drain, less accuracy required.",
	                                     &RovaSkin::selectionModEasy);
	m_modButtonNofail = setModButtonOnGrid(1, 0, 0, flag(&Rova::getModNF), "nf",
	                                       "You can't fail. No matter what.\nNOTE: To disable drain completely:\nOptions > Gameplay > "
	                                       "Mechanics > \"Select HP Drain\" > \"None\".",
	                                       &RovaSkin::selectionModNoFail);

	// With nightcore_enjoyer the first click picks the pitch-changing variant.
	const bool enjoyer = nightcore_enjoyer.getBool();
	// State 0 is what a first click reaches. With nightcore_enjoyer on, "ht" and "dt" are stored
	// as state 1 while "dc" and "nc" become state 0; with it off the numbers are swapped back.
	const int first = enjoyer ? 1 : 0;
	const int second = enjoyer ? 0 : 1;
	setModButtonOnGrid(2, 0, first, flag(&Rova::getModHT), "ht", "Less zoom.", &RovaSkin::selectionModHalfTime);
	m_modButtonHalftime = setModButtonOnGrid(2, 0, second, flag(&Rova::getModDC), "dc", "A E S T H E T I C", &RovaSkin::selectionModDayCore);

	// The returned pointer is dropped, so this cell is reached later through NIGHTMARE_INDEX. The
	// practice target cell works the same way through TARGET_INDEX.
	setModButtonOnGrid(4, 0, 0, flag(&Rova::getModNightmare), "nightmare",
	                   "Unnecessary clicks count as misses.\nMassively reduced slider follow circle radius.",
	                   &RovaSkin::selectionModNightmare);

	m_modButtonHardrock = setModButtonOnGrid(0, 1, 0, flag(&Rova::getModHR), "hr", "Everything just got a bit harder...",
	                                         &RovaSkin::selectionModHardRock);
	setModButtonOnGrid(1, 1, 0, flag(&Rova::getModSD), "sd", "Miss a note and fail.", &RovaSkin::selectionModSuddenDeath);
	m_modButtonSuddendeath = setModButtonOnGrid(1, 1, 1, flag(&Rova::getModSS), "ss", "SS or quit.", &RovaSkin::selectionModPerfect);
	setModButtonOnGrid(2, 1, first, flag(&Rova::getModDT), "dt", "Zoooooooooom.", &RovaSkin::selectionModDoubleTime);
	m_modButtonDoubletime = setModButtonOnGrid(2, 1, second, flag(&Rova::getModNC), "nc", "uguuuuuuuu", &RovaSkin::selectionModNightCore);
	m_modButtonHidden = setModButtonOnGrid(3, 1, 0, flag(&Rova::getModHD), "hd",
	                                       "Play with no approach circles and fading notes for a slight score advantage.",
	                                       &RovaSkin::selectionModHidden);
	m_modButtonFlashlight = setModButtonOnGrid(4, 1, 0, false, "fl", "Restricted view area.", &RovaSkin::selectionModFlashlight);
	m_modButtonTD = setModButtonOnGrid(5, 1, 0, touchDevice, "nerftd", "Simulate pp nerf for touch devices.\nOnly affects pp calculation.",
	                                   &RovaSkin::selectionModTouchDevice);

	m_modButtonRelax = setModButtonOnGrid(0, 2, 0, flag(&Rova::getModRelax), "relax",
	                                      "You don't need to click.\nGive your clicking/tapping fingers a break from the heat of "
	                                      "things.\n** UNRANKED **",
	                                      &RovaSkin::selectionModRelax);
	m_modButtonAutopilot = setModButtonOnGrid(1, 2, 0, flag(&Rova::getModAutopilot), "autopilot",
	                                          "Automatic cursor movement - just follow the rhythm.\n** UNRANKED **",
	                                          &RovaSkin::selectionModRelax2);
	m_modButtonSpunout = setModButtonOnGrid(2, 2, 0, flag(&Rova::getModSpunout), "spunout", "Spinners will be automatically completed.",
	                                        &RovaSkin::selectionModSpunOut);
	m_modButtonAuto = setModButtonOnGrid(3, 2, 0, flag(&Rova::getModAuto), "auto", "Watch a perfect automated play through the song.",
	                                     &RovaSkin::selectionModAutoplay);
	setModButtonOnGrid(4, 2, 0, flag(&Rova::getModTarget), "practicetarget",
	                   "Accuracy is based on the distance to the center of all hitobjects.\n300s still require at least being in "
	                   "the hit window of a 100 in addition to the rule above.",
	                   &RovaSkin::selectionModTarget);
	m_modButtonScoreV2 = setModButtonOnGrid(5, 2, 0, flag(&Rova::getModScorev2), "v2", "Try the future scoring system.\n** UNRANKED **",
	                                        &RovaSkin::selectionModScoreV2);

	// Availability. Without the drain setting the game drains as it does by default.
	const int drainType = m_drainTypeCvar != nullptr ? m_drainTypeCvar->getInt() : 2;
	// No fail only matters for drain types above 1. The fallback of 2 passes the test, so the cell
	// stays usable when the setting does not exist.
	m_modButtonNofail->available = drainType > 1;
	// While the setting forces touch device on, the cell is locked, because a click could not turn
	// it off.
	m_modButtonTD->available = m_touchDeviceCvar == nullptr || !m_touchDeviceCvar->getBool();
	RovaUIModSelectorModButton *nightmare = m_modButtons[NIGHTMARE_INDEX];
	RovaUIModSelectorModButton *target = m_modButtons[TARGET_INDEX];
	// These cells are first opened again and then restricted below. Without this step, cells
	// locked in a room would stay locked after leaving it.
	for (RovaUIModSelectorModButton *b : {m_modButtonHalftime, m_modButtonDoubletime, m_modButtonAuto, target, nightmare, m_modButtonScoreV2})
		b->available = true;
	if (isInRoom()) {
		// In a freemod room players choose their own mods, but the speed mods and practice target
		// stay with the host, so guests lose those three cells.
		if (parlo.room.freemod && !parlo.room.is_host()) {
			m_modButtonHalftime->available = false;
			m_modButtonDoubletime->available = false;
			target->available = false;
		}
		// These three are closed to everyone in a room, the host included. None of them has a bit
		// in the mask that getModFlags builds for the room.
		m_modButtonScoreV2->available = false;
		nightmare->available = false;
		m_modButtonAuto->available = false;
	}
}

void RovaModSelector::updateModsConVar() {
	// Column by column, top to bottom; hr (0,1) therefore comes before hd (3,1).
	std::string text;
	// The active names are joined without a separator, so hard rock and hidden together give
	// "hrhd". Cells that are off add nothing, and with no mods the text is empty.
	for (const RovaUIModSelectorModButton *button : m_modButtons)
		if (button->isOn()) text += button->getActiveModName().toUtf8();
	rova_mods.setValue(EngineString(text.c_str()));

	updateScoreMultiplierLabelText();
	updateOverrideSliderLabels();
	if (m_rova != nullptr) m_rova->updateMods();
}

void RovaModSelector::updateScoreMultiplierLabelText() {
	if (m_rova == nullptr || m_scoreMultiplierLabel == nullptr) return;
	const float m = m_rova->getScoreMultiplier();
	// The comparison with 1 is exact: 1.06 shows in green-yellow, 1.00 in white and 0.50 in
	// orange-red, each slightly transparent.
	m_scoreMultiplierLabel->setTextColor(m > 1.0f ? 0xc8adff2f : (m == 1.0f ? 0xc8ffffff : 0xc8ff4500));
	// Setting the text measures it again; the label keeps the width the layout gave it.
	m_scoreMultiplierLabel->setText(EngineString::format("Score Multiplier: %.2fX", m));
}

// ---- actions -----------------------------------------------------------------------------------------

void RovaModSelector::resetMods() {
	// The locks are released in a pass of their own, so every row is already unlocked when the
	// first slider moves and its callback runs.
	for (OverrideSlider &row : m_overrideSliders)
		if (row.lock != nullptr) row.lock->setChecked(false, true);
	for (OverrideSlider &row : m_overrideSliders) {
		if (row.slider == nullptr) continue;
		// Two steps, so the callback runs even at the minimum and writes "off" into its setting.
		row.slider->setValue(row.slider->getMin() + 0.0001f, isVisible(), true);
		row.slider->setValue(row.slider->getMin(), isVisible(), true);
	}
	for (RovaUIModSelectorModButton *button : m_modButtons) button->resetState();
	// The list can also hold elements that are not checkboxes, which are skipped. The setting is
	// written here directly, so it ends at 0 whether or not unchecking the box reports a change.
	for (auto &[element, cv] : m_experimentalElements) {
		auto *checkbox = dynamic_cast<CBaseUICheckbox *>(element);
		if (checkbox == nullptr) continue;
		checkbox->setChecked(false, true);
		if (cv != nullptr) cv->setValue(0.0f);
	}
}

void RovaModSelector::onResetAllModsClicked() {
	// Cleared before the mods can be restored below: enableModsFromFlags reads it to choose
	// between "dc" and "ht", so a room's half time comes back as "ht" after a reset.
	parlo.daycore = false;
	resetMods();
	playSound(m_rova, &RovaSkin::checkOff);
	m_resetButton->animateClickColor();

	// Presence is reported only for a user id above zero. This happens before the room test, so it
	// also covers a reset outside a room.
	if (parlo.user_id > 0) RovaPresenceReporter::onModsChanged(m_rova);
	if (!isInRoom()) return;

	Room &room = parlo.room;
	RoomSlot *own = nullptr;
	// Finds the player's own slot by user id. The pointer refers into the room's slot list, so the
	// write further down changes the room itself.
	for (RoomSlot &slot : room.slots) {
		if (slot.user_id == parlo.user_id) {
			own = &slot;
			break;
		}
	}
	// A player who holds no slot changes nothing in the room and sends no packet; the local reset
	// above still stands.
	if (own == nullptr) return;

	// A non-host gets the room-wide mods back at once; the host's reset becomes the room's.
	if (!room.is_host())
		enableModsFromFlags(room.mods);
	else
		room.mods = getModFlags();
	// Slot, room and packet must carry the same mask. For a guest that is the room's unchanged
	// mask, for the host the one just read from the reset grid.
	own->mods = room.mods;

	send_u32_packet(MATCH_CHANGE_MODS, room.mods);

	// Runs last, after the room and slot values are final, so the room screen lays itself out from
	// the new mask.
	if (m_rova != nullptr && m_rova->getRoom() != nullptr) m_rova->getRoom()->updateLayout(m_rova->getScreenSize());
}

void RovaModSelector::onCloseClicked() { close(); }

// The selector does not hide itself; it asks the game to switch it off, so the button and the keys
// take the same path.
void RovaModSelector::close() {
	m_closeButton->animateClickColor();
	if (m_rova != nullptr) m_rova->toggleModSelection(false);
}

// Safe to repeat: a cell that is already on is left alone, whereas toggleAuto flips it each time.
// Both go through onClicked, so the change takes the same route as a real click.
void RovaModSelector::enableAuto() {
	if (m_modButtonAuto != nullptr && !m_modButtonAuto->isOn()) m_modButtonAuto->onClicked();
}

void RovaModSelector::toggleAuto() {
	if (m_modButtonAuto != nullptr) m_modButtonAuto->onClicked();
}

// ---- the legacy mask ---------------------------------------------------------------------------------

// The speed and perfect variants are told apart by the name of the state that is shown, so the
// mask is right whatever order nightcore_enjoyer lists the states in.
uint32_t RovaModSelector::getModFlags() const {
	// Translates the visible grid into the bit mask used for rooms. Auto, score v2 and nightmare
	// are left out, so their state is lost when a mask is turned back into a grid.
	uint32_t flags = 0;
	const auto on = [](const RovaUIModSelectorModButton *b) { return b != nullptr && b->isOn(); };
	const auto named = [](const RovaUIModSelectorModButton *b, const char *name) { return b->getActiveModName() == EngineString(name); };

	// Nightcore sets two bits: "nc" gives double time plus nightcore and "dt" gives double time
	// alone. Code that only asks whether the song is sped up can therefore test the double time
	// bit.
	if (on(m_modButtonDoubletime)) flags |= named(m_modButtonDoubletime, "nc") ? (LEGACY_MOD_DOUBLETIME | LEGACY_MOD_NIGHTCORE) : LEGACY_MOD_DOUBLETIME;
	// Built like the line above: "ss" carries the sudden death bit as well, so enableModsFromFlags
	// has to test the perfect bit first.
	if (on(m_modButtonSuddendeath)) flags |= named(m_modButtonSuddendeath, "ss") ? (LEGACY_MOD_PERFECT | LEGACY_MOD_SUDDENDEATH) : LEGACY_MOD_SUDDENDEATH;
	if (on(m_modButtonNofail)) flags |= LEGACY_MOD_NOFAIL;
	if (on(m_modButtonEasy)) flags |= LEGACY_MOD_EASY;
	if (on(m_modButtonTD)) flags |= LEGACY_MOD_TOUCHDEVICE;
	if (on(m_modButtonHidden)) flags |= LEGACY_MOD_HIDDEN;
	if (on(m_modButtonHardrock)) flags |= LEGACY_MOD_HARDROCK;
	if (on(m_modButtonRelax)) flags |= LEGACY_MOD_RELAX;
	// The mask has one bit for both slow variants. Which of them is meant is kept beside the mask
	// in parlo.daycore.
	if (on(m_modButtonHalftime)) flags |= LEGACY_MOD_HALFTIME;
	if (on(m_modButtonFlashlight)) flags |= LEGACY_MOD_FLASHLIGHT;
	if (on(m_modButtonSpunout)) flags |= LEGACY_MOD_SPUNOUT;
	if (on(m_modButtonAutopilot)) flags |= LEGACY_MOD_AUTOPILOT;
	// This cell has no member pointer, so the size test takes the place of the null test before
	// indexing.
	if (m_modButtons.size() > TARGET_INDEX && on(m_modButtons[TARGET_INDEX])) flags |= LEGACY_MOD_TARGET;
	return flags;
}

// The speed and perfect cells only go on here (the caller resets first); the others follow their bit.
void RovaModSelector::enableModsFromFlags(uint32_t flags) {
	// The reverse of getModFlags. A grid that was reset first ends up matching the mask; without
	// the reset, a speed or perfect cell left on would stay on.
	const auto has = [flags](uint32_t bit) { return (flags & bit) != 0; };
	// The double time bit is the gate: a mask with only the nightcore bit switches nothing on.
	if (has(LEGACY_MOD_DOUBLETIME)) enableNamed(m_modButtonDoubletime, has(LEGACY_MOD_NIGHTCORE) ? "nc" : "dt");
	// Perfect is tested first because its mask also holds the sudden death bit. Testing in the
	// other order would turn every "ss" into "sd".
	if (has(LEGACY_MOD_PERFECT))
		enableNamed(m_modButtonSuddendeath, "ss");
	else if (has(LEGACY_MOD_SUDDENDEATH))
		enableNamed(m_modButtonSuddendeath, "sd");
	// The variant cannot be read from the mask, so parlo.daycore must be set before this method is
	// called.
	if (has(LEGACY_MOD_HALFTIME)) enableNamed(m_modButtonHalftime, parlo.daycore ? "dc" : "ht");

	// One-state cells paired with their bits. They are switched off as well as on, so a mod that
	// is absent from the mask disappears even without a reset.
	const std::pair<RovaUIModSelectorModButton *, uint32_t> simple[] = {
	    {m_modButtonNofail, LEGACY_MOD_NOFAIL},       {m_modButtonEasy, LEGACY_MOD_EASY},
	    {m_modButtonTD, LEGACY_MOD_TOUCHDEVICE},      {m_modButtonHidden, LEGACY_MOD_HIDDEN},
	    {m_modButtonHardrock, LEGACY_MOD_HARDROCK},   {m_modButtonRelax, LEGACY_MOD_RELAX},
	    {m_modButtonSpunout, LEGACY_MOD_SPUNOUT},     {m_modButtonAutopilot, LEGACY_MOD_AUTOPILOT},
	    {m_modButtons[TARGET_INDEX], LEGACY_MOD_TARGET}, {m_modButtonFlashlight, LEGACY_MOD_FLASHLIGHT},
	};
	for (const auto &[button, bit] : simple)
		if (button != nullptr) button->setOn(has(bit), true);
	// The plain cells change no state, so the text is written once for them all.
	updateModsConVar();
}

// ---- layout ------------------------------------------------------------------------------------------

void RovaModSelector::updateLayout() {
	// The layout can only run once the constructor has built the grid and the close button; an
	// earlier call does nothing.
	if (m_modButtons.size() != static_cast<size_t>(GRID_COLUMNS * GRID_ROWS) || m_closeButton == nullptr) return;

	const float uiScale = Rova::getUIScale();
	const float s = rova_ui_scale.getFloat();
	RovaSkin *skin = m_rova != nullptr ? m_rova->getSkin() : nullptr;
	// The easy icon sets the size of every cell, so the grid stays regular whatever the other
	// images measure. Without a skin or that image the size is zero and the cells collapse.
	const Vector2 base = skin != nullptr && skin->selectionModEasy != nullptr ? skin->selectionModEasy->getSizeBase() : Vector2(0, 0);
	const float bw = base.x * s;
	const float bh = base.y * s;
	const float W = static_cast<float>(Rova::getScreenWidth());
	const float H = static_cast<float>(Rova::getScreenHeight());
	const int iW = static_cast<int>(W);
	const int iH = static_cast<int>(H);
	const float L = Rova::getResolutionScaledLength(250.0f);
	const int rowH = static_cast<int>(25.0f * uiScale);
	const int n = static_cast<int>(m_overrideSliders.size());
	// Centres the sliders: on a screen 1920 wide with a length of 400, they start at 960 - 200 =
	// 760.
	const int sliderX = iW / 2 - static_cast<int>(L) / 2;

	// Places the label button, the lock and the value label around row i's slider.
	const auto placeRow = [&](const OverrideSlider &row) {
		// The parts of a row are placed relative to its slider, so the slider needs its position
		// and size before this runs. Rows without a slider are skipped.
		if (row.slider == nullptr) return;
		const Vector2 pos = row.slider->getPos();
		if (row.desc != nullptr) {
			// The padding is cut to whole pixels before it is doubled, so both sides of the text
			// get the same margin.
			row.desc->setSize(row.desc->getStringWidth() + 2.0f * static_cast<int>(5.0f * uiScale), static_cast<float>(rowH));
			row.desc->setPos(pos.x - row.desc->getSize().x - static_cast<int>(10.0f * uiScale), pos.y);
		}
		// The lock takes its x from the second row's description rather than its own, so locks
		// beside descriptions of different widths share a column. With fewer than two rows the
		// lock is not moved.
		if (row.lock != nullptr && n > 1 && m_overrideSliders[1].desc != nullptr) {
			row.lock->setSize(row.lock->getSize().x, static_cast<float>(rowH));
			row.lock->setPos(m_overrideSliders[1].desc->getPos().x - row.lock->getSize().x - static_cast<int>(10.0f * uiScale) -
			                     3.0f * uiScale,
			                 row.desc != nullptr ? row.desc->getPos().y : pos.y);
		}
		if (row.label != nullptr) {
			// The width must be measured from the current text first; the height that comes with
			// it is then replaced by the row height.
			row.label->setSizeToContent(0, 0);
			row.label->setSize(row.label->getSize().x, static_cast<float>(rowH));
			row.label->setPos(pos.x + row.slider->getSize().x + static_cast<int>(10.0f * uiScale), pos.y);
		}
	};

	// Outside play the grid sits in the middle of the screen with sliders above and buttons below.
	// During play everything is pushed to the top and bottom edges to leave the playfield free.
	if (m_rova == nullptr || !m_rova->isInPlayMode()) {
		const float gapY = 0.25f * bh;
		// Centres three rows and two gaps. With H = 1080 and bh = 80 the gap is 20, the block is
		// 280 high and its top lies at 540 - 120 - 20 = 400.
		const float gridTop = H / 2.0f - 3.0f * bh / 2.0f - 2.0f * gapY / 2.0f;
		for (int c = 0; c < GRID_COLUMNS; c++) {
			for (int r = 0; r < GRID_ROWS; r++) {
				RovaUIModSelectorModButton *b = getModButton(c, r);
				b->setBaseScale(s, s);
				b->setSize(bw, bh);
				// Columns are one cell apart, so the grid is 6 + 5 = 11 cells wide. With W = 1920
				// and bw = 100 the first column starts at 410 and the last ends at 1510, which
				// leaves 410 on both sides.
				b->setRelPos(W / 2.0f - 6.0f * bw / 2.0f - 5.0f * bw / 2.0f + 2.0f * static_cast<float>(c) * bw,
				             gridTop + static_cast<float>(r) * (bh + gapY));
			}
		}

		if (n > 0) {
			// Takes 35% of the free height above the grid, shared between the gaps. Five rows of
			// 25 under a grid top of 400 give (400 - 125) / 4 * 0.35, cut to 24. A single row has
			// no gap, and the test also avoids dividing by zero.
			const int gap = n > 1 ? static_cast<int>((gridTop - static_cast<float>(rowH * n)) / static_cast<float>(n - 1) * 0.35f) : 0;
			// Dividing by 1.75 instead of 2 lifts the block a little above the centre. In the same
			// example, 200 - 221 / 1.75 puts the first row at about 74.
			const float top = gridTop / 2.0f - static_cast<float>((n - 1) * gap + n * rowH) / 1.75f;
			for (int i = 0; i < n; i++) {
				CBaseUISlider *slider = m_overrideSliders[static_cast<size_t>(i)].slider;
				if (slider == nullptr) continue;
				slider->setBlockSize(20.0f * uiScale, 20.0f * uiScale);
				slider->setPos(static_cast<float>(sliderX), top + static_cast<float>(i * (rowH + gap)));
				slider->setSize(static_cast<float>(static_cast<int>(L)), static_cast<float>(rowH));
			}
			// A second pass, since a row's lock looks at another row's description and not just at
			// its own slider.
			for (const OverrideSlider &row : m_overrideSliders) placeRow(row);
		}

		const int m = static_cast<int>(m_actionButtons.size());
		const float bh2 = 0.75f * bh;
		const float buttonWidth = s * Rova::getResolutionScaledLength(448.0f);
		const float gridBottom = gridTop + 3.0f * bh + 2.0f * gapY;
		// Centres the button block between the grid and the bottom of the screen; the gaps are
		// half a button high. With bh = 80, two buttons of 60 and a gap of 30 make 150; below a
		// grid bottom of 680 they start at 880 - 75 = 805, leaving 125 above and below.
		const float firstY = gridBottom + (static_cast<float>(iH) - gridBottom) / 2.0f -
		                     (static_cast<float>(m - 1) * bh2 / 2.0f + static_cast<float>(m) * bh2) / 2.0f;
		for (int i = 0; i < m; i++) {
			RovaUIButton *button = m_actionButtons[static_cast<size_t>(i)];
			button->setVisible(true);
			button->setSize(buttonWidth, bh2);
			button->setRelPos(static_cast<float>(iW) / 2.0f - buttonWidth / 2.0f, firstY + static_cast<float>(i) * 1.5f * bh2);
		}

		// The warning is shown only to players whose scores could be submitted at all; for others
		// it would announce nothing.
		m_warningLabel->setVisible(!convar->isVanilla() && parlo.can_submit_scores());
		m_warningLabel->setSize(static_cast<float>(iW), 20.0f * s);
		// The warning ends at the middle of the space between grid and buttons, and the multiplier
		// label begins there. With the numbers above and s = 1, that line is 680 + 62.5 = 742.5.
		m_warningLabel->setRelPos(0.0f, gridBottom + std::abs(firstY - gridBottom) / 2.0f - 20.0f * s);

		m_scoreMultiplierLabel->setVisible(true);
		m_scoreMultiplierLabel->setSize(static_cast<float>(iW), 30.0f * s);
		m_scoreMultiplierLabel->setRelPos(0.0f, m_warningLabel->getRelPos().y + 20.0f * s);
	} else {
		const float gapY = 0.05f * bh;
		const float gapX = 0.15f * bw;
		const float halfHeight = (2.0f * gapY + 3.0f * bh) / 2.0f;
		for (int c = 0; c < GRID_COLUMNS; c++) {
			for (int r = 0; r < GRID_ROWS; r++) {
				RovaUIModSelectorModButton *b = getModButton(c, r);
				b->setBaseScale(s, s);
				b->setSize(bw, bh);
				// The grid is anchored to the bottom with three gaps left below it. With a height
				// of 1080 and bh = 80 the gap is 4, the top row is at 1080 - 248 - 12 = 820 and
				// the last one ends at 1068.
				b->setRelPos(W / 2.0f - (6.0f * bw + 5.0f * gapX) / 2.0f + static_cast<float>(c) * (bw + gapX),
				             static_cast<float>(iH) - 2.0f * halfHeight - 3.0f * gapY + static_cast<float>(r) * (bh + gapY));
			}
		}

		for (int i = 0; i < n; i++) {
			CBaseUISlider *slider = m_overrideSliders[static_cast<size_t>(i)].slider;
			if (slider == nullptr) continue;
			// Rows are packed from the top edge. At a UI scale of 1 they start at 5, 35 and 65.
			slider->setPos(static_cast<float>(sliderX), 5.0f * uiScale + static_cast<float>(i) * static_cast<float>(rowH + static_cast<int>(5.0f * uiScale)));
			// Only the width is set here; the slider keeps the height it already has.
			slider->setSize(static_cast<float>(static_cast<int>(L)), slider->getSize().y);
		}
		for (const OverrideSlider &row : m_overrideSliders) placeRow(row);

		for (RovaUIButton *button : m_actionButtons) button->setVisible(false);
		m_scoreMultiplierLabel->setVisible(false);
	}

	// Runs after both branches, because the cells, buttons and labels were given positions
	// relative to this screen and their final places follow from them.
	updateChildPositions();
	updateExperimentalLayout();
}

void RovaModSelector::onResolutionChange(Vector2 newResolution) {
	// The override container and the panel are no children of this screen, so they are resized by
	// hand before the layout uses them. The panel keeps its width.
	setSize(newResolution);
	m_overrideContainer->setSize(newResolution);
	m_experimentalView->setSize(m_experimentalView->getSize().x, newResolution.y + 1.0f);
	updateLayout();
}

// ---- visibility, update, drawing ---------------------------------------------------------------------

CBaseUIContainer *RovaModSelector::setVisible(bool visible) {
	// Acts only on a real change of visibility. Repeating the current value starts no animation
	// and does not write the mods again.
	if (!visible && m_bVisible) {
		// Only during play does the selector stay on screen to slide away: draw goes on while this
		// flag is set, although m_bVisible is already false. Outside play it disappears at once.
		m_bFadingOut = m_rova != nullptr && m_rova->isInPlayMode();
		m_fSlideAnim = 1.0f;
		anim->moveQuadIn(&m_fSlideAnim, 0.0f, 0.06f, true);
		// Closing writes the grid into rova_mods, so the setting matches what was last shown.
		updateModsConVar();
		m_bPanelOut = false;
		anim->moveQuadIn(&m_fPanelAnim, 0.0f, 0.06f, true);
	} else if (visible && !m_bVisible) {
		m_bFadingOut = false;
		// The grid is read from the game again on each opening, since mods may have changed while
		// it was hidden. The layout must follow too, because play may have started or ended in
		// between.
		updateButtons(true);
		updateExperimentalButtons();
		updateLayout();
		updateScoreMultiplierLabelText();
		updateOverrideSliderLabels();
		m_fSlideAnim = 0.0f;
		anim->moveQuadOut(&m_fSlideAnim, 1.0f, 0.1f, true);

		const bool anyChecked = isAnyExperimentalModChecked();
		if (anyChecked) {
			m_bPanelOut = true;
			// With an experimental mod on, the panel opens along with the selector. The time
			// shrinks with the distance left: from half open it takes 0.03 seconds instead of
			// 0.06.
			if (m_rova != nullptr && m_rova->isInPlayMode())
				anim->moveQuadOut(&m_fPanelAnim, 1.0f, (1.0f - m_fPanelAnim) * 0.06f, true);
			else
				m_fPanelAnim = 1.0f;
		} else {
			m_bPanelOut = false;
			m_fPanelAnim = 0.0f;
			// A closing animation may still be running and would keep writing to the value that
			// was just set.
			anim->deleteExistingAnimation(&m_fPanelAnim);
		}
	}
	// Assigned last, because both branches above compare the request with the old value.
	m_bVisible = visible;
	return this;
}

void RovaModSelector::update(bool *propagateClicks) {
	if (!m_bVisible) {
		// A slider's running block animation still finishes.
		for (OverrideSlider &row : m_overrideSliders)
			if (row.slider != nullptr && row.slider->hasChanged()) row.slider->update(propagateClicks);
		// The animation ends exactly at its target of 0, so the comparison holds. Clearing the
		// flag is what stops draw after the slide-out.
		if (m_bFadingOut && m_fSlideAnim == 0.0f) m_bFadingOut = false;
		return;
	}

	// The panel comes before the grid and shares propagateClicks with it, so a click on the panel
	// can be claimed before the cells beneath see it.
	if (m_bPanelOut) m_experimentalView->update(propagateClicks);
	RovaScreen::update(propagateClicks);

	// In a room there are no override sliders and no experimental panel, so neither gets updates
	// here; draw leaves them out under the same condition.
	if (!isInRoom()) {
		m_overrideContainer->update(propagateClicks);

		// The hint appears while a slider is busy and is retired for good once Alt is held during
		// such a moment. One busy slider is enough, so the loop stops after it.
		if (m_bShowAltHint && m_rova != nullptr && m_rova->getTooltipOverlay() != nullptr) {
			for (OverrideSlider &row : m_overrideSliders) {
				if (row.slider == nullptr || !row.slider->isBusy()) continue;
				m_rova->getTooltipOverlay()->begin();
				m_rova->getTooltipOverlay()->addLine("Hold [ALT] to slide in 0.01 increments.");
				m_rova->getTooltipOverlay()->end();
				if (engine->getKeyboard()->isAltDown()) m_bShowAltHint = false;
				break;
			}
		}

		RovaBeatmap *selected = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
		if (m_randomCheckbox != nullptr && m_randomCheckbox->isChecked() && selected != nullptr)
			m_randomCheckbox->setTooltipText(EngineString::format("Seed = %i", selected->getRandomSeed()));

		// The experimental panel slides in while the mouse is at the left edge.
		const Vector2 mouse = engine->getMouse()->getPos();
		// The zone depends on the panel's state: a closed panel reacts to the left 5% of the
		// screen, 96 pixels of 1920, and an open one to its full width. With one width for both,
		// it would close as soon as the mouse moved onto it.
		const float zoneWidth = m_bPanelOut ? m_experimentalView->getSize().x : static_cast<float>(Rova::getScreenWidth()) * 0.05f;
		const bool inZone = mouse.x >= 0.0f && mouse.y >= 0.0f && mouse.x < zoneWidth &&
		                    mouse.y < static_cast<float>(Rova::getScreenHeight());
		const bool anyChecked = isAnyExperimentalModChecked();
		if (inZone && !m_experimentalElements.empty()) {
			if (!m_bPanelOut) {
				m_bPanelOut = true;
				// The duration follows the remaining distance, so a panel caught halfway moves at
				// a similar pace as one that starts fully closed.
				anim->moveQuadOut(&m_fPanelAnim, 1.0f, (1.0f - m_fPanelAnim) * 0.11f, true);
			}
		} else if (!inZone && m_bPanelOut) {
			// Leaving the zone is not enough to close the panel: it stays while it is being used,
			// and as long as any experimental mod is checked, so active mods remain in view.
			if (!(m_experimentalView->isMouseInside() || m_experimentalView->isActive() || anyChecked)) {
				m_bPanelOut = false;
				anim->moveQuadIn(&m_fPanelAnim, 0.0f, m_fPanelAnim * 0.11f, true);
			}
		}
	}

	// Slider releases: the expensive recalculations run once the player lets go.
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	// Called once per frame for each slider. While the slider is held or still moving it only sets
	// the flag; the first quiet frame afterwards does the work once. The flag is a reference, so
	// it survives between frames.
	const auto release = [&](CBaseUISlider *slider, bool &changed, bool stars) {
		if (slider == nullptr) return;
		if (slider->isActive() || slider->hasChanged()) {
			changed = true;
		} else if (changed) {
			// Clears all three flags, because one recalculation takes in the other sliders' values
			// too. Two sliders that settle in the same frame then cause a single update.
			m_bCSChanged = m_bSpeedChanged = m_bHPChanged = false;
			if (m_rova->isInPlayMode() && beatmap != nullptr) beatmap->onModUpdate(true, true);
			if (stars && m_rova->getSongBrowser() != nullptr) m_rova->getSongBrowser()->recalculateStarsForSelectedBeatmap(true);
		}
	};
	release(m_csSlider, m_bCSChanged, true);
	release(m_speedSlider, m_bSpeedChanged, true);
	// The HP slider passes false, so its release updates the beatmap in play but skips the star
	// recalculation.
	release(m_hpSlider, m_bHPChanged, false);
}

void RovaModSelector::drawGridBackdrop(Graphics *g) {
	// The minimums start at the far edges and the maximum at 0, so the first cell replaces them.
	// Hidden cells count as well, since the layout places them like the others.
	float minX = static_cast<float>(Rova::getScreenWidth());
	float minY = static_cast<float>(Rova::getScreenHeight());
	float maxRight = 0.0f;
	for (const RovaUIModSelectorModButton *b : m_modButtons) {
		minX = std::min(minX, b->getPos().x);
		minY = std::min(minY, b->getPos().y);
		maxRight = std::max(maxRight, b->getPos().x + b->getSize().x);
	}
	g->setColor(0x88000000);
	// Reaches from above the grid past the bottom of the screen.
	g->fillRect(static_cast<int>(minX - 10.0f), static_cast<int>(minY - 10.0f), static_cast<int>((maxRight - minX) + 20.0f),
	            static_cast<int>(minY + 20.0f));
}

void RovaModSelector::draw(Graphics *g) {
	if (!m_bVisible && !m_bFadingOut) return;

	// Zero when the panel is fully open. When closed, a panel 400 wide is moved to -402, two
	// pixels past its own width, so nothing of it shows at the edge.
	const float panelOffset = -(1.0f - m_fPanelAnim) * (m_experimentalView->getSize().x + 2.0f);
	const bool inRoom = isInRoom();
	const bool inPlay = m_rova != nullptr && m_rova->isInPlayMode();

	if (inRoom || inPlay) {
		// The highest cell gives the distance for the slide. With the grid at 820 on a screen 1080
		// high, the animation starts 820 pixels lower, out of sight, and ends in place.
		float gridMinY = static_cast<float>(Rova::getScreenHeight());
		for (const RovaUIModSelectorModButton *b : m_modButtons) gridMinY = std::min(gridMinY, b->getPos().y);
		// The grid slides in from below.
		g->pushTransform();
		{
			g->translate(0.0f, gridMinY * (1.0f - m_fSlideAnim));
			drawGridBackdrop(g);
			RovaScreen::draw(g);
		}
		g->popTransform();

		if (!inRoom && !m_overrideSliders.empty()) {
			// The override rows slide in from above.
			float minX = static_cast<float>(Rova::getScreenWidth());
			float maxRight = 0.0f;
			float bottom = 0.0f;
			// Measures the strip behind the rows from the first description edge to the last value
			// label. Its depth is also the slide distance, so the strip starts just above the
			// screen.
			for (const OverrideSlider &row : m_overrideSliders) {
				if (row.desc != nullptr) {
					minX = std::min(minX, row.desc->getPos().x);
					bottom = std::max(bottom, row.desc->getPos().y + row.desc->getSize().y);
				}
				if (row.label != nullptr) maxRight = std::max(maxRight, row.label->getPos().x + row.label->getSize().x);
			}
			g->pushTransform();
			{
				g->translate(0.0f, -(1.0f - m_fSlideAnim) * bottom);
				g->setColor(0x88000000);
				g->fillRect(static_cast<int>(minX - 10.0f), 0, static_cast<int>((maxRight - minX) + 20.0f), static_cast<int>(bottom + 10.0f));
				m_overrideContainer->draw(g);
			}
			g->popTransform();
		}
	} else {
		// The panel's vertical title at the left edge.
		KlFont *font = m_rova != nullptr ? m_rova->getSubTitleFont() : nullptr;
		if (font != nullptr && !m_experimentalElements.empty()) {
			const float uiScale = Rova::getUIScale();
			const float pad = 10.0f * uiScale;
			const EngineString title("Experimental Mods");
			const float textW = font->getStringWidth(title);
			// Keeps the title beside the panel's right edge as it slides. For the closed panel the
			// sum is -2, so it is held at 0.
			const float edge = std::max(0.0f, panelOffset + m_experimentalView->getSize().x);
			const int iH = Rova::getScreenHeight();
			// Fades the title as the panel opens, slowly at first: half open gives 1 - 0.25 =
			// 0.75, an alpha of 191, and fully open makes it invisible.
			const Color color = COLOR(static_cast<int>(std::clamp(1.0f - m_fPanelAnim * m_fPanelAnim, 0.0f, 1.0f) * 255.0f), 0x77, 0x77, 0x77);
			g->pushTransform();
			{
				g->rotate(90.0f);
				g->translate(static_cast<int>(font->getHeight() / 3.0f + edge), static_cast<int>(static_cast<float>(iH) / 2.0f - textW / 2.0f));
				g->setColor(color);
				g->drawString(font, title);
			}
			g->popTransform();
			g->pushTransform();
			{
				// The frame uses the same rotation as the text. It is longer by one pad, and its
				// start is moved back by half of that, so the text has equal space at both ends.
				g->rotate(90.0f);
				g->translate(static_cast<int>(edge + font->getHeight() + pad), static_cast<int>(static_cast<float>(iH) / 2.0f - (textW + pad) / 2.0f));
				g->setColor(color);
				g->drawRect(0, 0, static_cast<int>(textW + pad), static_cast<int>(font->getHeight() + pad));
			}
			g->popTransform();
		}
		RovaScreen::draw(g);
		m_overrideContainer->draw(g);
	}

	// Drawn after the grid so that the panel lies on top of it.
	if (!inRoom) {
		g->pushTransform();
		{
			g->translate(panelOffset, 0.0f);
			g->setColor(0x88000000);
			const Vector2 pos = m_experimentalView->getPos();
			const Vector2 size = m_experimentalView->getSize();
			// The background widens with the panel. With the view at x = -1 and 400 wide, it ends
			// 10 pixels past an open panel, while a closed one leaves its right edge at -13, off
			// the screen.
			g->fillRect(static_cast<int>(pos.x - 10.0f), static_cast<int>(pos.y - 10.0f), static_cast<int>(m_fPanelAnim * 20.0f + size.x),
			            static_cast<int>(size.y + 20.0f));
			m_experimentalView->draw(g);
		}
		g->popTransform();
	}
}

// Tests single elements, because the screen and the override container cover the whole display and
// would always report a hit. The action buttons do not count as inside.
bool RovaModSelector::isMouseInside() {
	if (!m_bVisible) return false;
	if (m_experimentalView->isMouseInside()) return true;
	for (RovaUIModSelectorModButton *b : m_modButtons)
		if (b->isMouseInside()) return true;
	for (CBaseUIElement *e : m_overrideContainer->getElements())
		if (e->isMouseInside()) return true;
	return false;
}

// Counts both a slider being held and one still busy after release.
bool RovaModSelector::isCSOverrideSliderActive() { return m_csSlider != nullptr && (m_csSlider->isActive() || m_csSlider->isBusy()); }

bool RovaModSelector::isMouseInScrollView() { return m_bVisible && m_experimentalView->isMouseInside(); }

// ---- keys --------------------------------------------------------------------------------------------

void RovaModSelector::onKeyDown(KeyboardEvent &e) {
	// The children get the key first; if one of them consumes it, no shortcut below runs.
	RovaScreen::onKeyDown(e);
	if (!m_bVisible || e.isConsumed()) return;

	// Passed on by hand, since the override container is not among the children.
	m_overrideContainer->onKeyDown(e);

	// The digits match the numbers at the front of the two button labels.
	if (e == '1') onResetAllModsClicked();

	// The wait flag covers the toggle keys only: while the press that opened the selector is still
	// held, its repeats must not close it again. The other closing keys work regardless of the
	// flag.
	if (((e == KEY_F1 || is(e, RovaKeyBindings::TOGGLE_MODSELECT)) && !m_bWaitForF1KeyUp) || e == '2' || e == KEY_ENTER ||
	    e == KEY_ESCAPE || is(e, RovaKeyBindings::GAME_PAUSE))
		close();

	const std::pair<const ConVar *, RovaUIModSelectorModButton *> bindings[] = {
	    {&RovaKeyBindings::MOD_EASY, m_modButtonEasy},
	    {&RovaKeyBindings::MOD_NOFAIL, m_modButtonNofail},
	    {&RovaKeyBindings::MOD_HALFTIME, m_modButtonHalftime},
	    {&RovaKeyBindings::MOD_HARDROCK, m_modButtonHardrock},
	    {&RovaKeyBindings::MOD_SUDDENDEATH, m_modButtonSuddendeath},
	    {&RovaKeyBindings::MOD_DOUBLETIME, m_modButtonDoubletime},
	    {&RovaKeyBindings::MOD_HIDDEN, m_modButtonHidden},
	    {&RovaKeyBindings::MOD_FLASHLIGHT, m_modButtonFlashlight},
	    {&RovaKeyBindings::MOD_RELAX, m_modButtonRelax},
	    {&RovaKeyBindings::MOD_AUTOPILOT, m_modButtonAutopilot},
	    {&RovaKeyBindings::MOD_SPUNOUT, m_modButtonSpunout},
	    {&RovaKeyBindings::MOD_AUTO, m_modButtonAuto},
	    {&RovaKeyBindings::MOD_SCOREV2, m_modButtonScoreV2},
	};
	// A key bound to several mods clicks each of them. Touch device, nightmare and practice target
	// have no entry, so they can only be reached with the mouse.
	for (const auto &[binding, button] : bindings)
		if (button != nullptr && is(e, *binding)) button->onClicked();

	// An open selector swallows every key that gets this far, even unbound ones, so screens that
	// receive the event later can see that it is taken.
	e.consume();
}

void RovaModSelector::onKeyUp(KeyboardEvent &e) {
	if (!m_bVisible) return;
	// Releasing the toggle key ends the wait, and the next press closes the selector.
	if (e == KEY_F1 || is(e, RovaKeyBindings::TOGGLE_MODSELECT)) m_bWaitForF1KeyUp = false;
}
