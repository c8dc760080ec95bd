// Mods, speed and the play life cycle.
//
// The 19 mod flags come from one source at a time: the watched replay's legacy mask, else the
// multiplayer room's mask (with the player's own slot in a free-mod room), else the text the mod
// selector writes into `rova_mods`. Every hit object, the score, the difficulty formulas, the HUD
// and the sound engine read the flags and the multipliers below. The three life-cycle calls
// bracket a play: before the beatmap starts, once it runs, and when it stops.
//
//   mods           updateMods, the three sources, the speed override and the speed buttons
//   multipliers    difficulty, circle size, score, speed and animation speed
//   life cycle     onBeforePlayStart, onPlayStart, onPlayEnd
#include <algorithm>
#include <cctype>
#include <utility>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Rova.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaPresenceReporter.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaRankingScreen.h"
#include "screens/RovaUIModSelectorModButton.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"

extern ConVar rova_mods;
extern ConVar rova_speed_override;
extern ConVar rova_animation_speed_override;
extern ConVar rova_mod_endless;
extern ConVar nightcore_enjoyer;

bool Rova::s_bAlternateSpeedVariant = false;

namespace {

// The room's win condition that scores with score v2.
constexpr uint8_t WIN_CONDITION_SCORE_V2 = 3;

// The length of name when it stands at the start of text (compared without case), else 0.
size_t matchAt(const char *text, const char *name) {
	size_t i = 0;
	for (; name[i] != '\0'; i++) {
		if (text[i] == '\0' ||
		    std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(name[i])))
			return 0;
	}
	return i;
}

void playSkinSound(Sound *sound) {
	if (sound != nullptr && engine->getSound() != nullptr) engine->getSound()->play(sound, 0.0f, 1.0f);
}

}  // namespace

// ---- mods ----------------------------------------------------------------------------------------------

void Rova::updateMods() {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	const bool watchingReplay = beatmap != nullptr && beatmap->isWatchingReplay();

	// During a watched replay its mask decides alone, at the replay's own speed.
	if (watchingReplay) {
		setModsFromMask(m_iReplayModsLegacy, true);
	} else if (parlo.is_in_a_multi_room()) {
		const Room &room = parlo.room;
		setModsFromMask(room.mods, false);
		m_bModScorev2 = room.win_condition == WIN_CONDITION_SCORE_V2;
		if (room.freemod) {
			for (const RoomSlot &slot : room.slots) {
				if (!slot.is_occupied() || slot.user_id != parlo.user_id) continue;
				setPlayerModsFromMask(slot.mods);
				break;
			}
		}
	} else {
		setModsFromText(rova_mods.getString().toUtf8());
	}

	// Autopilot moves the cursor and leaves the clicks to the player, so it excludes auto.
	if (m_bModAutopilot) m_bModAuto = false;

	if (watchingReplay) rova_speed_override.setValue(EngineString("-1"));

	applySpeedOverride(rova_speed_override.getString());

	// The OS cursor shows while something else moves the game's cursor.
	if (isInPlayMode()) {
		m_bShouldCursorBeVisible = m_bModAuto || m_bModAutopilot || watchingReplay;
		engine->getEnvironment()->setCursorVisible(m_bShouldCursorBeVisible);
	}

	// Everything that reads the mods follows.
	updateWindowsKeyDisable();
	if (beatmap != nullptr) beatmap->onModUpdate(true, true);
	if (m_songBrowser != nullptr) m_songBrowser->recalculateStarsForSelectedBeatmap(true);
}

// Each known name is matched where it stands and consumed, the longest names first, so a name
// inside another one (auto in autopilot, ht in nightmare) or across two joined names (sd in
// "ssdt") does not count. Text that matches no name is skipped a byte at a time.
void Rova::setModsFromText(const char *text) {
	static const std::pair<const char *, bool Rova::*> NAMES[] = {
	    {"practicetarget", &Rova::m_bModTarget}, {"autopilot", &Rova::m_bModAutopilot}, {"nightmare", &Rova::m_bModNightmare},
	    {"spunout", &Rova::m_bModSpunout},       {"nerftd", &Rova::m_bModTD},           {"relax", &Rova::m_bModRelax},
	    {"auto", &Rova::m_bModAuto},             {"v2", &Rova::m_bModScorev2},          {"fl", &Rova::m_bModFlashlight},
	    {"dt", &Rova::m_bModDT},                 {"nc", &Rova::m_bModNC},               {"nf", &Rova::m_bModNF},
	    {"ht", &Rova::m_bModHT},                 {"dc", &Rova::m_bModDC},               {"hd", &Rova::m_bModHD},
	    {"hr", &Rova::m_bModHR},                 {"ez", &Rova::m_bModEZ},               {"sd", &Rova::m_bModSD},
	    {"ss", &Rova::m_bModSS},
	};
	for (const auto &[name, flag] : NAMES) this->*flag = false;

	const char *p = text != nullptr ? text : "";
	while (*p != '\0') {
		size_t consumed = 1;
		for (const auto &[name, flag] : NAMES) {
			if (const size_t length = matchAt(p, name); length > 0) {
				this->*flag = true;
				consumed = length;
				break;
			}
		}
		p += consumed;
	}
}

// A replay's or a room's mask. Auto in a replay needs autopilot's bit clear (a replay of an
// autopilot play carries both); the half-time bit is daycore when that variant was chosen last.
void Rova::setModsFromMask(uint32_t mask, bool fromReplay) {
	const auto has = [mask](uint32_t bit) { return (mask & bit) != 0; };
	setPlayerModsFromMask(mask);
	if (fromReplay && has(LEGACY_MOD_AUTOPILOT)) m_bModAuto = false;
	m_bModScorev2 = has(LEGACY_MOD_SCOREV2);
	m_bModFlashlight = has(LEGACY_MOD_FLASHLIGHT);
	// Nightcore carries the double-time bit too; a mask with neither bit has no double time.
	m_bModDT = has(LEGACY_MOD_DOUBLETIME) && !has(LEGACY_MOD_NIGHTCORE);
	m_bModNC = has(LEGACY_MOD_NIGHTCORE);
	m_bModHT = has(LEGACY_MOD_HALFTIME) && !s_bAlternateSpeedVariant;
	m_bModDC = has(LEGACY_MOD_HALFTIME) && s_bAlternateSpeedVariant;
	m_bModNightmare = false;
}

// The mods a player of a free-mod room chooses in the own slot: all but flashlight and the speed.
void Rova::setPlayerModsFromMask(uint32_t mask) {
	static const std::pair<uint32_t, bool Rova::*> BITS[] = {
	    {LEGACY_MOD_NOFAIL, &Rova::m_bModNF},         {LEGACY_MOD_EASY, &Rova::m_bModEZ},       {LEGACY_MOD_TOUCHDEVICE, &Rova::m_bModTD},
	    {LEGACY_MOD_HIDDEN, &Rova::m_bModHD},          {LEGACY_MOD_HARDROCK, &Rova::m_bModHR},  {LEGACY_MOD_SUDDENDEATH, &Rova::m_bModSD},
	    {LEGACY_MOD_RELAX, &Rova::m_bModRelax},        {LEGACY_MOD_AUTOPLAY, &Rova::m_bModAuto}, {LEGACY_MOD_SPUNOUT, &Rova::m_bModSpunout},
	    {LEGACY_MOD_AUTOPILOT, &Rova::m_bModAutopilot}, {LEGACY_MOD_PERFECT, &Rova::m_bModSS},   {LEGACY_MOD_TARGET, &Rova::m_bModTarget},
	};
	for (const auto &[bit, flag] : BITS) this->*flag = (mask & bit) != 0;
}

void Rova::onSpeedOverrideChange(const EngineString &oldValue, const EngineString &newValue) {
	(void)oldValue;
	applySpeedOverride(newValue);
}

// The beatmap runs at the override, or at the mods' speed without one. An override below or
// above 1 also turns the matching speed button on and the other off, and the speed flags follow
// the variant the button shows.
void Rova::applySpeedOverride(const EngineString &speedOverride) {
	const float o = speedOverride.toFloat();
	if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->setSpeed(o >= 0.0f ? o : getRawSpeedMultiplier());
	updateAnimationSpeed();

	// The selector does not exist yet while the application is being built.
	if (m_modSelector == nullptr) return;
	RovaUIModSelectorModButton *doubleTime = m_modSelector->getModButtonDoubletime();
	RovaUIModSelectorModButton *halfTime = m_modSelector->getModButtonHalftime();
	if (doubleTime == nullptr || halfTime == nullptr) return;

	bool alternate = m_bModNC || m_bModDC || s_bAlternateSpeedVariant;
	if (nightcore_enjoyer.getBool()) alternate = m_bModDT || m_bModHT;
	const int state = alternate ? 1 : 0;

	// The button of the override's direction goes on and the other off, both showing the variant;
	// the flags of that direction follow the name the lit button shows.
	const auto light = [state](RovaUIModSelectorModButton *on, RovaUIModSelectorModButton *off) {
		off->setOn(false, true);
		on->setOn(true, true);
		off->setState(state, false);
		on->setState(state, false);
		return on->getActiveModName();
	};
	if (o > 0.0001f && o < 1.0f) {
		const EngineString name = light(halfTime, doubleTime);
		m_bModDT = false;
		m_bModNC = false;
		m_bModHT = name == EngineString("ht");
		m_bModDC = name == EngineString("dc");
		s_bAlternateSpeedVariant = m_bModDC;
	} else if (o > 1.0f) {
		const EngineString name = light(doubleTime, halfTime);
		m_bModHT = false;
		m_bModDC = false;
		m_bModDT = name == EngineString("dt");
		m_bModNC = name == EngineString("nc");
		s_bAlternateSpeedVariant = m_bModNC;
	}
}

// Skin animations run at the animation speed relative to the music.
void Rova::updateAnimationSpeed() {
	if (m_skin == nullptr || getSelectedBeatmap() == nullptr) return;
	m_skin->animationSpeedMultiplier = std::max(0.0f, getAnimationSpeedMultiplier() / getSpeedMultiplier());
}

// ---- multipliers -----------------------------------------------------------------------------------------

float Rova::getDifficultyMultiplier() const { return m_bModEZ ? 0.5f : (m_bModHR ? 1.4f : 1.0f); }

float Rova::getCSDifficultyMultiplier() const { return m_bModEZ ? 0.5f : (m_bModHR ? 1.3f : 1.0f); }

// The factors apply in a fixed order, so the float result is the same on every machine.
float Rova::getScoreMultiplier() const {
	const float base = (m_bModEZ || (m_bModNF && !m_bModScorev2)) ? 0.5f : 1.0f;
	float multiplier = (m_bModHT || m_bModDC) ? 0.3f * base : base;
	if (m_bModHR) multiplier *= m_bModScorev2 ? 1.1f : 1.06f;
	if (m_bModDT || m_bModNC) multiplier *= m_bModScorev2 ? 1.2f : 1.12f;
	if (m_bModFlashlight) multiplier *= 1.12f;
	if (m_bModHD) multiplier *= 1.06f;
	if (m_bModSpunout) multiplier *= 0.9f;
	if (m_bModRelax || m_bModAutopilot) multiplier *= 0.0f;
	return multiplier;
}

float Rova::getRawSpeedMultiplier() const {
	if (m_bModDT || m_bModNC) return 1.5f;
	if (m_bModHT || m_bModDC) return 0.75f;
	return 1.0f;
}

float Rova::getSpeedMultiplier() const {
	const float speedOverride = rova_speed_override.getFloat();
	return speedOverride >= 0.0f ? std::max(0.05f, speedOverride) : getRawSpeedMultiplier();
}

float Rova::getAnimationSpeedMultiplier() const {
	const float animationOverride = rova_animation_speed_override.getFloat();
	return animationOverride >= 0.0f ? std::max(0.05f, animationOverride) : getSpeedMultiplier();
}

// ---- life cycle ---------------------------------------------------------------------------------------------

void Rova::onBeforePlayStart() {
	engine->debugLog("Rova::onBeforePlayStart()\n");
	if (m_skin != nullptr) playSkinSound(m_skin->menuHit);

	updateMods();

	for (RovaScreen *screen : {static_cast<RovaScreen *>(m_mainMenu), static_cast<RovaScreen *>(m_modSelector),
	                           static_cast<RovaScreen *>(m_optionsMenu), static_cast<RovaScreen *>(m_pauseMenu)})
		if (screen != nullptr) screen->setVisible(false);

	// A key held while the menus closed must not reach the play as held.
	m_bKeyboardKey1Down = false;
	m_bKeyboardKey12Down = false;
	m_bKeyboardKey2Down = false;
	m_bKeyboardKey22Down = false;
	m_bMouseKey1Down = false;
	m_bMouseKey2Down = false;
	if (RovaBeatmap *beatmap = getSelectedBeatmap()) {
		beatmap->keyReleased1(false);
		beatmap->keyReleased1(true);
		beatmap->keyReleased2(false);
		beatmap->keyReleased2(true);
	}
}

void Rova::onPlayStart() {
	engine->debugLog("Rova::onPlayStart()\n");
	// No polling for a new output device while the music must not stutter.
	if (m_snd_change_check_interval_ref != nullptr) m_snd_change_check_interval_ref->setValue(0.0f);

	const RovaBeatmap *beatmap = getSelectedBeatmap();
	if (m_bModAuto || m_bModAutopilot || (beatmap != nullptr && beatmap->isWatchingReplay())) {
		m_bShouldCursorBeVisible = true;
		engine->getEnvironment()->setCursorVisible(true);
	}

	const RovaDatabaseBeatmap *difficulty = m_songBrowser != nullptr ? m_songBrowser->getSelectedDifficulty() : nullptr;
	if (difficulty != nullptr && difficulty->localoffset != 0 && m_notificationOverlay != nullptr)
		m_notificationOverlay->addNotification(
		    EngineString::format("Using local beatmap offset (%ld ms)", static_cast<long>(difficulty->localoffset)), 0xffffffff, false,
		    0.75f);

	m_fQuickSaveTime = 0.0f;

	if (m_iInstanceID < 1) updateConfineCursor();
	updateWindowsKeyDisable();
	RovaPresenceReporter::onPlayStart(this);
}

// The beatmap has stored and submitted the play's score before it calls this.
void Rova::onPlayEnd(bool quit, bool aborted) {
	(void)aborted;
	engine->debugLog("Rova::onPlayEnd()\n");
	if (m_snd_change_check_interval_ref != nullptr)
		m_snd_change_check_interval_ref->setValue(m_snd_change_check_interval_ref->getDefaultFloat());

	if (!quit) {
		// Endless mode goes straight on to the next random beatmap, without the results.
		if (rova_mod_endless.getBool()) {
			m_bSelectBeatmapScheduled = true;
			return;
		}
		m_rankingScreen->setScore(m_score);
		m_rankingScreen->setBeatmapInfo(getSelectedBeatmap(), m_songBrowser->getSelectedDifficulty());
		if (m_skin != nullptr) playSkinSound(m_skin->applause);
	}

	m_mainMenu->setVisible(false);
	m_modSelector->setVisible(false);
	m_pauseMenu->setVisible(false);
	engine->getEnvironment()->setCursorVisible(false);
	m_bShouldCursorBeVisible = false;
	m_iMultiplayerClientNumEscPresses = 0;

	m_songBrowser->onPlayEnd(quit);

	// In a match the room decides what comes next.
	if (!parlo.is_playing_a_multi_map()) {
		if (!quit) {
			m_rankingScreen->setVisible(true);
		} else if (m_iInstanceID < 2) {
			toggleSongBrowser();
		} else {
			m_mainMenu->setVisible(true);
		}
	}

	if (m_iInstanceID < 1) updateConfineCursor();
	updateWindowsKeyDisable();
}
