// The application's frame: the update (screens, the running play's frame controls, the deferred
// screen switches, the skin swap, scheduled font and resolution changes), skin loading, the draw
// through the render targets, the flashlight pass and the font reload.
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaDatabaseBeatmap.h"
#include "data/RovaGameRules.h"
#include "gui/CWindowManager.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "online/RovaLobby.h"
#include "online/RovaRoom.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/RovaFPRovaMode.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "screens/RovaChangelog.h"
#include "screens/RovaEditor.h"
#include "screens/RovaMainMenu.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaPromptScreen.h"
#include "screens/RovaRankingScreen.h"
#include "screens/RovaUserStatsScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaIcons.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaVolumeOverlay.h"

// Runs one frame in two halves: update advances the state, then draw paints it. Requests for a
// screen switch, a skin swap, a font reload or a new layout wait behind flags that update takes up
// at fixed points and clears before acting, so a switch asked for inside a screen's own update
// happens only after the screen loop. Network handling comes after the switches, then the skin,
// the fonts and last the resolution change. Sizes are taken from s_internalResolution, and the
// combo in m_score sets both the cursor's fade and the flashlight's radius.
extern ConVar rova_skin;
extern ConVar rova_mod_fadingcursor;
extern ConVar rova_mod_fadingcursor_combo;
extern ConVar rova_quick_retry_delay;
extern ConVar rova_scrubbing_smooth;
extern ConVar rova_skip_intro_enabled;
extern ConVar rova_skip_breaks_enabled;
extern ConVar rova_resolution_enabled;
extern ConVar rova_draw_fps;
extern ConVar avoid_flashes;
extern ConVar flashlight_radius;
extern ConVar flashlight_follow_delay;
extern ConVar flashlight_always_hard;
extern ConVar rova_force_legacy_slider_renderer;

namespace {

// The mod and option pointers may be null; a null one counts as off, so callers need no check of
// their own.
bool isOn(const ConVar *cv) { return cv != nullptr && cv->getBool(); }

}  // namespace

// ---- deferred requests -------------------------------------------------------------------------------------

void Rova::toggleModSelection(bool waitForKeyRelease) {
	// The request is a flag, not a counter: two calls before the next applyDeferredSwitches give
	// one toggle. The key-release setting goes to the selector at once.
	m_bToggleModSelectionScheduled = true;
	if (m_modSelector != nullptr) m_modSelector->setWaitForF1KeyUp(waitForKeyRelease);
}
void Rova::toggleSongBrowser() { m_bToggleSongBrowserScheduled = true; }
void Rova::toggleOptionsMenu() { m_bToggleOptionsMenuScheduled = true; }
void Rova::showUserStatsScreen() { m_bToggleUserStatsScreenScheduled = true; }
void Rova::toggleChangelog() { m_bToggleChangelogScheduled = true; }
void Rova::toggleEditor() { m_bToggleEditorScheduled = true; }

// ---- update ------------------------------------------------------------------------------------------------

void Rova::update() {
	// During the very first load m_skin already points at the skin being loaded, so this can run
	// on one that is not ready yet.
	if (m_skin != nullptr) m_skin->update();

	if (isInPlayMode() && isOn(m_rova_mod_fprova_ref)) m_fprovaMode->update();

	// A screen that takes the click stops the update of every later screen this frame.
	bool propagateClicks = true;
	for (RovaScreen *screen : m_screens) {
		screen->update(&propagateClicks);
		if (!propagateClicks) break;
	}

	// Cleared every frame and set again only while updateFrameOfPlay finds scrubbing possible, so
	// it cannot stay set once play has ended.
	m_bSeeking = false;
	if (isInPlayMode() && getSelectedBeatmap() != nullptr) updateFrameOfPlay();

	// Must follow updateFrameOfPlay, which asks the cache to freeze for one frame before this
	// update runs.
	m_backgroundImageCache->update(m_songBrowser->isVisible());

	applyDeferredSwitches();

	// Over the internal image the game's own cursor shows; outside it the OS cursor does.
	if (rova_resolution_enabled.getBool() && m_iInstanceID == 0) {
		// Only instance 0 touches the OS cursor here.
		Environment *env = engine->getEnvironment();
		const Vector2 mouse = engine->getMouse()->getPos();
		// Both edges count as inside: with an internal width of 1280, x = 0 and x = 1280 both
		// pass.
		const bool inside = mouse.x >= 0 && mouse.y >= 0 && mouse.x <= s_internalResolution.x && mouse.y <= s_internalResolution.y;
		if (inside) {
			// The environment is called only when the state differs, not on every frame.
			if (env->isCursorVisible() != m_bShouldCursorBeVisible) env->setCursorVisible(m_bShouldCursorBeVisible);
		} else if (!env->isCursorVisible()) {
			env->setCursorVisible(true);
		}
	}

	if (m_bSelectBeatmapScheduled) {
		m_bSelectBeatmapScheduled = false;
		// Order matters: the song button call works on the selection made by this one.
		m_songBrowser->selectRandomBeatmap();
		m_songBrowser->selectSelectedBeatmapSongButton();
	}

	// A screen toggle requested while these are handled waits for the next frame, since the
	// switches have already run. A font reload or resolution flag set here is still taken up below
	// in this frame.
	receive_api_responses();
	receive_packets();

	// The load is polled: until the new skin reports ready, the old one stays in m_skin and goes
	// on being drawn.
	if (m_bSkinLoadScheduled && m_skinScheduledToLoad != nullptr && m_skinScheduledToLoad->isReady()) {
		m_bSkinLoadScheduled = false;
		// On the first load both pointers hold the same object, and deleting it would free the
		// skin about to be used. On later loads the old skin is owned here and freed.
		if (m_skin != m_skinScheduledToLoad) delete m_skin;
		m_skin = m_skinScheduledToLoad;
		m_skinScheduledToLoad = nullptr;
		// The new skin animates at the current speed at once, not only after the next mod change.
		updateAnimationSpeed();
		// Called directly, not through the flag. If the flag is set as well, the handlers run a
		// second time at the end of update.
		fireResolutionChanged();
		if (m_bSkinLoadWasReload) {
			m_bSkinLoadWasReload = false;
			const EngineString text = !m_skin->getName().empty()
			                              ? EngineString::format("Skin reloaded! (%s)", m_skin->getName().c_str())
			                              : EngineString("Skin reloaded!");
			m_notificationOverlay->addNotification(text, 0xffffffff, false, 0.75f);
		}
	}

	// This request covers a font reload too. If both flags are set, the plain one stays for the
	// next frame, where reloadFonts skips the fonts that already have the right DPI.
	if (m_bFireDelayedFontReloadAndResolutionChangeToFixDesyncedUIScaleScheduled) {
		m_bFireDelayedFontReloadAndResolutionChangeToFixDesyncedUIScaleScheduled = false;
		m_bFireResolutionChangedScheduled = true;
		reloadFonts();
	} else if (m_bFontReloadScheduled) {
		m_bFontReloadScheduled = false;
		reloadFonts();
	}

	// Comes after the font reload, so that the handlers lay out with fonts of the new DPI.
	if (m_bFireResolutionChangedScheduled) {
		m_bFireResolutionChangedScheduled = false;
		fireResolutionChanged();
	}
}

// Where two screens trade places, one is flipped and the other is set to the opposite of the
// result, so they end up opposed even if both were visible before. The blocks run top to bottom,
// so a request raised by an earlier block for a later one is met in the same frame.
void Rova::applyDeferredSwitches() {
	if (m_bToggleModSelectionScheduled) {
		m_bToggleModSelectionScheduled = false;
		// The counterpart is the room in a multiplayer room and the song browser outside play.
		// During solo play there is none, and only the selector changes.
		m_modSelector->setVisible(!m_modSelector->isVisible());
		if (parlo.is_in_a_multi_room())
			m_room->setVisible(!m_modSelector->isVisible());
		else if (!isInPlayMode())
			m_songBrowser->setVisible(!m_modSelector->isVisible());
	}

	if (m_bToggleSongBrowserScheduled) {
		m_bToggleSongBrowserScheduled = false;
		// Opening the stats screen hid the browser, so closing it here lets the toggle below bring
		// the browser back.
		if (m_userStatsScreen->isVisible()) m_userStatsScreen->setVisible(false);
		if (m_mainMenu->isVisible() && m_optionsMenu->isVisible()) m_optionsMenu->setVisible(false);
		m_songBrowser->setVisible(!m_songBrowser->isVisible());

		if (parlo.is_in_a_multi_room()) {
			// Inside a room the main menu is left alone and the selected map is announced instead.
			// With no difficulty selected, nothing is sent and the room keeps its map.
			if (RovaDatabaseBeatmap *difficulty = m_songBrowser->getSelectedDifficulty()) {
				// The room's fields are filled before the packet goes out, because the send call
				// is given only the packet type.
				parlo.room.beatmap_name = EngineString::format("%s - %s [%s]", difficulty->artist.toUtf8(), difficulty->title.toUtf8(),
				                                           difficulty->difficultyName.toUtf8());
				parlo.room.beatmap_md5 = difficulty->md5hash;
				parlo.room.beatmap_id = difficulty->beatmapID;

				send_room_packet(MATCH_CHANGE_SETTINGS);
				m_room->onMapChange(false);
			}
		} else {
			m_mainMenu->setVisible(!m_songBrowser->isVisible());
		}
		updateConfineCursor();
	}

	if (m_bToggleOptionsMenuScheduled) {
		m_bToggleOptionsMenuScheduled = false;
		// Read and cleared before the visibility changes, so the wish to return to the main menu
		// holds for one toggle only.
		const bool returnToMainMenu = m_optionsMenu->shouldReturnToMainMenu();
		m_optionsMenu->setReturnToMainMenu(false);
		m_optionsMenu->setVisible(!m_optionsMenu->isVisible());
		if (returnToMainMenu) m_mainMenu->setVisible(!m_optionsMenu->isVisible());
	}

	if (m_bToggleUserStatsScreenScheduled) {
		m_bToggleUserStatsScreenScheduled = false;
		// Instances 2 and up drop the request, as the flag is already cleared. The screen is
		// shown, not flipped, so a second request leaves it open.
		if (m_iInstanceID < 2) {
			m_userStatsScreen->setVisible(true);
			if (m_songBrowser->isVisible()) m_songBrowser->setVisible(false);
		}
	}

	if (m_bToggleChangelogScheduled) {
		m_bToggleChangelogScheduled = false;
		// With the menu visible, this hides it and the next line shows the changelog; the next
		// toggle reverses both. The editor below works the same way.
		m_mainMenu->setVisible(!m_mainMenu->isVisible());
		m_changelog->setVisible(!m_mainMenu->isVisible());
	}

	if (m_bToggleEditorScheduled) {
		m_bToggleEditorScheduled = false;
		m_mainMenu->setVisible(!m_mainMenu->isVisible());
		m_editor->setVisible(!m_mainMenu->isVisible());
	}
}

// Skip button, scrubbing and quick retry of the running play.
void Rova::updateFrameOfPlay() {
	RovaBeatmap *beatmap = getSelectedBeatmap();
	Mouse *mouse = engine->getMouse();
	// A match changes three things below: skipping needs everyone's consent, scrubbing is off, and
	// quick retry does not restart.
	const bool inMatch = parlo.is_playing_a_multi_map();

	// Runs first, so the paused, loading and skippable checks below see this frame's state.
	beatmap->update();
	m_backgroundImageCache->freezeForOneFrame();

	const bool gameKeyHeld = m_bKeyboardKey1Down || m_bKeyboardKey12Down || m_bKeyboardKey2Down || m_bKeyboardKey22Down ||
	                         m_bMouseKey1Down || m_bMouseKey2Down;
	// The latch accepts one press per skippable section, however long the button is held. It also
	// keeps that same press from being taken as a scrub further down.
	if (!beatmap->isPaused() && !m_volumeOverlay->isBusy() && beatmap->isInSkippableSection() && !m_bSkipLatch &&
	    (gameKeyHeld || mouse->isLeftDown()) && m_hud->getSkipClickRect().contains(mouse->getPos())) {
		if (!m_bSkipScheduled) {
			m_bSkipScheduled = true;
			m_bSkipLatch = true;
			// In a match the press only asks the server; the jump itself waits for
			// all_players_skipped.
			if (inMatch) {
				send_empty_packet(MATCH_SKIP_REQUEST);
			}
		}
	}

	// In a match the intro goes once everyone has asked, which the server may announce long after
	// this player's own request.
	const bool everyoneSkipped = inMatch && parlo.room.all_players_skipped;
	// While the beatmap is loading, the request is kept and tried again on later frames.
	if ((m_bSkipScheduled || everyoneSkipped) && !beatmap->isLoading()) {
		if (beatmap->isInSkippableSection() && !beatmap->isPaused()) {
			// An index of 0 or below means no object has been reached yet, so the gap is the
			// intro; an index of 37 means a break. Each kind has its own option, and a match looks
			// at neither.
			const int index = beatmap->getHitObjectIndexForCurrentTime();
			const bool allowed = inMatch ? parlo.room.all_players_skipped
			                             : ((rova_skip_intro_enabled.getBool() && index <= 0) || (rova_skip_breaks_enabled.getBool() && index > 0));
			if (allowed) beatmap->skipEmptySection();
		}
		// The request is used up even when the options forbid the skip, so it cannot fire later in
		// another section.
		m_bSkipScheduled = false;
	}

	// Both conditions are needed: released on leaving the section alone, a button still held from
	// the skip click would start scrubbing at once.
	if (!beatmap->isInSkippableSection() && !mouse->isLeftDown()) m_bSkipLatch = false;

	if ((m_bSeekKey || beatmap->isWatchingReplay()) && !beatmap->isPaused() && !m_volumeOverlay->isBusy() && !inMatch && !m_bSkipLatch) {
		m_bSeeking = true;
		// At least 1, so that the division below is defined even for an empty resolution.
		const int width = std::max(1, static_cast<int>(s_internalResolution.x));
		// The cursor's place across the image as a fraction: x = 320 of 1280 gives 0.25. Positions
		// beyond the left or right edge become 0 or 1.
		const float percent = std::clamp(static_cast<float>(static_cast<int>(mouse->getPos().x)) / static_cast<float>(width), 0.0f, 1.0f);
		if (mouse->isLeftDown()) {
			// The stored value is -1 while the button is up, which no clamped percent can equal,
			// so the first frame of a press always seeks.
			if (percent != m_fPrevSeekMousePosX) {
				m_fPrevSeekMousePosX = percent;
				beatmap->cancelFailing();
				beatmap->seekPercentPlayable(percent);
			} else if (rova_scrubbing_smooth.getBool()) {
				// With smooth scrubbing, a cursor held still lets the song play on and only resets
				// the score. Without it, the same position is sought again each frame, which holds
				// the song in place.
				beatmap->resetScore();
			} else {
				beatmap->seekPercentPlayable(percent);
			}
		} else {
			m_fPrevSeekMousePosX = -1.0f;
		}

		// A song without length has no position to remember.
		if (mouse->isRightDown() && beatmap->getLength() > 0)
			m_fQuickSaveTime = std::clamp(static_cast<float>(beatmap->getStartTimePlayable() + beatmap->getLengthPlayable()) * percent /
			                                  static_cast<float>(beatmap->getLength()),
			                              0.0f, 1.0f);
	}

	// m_fQuickRetryTime is a point in engine time, and 0 means that no retry is pending. Clearing
	// it makes a key that stays down restart only once.
	if (m_bQuickRetryDown && m_fQuickRetryTime != 0.0f && engine->getTime() > m_fQuickRetryTime) {
		m_fQuickRetryTime = 0.0f;
		if (!inMatch) {
			beatmap->restart(true);
			// Updated again right away, so that this frame is drawn from the restarted play.
			beatmap->update();
			m_pauseMenu->setVisible(false);
		}
	}
}

// ---- skin loading --------------------------------------------------------------------------------------

void Rova::onSkinReload() {
	// Takes the same path as a changed setting, with the current name as the new value, so a
	// second skin object is built from the same folder.
	m_bSkinLoadWasReload = true;
	onSkinChange("", rova_skin.getString());
}

void Rova::onSkinChange(const EngineString &oldValue, const EngineString &newValue) {
	(void)oldValue;
	// m_skinScheduledToLoad is the only slot for a loading skin, so a change that comes during a
	// load is dropped, not queued. An empty name is ignored too. With no skin at all, these checks
	// do not apply.
	if (m_skin != nullptr && (m_bSkinLoadScheduled || m_skinScheduledToLoad != nullptr || newValue.length() < 1)) return;
	loadSkin(newValue);
}

void Rova::loadSkin(const EngineString &name) {
	// The parts are joined without separators, so the folder settings must bring their own
	// slashes: "game/", "Skins/" and "dark" give "game/Skins/dark/".
	EngineString path;
	if (m_rova_folder_ref != nullptr) path.append(m_rova_folder_ref->getString());
	if (m_rova_folder_sub_skins_ref != nullptr) path.append(m_rova_folder_sub_skins_ref->getString());
	path.append(name);
	path.append("/");

	m_skinScheduledToLoad = new RovaSkin(this, name, path.toUtf8(), name == EngineString("default"));
	// With nothing to show in the meantime, the first skin is used before it is ready, which gets
	// draw past its red fallback.
	if (m_skin == nullptr) m_skin = m_skinScheduledToLoad;
	m_bSkinLoadScheduled = true;
}

// ---- fonts ---------------------------------------------------------------------------------------------

void Rova::loadFonts() {
	ResourceManager *resources = engine->getResourceManager();
	// The fraction is cut off: a UI scale of 1.5 gives 144, and 1.1 gives 105. reloadFonts must
	// compute it the same way, or its comparison would find differences that are not there.
	const int dpi = static_cast<int>(getUIScale(this) * 96.0f);

	// "FONT_DEFAULT" is the engine's, already loaded.
	KlFont *engineDefault = resources->getFont("FONT_DEFAULT");
	// Without an engine font the fallback is loaded at the wanted DPI, so the two values match and
	// no reload is scheduled.
	const int engineDPI = engineDefault != nullptr ? engineDefault->getDPI() : dpi;
	m_fontDefault = engineDefault != nullptr ? engineDefault : resources->loadFont("DejaVuSans-Bold.ttf", "FONT_DEFAULT", 15, true, dpi);
	m_titleFont = resources->loadFont("Lato-Semibold.ttf", "FONT_ROVA_TITLE", 60, true, dpi);
	m_subTitleFont = resources->loadFont("Lato-Semibold.ttf", "FONT_ROVA_SUBTITLE", 21, true, dpi);
	m_songBrowserFont = resources->loadFont("Lato-Regular.ttf", "FONT_ROVA_SONGBROWSER", 35, true, dpi);
	m_songBrowserFontBold = resources->loadFont("Lato-Bold.ttf", "FONT_ROVA_SONGBROWSER_BOLD", 30, true, dpi);
	m_fontIcons = resources->loadFont("fontawesome-webfont.ttf", "FONT_ROVA_ICONS", RovaIcons::icons, 26, true, dpi);

	// This is the list reloadFonts walks. Fonts that failed to load are left out, so it can use
	// each entry without a null check.
	m_fonts.clear();
	for (KlFont *font : {m_fontDefault, m_titleFont, m_subTitleFont, m_songBrowserFont, m_songBrowserFontBold, m_fontIcons})
		if (font != nullptr) m_fonts.push_back(font);

	setIconFontHeight();

	// The other fonts were just loaded at the wanted DPI, so only the engine's can differ, for
	// example 96 against 144. The reload is left to update and touches that one alone.
	if (dpi != engineDPI) {
		m_bFontReloadScheduled = true;
		m_bFireResolutionChangedScheduled = true;
	}
}

// The icon font holds no letters: its height is that of its tallest symbol.
void Rova::setIconFontHeight() {
	if (m_fontIcons == nullptr) return;
	// Starts at 1, so the height is never zero even if no symbol can be measured.
	float height = 1.0f;
	for (char16_t icon : RovaIcons::icons) {
		EngineString text;
		text.append(icon);
		height = std::max(height, m_fontIcons->getStringHeight(text));
	}
	m_fontIcons->setHeight(height);
}

void Rova::reloadFonts() {
	const int dpi = static_cast<int>(getUIScale(this) * 96.0f);
	for (KlFont *font : m_fonts) {
		if (font->getDPI() == dpi) continue;
		// The DPI has to be set before the reload that rebuilds the font with it. The icon font
		// then needs its height measured again, because its symbols have changed size.
		font->setDPI(dpi);
		font->reload();
		if (font == m_fontIcons) setIconFontHeight();
	}
}

// ---- render targets --------------------------------------------------------------------------------------

void Rova::rebuildRenderTargets() {
	engine->debugLog("Rova(%i)::rebuildRenderTargets: %fx%f\n", m_iInstanceID, s_internalResolution.x, s_internalResolution.y);
	const int width = static_cast<int>(s_internalResolution.x);
	const int height = static_cast<int>(s_internalResolution.y);

	// The buffers tied to a mod are full size only while that mod is on and otherwise shrink to
	// 64x64, which saves memory and keeps them valid. This therefore has to run again after such a
	// mod is switched on.
	m_internalBuffer->rebuild(0, 0, width, height);
	if (isOn(m_rova_mod_fprova_ref))
		m_fprovaBuffer->rebuild(0, 0, width, height);
	else
		m_fprovaBuffer->rebuild(0, 0, 64, 64);
	m_sliderBuffer->rebuild(0, 0, width, height, Graphics::MULTISAMPLE_0X);
	if (isOn(m_rova_mod_orvane_ref)) {
		m_orvaneBuffer->rebuild(0, 0, width, height);
		m_orvaneBuffer2->rebuild(0, 0, width, height);
	} else {
		m_orvaneBuffer->rebuild(0, 0, 64, 64);
		m_orvaneBuffer2->rebuild(0, 0, 64, 64);
	}
}

// Passes the unchanged size on purpose: it makes the handlers lay everything out again after a
// skin or font change.
void Rova::fireResolutionChanged() { onResolutionChanged(s_internalResolution); }

// One condition is enough. The null check allows a call before the mod selector exists.
bool Rova::shouldFallBackToLegacySliderRenderer() {
	return rova_force_legacy_slider_renderer.getBool() || isOn(m_rova_mod_wobble_ref) || isOn(m_rova_mod_wobble2_ref) || isOn(m_rova_mod_minimize_ref) ||
	       (m_modSelector != nullptr && m_modSelector->isCSOverrideSliderActive());
}

// ---- draw ------------------------------------------------------------------------------------------------

float Rova::getCursorAlphaForCombo(int combo) {
	// The combo at which the cursor is fully gone. With 50, a combo of 20 gives 0.6, and 50 or
	// more gives 0.
	const float gone = rova_mod_fadingcursor_combo.getFloat();
	// Fading out by combo 0 means the cursor is gone from the start.
	if (gone <= 0.0f) return 0.0f;
	return std::clamp(1.0f - static_cast<float>(combo) / gone, 0.0f, 1.0f);
}

float Rova::getCursorAlphaDuringPlay() const {
	// While paused or waiting to continue, the player has to find the cursor, so the fade is
	// suspended.
	RovaBeatmap *beatmap = getSelectedBeatmap();
	if (m_pauseMenu->isVisible() || (beatmap != nullptr && beatmap->isContinueScheduled()) || !rova_mod_fadingcursor.getBool())
		return 1.0f;
	return getCursorAlphaForCombo(m_score->getCombo());
}

float Rova::getFlashlightRadiusFactor(int combo) {
	// The light shrinks in steps at combos 100 and 200: a radius of 160 becomes 130, then 100. The
	// always-hard option uses the smallest from the start.
	if (combo > 199 || flashlight_always_hard.getBool()) return 0.625f;
	if (combo > 99) return 0.8125f;
	return 1.0f;
}

void Rova::draw(Graphics *g) {
	const int internalWidth = static_cast<int>(s_internalResolution.x);
	const int internalHeight = static_cast<int>(s_internalResolution.y);

	// Returns before the internal buffer is enabled, so no enable is left without its disable.
	if (m_skin == nullptr) {
		g->setColor(0xffff0000);
		g->fillRect(0, 0, internalWidth, internalHeight);
		return;
	}

	// Instances above 0 go through the buffer whatever the resolution setting says.
	const bool throughInternalBuffer = rova_resolution_enabled.getBool() || m_iInstanceID > 0;
	if (throughInternalBuffer) m_internalBuffer->enable();

	RovaBeatmap *beatmap = getSelectedBeatmap();
	const bool playing = isInPlayMode() && beatmap != nullptr;
	const float fps = m_hud->getDisplayedFps();

	if (!playing) {
		// Later entries cover earlier ones, so the prompt ends up on top. This order is separate
		// from that of m_screens, which decides who gets a click first.
		for (RovaScreen *screen : std::initializer_list<RovaScreen *>{m_lobby, m_room, m_songBrowser, m_mainMenu, m_changelog, m_editor,
		                                                               m_userStatsScreen, m_rankingScreen, m_chat, m_userActions,
		                                                               m_optionsMenu, m_modSelector, m_prompt})
			screen->draw(g);
		if (rova_draw_fps.getBool()) m_hud->drawFps(g, m_fontDefault, fps);
		m_windowManager->draw(g);
		m_hud->drawCursor(g, engine->getMouse()->getPos(), 1.0f, false, true);
	} else if (!isOn(m_rova_mod_fprova_ref)) {
		beatmap->draw(g);
		// Drawn after the playfield but before the HUD and menus, so the darkness does not cover
		// those.
		if (m_bModFlashlight) drawFlashlight(g);
		m_hud->draw(g);
		drawQuickRetryFade(g);
		for (RovaScreen *screen : std::initializer_list<RovaScreen *>{m_pauseMenu, m_modSelector, m_chat, m_optionsMenu}) screen->draw(g);
		if (rova_draw_fps.getBool()) m_hud->drawFps(g, m_fontDefault, fps);
		m_windowManager->draw(g);
		const bool secondTrail = m_bModAuto || m_bModAutopilot || beatmap->isWatchingReplay();
		// The position comes from the beatmap, not the mouse, since a replay or an auto mod may be
		// moving the cursor.
		m_hud->drawCursor(g, beatmap->getCursorPos(), getCursorAlphaDuringPlay(), secondTrail, true);
	} else {
		// The play and its menus are painted into a buffer, which m_fprovaMode then draws as part
		// of its own view. The HUD comes after disable() and so lies flat over the result.
		m_fprovaBuffer->enable();
		beatmap->draw(g);
		if (m_bModFlashlight) drawFlashlight(g);
		drawQuickRetryFade(g);
		for (RovaScreen *screen : std::initializer_list<RovaScreen *>{m_pauseMenu, m_modSelector, m_chat, m_optionsMenu}) screen->draw(g);
		m_windowManager->draw(g);
		if (isOn(m_rova_draw_cursor_ripples_ref)) m_hud->drawCursorRipples(g);
		if (isOn(m_fprova_draw_cursor_trail_ref)) m_hud->drawCursorTrail(g, beatmap->getCursorPos(), 1.0f, false);
		m_fprovaBuffer->disable();
		m_fprovaMode->draw(g);
		m_hud->draw(g);
		if (rova_draw_fps.getBool()) m_hud->drawFps(g, m_fontDefault, fps);
		// The cursor stays in the middle of the image; the beatmap's cursor position shows only
		// through the trail drawn into the buffer.
		m_hud->drawCursor(g, s_internalResolution / 2.0f, getCursorAlphaDuringPlay(), false, false);
	}

	m_tooltipOverlay->draw(g);
	m_notificationOverlay->draw(g);
	m_volumeOverlay->draw(g);
	// On the first load both pointers are equal and no indicator appears; it shows only while an
	// older skin waits to be replaced.
	if (m_bSkinLoadScheduled && m_skinScheduledToLoad != nullptr && m_skinScheduledToLoad != m_skin) m_hud->drawLoadingSmall(g);

	if (throughInternalBuffer) {
		m_internalBuffer->disable();
		// The finished image replaces the window's pixels. With blending on, alpha left in the
		// buffer could let the old window content show through.
		g->setBlending(false);
		drawInternalBufferToWindow(g);
		g->setBlending(true);
	}
}

// Held quick-retry key: the screen darkens until the retry fires.
void Rova::drawQuickRetryFade(Graphics *g) {
	if (!m_bQuickRetryDown || m_fQuickRetryTime == 0.0f) return;
	const float now = static_cast<float>(engine->getTime());
	const float delay = rova_quick_retry_delay.getFloat();
	float alpha = 1.0f;
	// With a delay of 0.4 and 0.1 left, the alpha is 0.75. A zero delay skips the division and
	// goes straight to black.
	if (now <= m_fQuickRetryTime && delay > 0.0f) alpha = std::clamp(1.0f - (m_fQuickRetryTime - now) / delay, 0.0f, 1.0f);
	g->setColor(0xff000000);
	g->setAlpha(alpha);
	g->fillRect(0, 0, static_cast<int>(s_internalResolution.x), static_cast<int>(s_internalResolution.y));
	// Put back to opaque, so later drawing does not inherit the fade.
	g->setAlpha(1.0f);
}

// The fill is let through outside a disc around the cursor's trailing position.
void Rova::drawFlashlight(Graphics *g) {
	const Vector2 screen(static_cast<float>(static_cast<int>(s_internalResolution.x)), static_cast<float>(static_cast<int>(s_internalResolution.y)));
	const float scale = RovaGameRules::getPlayfieldScaleFactor(screen);
	const Vector2 offset = RovaGameRules::getPlayfieldOffset(screen);

	RovaBeatmap *beatmap = getSelectedBeatmap();
	const Vector2 cursor = beatmap != nullptr ? beatmap->getCursorPos() : engine->getMouse()->getPos();
	// The light's position is kept in playfield units, so a change of resolution does not shift it
	// relative to the playfield.
	const Vector2 target = (cursor - offset) / scale;
	// Moves once per call and before the shader check, so the light keeps following even when
	// there is no shader to draw it.
	m_flashlightPosition = followFlashlight(m_flashlightPosition, target, static_cast<float>(engine->getFrameTime()));

	const float radius = scale * flashlight_radius.getFloat() * getFlashlightRadiusFactor(m_score->getCombo());

	if (m_flashlightShader == nullptr) return;
	m_flashlightShader->enable();
	// Holding a slider lightens the darkness to 0.2. With avoid_flashes on it stays at 1, so the
	// brightness does not jump at each slider.
	m_flashlightShader->setUniform1f("max_opacity", (m_bIsHoldingSlider && !avoid_flashes.getBool()) ? 0.2f : 1.0f);
	m_flashlightShader->setUniform1f("flashlight_radius", radius);
	// Converted back to pixels with y turned over, because the shader counts from the bottom: at
	// height 720, a y of 100 becomes 620.
	m_flashlightShader->setUniform2f("flashlight_center", scale * m_flashlightPosition.x + offset.x,
	                                 s_internalResolution.y - (scale * m_flashlightPosition.y + offset.y));
	g->setColor(0xff000000);
	g->fillRect(0, 0, static_cast<int>(s_internalResolution.x), static_cast<int>(s_internalResolution.y));
	m_flashlightShader->disable();
}

Vector2 Rova::followFlashlight(Vector2 position, Vector2 target, float frameTime) {
	const float delay = flashlight_follow_delay.getFloat();
	// Without a delay the light sits on the cursor.
	if (delay <= 0.0f) return target;
	// Capped at 1, so a long frame lands on the target and never passes it. The curve starts fast:
	// a frame of 0.03 with a delay of 0.12 gives k = 0.25 and covers 0.4375 of the distance.
	const float k = std::min(frameTime, delay) / delay;
	return position + (target - position) * (k * (2.0f - k));
}
