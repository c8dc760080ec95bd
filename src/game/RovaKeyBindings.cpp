// The key bindings and their list. They are defined in one file so the list is filled in their
// definition order during static initialisation.
#include "RovaKeyBindings.h"

// Defines each key binding as an integer setting with a default Windows virtual-key code, then
// gathers their addresses in one list. The input handlers read a binding's current value whenever
// they compare it with a key event, so nothing here has to be told about a rebind. Letter defaults
// are the upper-case character codes, such as 90 for Z and 88 for X. Codes may repeat where the
// handlers separate the uses by game state.
ConVar RovaKeyBindings::LEFT_CLICK("rova_key_left_click", 90, FCVAR_NONE);
ConVar RovaKeyBindings::RIGHT_CLICK("rova_key_right_click", 88, FCVAR_NONE);
// Zero leaves the second binding of each game key unbound. Once bound, it counts as a separate
// source: the beatmap hears a release only after both keys and the mouse button are up.
ConVar RovaKeyBindings::LEFT_CLICK_2("rova_key_left_click_2", 0, FCVAR_NONE);
ConVar RovaKeyBindings::RIGHT_CLICK_2("rova_key_right_click_2", 0, FCVAR_NONE);
ConVar RovaKeyBindings::FPROVA_ZOOM("rova_key_fprova_zoom", 0, FCVAR_NONE);
ConVar RovaKeyBindings::INCREASE_VOLUME("rova_key_increase_volume", 38, FCVAR_NONE);
ConVar RovaKeyBindings::DECREASE_VOLUME("rova_key_decrease_volume", 40, FCVAR_NONE);
// Numpad plus and minus. Each press moves the offset by 5 ms, or by 1 ms with Alt held.
ConVar RovaKeyBindings::INCREASE_LOCAL_OFFSET("rova_key_increase_local_offset", 107, FCVAR_NONE);
ConVar RovaKeyBindings::DECREASE_LOCAL_OFFSET("rova_key_decrease_local_offset", 109, FCVAR_NONE);
// Escape. The pause handler also tests for Escape directly, so it keeps pausing after this is
// rebound.
ConVar RovaKeyBindings::GAME_PAUSE("rova_key_game_pause", 27, FCVAR_NONE);
ConVar RovaKeyBindings::SKIP_CUTSCENE("rova_key_skip_cutscene", 32, FCVAR_NONE);
// Tab. With Shift held, the same key toggles the in-game interface instead of the scoreboard.
ConVar RovaKeyBindings::TOGGLE_SCOREBOARD("rova_key_toggle_scoreboard", 9, FCVAR_NONE);
ConVar RovaKeyBindings::SEEK_TIME("rova_key_seek_time", 16, FCVAR_NONE);
// Left and right arrow. The jump is a fraction of the song: a seek delta of 5 in a 200000 ms song
// moves by 0.025.
ConVar RovaKeyBindings::SEEK_TIME_BACKWARD("rova_key_seek_time_backward", 37, FCVAR_NONE);
ConVar RovaKeyBindings::SEEK_TIME_FORWARD("rova_key_seek_time_forward", 39, FCVAR_NONE);
ConVar RovaKeyBindings::QUICK_RETRY("rova_key_quick_retry", 8, FCVAR_NONE);
// F6 stores the position and F7 returns to it. Starting a play resets it to 0, so loading before
// saving goes to the beginning.
ConVar RovaKeyBindings::QUICK_SAVE("rova_key_quick_save", 117, FCVAR_NONE);
ConVar RovaKeyBindings::QUICK_LOAD("rova_key_quick_load", 118, FCVAR_NONE);
// F1, shared with TOGGLE_MODSELECT. The replay needs a paused or failed play.
ConVar RovaKeyBindings::INSTANT_REPLAY("rova_key_instant_replay", 112, FCVAR_NONE);
ConVar RovaKeyBindings::TOGGLE_CHAT("rova_key_toggle_chat", 119, FCVAR_NONE);
ConVar RovaKeyBindings::SAVE_SCREENSHOT("rova_key_save_screenshot", 123, FCVAR_NONE);
ConVar RovaKeyBindings::DISABLE_MOUSE_BUTTONS("rova_key_disable_mouse_buttons", 121, FCVAR_NONE);
ConVar RovaKeyBindings::BOSS_KEY("rova_key_boss", 45, FCVAR_NONE);
ConVar RovaKeyBindings::TOGGLE_MODSELECT("rova_key_toggle_modselect", 112, FCVAR_NONE);
ConVar RovaKeyBindings::RANDOM_BEATMAP("rova_key_random_beatmap", 113, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_EASY("rova_key_mod_easy", 81, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_NOFAIL("rova_key_mod_nofail", 87, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_HALFTIME("rova_key_mod_halftime", 69, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_HARDROCK("rova_key_mod_hardrock", 65, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_SUDDENDEATH("rova_key_mod_suddendeath", 83, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_DOUBLETIME("rova_key_mod_doubletime", 68, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_HIDDEN("rova_key_mod_hidden", 70, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_FLASHLIGHT("rova_key_mod_flashlight", 71, FCVAR_NONE);
// Z and X again, as for the game keys.
ConVar RovaKeyBindings::MOD_RELAX("rova_key_mod_relax", 90, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_AUTOPILOT("rova_key_mod_autopilot", 88, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_SPUNOUT("rova_key_mod_spunout", 67, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_AUTO("rova_key_mod_auto", 86, FCVAR_NONE);
ConVar RovaKeyBindings::MOD_SCOREV2("rova_key_mod_scorev2", 66, FCVAR_NONE);

// Holds pointers to the live settings, not copies. A new binding must be added here by hand, at
// its place in the definition order, or code walking the list will miss it.
std::vector<ConVar *> RovaKeyBindings::ALL = {
    &RovaKeyBindings::LEFT_CLICK,
    &RovaKeyBindings::RIGHT_CLICK,
    &RovaKeyBindings::LEFT_CLICK_2,
    &RovaKeyBindings::RIGHT_CLICK_2,
    &RovaKeyBindings::FPROVA_ZOOM,
    &RovaKeyBindings::INCREASE_VOLUME,
    &RovaKeyBindings::DECREASE_VOLUME,
    &RovaKeyBindings::INCREASE_LOCAL_OFFSET,
    &RovaKeyBindings::DECREASE_LOCAL_OFFSET,
    &RovaKeyBindings::GAME_PAUSE,
    &RovaKeyBindings::SKIP_CUTSCENE,
    &RovaKeyBindings::TOGGLE_SCOREBOARD,
    &RovaKeyBindings::SEEK_TIME,
    &RovaKeyBindings::SEEK_TIME_BACKWARD,
    &RovaKeyBindings::SEEK_TIME_FORWARD,
    &RovaKeyBindings::QUICK_RETRY,
    &RovaKeyBindings::QUICK_SAVE,
    &RovaKeyBindings::QUICK_LOAD,
    &RovaKeyBindings::INSTANT_REPLAY,
    &RovaKeyBindings::TOGGLE_CHAT,
    &RovaKeyBindings::SAVE_SCREENSHOT,
    &RovaKeyBindings::DISABLE_MOUSE_BUTTONS,
    &RovaKeyBindings::BOSS_KEY,
    &RovaKeyBindings::TOGGLE_MODSELECT,
    &RovaKeyBindings::RANDOM_BEATMAP,
    &RovaKeyBindings::MOD_EASY,
    &RovaKeyBindings::MOD_NOFAIL,
    &RovaKeyBindings::MOD_HALFTIME,
    &RovaKeyBindings::MOD_HARDROCK,
    &RovaKeyBindings::MOD_SUDDENDEATH,
    &RovaKeyBindings::MOD_DOUBLETIME,
    &RovaKeyBindings::MOD_HIDDEN,
    &RovaKeyBindings::MOD_FLASHLIGHT,
    &RovaKeyBindings::MOD_RELAX,
    &RovaKeyBindings::MOD_AUTOPILOT,
    &RovaKeyBindings::MOD_SPUNOUT,
    &RovaKeyBindings::MOD_AUTO,
    &RovaKeyBindings::MOD_SCOREV2,
};
