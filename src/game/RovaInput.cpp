// The application's key, mouse and focus handling: the global hotkeys, the two game keys and their
// six sources, the keys of a running play, the hand-over of every other key to the screens, the
// cursor confinement and the system-key block while playing, pausing on focus loss, and
// screenshots.
//
//   key down     global hotkeys, in-play keys, screens, pause and escape, local offset
//   key up       game-key releases, screens, the held-key latches
//   game keys    the mouse buttons and the per-key source counting that feeds the beatmap
//   cursor       confinement and the system-key block
//   focus        pause on focus loss, the boss key's music, the volume overlay
//   screenshots  the first free file name and the frame buffer as a PNG
#include <algorithm>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "audio/SoundEngine.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaRoom.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/RovaFPRovaMode.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/Shader.h"
#include "resources/ResourceManager.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaVolumeOverlay.h"

extern ConVar rova_debug;
extern ConVar rova_disable_mousebuttons;
extern ConVar rova_confine_cursor_windowed;
extern ConVar rova_confine_cursor_fullscreen;
extern ConVar rova_pause_on_focus_loss;
extern ConVar rova_quick_retry_delay;
extern ConVar rova_seek_delta;
extern ConVar rova_win_disable_windows_key_while_playing;

namespace {

constexpr int KEY_O = 'O';
constexpr int KEY_R = 'R';
constexpr int KEY_S = 'S';

const ConVarRef cv_name("name");

bool is(const KeyboardEvent &e, const ConVar &binding) { return e == binding.getInt(); }

// The game key a keyboard event belongs to: the flag of the binding it matches (the second
// binding's when both bindings name the same key), null for no game key.
bool *gameKeyFlag(const KeyboardEvent &e, const ConVar &first, bool *firstFlag, const ConVar &second, bool *secondFlag) {
	if (is(e, second)) return secondFlag;
	if (is(e, first)) return firstFlag;
	return nullptr;
}

void dispatchToScreens(const std::vector<RovaScreen *> &screens, KeyboardEvent &e, void (RovaScreen::*handler)(KeyboardEvent &)) {
	for (RovaScreen *screen : screens) {
		if (e.isConsumed()) break;
		(screen->*handler)(e);
	}
}

}  // namespace

// ---- key down ----------------------------------------------------------------------------------------------

void Rova::onKeyDown(KeyboardEvent &e) {
	if (onGlobalKeyDown(e)) return;

	RovaBeatmap *beatmap = getSelectedBeatmap();
	const bool playing = isInPlayMode() && beatmap != nullptr;

	if (playing && !m_optionsMenu->isVisible() && !m_chat->isVisible()) onPlayKeyDown(e, beatmap);

	dispatchToScreens(m_screens, e, &RovaScreen::onKeyDown);
	if (e.isConsumed()) return;

	if (!playing) return;

	if ((is(e, RovaKeyBindings::GAME_PAUSE) || e == KEY_ESCAPE) && !m_bEscape) onPauseKeyDown(e, beatmap);

	if (is(e, RovaKeyBindings::INCREASE_LOCAL_OFFSET) || is(e, RovaKeyBindings::DECREASE_LOCAL_OFFSET)) {
		const int step = engine->getKeyboard()->isAltDown() ? 1 : 5;
		changeLocalOffset(is(e, RovaKeyBindings::INCREASE_LOCAL_OFFSET) ? step : -step);
	}
}

// The keys that work everywhere. True when the handler ends here.
bool Rova::onGlobalKeyDown(KeyboardEvent &e) {
	Keyboard *keyboard = engine->getKeyboard();
	const bool control = keyboard->isControlDown();
	const bool alt = keyboard->isAltDown();

	if (control && e == KEY_O) {
		toggleOptionsMenu();
		e.consume();
		return true;
	}

	if (control && alt && e == KEY_R) {
		ResourceManager *resources = engine->getResourceManager();
		for (const char *name : {"slider", "cursortrail", "hitcircle3D"})
			if (Shader *shader = resources->getShader(name)) shader->reload();
		e.consume();
	}
	if (control && alt && e == KEY_S) {
		onSkinReload();
		e.consume();
	}

	if (is(e, RovaKeyBindings::DISABLE_MOUSE_BUTTONS)) {
		rova_disable_mousebuttons.setValue(rova_disable_mousebuttons.getBool() ? 0.0f : 1.0f);
		m_notificationOverlay->addNotification(rova_disable_mousebuttons.getBool() ? "Mouse buttons are disabled." : "Mouse buttons are enabled.",
		                                       0xffffffff, false, -1.0f);
	}

	if (is(e, RovaKeyBindings::TOGGLE_CHAT)) {
		if (parlo.is_online() && m_optionsMenu->isVisible()) {
			m_optionsMenu->setVisible(false);
			m_chat->user_wants_chat = true;
		} else {
			m_chat->user_wants_chat = !m_chat->user_wants_chat;
		}
		m_chat->updateVisibility();
	}

	if (is(e, RovaKeyBindings::SAVE_SCREENSHOT)) saveScreenshot();

	if (is(e, RovaKeyBindings::BOSS_KEY)) {
		engine->getEnvironment()->minimize();
		if (RovaBeatmap *beatmap = getSelectedBeatmap()) {
			m_bWasBossKeyPaused = beatmap->isPreviewMusicPlaying();
			beatmap->pausePreviewMusic(false);
		}
	}
	return false;
}

// A key during a play while neither the options menu nor the chat covers it.
void Rova::onPlayKeyDown(KeyboardEvent &e, RovaBeatmap *beatmap) {
	Keyboard *keyboard = engine->getKeyboard();
	const bool inMatch = parlo.is_playing_a_multi_map();

	if ((beatmap->isPaused() || beatmap->isFailed()) && !e.isConsumed() && is(e, RovaKeyBindings::INSTANT_REPLAY)) startInstantReplay(beatmap);

	if (!beatmap->isPaused()) {
		beatmap->onKeyDown(e);

		// A failing play hands its game keys on, so the screens still see them.
		if (bool *flag = gameKeyFlag(e, RovaKeyBindings::LEFT_CLICK, &m_bKeyboardKey1Down, RovaKeyBindings::LEFT_CLICK_2, &m_bKeyboardKey12Down)) {
			if (!*flag) {
				*flag = true;
				onKey1Change(true, false);
			}
			if (!beatmap->isFailed()) e.consume();
		}
		if (bool *flag = gameKeyFlag(e, RovaKeyBindings::RIGHT_CLICK, &m_bKeyboardKey2Down, RovaKeyBindings::RIGHT_CLICK_2, &m_bKeyboardKey22Down)) {
			if (!*flag) {
				*flag = true;
				onKey2Change(true, false);
			}
			if (!beatmap->isFailed()) e.consume();
		}

		if (e == KEY_ENTER || is(e, RovaKeyBindings::SKIP_CUTSCENE)) m_bSkipScheduled = true;

		if (!e.isConsumed()) {
			if (is(e, RovaKeyBindings::TOGGLE_SCOREBOARD) && !m_bScoreboardToggleCheck) {
				m_bScoreboardToggleCheck = true;
				if (!keyboard->isShiftDown()) {
					ConVar *scoreboard = inMatch ? m_rova_draw_scoreboard_mp_ref : m_rova_draw_scoreboard_ref;
					if (scoreboard != nullptr) {
						scoreboard->setValue(scoreboard->getBool() ? 0.0f : 1.0f);
						m_notificationOverlay->addNotification(scoreboard->getBool() ? "Scoreboard is shown." : "Scoreboard is hidden.", 0xffffffff,
						                                       false, 0.1f);
					}
				} else if (!m_bUIToggleCheck) {
					m_bUIToggleCheck = true;
					if (m_rova_draw_hud_ref != nullptr) {
						m_rova_draw_hud_ref->setValue(m_rova_draw_hud_ref->getBool() ? 0.0f : 1.0f);
						m_notificationOverlay->addNotification(m_rova_draw_hud_ref->getBool() ? "In-game interface has been enabled."
						                                                                     : "In-game interface has been disabled.",
						                                       0xffffffff, false, 0.1f);
					}
				}
				e.consume();
			}

			// F1 held as a game key must not open the mod selector on the way.
			const auto heldAsGameKey = [](const ConVar &binding, bool held) { return held && binding.getInt() == KEY_F1; };
			const bool f1IsHeldGameKey = heldAsGameKey(RovaKeyBindings::LEFT_CLICK, m_bKeyboardKey1Down) ||
			                             heldAsGameKey(RovaKeyBindings::LEFT_CLICK_2, m_bKeyboardKey12Down) ||
			                             heldAsGameKey(RovaKeyBindings::RIGHT_CLICK, m_bKeyboardKey2Down) ||
			                             heldAsGameKey(RovaKeyBindings::RIGHT_CLICK_2, m_bKeyboardKey22Down);
			if ((e == KEY_F1 || is(e, RovaKeyBindings::TOGGLE_MODSELECT)) && !f1IsHeldGameKey && !m_bF1 && !beatmap->isFailed() && !inMatch) {
				m_bF1 = true;
				toggleModSelection(true);
			}
		}

		if (!inMatch) {
			if (is(e, RovaKeyBindings::QUICK_SAVE)) m_fQuickSaveTime = beatmap->getPercentFinished();
			if (is(e, RovaKeyBindings::QUICK_LOAD)) {
				beatmap->cancelFailing();
				beatmap->seekPercent(m_fQuickSaveTime);
			}
			if (is(e, RovaKeyBindings::SEEK_TIME_BACKWARD) || is(e, RovaKeyBindings::SEEK_TIME_FORWARD)) {
				// Without music the song has no length to seek in.
				const uint32_t length = beatmap->getLength();
				if (length > 0) {
					const float delta = static_cast<float>(rova_seek_delta.getInt()) * 1000.0f / static_cast<float>(length);
					const float signedDelta = is(e, RovaKeyBindings::SEEK_TIME_BACKWARD) ? -delta : delta;
					if (signedDelta != 0.0f) {
						beatmap->cancelFailing();
						beatmap->seekPercent(beatmap->getPercentFinished() + signedDelta);
					}
				}
			}
		}
	}

	if ((is(e, RovaKeyBindings::QUICK_RETRY) || (keyboard->isControlDown() && !keyboard->isAltDown() && e == KEY_R)) && !m_bQuickRetryDown) {
		m_bQuickRetryDown = true;
		m_fQuickRetryTime = static_cast<float>(engine->getTime()) + rova_quick_retry_delay.getFloat();
	}

	if (is(e, RovaKeyBindings::SEEK_TIME)) m_bSeekKey = true;

	m_fprovaMode->onKeyDown(e);
}

// Escape or the pause key. In a match the third press leaves it; otherwise it pauses or unpauses,
// and a failed play with its pause menu up ends.
void Rova::onPauseKeyDown(KeyboardEvent &e, RovaBeatmap *beatmap) {
	if (parlo.is_playing_a_multi_map()) {
		if (m_iMultiplayerClientNumEscPresses >= 2) {
			beatmap->stop(true);
			m_room->leaveRoom();
		} else if (++m_iMultiplayerClientNumEscPresses == 2) {
			m_notificationOverlay->addNotification("Hit 'Escape' once more to exit this multiplayer match.", 0xffffffff, false, 0.75f);
		}
		return;
	}

	if (beatmap->isFailed() && m_pauseMenu->isVisible()) {
		beatmap->stop(true);
		return;
	}
	m_bEscape = true;
	beatmap->pause(true);
	m_pauseMenu->setVisible(beatmap->isPaused());
	e.consume();
}

void Rova::changeLocalOffset(int delta) {
	RovaDatabaseBeatmap *difficulty = m_songBrowser->getSelectedDifficulty();
	if (difficulty == nullptr) return;
	difficulty->localoffset += delta;
	// The offset is 32 bits wide and "%ld" wants a long.
	m_notificationOverlay->addNotification(EngineString::format("Local beatmap offset set to %ld ms", static_cast<long>(difficulty->localoffset)),
	                                       0xffffffff, false, -1.0f);
}

// The last ten seconds of a paused or failing play, watched as a replay of the player's own.
void Rova::startInstantReplay(RovaBeatmap *beatmap) {
	// Without music the song has no length, and no ten seconds to go back.
	const uint32_t length = beatmap->getLength();
	if (length == 0) return;

	RovaDatabase::Score score;
	score.replay = beatmap->getReplayFrames();
	score.hasReplay = true;
	if (RovaDatabaseBeatmap *difficulty = m_songBrowser->getSelectedDifficulty()) {
		score.difficulty = difficulty;
		score.md5hash = difficulty->md5hash;
	}
	score.modsLegacy = static_cast<uint32_t>(getLiveScoreModsLegacy());
	if (parlo.is_online()) {
		score.playerName = parlo.username.toUtf8();
		score.playerId = parlo.user_id;
	} else {
		ConVar *name = cv_name.get();
		score.playerName = name != nullptr ? name->getString().toUtf8() : "";
		score.playerId = 0;
	}

	const double start = std::max(0.0, static_cast<double>(beatmap->getPercentFinished()) - 10000.0 / static_cast<double>(length));
	beatmap->cancelFailing();
	beatmap->watch(score, start);
}

// ---- key up and characters ---------------------------------------------------------------------------------

void Rova::onKeyUp(KeyboardEvent &e) {
	const bool playing = isInPlayMode() && getSelectedBeatmap() != nullptr;

	if (bool *flag = gameKeyFlag(e, RovaKeyBindings::LEFT_CLICK, &m_bKeyboardKey1Down, RovaKeyBindings::LEFT_CLICK_2, &m_bKeyboardKey12Down);
	    flag != nullptr && *flag) {
		*flag = false;
		if (playing) onKey1Change(false, false);
	}
	if (bool *flag = gameKeyFlag(e, RovaKeyBindings::RIGHT_CLICK, &m_bKeyboardKey2Down, RovaKeyBindings::RIGHT_CLICK_2, &m_bKeyboardKey22Down);
	    flag != nullptr && *flag) {
		*flag = false;
		if (playing) onKey2Change(false, false);
	}

	dispatchToScreens(m_screens, e, &RovaScreen::onKeyUp);

	// The latches clear even when a screen took the release, so no key stays blocked.
	if (e == KEY_F1 || is(e, RovaKeyBindings::TOGGLE_MODSELECT)) m_bF1 = false;
	if (e == KEY_ESCAPE || is(e, RovaKeyBindings::GAME_PAUSE)) m_bEscape = false;
	if (e == KEY_SHIFT) m_bUIToggleCheck = false;
	if (is(e, RovaKeyBindings::TOGGLE_SCOREBOARD)) {
		m_bScoreboardToggleCheck = false;
		m_bUIToggleCheck = false;
	}
	if (is(e, RovaKeyBindings::QUICK_RETRY) || e == KEY_R) m_bQuickRetryDown = false;
	if (is(e, RovaKeyBindings::SEEK_TIME)) m_bSeekKey = false;

	m_fprovaMode->onKeyUp(e);
}

void Rova::onChar(KeyboardEvent &e) { dispatchToScreens(m_screens, e, &RovaScreen::onChar); }

// ---- game keys ---------------------------------------------------------------------------------------------

void Rova::onLeftChange(bool down) { onMouseKeyChange(1, down); }
void Rova::onRightChange(bool down) { onMouseKeyChange(2, down); }

// The left button is a source of game key 1, the right one of key 2.
void Rova::onMouseKeyChange(int key, bool down) {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	if (isInPlayMode() && beatmap != nullptr && !beatmap->isPaused() && rova_disable_mousebuttons.getBool()) return;
	bool &mouseFlag = key == 1 ? m_bMouseKey1Down : m_bMouseKey2Down;
	if (mouseFlag) {
		mouseFlag = false;
		onKeyChange(key, false, true);
	} else if (down) {
		mouseFlag = true;
		onKeyChange(key, true, true);
	}
}

void Rova::onMiddleChange(bool down) { (void)down; }
void Rova::onWheelVertical(int delta) { (void)delta; }
void Rova::onWheelHorizontal(int delta) { (void)delta; }

void Rova::onKey1Change(bool pressed, bool mouse) { onKeyChange(1, pressed, mouse); }
void Rova::onKey2Change(bool pressed, bool mouse) { onKeyChange(2, pressed, mouse); }

// One game key has three sources (two bindings and a mouse button); the beatmap hears a press
// when the first of them goes down and a release when the last lets go.
void Rova::onKeyChange(int key, bool pressed, bool mouse) {
	bool &keyboardFlag = key == 1 ? m_bKeyboardKey1Down : m_bKeyboardKey2Down;
	bool &keyboardFlag2 = key == 1 ? m_bKeyboardKey12Down : m_bKeyboardKey22Down;
	bool &mouseFlag = key == 1 ? m_bMouseKey1Down : m_bMouseKey2Down;
	const int held = int{keyboardFlag} + int{keyboardFlag2} + int{mouseFlag};
	const auto noneHeld = [&] { return !keyboardFlag && !keyboardFlag2 && !mouseFlag; };

	RovaBeatmap *beatmap = getSelectedBeatmap();
	const bool playing = isInPlayMode() && beatmap != nullptr;
	const bool mouseButtonsDisabled = rova_disable_mousebuttons.getBool();

	if (playing && mouse && mouseButtonsDisabled) {
		if (!beatmap->isPaused()) return;
	} else if (playing) {
		if (mouseButtonsDisabled) mouseFlag = false;
		const auto press = [&] { key == 1 ? beatmap->keyPressed1(mouse) : beatmap->keyPressed2(mouse); };
		const auto release = [&] { key == 1 ? beatmap->keyReleased1(mouse) : beatmap->keyReleased2(mouse); };
		if (pressed && held == 1) {
			if (!beatmap->isPaused())
				press();
			else if (noneHeld())
				release();
		} else if (noneHeld()) {
			release();
		}
	}

	if (m_hud == nullptr) return;
	if (pressed && held == 1) {
		m_hud->animateCursorExpand();
		m_hud->addCursorRipple(engine->getMouse()->getPos());
	} else if (!m_bKeyboardKey1Down && !m_bKeyboardKey12Down && !m_bKeyboardKey2Down && !m_bKeyboardKey22Down && !m_bMouseKey1Down &&
	           !m_bMouseKey2Down) {
		m_hud->animateCursorShrink();
	}
}

// ---- cursor confinement and the system-key block -------------------------------------------------------

void Rova::updateConfineCursor() {
	if (m_iInstanceID > 0) return;
	if (rova_debug.getBool()) engine->debugLog("Rova::updateConfineCursor()\n");

	Environment *env = engine->getEnvironment();
	const bool fullscreen = env->isFullscreen();
	RovaBeatmap *beatmap = getSelectedBeatmap();
	const bool playing = isInPlayMode() && beatmap != nullptr;
	const bool pauseMenuVisible = m_pauseMenu != nullptr && m_pauseMenu->isVisible();

	const bool confine = (rova_confine_cursor_fullscreen.getBool() && fullscreen) || (rova_confine_cursor_windowed.getBool() && !fullscreen) ||
	                     (playing && !pauseMenuVisible && !m_bModAuto && !m_bModAutopilot && !beatmap->isWatchingReplay());
	env->setCursorClip(confine, Rect());
}

void Rova::updateWindowsKeyDisable() {
	if (rova_debug.getBool()) engine->debugLog("Rova::updateWindowsKeyDisable()\n");
	if (!rova_win_disable_windows_key_while_playing.getBool() || m_win_disable_windows_key_ref == nullptr) return;

	RovaBeatmap *beatmap = getSelectedBeatmap();
	// A paused play counts as running while its restart is scheduled.
	const bool running = isInPlayMode() && beatmap != nullptr && (!beatmap->isPaused() || beatmap->isRestartScheduled());
	m_win_disable_windows_key_ref->setValue(engine->hasFocus() && running && !m_bModAuto ? 1.0f : 0.0f);
}

// ---- focus ------------------------------------------------------------------------------------------------

void Rova::onFocusLost() {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	if (isInPlayMode() && beatmap != nullptr && !beatmap->isPaused() && rova_pause_on_focus_loss.getBool() && !parlo.is_playing_a_multi_map() &&
	    !beatmap->isWatchingReplay()) {
		beatmap->pause(false);
		m_pauseMenu->setVisible(true);
		m_modSelector->setVisible(false);
	}

	updateWindowsKeyDisable();
	// The volume overlay lowers the master volume while the window is in the background.
	if (m_volumeOverlay != nullptr) m_volumeOverlay->onFocusLost();
	engine->getEnvironment()->setCursorClip(false, Rect());
}

void Rova::onFocusGained() {
	updateConfineCursor();
	if (m_bWasBossKeyPaused) {
		m_bWasBossKeyPaused = false;
		if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->pausePreviewMusic(true);
	}
	updateWindowsKeyDisable();
	if (m_volumeOverlay != nullptr) m_volumeOverlay->onFocusGained();
}

void Rova::onMinimized() {
	if (m_volumeOverlay != nullptr) m_volumeOverlay->onFocusLost();
}

// ---- screenshots ------------------------------------------------------------------------------------------

void Rova::saveScreenshot() {
	SoundEngine *sound = engine->getSound();
	if (sound != nullptr && m_skin != nullptr && m_skin->shutter != nullptr) sound->play(m_skin->shutter, 0.0f, 1.0f);

	Environment *env = engine->getEnvironment();
	int number = 0;
	std::string path;
	for (;; number++) {
		path = "screenshots/screenshot" + std::to_string(number) + ".png";
		if (!env->fileExists(path)) break;
	}

	Graphics *graphics = engine->getGraphics();
	const Vector2 resolution = graphics->getResolution();
	const unsigned int width = static_cast<unsigned int>(std::max(0.0f, resolution.x));
	const unsigned int height = static_cast<unsigned int>(std::max(0.0f, resolution.y));
	const std::vector<unsigned char> pixels = graphics->getScreenshot();
	// A renderer that cannot read its frame back hands out fewer bytes than the image needs.
	if (width == 0 || height == 0 || pixels.size() < static_cast<size_t>(width) * height * 3) {
		engine->debugLog("Rova::saveScreenshot: the renderer gave no %ux%u frame, nothing saved\n", width, height);
		return;
	}
	Image::saveToImage(pixels.data(), width, height, EngineString(path.c_str()));
}
