// The settings behind the game rules: borders of the playfield, fade and follow-circle timings,
// the judgement and approach mods, and the approach-time and hit-window anchors.
#include "data/RovaGameRules.h"

// Defines, with their defaults, console variables that the static functions of RovaGameRules turn
// into times, hit windows, judgements and the playfield's scale. The approach and hit-window
// settings come in triples, the values at difficulty 0, 5 and 10, which mapDifficultyRange joins
// by two lines and difficultyForTime inverts. Mod flags scale the approach triple, replace the
// approach time or drop judgements in getHitResult.
ConVar rova_playfield_border_top_percent("rova_playfield_border_top_percent", 0.117f, FCVAR_NONE);
// Both borders are shares of the screen height: at 1920x1080 they take 126 and 90 pixels, leaving
// 864 for 384 units, a scale of 2.25.
ConVar rova_playfield_border_bottom_percent("rova_playfield_border_bottom_percent", 0.0834f, FCVAR_NONE);
ConVar rova_hitobject_hittable_dim("rova_hitobject_hittable_dim", true, FCVAR_NONE,
                                   "whether to dim objects not yet within the miss-range (when they can't even be missed yet)");
// With the defaults, an object at 1000 ms has brightness 0.7647 until 600, about 0.88 at 650 and 1
// from 700.
ConVar rova_hitobject_hittable_dim_start_percent(
    "rova_hitobject_hittable_dim_start_percent", 0.7647f, FCVAR_NONE,
    "dimmed objects start at this brightness value before becoming fullbright (only RGB, this does not affect alpha/transparency)");
ConVar rova_hitobject_hittable_dim_duration("rova_hitobject_hittable_dim_duration", 100, FCVAR_NONE, "in milliseconds (!)");
ConVar rova_hitobject_fade_in_time("rova_hitobject_fade_in_time", 400, FCVAR_CHEAT, "in milliseconds (!)");
ConVar rova_hitobject_fade_out_time("rova_hitobject_fade_out_time", 0.293f, FCVAR_CHEAT, "in seconds (!)");
// Bounds the divisor from below, so a very slow animation speed fades out in at most 0.293 / 0.5 =
// 0.586 s.
ConVar rova_hitobject_fade_out_time_speed_multiplier_min(
    "rova_hitobject_fade_out_time_speed_multiplier_min", 0.5f, FCVAR_CHEAT,
    "The minimum multiplication factor allowed for the speed multiplier influencing the fadeout duration");
ConVar rova_circle_fade_out_scale("rova_circle_fade_out_scale", 0.4f, FCVAR_CHEAT);
ConVar rova_slider_followcircle_fadein_fade_time("rova_slider_followcircle_fadein_fade_time", 0.06f, FCVAR_NONE);
ConVar rova_slider_followcircle_fadeout_fade_time("rova_slider_followcircle_fadeout_fade_time", 0.25f, FCVAR_NONE);
ConVar rova_slider_followcircle_fadein_scale("rova_slider_followcircle_fadein_scale", 0.5f, FCVAR_NONE);
ConVar rova_slider_followcircle_fadein_scale_time("rova_slider_followcircle_fadein_scale_time", 0.18f, FCVAR_NONE);
ConVar rova_slider_followcircle_fadeout_scale("rova_slider_followcircle_fadeout_scale", 0.8f, FCVAR_NONE);
ConVar rova_slider_followcircle_fadeout_scale_time("rova_slider_followcircle_fadeout_scale_time", 0.25f, FCVAR_NONE);
ConVar rova_slider_followcircle_tick_pulse_time("rova_slider_followcircle_tick_pulse_time", 0.2f, FCVAR_NONE);
ConVar rova_slider_followcircle_tick_pulse_scale("rova_slider_followcircle_tick_pulse_scale", 0.1f, FCVAR_NONE);
ConVar rova_spinner_fade_out_time_multiplier("rova_spinner_fade_out_time_multiplier", 0.7f, FCVAR_CHEAT);
ConVar rova_slider_followcircle_size_multiplier("rova_slider_followcircle_size_multiplier", 2.4f, FCVAR_CHEAT);
ConVar rova_mod_fps("rova_mod_fps", false, FCVAR_NONVANILLA);
// At OD 5 a click 80 ms early is normally a 100; rova_mod_dovrek makes it a 50, rova_mod_no100s a
// miss.
ConVar rova_mod_no50s("rova_mod_no50s", false, FCVAR_NONVANILLA);
ConVar rova_mod_no100s("rova_mod_no100s", false, FCVAR_NONVANILLA);
ConVar rova_mod_dovrek("rova_mod_dovrek", false, FCVAR_NONVANILLA);
ConVar rova_mod_halvine("rova_mod_halvine", false, FCVAR_NONVANILLA);
// Scales all three approach anchors, so AR 9 goes from 600 to 1200 ms; stacking uses the scaled
// time too.
ConVar rova_mod_halvine_multiplier("rova_mod_halvine_multiplier", 2.0f, FCVAR_CHEAT);
ConVar rova_mod_orvane("rova_mod_orvane", false, FCVAR_NONVANILLA);
ConVar rova_mod_orvane_render_livesize(
    "rova_mod_orvane_render_livesize", 25, FCVAR_NONE,
    "render this many hitobjects without any scene buffering, higher = more lag but more up-to-date scene");
// 0 is a real override, hence the negative default.
ConVar rova_stacking_ar_override("rova_stacking_ar_override", -1, FCVAR_CHEAT,
                                 "AR used for the stacking threshold when >= 0; behaves as if disabled if the value is "
                                 "less than 0.");
ConVar rova_mod_halfwindow("rova_mod_halfwindow", false, FCVAR_NONVANILLA);
// When off, even a click 1 ms late is a miss; early and exact clicks are judged as usual.
ConVar rova_mod_halfwindow_allow_300s("rova_mod_halfwindow_allow_300s", true, FCVAR_NONE,
                                      "should positive hit deltas be allowed within 300 range");
// The anchors must fall from min to max, because difficultyForTime takes a time below mid as a
// difficulty above 5. AR 9 gives 600 ms; at speed 1.5 that is 400 ms, or about AR 10.33.
ConVar rova_approachtime_min("rova_approachtime_min", 1800, FCVAR_CHEAT);
ConVar rova_approachtime_mid("rova_approachtime_mid", 1200, FCVAR_CHEAT);
ConVar rova_approachtime_max("rova_approachtime_max", 450, FCVAR_CHEAT);
// OD 8 gives 50 - 30 * 3 / 5 = 32 ms.
ConVar rova_hitwindow_300_min("rova_hitwindow_300_min", 80, FCVAR_CHEAT);
ConVar rova_hitwindow_300_mid("rova_hitwindow_300_mid", 50, FCVAR_CHEAT);
ConVar rova_hitwindow_300_max("rova_hitwindow_300_max", 20, FCVAR_CHEAT);
ConVar rova_hitwindow_100_min("rova_hitwindow_100_min", 140, FCVAR_CHEAT);
ConVar rova_hitwindow_100_mid("rova_hitwindow_100_mid", 100, FCVAR_CHEAT);
ConVar rova_hitwindow_100_max("rova_hitwindow_100_max", 60, FCVAR_CHEAT);
ConVar rova_hitwindow_50_min("rova_hitwindow_50_min", 200, FCVAR_CHEAT);
ConVar rova_hitwindow_50_mid("rova_hitwindow_50_mid", 150, FCVAR_CHEAT);
ConVar rova_hitwindow_50_max("rova_hitwindow_50_max", 100, FCVAR_CHEAT);
// Also sets when the hittable dim starts to lift.
ConVar rova_hitwindow_miss("rova_hitwindow_miss", 400, FCVAR_CHEAT);
