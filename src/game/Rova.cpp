// The application object: construction, the settings of the application, destruction, shutdown
// and the links through which engine and data code reach the game. The frame, the internal
// resolution, the mods and the input handling live in the sibling files listed in Rova.h.
#include "Rova.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Mouse.h"
#include "RovaUpdateHandler.h"
#include "audio/Sound.h"
#include "audio/SoundEngine.h"
#include "data/RovaBackgroundImageCache.h"
#include "data/RovaDatabase.h"
#include "gui/CWindowManager.h"
#include "gui/Console.h"
#include "online/ParloSession.h"
#include "online/RovaDownloads.h"
#include "online/RovaChat.h"
#include "online/RovaParloEvents.h"
#include "online/RovaLobby.h"
#include "online/RovaRoom.h"
#include "online/RovaStoredLogin.h"
#include "online/RovaUIUserContextMenuScreen.h"
#include "options/RovaOptionsMenu.h"
#include "play/RovaBeatmap.h"
#include "play/RovaFPRovaMode.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/skin/RovaSkin.h"
#include "renderer/RenderTarget.h"
#include "resources/ResourceManager.h"
#include "screens/RovaChangelog.h"
#include "screens/RovaEditor.h"
#include "screens/RovaMainMenu.h"
#include "gui/CBaseUILabel.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "screens/RovaPromptScreen.h"
#include "screens/RovaRankingScreen.h"
#include "screens/RovaUserStatsScreen.h"
#include "songbrowser/RovaSongBrowser.h"
#include "ui/RovaNotificationOverlay.h"
#include "ui/RovaTooltipOverlay.h"
#include "ui/RovaVolumeOverlay.h"

// ---- settings of the application ------------------------------------------------------------------

ConVar auto_update("auto_update", true, FCVAR_NONE);
// The constructor formats this number with two decimals, giving "34.09-release", and passes the
// text on to the user agent and to `parlo`.
ConVar rova_version("rova_version", 34.09f, FCVAR_NONE);
ConVar rova_debug("rova_debug", false, FCVAR_NONE);
ConVar rova_disable_mousebuttons("rova_disable_mousebuttons", false, FCVAR_NONE);
ConVar rova_disable_mousewheel("rova_disable_mousewheel", false, FCVAR_NONE);
ConVar rova_confine_cursor_windowed("rova_confine_cursor_windowed", false, FCVAR_NONE);
ConVar rova_confine_cursor_fullscreen("rova_confine_cursor_fullscreen", true, FCVAR_NONE);
ConVar rova_skin("rova_skin", "default", FCVAR_NONE);
// The callback is empty until the constructor sets it, after the configuration files have run and
// the sound settings are done. The destructor empties it again.
ConVar rova_skin_reload("rova_skin_reload", FCVAR_NONE, ConVarCallback{});
ConVar rova_volume_master("rova_volume_master", 1.0f, FCVAR_NONE);
ConVar rova_volume_master_inactive("rova_volume_master_inactive", 0.25f, FCVAR_NONE);
ConVar rova_volume_effects("rova_volume_effects", 1.0f, FCVAR_NONE);
ConVar rova_volume_music("rova_volume_music", 0.4f, FCVAR_NONE);
ConVar rova_volume_change_interval("rova_volume_change_interval", 0.05f, FCVAR_NONE);
ConVar rova_hud_volume_duration("rova_hud_volume_duration", 1.0f, FCVAR_NONE);
ConVar rova_hud_volume_size_multiplier("rova_hud_volume_size_multiplier", 1.5f, FCVAR_NONE);
ConVar rova_speed_override("rova_speed_override", -1.0f, FCVAR_NONVANILLA);
ConVar rova_animation_speed_override("rova_animation_speed_override", -1.0f, FCVAR_CHEAT);
ConVar rova_pause_on_focus_loss("rova_pause_on_focus_loss", true, FCVAR_NONE);
ConVar rova_quick_retry_delay("rova_quick_retry_delay", 0.27f, FCVAR_NONE);
ConVar rova_scrubbing_smooth("rova_scrubbing_smooth", true, FCVAR_NONE);
ConVar rova_skip_intro_enabled("rova_skip_intro_enabled", true, FCVAR_NONE,
                               "enables/disables skip button for intro until first hitobject");
ConVar rova_skip_breaks_enabled("rova_skip_breaks_enabled", true, FCVAR_NONE,
                                "enables/disables skip button for breaks in the middle of beatmaps");
ConVar rova_seek_delta("rova_seek_delta", 5, FCVAR_NONE, "how many seconds to skip backward/forward when quick seeking");
ConVar rova_mods("rova_mods", "", FCVAR_NONE);
ConVar rova_mod_touchdevice("rova_mod_touchdevice", false, FCVAR_NONE, "used for force applying touch pp nerf always");
ConVar rova_mod_fadingcursor("rova_mod_fadingcursor", false, FCVAR_NONVANILLA);
ConVar rova_mod_fadingcursor_combo("rova_mod_fadingcursor_combo", 50.0f, FCVAR_NONE);
ConVar rova_mod_endless("rova_mod_endless", false, FCVAR_CHEAT);
// Its callback is set in `registerCallbacks`, before the configuration files run, so a
// notification line in one of them already works.
ConVar rova_notification("rova_notification", FCVAR_NONE, ConVarArgsCallback{});
ConVar rova_notification_color_r("rova_notification_color_r", 255, FCVAR_NONE);
ConVar rova_notification_color_g("rova_notification_color_g", 255, FCVAR_NONE);
ConVar rova_notification_color_b("rova_notification_color_b", 255, FCVAR_NONE);
ConVar rova_ui_scale("rova_ui_scale", 1.0f, FCVAR_NONE, "multiplier");
ConVar rova_ui_scale_to_dpi("rova_ui_scale_to_dpi", true, FCVAR_NONE,
                            "whether the game should scale its UI based on the DPI reported by your operating system");
ConVar rova_ui_scale_to_dpi_minimum_width("rova_ui_scale_to_dpi_minimum_width", 2200, FCVAR_NONE,
                                          "any in-game resolutions below this will have rova_ui_scale_to_dpi force disabled");
ConVar rova_ui_scale_to_dpi_minimum_height("rova_ui_scale_to_dpi_minimum_height", 1300, FCVAR_NONE,
                                           "any in-game resolutions below this will have rova_ui_scale_to_dpi force disabled");
ConVar rova_letterboxing("rova_letterboxing", true, FCVAR_NONE);
ConVar rova_letterboxing_offset_x("rova_letterboxing_offset_x", 0.0f, FCVAR_NONE);
ConVar rova_letterboxing_offset_y("rova_letterboxing_offset_y", 0.0f, FCVAR_NONE);
ConVar rova_resolution("rova_resolution", "1280x720", FCVAR_NONE);
ConVar rova_resolution_enabled("rova_resolution_enabled", false, FCVAR_NONE);
ConVar rova_resolution_keep_aspect_ratio("rova_resolution_keep_aspect_ratio", false, FCVAR_NONE);
ConVar rova_force_legacy_slider_renderer("rova_force_legacy_slider_renderer", false, FCVAR_NONE,
                                         "on some older machines, this may be faster than vertexbuffers");
ConVar rova_draw_fps("rova_draw_fps", true, FCVAR_NONE);
ConVar rova_alt_f4_quits_even_while_playing("rova_alt_f4_quits_even_while_playing", true, FCVAR_NONE);
ConVar rova_win_disable_windows_key_while_playing("rova_win_disable_windows_key_while_playing", true, FCVAR_NONE);
ConVar avoid_flashes("avoid_flashes", false, FCVAR_NONE, "disable flashing elements (like FL dimming on sliders)");
ConVar flashlight_radius("flashlight_radius", 100.0f, FCVAR_CHEAT);
ConVar flashlight_follow_delay("flashlight_follow_delay", 0.12f, FCVAR_CHEAT);
ConVar flashlight_always_hard("flashlight_always_hard", false, FCVAR_NONE, "always use 200+ combo flashlight radius");
ConVar start_first_main_menu_song_at_preview_point("start_first_main_menu_song_at_preview_point", false, FCVAR_NONE);
ConVar nightcore_enjoyer("nightcore_enjoyer", false, FCVAR_NONE, "automatically select nightcore when speed modifying");
ConVar scoreboard_animations("scoreboard_animations", true, FCVAR_NONE, "animate in-game scoreboard");
// No server is built in: the player names the one to use.
ConVar mp_server("mp_server", "", FCVAR_NONE);
ConVar mp_password("mp_password", "", FCVAR_SECRET);
ConVar mp_autologin("mp_autologin", false, FCVAR_NONE);
ConVar submit_scores("submit_scores", false, FCVAR_NONE);
// No mirror is built in either; a mirror's address ends in "/s/".
ConVar beatmap_mirror("beatmap_mirror", "", FCVAR_NONE, "mirror from which beatmapsets will be downloaded");

// Null until the constructor has built every screen, and null again early in the destructor. Code
// that can run during either must check it, or use the pointer it was handed.
Rova *rova = nullptr;

namespace {

// Both texts are empty until the constructor fills them. The getters below return references to
// these objects, not copies.
EngineString versionText;
EngineString userAgent;

// Another file's setting, looked up once without the warning box; null while that file does not
// exist yet.
ConVar *lookUp(const char *name) { return convar->getConVarByName(name, false); }

// A setting that does not exist is skipped without a warning, so the caller cannot tell whether
// the value was stored.
void setIfPresent(const char *name, float value) {
	if (ConVar *cv = lookUp(name)) cv->setValue(value);
}

}  // namespace

// Tries each start position in turn and compares until the needle runs out (a match) or a
// character differs. "LL" is found in "Hello" at the third character. A null argument or an empty
// haystack gives false, while an empty needle matches any haystack that is not empty.
bool findIgnoreCase(const char *haystack, const char *needle) {
	if (haystack == nullptr || needle == nullptr || haystack[0] == '\0') return false;
	for (const char *start = haystack; *start != '\0'; start++) {
		const char *h = start;
		const char *n = needle;
		// The casts matter: passing a negative char to `tolower` is undefined, and bytes of
		// non-ASCII text can be negative where char is signed.
		while (*h != '\0' && *n != '\0' &&
		       std::tolower(static_cast<unsigned char>(*h)) == std::tolower(static_cast<unsigned char>(*n))) {
			h++;
			n++;
		}
		if (*n == '\0') return true;
	}
	return false;
}

const EngineString &Rova::getVersionText() { return versionText; }
const EngineString &Rova::getUserAgent() { return userAgent; }

// ---- construction ------------------------------------------------------------------------------------

Rova::Rova(int instance) {
	// 1.
	std::srand(static_cast<unsigned int>(std::time(nullptr)));

	// 2. The user agent names the program and its version, and no address.
	versionText = EngineString::format("%.2f-release", rova_version.getFloat());
	userAgent = EngineString::format("Mozilla/5.0 (compatible; Velto/%s)", versionText.toUtf8());

	// 3.
	m_iInstanceID = instance;
	// These pointers are looked up once and kept. A setting that is not found leaves its pointer
	// null, so each use has to check, as the code below does.
	m_rova_folder_ref = lookUp("rova_folder");
	m_rova_folder_sub_skins_ref = lookUp("rova_folder_sub_skins");
	m_rova_draw_hud_ref = lookUp("rova_draw_hud");
	m_rova_draw_scoreboard_ref = lookUp("rova_draw_scoreboard");
	m_rova_draw_scoreboard_mp_ref = lookUp("rova_draw_scoreboard_mp");
	m_rova_draw_cursor_ripples_ref = lookUp("rova_draw_cursor_ripples");
	m_rova_mod_fps_ref = lookUp("rova_mod_fps");
	m_rova_mod_wobble_ref = lookUp("rova_mod_wobble");
	m_rova_mod_wobble2_ref = lookUp("rova_mod_wobble2");
	m_rova_mod_minimize_ref = lookUp("rova_mod_minimize");
	m_rova_playfield_rotation_ref = lookUp("rova_playfield_rotation");
	m_rova_playfield_stretch_x_ref = lookUp("rova_playfield_stretch_x");
	m_rova_playfield_stretch_y_ref = lookUp("rova_playfield_stretch_y");
	m_fprova_draw_cursor_trail_ref = lookUp("fprova_draw_cursor_trail");
	m_rova_mod_orvane_ref = lookUp("rova_mod_orvane");
	m_rova_mod_fprova_ref = lookUp("rova_mod_fprova");
	m_snd_change_check_interval_ref = lookUp("snd_change_check_interval");
	m_ui_scrollview_scrollbarwidth_ref = lookUp("ui_scrollview_scrollbarwidth");
	m_mouse_raw_input_absolute_to_window_ref = lookUp("mouse_raw_input_absolute_to_window");
	m_win_disable_windows_key_ref = lookUp("win_disable_windows_key");

	static const char *const EXPERIMENTAL_MODS[] = {
	    "fprova_mod_strafing",     "fprova_mod_3d_depthwobble",        "rova_mod_wobble",
	    "rova_mod_arwobble",       "rova_mod_timewarp",                "rova_mod_artimewarp",
	    "rova_mod_minimize",       "rova_mod_fadingcursor",            "rova_mod_fps",
	    "rova_mod_jigsaw1",        "rova_mod_jigsaw2",                 "rova_mod_fullalternate",
	    "rova_mod_random",         "rova_mod_reverse_sliders",         "rova_mod_no50s",
	    "rova_mod_no100s",         "rova_mod_dovrek",                  "rova_mod_halfwindow",
	    "rova_mod_halvine",        "rova_mod_orvane",                  "rova_mod_strict_tracking",
	    "rova_playfield_mirror_horizontal", "rova_playfield_mirror_vertical", "rova_mod_wobble2",
	    "rova_mod_pelisk",         "rova_mod_approach_different",
	};
	// Names without a setting are left out, so the list holds no null pointers but can be shorter
	// than the table.
	for (const char *name : EXPERIMENTAL_MODS)
		if (ConVar *cv = lookUp(name)) m_experimentalMods.push_back(cv);

	// 4. Window and engine defaults.
	Environment *env = engine->getEnvironment();
	env->setWindowTitle("Velto");
	env->setCursorVisible(false);
	// Only instances numbered below 2 listen to the mouse; the same test decides further down
	// whether the configuration files run.
	if (m_iInstanceID < 2) engine->getMouse()->addListener(this);
	setIfPresent("vsync", 0.0f);
	if (ConVar *fpsMax = lookUp("fps_max")) {
		// The default is raised together with the value, so both agree on 420 until a
		// configuration file or the player changes the value.
		fpsMax->setValue(420.0f);
		fpsMax->setDefaultFloat(420.0f);
	}
	if (m_snd_change_check_interval_ref != nullptr) {
		// The default goes first because the next line reads it back as the new value.
		m_snd_change_check_interval_ref->setDefaultFloat(0.5f);
		m_snd_change_check_interval_ref->setValue(m_snd_change_check_interval_ref->getDefaultFloat());
	}
	// Set before `registerCallbacks`, so this first value does not run
	// `onInternalResolutionChange` while the render targets and screens are still missing. A value
	// in the configuration files comes later and does run it.
	rova_resolution.setValue(EngineString::format("%ix%i", engine->getScreenWidth(), engine->getScreenHeight()));

	// 6.
	env->setWindowResizable(false);
	const std::string userDataPath = env->getUserDataPath();
	// A path of one character or none counts as unusable and leaves the folder setting as it was.
	// The configuration files run later, so a folder stored there replaces this one.
	if (userDataPath.length() > 1 && m_rova_folder_ref != nullptr)
		m_rova_folder_ref->setValue(EngineString((userDataPath + "/rova!/").c_str()));

	// 7. Callbacks before the configuration files run, so stored values take effect.
	registerCallbacks();

	// 8. Render targets at the engine's resolution.
	m_windowManager = new CWindowManager();
	// Must be set before the slider buffer is created, since that buffer takes its size from it.
	s_internalResolution = engine->getScreenSize();
	ResourceManager *resources = engine->getResourceManager();
	m_internalBuffer = resources->createRenderTarget(0, 0, engine->getScreenWidth(), engine->getScreenHeight());
	// The resource manager owns all of these targets, so the destructor does not delete them. The
	// three of 64x64 share one name but are still separate objects, because render targets skip
	// the reuse check by name.
	m_fprovaBuffer = resources->createRenderTarget(0, 0, 64, 64);
	m_sliderBuffer = resources->createRenderTarget(0, 0, static_cast<int>(s_internalResolution.x), static_cast<int>(s_internalResolution.y));
	m_orvaneBuffer = resources->createRenderTarget(0, 0, 64, 64);
	m_orvaneBuffer2 = resources->createRenderTarget(0, 0, 64, 64);

	// 9.
	m_notificationOverlay = new RovaNotificationOverlay(this);
	// The notification overlay and the score are built before the configuration files run, because
	// the callbacks those files trigger can already reach them. The screens do not exist yet at
	// that point, so such callbacks must cope with null pointers.
	m_score = new RovaScore(this);
	m_updateHandler = new RovaUpdateHandler();

	// 10. The stored login first, so the automatic login after the files finds it.
	RovaStoredLogin::load();
	if (m_iInstanceID < 2) {
		// The order decides who wins: a setting stored in more than one file ends up with the
		// value from the last of them, so "override" beats "rova" and "rova" beats "underride".
		Console::execConfigFile("underride");
		Console::execConfigFile("rova");
		Console::execConfigFile("override");
	}

	// 11. Sound.
	if (SoundEngine *sound = engine->getSound()) {
		sound->updateOutputDevices();
		sound->initializeOutputDevice(sound->getWantedDevice());
		// Writes back the name of the device now in use, so the setting shows what was opened even
		// if another one was wanted.
		if (ConVar *device = lookUp("snd_output_device")) device->setValue(sound->getCurrentOutputDevice().name);
		if (ConVar *freq = lookUp("snd_freq"))
			freq->setCallback(ConVarChangeCallback([sound](EngineString oldValue, EngineString newValue) {
				// The lambda keeps the sound engine's pointer, not this object. It is attached
				// only after the device has been opened, so the values from the configuration
				// files do not run it.
				sound->onFreqChanged(std::move(oldValue), std::move(newValue));
			}));
		if (ConVar *restart = lookUp("snd_restart")) restart->setCallback(ConVarCallback([sound] { sound->restart(); }));
		// The same order holds for these buffer settings: the files have stored their values
		// before the callbacks are attached.
		for (const char *name : {"win_snd_wasapi_buffer_size", "win_snd_wasapi_period_size", "win_snd_wasapi_exclusive", "asio_buffer_size"})
			if (ConVar *cv = lookUp(name)) cv->setCallback(ConVarChangeCallback(&SoundEngine::onOutputParamChanged));
	}

	// 12. The first skin becomes current at once.
	rova_skin.setCallback(ConVarChangeCallback([this](EngineString oldValue, EngineString newValue) { onSkinChange(oldValue, newValue); }));
	rova_skin_reload.setCallback(ConVarCallback([this] { onSkinReload(); }));
	// A skin named in the configuration files only stored its value, because the callback was not
	// set yet. This direct call makes it take effect, with an empty text standing for the old
	// skin.
	onSkinChange("", rova_skin.getString());

	// 13.
	updateMods();

	// 14.
	loadFonts();

	// 15. Later skins load in the background.
	if (m_skin == nullptr) onSkinChange("", rova_skin.getString());
	// Switched on only now, so the calls above for the first skin ran without it. This replaces
	// any value the configuration files stored.
	setIfPresent("rova_skin_async", 1.0f);

	// 16. Screens, in construction order.
	m_volumeOverlay = new RovaVolumeOverlay(this);
	// While the screens are built, `rova` and the link pointers are still null. A screen's
	// constructor must therefore use the pointer it is given, and can rely only on members
	// assigned before its turn.
	m_tooltipOverlay = new RovaTooltipOverlay(this);
	m_mainMenu = new RovaMainMenu(this);
	m_optionsMenu = new RovaOptionsMenu(this);
	m_songBrowser = new RovaSongBrowser(this);
	// The image cache is not a screen and is missing from `m_screens`, so the destructor deletes
	// it separately. The same goes for `m_fprovaMode` further down.
	m_backgroundImageCache = new RovaBackgroundImageCache();
	m_modSelector = new RovaModSelector(this);
	m_rankingScreen = new RovaRankingScreen(this);
	m_userStatsScreen = new RovaUserStatsScreen(this);
	m_pauseMenu = new RovaPauseMenu(this);
	m_hud = new RovaHUD(this);
	m_changelog = new RovaChangelog(this);
	m_editor = new RovaEditor(this);
	m_fprovaMode = new RovaFPRovaMode(this);
	m_chat = new RovaChat(this);
	m_lobby = new RovaLobby(this);
	m_room = new RovaRoom(this);
	m_prompt = new RovaPromptScreen(this);
	m_userActions = new RovaUIUserContextMenuScreen(this);

	// 17. Update, dispatch and deletion order.
	m_screens = {m_volumeOverlay, m_prompt,          m_modSelector,   m_userActions,   m_room,   m_chat,
	             m_notificationOverlay, m_optionsMenu, m_userStatsScreen, m_rankingScreen, m_pauseMenu, m_hud,
	             m_songBrowser,   m_lobby,           m_changelog,     m_editor,        m_mainMenu, m_tooltipOverlay};

	// 18. From here on free functions, callbacks and the engine reach the game.
	rova = this;
	// This object implements the link interfaces itself. The pointers are set after the last
	// screen is built, so whoever follows one finds a complete game, and the destructor clears
	// them in the reverse order.
	rovaAppServices = this;
	convarGameLink = this;
	soundGameLink = this;

	// 19.
	parlo.version = versionText;
	// Everything `parlo` needs from the game is filled in before the networking thread starts, so
	// the thread never sees half of it.
	parlo.download_user_agent = userAgent;
	m_parloEvents = std::make_unique<RovaParloEvents>(this);
	// A plain pointer to the object that `m_parloEvents` owns. The destructor clears it after
	// stopping the networking thread, and the object itself goes with the member, after the
	// destructor's body.
	parlo_events = m_parloEvents.get();
	parlo.app = this;
	remove_partial_beatmapsets();
	start_networking_thread();
	// Comes late on purpose: the stored login is loaded, the configuration files have had their
	// say on `mp_autologin`, and the networking thread is running.
	if (mp_autologin.getBool()) reconnect();

	// 20.
	m_mainMenu->setVisible(true);
	m_mainMenu->selectRandomBeatmap();
	m_updateHandler->checkForUpdates();
	// Attached at the very end, so values for these two mods from the configuration files do not
	// rebuild the render targets during construction.
	for (ConVar *cv : {m_rova_mod_orvane_ref, m_rova_mod_fprova_ref})
		if (cv != nullptr) cv->setCallback(ConVarChangeCallback([this](EngineString, EngineString) { rebuildRenderTargets(); }));

	// 21.
	m_flashlightShader = resources->loadShader("flashlight.vsh", "flashlight.fsh", "flashlight");
}

// Runs before the configuration files, the sound setup and the screens, so each callback must work
// while most members are still null. Most of them capture this object, which is why the destructor
// has to empty them; a callback added here needs a matching line there.
void Rova::registerCallbacks() {
	if (ConVar *cheats = lookUp("sv_cheats"))
		cheats->setCallback(ConVarChangeCallback([cheats](EngineString, EngineString) {
			// Cheats switched on while online are switched off again at once. Should storing 0 run
			// this callback a second time, the setting is off by then and the chain ends.
			if (parlo.is_online() && cheats->getBool()) cheats->setValue(0.0f);
		}));
	rova_speed_override.setCallback(
	    ConVarChangeCallback([this](EngineString oldValue, EngineString newValue) { onSpeedOverrideChange(oldValue, newValue); }));
	rova_animation_speed_override.setCallback(ConVarChangeCallback([this](EngineString, EngineString) { updateAnimationSpeed(); }));
	for (ConVar *cv : {m_rova_playfield_rotation_ref, m_rova_playfield_stretch_x_ref, m_rova_playfield_stretch_y_ref})
		if (cv != nullptr)
			cv->setCallback(ConVarChangeCallback([this](EngineString, EngineString) {
				// While the song browser does not exist, `getSelectedBeatmap` returns null and the
				// change is only stored.
				if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->onModUpdate(true, true);
			}));
	const ConVarChangeCallback modsChanged([this](EngineString, EngineString) { updateMods(); });
	rova_mods.setCallback(modsChanged);
	for (const char *name : {"rova_playfield_mirror_horizontal", "rova_playfield_mirror_vertical"})
		if (ConVar *cv = lookUp(name)) cv->setCallback(modsChanged);
	rova_resolution.setCallback(
	    ConVarChangeCallback([this](EngineString oldValue, EngineString newValue) { onInternalResolutionChange(oldValue, newValue); }));
	rova_ui_scale.setCallback(ConVarChangeCallback([this](EngineString oldValue, EngineString newValue) {
		// Compares numbers, not texts: going from "1" to "1.0" changes nothing and avoids a
		// needless font reload.
		if (oldValue.toFloat() != newValue.toFloat()) {
			// Only flags are set here, so several changes in a row leave a single reload pending
			// instead of doing the work each time.
			m_bFontReloadScheduled = true;
			m_bFireResolutionChangedScheduled = true;
		}
	}));
	rova_ui_scale_to_dpi.setCallback(ConVarChangeCallback([this](EngineString oldValue, EngineString newValue) {
		// Only the step between off and on counts: a change from 1 to 2 leaves the scale as it is
		// and schedules nothing.
		if ((oldValue.toFloat() > 0.0f) != (newValue.toFloat() > 0.0f)) {
			m_bFontReloadScheduled = true;
			m_bFireResolutionChangedScheduled = true;
		}
	}));
	rova_letterboxing.setCallback(ConVarChangeCallback([this](EngineString oldValue, EngineString newValue) {
		// Without the internal resolution enabled, letterboxing schedules nothing. The fonts are
		// not flagged either, unlike in the two scale callbacks above.
		if (rova_resolution_enabled.getBool() && (oldValue.toFloat() > 0.0f) != (newValue.toFloat() > 0.0f))
			m_bFireResolutionChangedScheduled = true;
	}));
	const ConVarChangeCallback mouseSettingsChanged([this](EngineString, EngineString) { updateMouseSettings(); });
	rova_letterboxing_offset_x.setCallback(mouseSettingsChanged);
	rova_letterboxing_offset_y.setCallback(mouseSettingsChanged);
	const ConVarChangeCallback confineChanged([this](EngineString, EngineString) { updateConfineCursor(); });
	rova_confine_cursor_windowed.setCallback(confineChanged);
	rova_confine_cursor_fullscreen.setCallback(confineChanged);
	rova_notification.setCallback(ConVarArgsCallback([this](EngineString text) {
		// Wraps any integer into 0 to 255. C++ gives a negative remainder for negative numbers,
		// hence the added 256: -1 becomes -1, then 255, and 300 becomes 44.
		const auto byte = [](const ConVar &cv) { return static_cast<Color>(((cv.getInt() % 256) + 256) % 256); };
		// Packs opaque alpha, red, green and blue from the highest byte down: 255, 128 and 0 give
		// 0xffff8000.
		const Color color = 0xff000000 | (byte(rova_notification_color_r) << 16) | (byte(rova_notification_color_g) << 8) |
		                    byte(rova_notification_color_b);
		// The overlay is missing before the constructor makes it, and such a notification is
		// dropped.
		if (m_notificationOverlay != nullptr) m_notificationOverlay->addNotification(text, color, false, -1.0f);
	}));
}

// ---- destruction and shutdown ----------------------------------------------------------------------------

Rova::~Rova() {
	// The networking thread ends before anything it reads goes, and handlers stop reaching the
	// screens.
	parlo.app = nullptr;
	stop_networking_thread();
	shutdown_downloads();
	// Cleared only once the networking thread and the downloads have been shut down, so neither
	// loses it in the middle of its work.
	parlo_events = nullptr;

	// The song browser's jobs on the loader threads read settings through the game's link: they
	// end before it goes.
	if (m_songBrowser != nullptr) {
		m_songBrowser->stopBackgroundStarCalculator();
		m_songBrowser->stopDynamicStarCalculator(false);
		m_songBrowser->stopSearchMatcher();
	}

	// Nothing may reach the game while it comes apart.
	soundGameLink = nullptr;
	// The links are cleared before anything is deleted, so code that checks them stops here
	// instead of following a pointer into a half-deleted game.
	convarGameLink = nullptr;
	rovaAppServices = nullptr;
	rova = nullptr;

	// Callbacks that capture this object must not outlive it.
	for (ConVar *cv : {&rova_speed_override, &rova_animation_speed_override, &rova_mods, &rova_resolution, &rova_ui_scale,
	                   &rova_ui_scale_to_dpi, &rova_letterboxing, &rova_letterboxing_offset_x, &rova_letterboxing_offset_y,
	                   &rova_confine_cursor_windowed, &rova_confine_cursor_fullscreen, &rova_skin})
		cv->setCallback(ConVarChangeCallback{});
	// These two take other callback types than the settings above, so they cannot share the loop.
	rova_skin_reload.setCallback(ConVarCallback{});
	rova_notification.setCallback(ConVarArgsCallback{});
	// The first five come from the pointers kept since construction, the mirror settings are
	// looked up again. Any of them can be null.
	for (ConVar *cv : {m_rova_playfield_rotation_ref, m_rova_playfield_stretch_x_ref, m_rova_playfield_stretch_y_ref, m_rova_mod_orvane_ref,
	                   m_rova_mod_fprova_ref, lookUp("rova_playfield_mirror_horizontal"), lookUp("rova_playfield_mirror_vertical")})
		if (cv != nullptr) cv->setCallback(ConVarChangeCallback{});
	// Most of these callbacks do not hold this object, but the constructor installed them, so they
	// are removed with the rest.
	for (const char *name : {"snd_freq", "win_snd_wasapi_buffer_size", "win_snd_wasapi_period_size", "win_snd_wasapi_exclusive", "asio_buffer_size",
	                         "sv_cheats"})
		if (ConVar *cv = lookUp(name)) cv->setCallback(ConVarChangeCallback{});
	if (ConVar *restart = lookUp("snd_restart")) restart->setCallback(ConVarCallback{});
	if (engine->getMouse() != nullptr) engine->getMouse()->removeListener(this);

	// Stopped before the screens go but deleted last, so a screen that still asks for the handler
	// while being deleted finds a live object.
	if (m_updateHandler != nullptr) m_updateHandler->stop();
	delete m_windowManager;

	// Deletion follows the list, not the order of construction. Apart from the notification
	// overlay, a member pointer keeps its old address after its screen is gone, so a screen's
	// destructor may only use screens that come later in the list.
	for (size_t i = 0; i < m_screens.size(); i++) {
		// The last index in the log tells how far the deletion got if a screen's destructor
		// crashes.
		engine->debugLog("%i\n", static_cast<int>(i));
		// Screens deleted after the notification overlay (the settings screen) look it up to let go
		// of their key listener: it must no longer be found once it is gone.
		if (m_screens[i] == m_notificationOverlay) m_notificationOverlay = nullptr;
		// Works for the notification overlay too: the list has its own copy of the pointer, which
		// the line above does not touch.
		delete m_screens[i];
	}
	delete m_fprovaMode;
	delete m_score;
	// The scheduled skin can be the current one. Comparing first keeps the same object from being
	// deleted twice.
	if (m_skinScheduledToLoad != m_skin) delete m_skinScheduledToLoad;
	delete m_skin;
	delete m_backgroundImageCache;
	delete m_updateHandler;
}

// Returns false to refuse the quit and true once everything is saved. Both refusals come before
// the first save, so a refused quit neither writes settings nor logs out.
bool Rova::onShutdown() {
	engine->debugLog("Rova::onShutdown()\n");

	// An update being installed must finish first: quitting now would leave a half-written
	// installation, and nothing is saved or logged out before that.
	if (m_updateHandler != nullptr && m_updateHandler->getStatus() == RovaUpdateHandler::STATUS_INSTALLING_UPDATE) return false;

	// With the setting off, a quit request during play stops the beatmap instead of closing the
	// game. Quitting then takes another request, made outside play.
	if (!rova_alt_f4_quits_even_while_playing.getBool() && isInPlayMode()) {
		if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->stop(true);
		return false;
	}

	// Settings and database are saved before the logout. The null checks cover a quit request that
	// arrives before these objects are built.
	if (m_optionsMenu != nullptr) m_optionsMenu->save();
	if (m_songBrowser != nullptr && m_songBrowser->getDatabase() != nullptr) m_songBrowser->getDatabase()->save();
	disconnect();
	return true;
}

// ---- state of the song browser --------------------------------------------------------------------------

RovaBeatmap *Rova::getSelectedBeatmap() const { return m_songBrowser != nullptr ? m_songBrowser->getSelectedBeatmap() : nullptr; }

// The beatmap being played answers the pp formulas through RovaPlayedBeatmap; a selected beatmap
// that does not (yet) gets no pp.
const RovaPlayedBeatmap *Rova::getSelectedPlayedBeatmap() const { return dynamic_cast<const RovaPlayedBeatmap *>(getSelectedBeatmap()); }

// Returns 0 when there is no score object, the same as for a score without mods.
int Rova::getLiveScoreModsLegacy() const { return m_score != nullptr ? static_cast<int>(m_score->getModsLegacy()) : 0; }

bool Rova::isInPlayMode() const { return m_songBrowser != nullptr && m_songBrowser->hasSelectedAndIsPlaying(); }

// Asks the beatmap itself, while `isInPlayMode` asks the song browser; without a selected beatmap
// the answer is false.
bool Rova::isSelectedBeatmapPlaying() const {
	const RovaBeatmap *beatmap = getSelectedBeatmap();
	return beatmap != nullptr && beatmap->isPlaying();
}

// Position 0 also stands for no selected beatmap, so callers that need to tell the two apart must
// check the selection.
long Rova::getSelectedBeatmapMusicPos() const {
	const RovaBeatmap *beatmap = getSelectedBeatmap();
	return beatmap != nullptr ? beatmap->getTime() : 0;
}

void Rova::updateEffectVolume() {
	if (m_volumeOverlay != nullptr) m_volumeOverlay->updateEffectVolume();
}

// Outside play mode the answer is always true. In play mode it is true only for a paused beatmap,
// and false if none is selected.
bool Rova::isNotPlayingOrPaused() const {
	if (!isInPlayMode()) return true;
	RovaBeatmap *beatmap = getSelectedBeatmap();
	return beatmap != nullptr && beatmap->isPaused();
}

void Rova::stealFocus() {
	// Reaches every entry of `m_screens`, hidden ones included, since visibility is not checked
	// here.
	for (RovaScreen *screen : m_screens) {
		screen->stealFocus();
	}
}

void Rova::onDPIChanged() {
	// Schedules the same two steps as a change of `rova_ui_scale`; neither is carried out inside
	// this call.
	m_bFontReloadScheduled = true;
	m_bFireResolutionChangedScheduled = true;
}

// ---- ConVarGameLink ---------------------------------------------------------------------------------------

ConVarGameLink::ModFlags Rova::getModFlags() const {
	// The caller gets a copy of the flags as they are now. Later mod changes do not show up in it,
	// so it has to be fetched again.
	ModFlags flags;
	flags.targetPractice = m_bModTarget;
	flags.nightmare = m_bModNightmare;
	flags.ez = m_bModEZ;
	flags.hr = m_bModHR;
	flags.dt = m_bModDT;
	flags.nc = m_bModNC;
	flags.ht = m_bModHT;
	flags.dc = m_bModDC;
	return flags;
}

void Rova::andSelectedBeatmapVanilla(bool vanilla) {
	if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->andVanilla(vanilla);
}

// The mod selector has no score-submission label yet.
bool Rova::hasScoreSubmissionWarningLabel() const { return m_modSelector != nullptr && m_modSelector->getWarningLabel() != nullptr; }
void Rova::setScoreSubmissionWarningVisible(bool visible) {
	// The check covers both a missing mod selector and a missing label; in either case the call
	// does nothing.
	if (hasScoreSubmissionWarningLabel()) m_modSelector->getWarningLabel()->setVisible(visible);
}

bool Rova::canSubmitScores() const { return parlo.can_submit_scores(); }

uint8_t Rova::getRoomOccupiedSlots() const { return parlo.room.player_count; }

// ---- SoundGameLink -----------------------------------------------------------------------------------------

Sound *Rova::getSelectedBeatmapMusic() const {
	// Null when no beatmap is selected, so callers have to check before using the sound.
	RovaBeatmap *beatmap = getSelectedBeatmap();
	return beatmap != nullptr ? beatmap->getMusic() : nullptr;
}

void Rova::unloadSelectedBeatmapMusic() {
	if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->unloadMusic();
}

void Rova::reselectSelectedBeatmap() {
	if (RovaBeatmap *beatmap = getSelectedBeatmap()) beatmap->reselect();
}

void Rova::reloadSkinSounds() {
	// Without a current skin there is nothing to reload; the next skin is loaded through
	// `onSkinChange`.
	if (m_skin != nullptr) m_skin->reloadSounds();
}

void Rova::addNotification(const EngineString &text, Color color, bool waitForKey, float duration) {
	// A notification is dropped without a trace while the overlay is missing: early in
	// construction, and from the moment the destructor is about to delete it.
	if (m_notificationOverlay != nullptr) m_notificationOverlay->addNotification(text, color, waitForKey, duration);
}

void Rova::updateOptionsMenuLayout() {
	// The check covers calls made before the menu is built. During destruction the pointer is not
	// cleared; there, callers that go through `soundGameLink` are stopped because that link is
	// cleared before the screens are deleted.
	if (m_optionsMenu != nullptr) m_optionsMenu->updateLayout();
}
void Rova::setOutputDeviceLabel(const EngineString &name) {
	if (m_optionsMenu != nullptr) m_optionsMenu->setOutputDeviceLabel(name);
}
void Rova::onOutputDeviceChange() {
	if (m_optionsMenu != nullptr) m_optionsMenu->onOutputDeviceChange();
}
