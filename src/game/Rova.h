// The game: the engine's single application object.
//
// Rova owns every screen and overlay, the current skin, the live score, the five render targets,
// the six fonts, the first-person mode, the self-updater and the background-image cache. It holds
// the per-mod flags and the playback speed, runs the per-frame screen switching and composition,
// and does the application-level key and mouse handling. The class is large by design, so its
// definition is split along its seams:
//
//   Rova.cpp            construction, settings of this file, destruction, shutdown, accessors
//   RovaFrame.cpp       update, deferred screen switches, the play frame, skin loading, draw,
//                       flashlight pass, render targets, font reload
//   RovaResolution.cpp  internal resolution, letterboxing, mouse offset and scale, scale helpers
//   RovaMods.cpp        mods, speed and the play life cycle
//   RovaInput.cpp       keys, mouse buttons, wheel, focus and minimise handling
//
// One process-wide pointer to the object (`rova`) is set at the end of construction and cleared
// first in the destructor, so free functions and callbacks can reach the application.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "App.h"
#include "ConVarGameLink.h"
#include "EngineString.h"
#include "MouseListener.h"
#include "RovaGameServices.h"
#include "Vectors.h"
#include "audio/SoundGameLink.h"
#include "play/skin/RovaSkinHost.h"

class CWindowManager;
class ConVar;
class Graphics;
class Image;
class KlFont;
class RenderTarget;
class ParloEvents;
class Shader;

class RovaBackgroundImageCache;
class RovaBeatmap;
class RovaChangelog;
class RovaChat;
class RovaEditor;
class RovaFPRovaMode;
class RovaHUD;
class RovaLobby;
class RovaMainMenu;
class RovaModSelector;
class RovaNotificationOverlay;
class RovaOptionsMenu;
class RovaPauseMenu;
class RovaPromptScreen;
class RovaRankingScreen;
class RovaRoom;
class RovaScore;
class RovaScreen;
class RovaSkin;
class RovaSongBrowser;
class RovaTooltipOverlay;
class RovaUIUserContextMenuScreen;
class RovaUpdateHandler;
class RovaUserStatsScreen;
class RovaVolumeOverlay;

class Rova final : public App, public MouseListener, public RovaAppServices, public ConVarGameLink, public SoundGameLink, public RovaSkinHost {
public:
	explicit Rova(int instance = 0);
	~Rova() override;

	// ---- App ------------------------------------------------------------------------------------
	void onKeyDown(KeyboardEvent &e) override;
	void onKeyUp(KeyboardEvent &e) override;
	void onChar(KeyboardEvent &e) override;

	void draw(Graphics *g) override;
	void update() override;

	void stealFocus() override;
	void onResolutionChanged(Vector2 newResolution) override;
	void onDPIChanged() override;
	void onFocusGained() override;
	void onFocusLost() override;
	void onMinimized() override;
	bool onShutdown() override;

	// ---- MouseListener --------------------------------------------------------------------------
	void onLeftChange(bool down) override;
	void onMiddleChange(bool down) override;
	void onRightChange(bool down) override;
	void onWheelVertical(int delta) override;
	void onWheelHorizontal(int delta) override;

	// ---- deferred screen switches (each sets a flag, the next update carries it out) -------------
	void toggleModSelection(bool waitForKeyRelease = false);
	void toggleSongBrowser();
	void toggleOptionsMenu();
	void showUserStatsScreen();
	void toggleChangelog();
	void toggleEditor();

	// ---- skin ------------------------------------------------------------------------------------
	void onSkinChange(const EngineString &oldValue, const EngineString &newValue);
	void onSkinReload();

	// ---- frame helpers -----------------------------------------------------------------------------
	void rebuildRenderTargets();
	void reloadFonts();
	void fireResolutionChanged();
	bool shouldFallBackToLegacySliderRenderer();

	// ---- internal resolution -------------------------------------------------------------------
	void onInternalResolutionChange(const EngineString &oldValue, const EngineString &newValue);
	void updateMouseSettings();
	void updateConfineCursor();
	void updateWindowsKeyDisable();

	// ---- input (RovaInput.cpp) -------------------------------------------------------------------
	// A change of game key 1 or 2 from one of its sources: a keyboard binding or (mouse) its button.
	void onKey1Change(bool pressed, bool mouse);
	void onKey2Change(bool pressed, bool mouse);
	// Writes the frame buffer to the first free "screenshots/screenshot<n>.png".
	void saveScreenshot();

	// ---- mods, speed and the play life cycle ------------------------------------------------------
	void updateMods();
	void onSpeedOverrideChange(const EngineString &oldValue, const EngineString &newValue);
	void updateAnimationSpeed();
	void onBeforePlayStart();
	void onPlayStart();
	void onPlayEnd(bool quit = true, bool aborted = false);

	float getDifficultyMultiplier() const;
	float getCSDifficultyMultiplier() const;
	float getScoreMultiplier() const;
	float getRawSpeedMultiplier() const;
	float getSpeedMultiplier() const;
	float getAnimationSpeedMultiplier() const;

	bool getModAuto() const { return m_bModAuto; }
	bool getModAutopilot() const { return m_bModAutopilot; }
	bool getModRelax() const { return m_bModRelax; }
	bool getModSpunout() const { return m_bModSpunout; }
	bool getModTarget() const { return m_bModTarget; }
	bool getModScorev2() const { return m_bModScorev2; }
	bool getModFlashlight() const { return m_bModFlashlight; }
	bool getModDT() const { return m_bModDT; }
	bool getModNC() const { return m_bModNC; }
	bool getModNF() const { return m_bModNF; }
	bool getModHT() const { return m_bModHT; }
	bool getModDC() const { return m_bModDC; }
	bool getModHD() const { return m_bModHD; }
	bool getModHR() const { return m_bModHR; }
	bool getModEZ() const { return m_bModEZ; }
	bool getModSD() const { return m_bModSD; }
	bool getModSS() const { return m_bModSS; }
	bool getModNightmare() const { return m_bModNightmare; }
	bool getModTD() const { return m_bModTD; }
	bool isModNC() const { return m_bModNC; }
	bool isModDC() const { return m_bModDC; }

	// ---- accessors -----------------------------------------------------------------------------------
	RovaSkin *getSkin() const override { return m_skin; }
	RovaHUD *getHUD() const { return m_hud; }
	// A skin load is scheduled for the next update.
	bool isSkinLoadPending() const { return m_bSkinLoadScheduled; }
	RovaScore *getScore() const { return m_score; }
	RovaSongBrowser *getSongBrowser() const { return m_songBrowser; }
	RovaBackgroundImageCache *getBackgroundImageCache() const { return m_backgroundImageCache; }
	RovaNotificationOverlay *getNotificationOverlay() const { return m_notificationOverlay; }
	RovaTooltipOverlay *getTooltipOverlay() const { return m_tooltipOverlay; }
	RovaVolumeOverlay *getVolumeOverlay() const { return m_volumeOverlay; }
	RovaModSelector *getModSelector() const { return m_modSelector; }
	RovaOptionsMenu *getOptionsMenu() const { return m_optionsMenu; }
	RovaRankingScreen *getRankingScreen() const { return m_rankingScreen; }
	RovaUserStatsScreen *getUserStatsScreen() const { return m_userStatsScreen; }
	RovaMainMenu *getMainMenu() const { return m_mainMenu; }
	RovaPauseMenu *getPauseMenu() const { return m_pauseMenu; }
	RovaChat *getChat() const { return m_chat; }
	RovaLobby *getLobby() const { return m_lobby; }
	RovaRoom *getRoom() const { return m_room; }
	RovaPromptScreen *getPromptScreen() const { return m_prompt; }
	RovaUIUserContextMenuScreen *getUserContextMenu() const { return m_userActions; }
	RovaChangelog *getChangelog() const { return m_changelog; }
	RovaEditor *getEditor() const { return m_editor; }
	RovaFPRovaMode *getFPRovaMode() const { return m_fprovaMode; }
	RovaUpdateHandler *getUpdateHandler() const { return m_updateHandler; }
	CWindowManager *getWindowManager() const { return m_windowManager; }
	const std::vector<RovaScreen *> &getScreens() const { return m_screens; }

	RenderTarget *getFrameBuffer() const { return m_internalBuffer; }
	RenderTarget *getFPRovaBuffer() const { return m_fprovaBuffer; }
	RenderTarget *getSliderFrameBuffer() const { return m_sliderBuffer; }
	// A slider is being held (the flashlight dims while it is).
	void setHoldingSlider(bool holding) { m_bIsHoldingSlider = holding; }
	bool isHoldingSlider() const { return m_bIsHoldingSlider; }
	RenderTarget *getOrvaneBuffer() const { return m_orvaneBuffer; }
	RenderTarget *getOrvaneBuffer2() const { return m_orvaneBuffer2; }

	// "FONT_DEFAULT" (the engine's), title, subtitle, song browser, song browser bold, icons.
	KlFont *getFontDefault() const { return m_fontDefault; }
	KlFont *getTitleFont() const { return m_titleFont; }
	KlFont *getSubTitleFont() const { return m_subTitleFont; }
	KlFont *getSongBrowserFont() const { return m_songBrowserFont; }
	KlFont *getSongBrowserFontBold() const { return m_songBrowserFontBold; }
	KlFont *getFontIcons() const { return m_fontIcons; }
	const std::vector<KlFont *> &getFonts() const { return m_fonts; }

	const std::vector<ConVar *> &getExperimentalMods() const { return m_experimentalMods; }

	int getInstanceID() const override { return m_iInstanceID; }
	uint32_t getReplayModsLegacy() const { return m_iReplayModsLegacy; }
	void setReplayModsLegacy(uint32_t mods) { m_iReplayModsLegacy = mods; }
	// Who played the replay being watched (the scoreboard's own row shows them).
	void setWatchedPlayer(const EngineString &name, int userId) {
		m_sWatchedPlayerName = name;
		m_iWatchedPlayerId = userId;
	}
	const EngineString &getWatchedPlayerName() const { return m_sWatchedPlayerName; }
	int getWatchedPlayerId() const { return m_iWatchedPlayerId; }

	// The song browser's selected beatmap and playing flag; null / false without a song browser.
	RovaBeatmap *getSelectedBeatmap() const;
	// ---- RovaAppServices: the play settings of a perfect play's pp -------------------------------
	const RovaPlayedBeatmap *getSelectedPlayedBeatmap() const override;
	float getPlaySpeedMultiplier() const override { return getSpeedMultiplier(); }
	int getLiveScoreModsLegacy() const override;
	bool isInPlayMode() const override;

	// ---- RovaSkinHost ----------------------------------------------------------------------------
	bool hasSelectedBeatmap() const override { return getSelectedBeatmap() != nullptr; }
	bool isSelectedBeatmapPlaying() const override;
	long getSelectedBeatmapMusicPos() const override;
	float getElementImageScale(Vector2 size, float baseLength) const override { return getImageScale(this, size, baseLength); }
	void updateEffectVolume() override;
	void addNotification(const EngineString &text, Color color, bool waitForKey, float duration) override;
	// True when no play runs, else the selected beatmap's paused flag.
	bool isNotPlayingOrPaused() const;
	bool isSeeking() const { return m_bSeeking; }
	bool isSkipScheduled() const { return m_bSkipScheduled; }
	float getQuickSeekPercent() const { return m_fQuickSaveTime; }

	// The version text ("%.2f-release") and the HTTP user agent.
	static const EngineString &getVersionText();
	static const EngineString &getUserAgent();

	// ---- internal resolution and scale helpers ---------------------------------------------------
	// The internal resolution: the game's own screen size, in which every screen lays itself out.
	Vector2 getScreenSize() const override;
	static Vector2 getInternalResolution();
	static int getScreenWidth();
	static int getScreenHeight();

	// With an application, the UI scale of its internal resolution; with null, of the engine's.
	static float getUIScale(const Rova *app);
	static float getUIScale();
	static float getImageScaleToFitResolution(Vector2 size, Vector2 resolution);
	static float getImageScaleToFitResolution(Image *img, Vector2 resolution);
	static float getImageScaleToFillResolution(Vector2 size, Vector2 resolution);
	static float getImageScaleToFillResolution(Image *img, Vector2 resolution);
	static float getImageScale(const Rova *app, Vector2 size, float baseLength);
	static float getImageScale(const Rova *app, Image *img, float baseLength);
	static float getResolutionScaledLength(const Rova *app, float baseLength);
	static float getImageScale(Vector2 size, float baseLength) { return getImageScale(nullptr, size, baseLength); }
	static float getImageScale(Image *img, float baseLength) { return getImageScale(nullptr, img, baseLength); }
	static float getResolutionScaledLength(float baseLength) { return getResolutionScaledLength(nullptr, baseLength); }
	// The largest 4:3 rectangle inside the internal resolution, in whole pixels.
	static Vector2 getBaseArea();

	// ---- rules of the frame, also used by tests ---------------------------------------------------
	// The flashlight shrinks at combo 100 and again at 200.
	static float getFlashlightRadiusFactor(int combo);
	// The flashlight's next position (playfield units) after a frame of that length.
	static Vector2 followFlashlight(Vector2 position, Vector2 target, float frameTime);
	// The cursor alpha of the fading-cursor mod at that combo.
	static float getCursorAlphaForCombo(int combo);

	// ---- ConVarGameLink ------------------------------------------------------------------------------
	bool isGamePresent() const override { return true; }
	ModFlags getModFlags() const override;
	void andSelectedBeatmapVanilla(bool vanilla) override;
	bool hasScoreSubmissionWarningLabel() const override;
	void setScoreSubmissionWarningVisible(bool visible) override;
	bool canSubmitScores() const override;
	uint8_t getRoomOccupiedSlots() const override;

	// ---- SoundGameLink -----------------------------------------------------------------------------
	Sound *getSelectedBeatmapMusic() const override;
	void unloadSelectedBeatmapMusic() override;
	void reselectSelectedBeatmap() override;
	void reloadSkinSounds() override;
	bool hasOptionsMenu() const override { return m_optionsMenu != nullptr; }
	void updateOptionsMenuLayout() override;
	void setOutputDeviceLabel(const EngineString &name) override;
	void onOutputDeviceChange() override;

private:
	friend class RovaTestAccess;

	void registerCallbacks();
	// RovaInput.cpp: the hotkeys, the in-play keys, escape and the instant replay.
	bool onGlobalKeyDown(KeyboardEvent &e);
	void onPlayKeyDown(KeyboardEvent &e, RovaBeatmap *beatmap);
	void onPauseKeyDown(KeyboardEvent &e, RovaBeatmap *beatmap);
	void changeLocalOffset(int delta);
	void startInstantReplay(RovaBeatmap *beatmap);
	void onKeyChange(int key, bool pressed, bool mouse);
	void onMouseKeyChange(int key, bool down);
	void loadFonts();
	void loadSkin(const EngineString &name);
	void updateFrameOfPlay();
	void applyDeferredSwitches();
	void drawFlashlight(Graphics *g);
	void drawQuickRetryFade(Graphics *g);
	void drawInternalBufferToWindow(Graphics *g);
	void setIconFontHeight();
	float getCursorAlphaDuringPlay() const;

	// The three sources of the mod flags, and the speed an override asks for.
	void setModsFromText(const char *text);
	void setModsFromMask(uint32_t mask, bool fromReplay);
	void setPlayerModsFromMask(uint32_t mask);
	void applySpeedOverride(const EngineString &speedOverride);

	// 1. settings of other files, looked up once by name
	ConVar *m_rova_folder_ref = nullptr;
	ConVar *m_rova_folder_sub_skins_ref = nullptr;
	ConVar *m_rova_draw_hud_ref = nullptr;
	ConVar *m_rova_draw_scoreboard_ref = nullptr;
	ConVar *m_rova_draw_scoreboard_mp_ref = nullptr;
	ConVar *m_rova_draw_cursor_ripples_ref = nullptr;
	ConVar *m_rova_mod_fps_ref = nullptr;
	ConVar *m_rova_mod_wobble_ref = nullptr;
	ConVar *m_rova_mod_wobble2_ref = nullptr;
	ConVar *m_rova_mod_minimize_ref = nullptr;
	ConVar *m_rova_playfield_rotation_ref = nullptr;
	ConVar *m_rova_playfield_stretch_x_ref = nullptr;
	ConVar *m_rova_playfield_stretch_y_ref = nullptr;
	ConVar *m_fprova_draw_cursor_trail_ref = nullptr;
	ConVar *m_rova_mod_orvane_ref = nullptr;
	ConVar *m_rova_mod_fprova_ref = nullptr;
	ConVar *m_snd_change_check_interval_ref = nullptr;
	ConVar *m_ui_scrollview_scrollbarwidth_ref = nullptr;
	ConVar *m_mouse_raw_input_absolute_to_window_ref = nullptr;
	ConVar *m_win_disable_windows_key_ref = nullptr;

	// 2. screens and owned objects
	RovaVolumeOverlay *m_volumeOverlay = nullptr;
	RovaMainMenu *m_mainMenu = nullptr;
	RovaOptionsMenu *m_optionsMenu = nullptr;
	RovaChat *m_chat = nullptr;
	RovaLobby *m_lobby = nullptr;
	RovaRoom *m_room = nullptr;
	RovaPromptScreen *m_prompt = nullptr;
	RovaUIUserContextMenuScreen *m_userActions = nullptr;
	RovaSongBrowser *m_songBrowser = nullptr;
	RovaBackgroundImageCache *m_backgroundImageCache = nullptr;
	RovaModSelector *m_modSelector = nullptr;
	RovaRankingScreen *m_rankingScreen = nullptr;
	RovaUserStatsScreen *m_userStatsScreen = nullptr;
	RovaPauseMenu *m_pauseMenu = nullptr;
	RovaSkin *m_skin = nullptr;
	RovaHUD *m_hud = nullptr;
	RovaTooltipOverlay *m_tooltipOverlay = nullptr;
	RovaNotificationOverlay *m_notificationOverlay = nullptr;
	RovaScore *m_score = nullptr;
	RovaChangelog *m_changelog = nullptr;
	RovaEditor *m_editor = nullptr;
	RovaUpdateHandler *m_updateHandler = nullptr;
	std::unique_ptr<ParloEvents> m_parloEvents;
	RovaFPRovaMode *m_fprovaMode = nullptr;

	// 3. the 18 screens in update, dispatch and deletion order
	std::vector<RovaScreen *> m_screens;

	// 4. render targets (owned by the resource manager)
	RenderTarget *m_internalBuffer = nullptr;
	RenderTarget *m_fprovaBuffer = nullptr;
	RenderTarget *m_sliderBuffer = nullptr;
	RenderTarget *m_orvaneBuffer = nullptr;
	RenderTarget *m_orvaneBuffer2 = nullptr;

	// 5. requested internal resolution
	int m_iInternalResolutionX = 1280;
	int m_iInternalResolutionY = 720;

	// 6. flashlight
	Vector2 m_flashlightPosition;
	bool m_bIsHoldingSlider = false;

	// 7. mod flags
	bool m_bModAuto = false;
	bool m_bModAutopilot = false;
	bool m_bModRelax = false;
	bool m_bModSpunout = false;
	bool m_bModTarget = false;
	bool m_bModScorev2 = false;
	bool m_bModFlashlight = false;
	bool m_bModDT = false;
	bool m_bModNC = false;
	bool m_bModNF = false;
	bool m_bModHT = false;
	bool m_bModDC = false;
	bool m_bModHD = false;
	bool m_bModHR = false;
	bool m_bModEZ = false;
	bool m_bModSD = false;
	bool m_bModSS = false;
	bool m_bModNightmare = false;
	bool m_bModTD = false;

	// 8. experimental mods, in the order the ranking screen copies them
	std::vector<ConVar *> m_experimentalMods;

	// 9. key and input state
	bool m_bF1 = false;
	bool m_bUIToggleCheck = false;
	bool m_bScoreboardToggleCheck = false;
	bool m_bEscape = false;
	bool m_bKeyboardKey1Down = false;
	bool m_bKeyboardKey12Down = false;
	bool m_bKeyboardKey2Down = false;
	bool m_bKeyboardKey22Down = false;
	bool m_bMouseKey1Down = false;
	bool m_bMouseKey2Down = false;
	bool m_bSkipScheduled = false;
	bool m_bSkipLatch = false;
	bool m_bQuickRetryDown = false;
	float m_fQuickRetryTime = 0.0f;
	bool m_bSeekKey = false;
	bool m_bSeeking = false;
	float m_fQuickSaveTime = 0.0f;
	float m_fPrevSeekMousePosX = -1.0f;
	int m_iMultiplayerClientNumEscPresses = 0;
	bool m_bWasBossKeyPaused = false;

	// 10. deferred requests
	bool m_bToggleModSelectionScheduled = false;
	bool m_bToggleSongBrowserScheduled = false;
	bool m_bToggleOptionsMenuScheduled = false;
	bool m_bOptionsMenuFullscreen = true;
	bool m_bToggleUserStatsScreenScheduled = false;
	bool m_bToggleChangelogScheduled = false;
	bool m_bToggleEditorScheduled = false;
	bool m_bSelectBeatmapScheduled = false;
	bool m_bSkinLoadScheduled = false;
	bool m_bSkinLoadWasReload = false;
	bool m_bFontReloadScheduled = false;
	bool m_bFireResolutionChangedScheduled = false;
	bool m_bFireDelayedFontReloadAndResolutionChangeToFixDesyncedUIScaleScheduled = false;
	bool m_bShouldCursorBeVisible = false;
	uint32_t m_iReplayModsLegacy = 0;
	EngineString m_sWatchedPlayerName;
	int m_iWatchedPlayerId = 0;
	bool m_bModAutoTemp = false;

	// 11. fonts in load order
	std::vector<KlFont *> m_fonts;
	KlFont *m_fontDefault = nullptr;
	KlFont *m_titleFont = nullptr;
	KlFont *m_subTitleFont = nullptr;
	KlFont *m_songBrowserFont = nullptr;
	KlFont *m_songBrowserFontBold = nullptr;
	KlFont *m_fontIcons = nullptr;

	// 12.
	CWindowManager *m_windowManager = nullptr;

	// 13.
	int m_iInstanceID = 0;

	// 14. the next skin while it loads
	RovaSkin *m_skinScheduledToLoad = nullptr;

	Shader *m_flashlightShader = nullptr;

	// The internal resolution, read everywhere as the game's screen size.
	static Vector2 s_internalResolution;

	// True when the last speed selection chose the alternate variant of the mod selector's speed
	// buttons (nightcore or daycore); it decides whether a mask's half-time bit means daycore.
	static bool s_bAlternateSpeedVariant;
};

// The application while it exists (from the end of its construction to the start of its
// destruction); null otherwise.
extern Rova *rova;

// True when needle occurs in haystack, comparing bytes after tolower. An empty haystack gives
// false, an empty needle in a non-empty haystack true.
bool findIgnoreCase(const char *haystack, const char *needle);
