// The settings of the beatmap being played: clock, play flow, judging, difficulty overrides,
// stacking, health, background, drawing, playfield, auto cursor, experimental mods and preview.
// The play reads them at every use, so a console change applies on the next frame.
#include "play/RovaBeatmapSettings.h"

// clock and offsets
ConVar rova_universal_offset("rova_universal_offset", 0.0f, FCVAR_NONE);
// The quoted name is the key typed in the console, so renaming only the C++ variable leaves the
// two out of step. The version test is strict: a version 4 beatmap gets the 24 ms, a version 5
// beatmap gets nothing. The help text quotes the default, so change both together.
ConVar rova_old_beatmap_offset("rova_old_beatmap_offset", 24.0f, FCVAR_NONE,
                               "offset in ms which is added to beatmap versions < 5 (default value is hardcoded 24 ms in stable)");
// Shifts only the lookup of the timing point, not the hit time. With 5 ms, a frame at 1000 ms
// looks up 1005 ms, so a timing point at 1003 ms already decides the sample type and volume.
ConVar rova_timingpoints_offset("rova_timingpoints_offset", 5.0f, FCVAR_NONE,
                                "Offset in ms which is added before determining the active timingpoint for the sample type and sample "
                                "volume (hitsounds) of the current frame");
// When the library repeats a position, raw values would hold the play still for those frames and
// then jump. Engine time fills the gap between two reported positions.
ConVar rova_interpolate_music_pos("rova_interpolate_music_pos", true, FCVAR_NONE,
                                  "Interpolate song position with engine time if the audio library reports the same position more than once");
ConVar rova_compensate_music_speed("rova_compensate_music_speed", true, FCVAR_NONE,
                                   "compensates speeds slower than 1x a little bit, by adding an offset depending on the slowness");
ConVar rova_universal_offset_hardcoded_fallback_dsound("rova_universal_offset_hardcoded_fallback_dsound", -15.0f, FCVAR_NONE);

// play flow
ConVar rova_early_note_time("rova_early_note_time", 1500.0f, FCVAR_NONE,
                            "Timeframe in ms at the beginning of a beatmap which triggers a starting delay for easier reading");
// With the first hitobject at 10000 ms, a quick retry starts at 8000 ms. When the first hitobject
// comes earlier than this lead the subtraction goes below zero, for example 1200 - 2000 = -800 ms.
ConVar rova_quick_retry_time("rova_quick_retry_time", 2000.0f, FCVAR_NONE,
                             "Timeframe in ms subtracted from the first hitobject when quick retrying (not regular retry)");
ConVar rova_end_delay_time("rova_end_delay_time", 750.0f, FCVAR_NONE,
                           "Duration in ms which is added at the end of a beatmap after the last hitobject is finished but before the "
                           "ranking screen is automatically shown");
ConVar rova_end_skip("rova_end_skip", true, FCVAR_NONE,
                     "whether the beatmap jumps to the ranking screen as soon as the last hitobject plus lenience has passed");
// Works together with rova_end_delay_time. If the last hitobject ends at 60000 ms, pausing jumps
// to the ranking screen from 60400 ms on, while the automatic switch waits until 60750 ms. Keep
// this value below the end delay, or pausing no longer gets there sooner.
ConVar rova_end_skip_time("rova_end_skip_time", 400.0f, FCVAR_NONE,
                          "Duration in ms which is added to the endTime of the last hitobject, after which pausing the game will "
                          "immediately jump to the ranking screen");
// A smaller value makes shorter empty stretches skippable: with 5000 a gap of 4 s has to be waited
// out, with 3000 it can be skipped.
ConVar rova_skip_time("rova_skip_time", 5000.0f, FCVAR_CHEAT,
                      "Timeframe in ms within a beatmap which allows skipping if it doesn't contain any hitobjects");
// In seconds, while the timeframes above are in milliseconds. 2.25 means 2250 ms; entering 2250
// here would stretch the slowdown to 37.5 minutes.
ConVar rova_fail_time("rova_fail_time", 2.25f, FCVAR_NONE,
                      "Timeframe in s for the slowdown effect after failing, before the pause menu is shown");
ConVar rova_pp_live_timeout("rova_pp_live_timeout", 1.0f, FCVAR_NONE,
                            "show message that we're still calculating stars after this many seconds, on the first start of the beatmap");
// The comparison is strict: losing a combo of exactly 20 stays silent, losing 21 plays the sound.
ConVar rova_combobreak_sound_combo("rova_combobreak_sound_combo", 20, FCVAR_NONE, "Only play the combobreak sound if the combo is higher than this");
ConVar rova_play_hitsound_on_click_while_playing("rova_play_hitsound_on_click_while_playing", false, FCVAR_NONE);
ConVar rova_auto_and_relax_block_user_input("rova_auto_and_relax_block_user_input", true, FCVAR_NONE);
ConVar rova_mod_fullalternate("rova_mod_fullalternate", false, FCVAR_NONVANILLA);
ConVar rova_mod_suddendeath_restart("rova_mod_suddendeath_restart", false, FCVAR_NONE,
                                    "rova! has this set to false (i.e. you fail after missing). if set to true, then behave like SS/PF, "
                                    "instantly restarting the map");

// judging
ConVar rova_pvs("rova_pvs", true, FCVAR_NONE, "optimizes all loops over all hitobjects by clamping the range to the Potentially Visible Set");
// The numbers are a fixed mapping that users type in, so add new algorithms at the end instead of
// renumbering. None is 0 here but 1 in rova_drain_type, so the two selectors can't share
// constants.
ConVar rova_notelock_type("rova_notelock_type", 2, FCVAR_CHEAT,
                          "which notelock algorithm to use (0 = None, 1 = Velto, 2 = rova!stable, 3 = rova!zirra 2020)");
// An integer, so it moves in whole milliseconds. A slider ending at 1000 ms and a circle at 1002
// ms are 2 ms apart and fall within the default tolerance of 3; at 1010 ms the circle is outside
// it.
ConVar rova_notelock_stable_tolerance2b("rova_notelock_stable_tolerance2b", 3, FCVAR_CHEAT,
                                        "time tolerance in milliseconds to allow hitting simultaneous objects close together (e.g. circle "
                                        "at end of slider)");
ConVar rova_hiterrorbar_misaims("rova_hiterrorbar_misaims", true, FCVAR_NONE);
ConVar rova_debug_hiterrorbar_misaims("rova_debug_hiterrorbar_misaims", false, FCVAR_NONE);

// difficulty overrides
ConVar rova_ar_override("rova_ar_override", -1.0f, FCVAR_NONVANILLA,
                        "use this to override between AR 0 and AR 12.5+. active if value is more than or equal to 0.");
// Exists because rova_ar_override uses values below 0 to mean off and so can't express a negative
// AR. With the other override at 9 and this one at -2, the result is AR -2; with this one back at
// 0, it is AR 9; with both at their defaults neither is active.
ConVar rova_ar_overridenegative("rova_ar_overridenegative", 0.0f, FCVAR_NONVANILLA,
                                "use this to override below AR 0. active if value is less than 0, disabled otherwise. this override always "
                                "overrides the other override.");
// Off is -1 and not 0, because CS 0 is a valid value to force.
ConVar rova_cs_override("rova_cs_override", -1.0f, FCVAR_NONVANILLA,
                        "use this to override between CS 0 and CS 12.1429. active if value is more than or equal to 0.");
// The neutral value is 0 here, unlike the -1 of rova_cs_override. Resetting this one to -1 would
// force CS -1 instead of turning it off.
ConVar rova_cs_overridenegative("rova_cs_overridenegative", 0.0f, FCVAR_NONVANILLA,
                                "use this to override below CS 0. active if value is less than 0, disabled otherwise. this override always "
                                "overrides the other override.");
// Starts at -1 like the AR and CS overrides, but has no companion variable for negative values in
// this group.
ConVar rova_hp_override("rova_hp_override", -1.0f, FCVAR_NONVANILLA);
ConVar rova_od_override("rova_od_override", -1.0f, FCVAR_NONVANILLA);
// A speed change also scales how long an approach lasts in real time: 600 ms of beatmap time
// passes in 400 ms at 1.5x. Holding it at 600 ms of real time takes 900 ms of beatmap time at that
// speed.
ConVar rova_ar_override_lock("rova_ar_override_lock", false, FCVAR_NONVANILLA, "always force constant AR even through speed changes");
// The same reasoning applies to hit windows: a window of 30 ms in beatmap time lasts only 20 ms of
// real time at 1.5x unless it is compensated.
ConVar rova_od_override_lock("rova_od_override_lock", false, FCVAR_NONVANILLA, "always force constant OD even through speed changes");
ConVar rova_cs_cap_sanity("rova_cs_cap_sanity", true, FCVAR_CHEAT);

// stacking and sizes
ConVar rova_stacking("rova_stacking", true, FCVAR_NONE, "Whether to use stacking calculations or not");
ConVar rova_stacking_leniency_override("rova_stacking_leniency_override", -1.0f, FCVAR_NONE);
ConVar rova_number_scale_multiplier("rova_number_scale_multiplier", 1.0f, FCVAR_NONE);

// health and drain
ConVar rova_drain_type("rova_drain_type", 2, FCVAR_CHEAT,
                       "which hp drain algorithm to use (1 = None, 2 = rova!stable, 3 = rova!zirra 2020, 4 = rova!zirra 2018)");
// When false, reaching a fail doesn't end the play, which is the case the notification of
// rova_drain_kill_notification_duration is worded for.
ConVar rova_drain_kill("rova_drain_kill", true, FCVAR_CHEAT, "whether to kill the player upon failing");
ConVar rova_drain_kill_notification_duration("rova_drain_kill_notification_duration", 1.0f, FCVAR_NONE,
                                             "how long to display the \"You have failed, but you can keep playing!\" notification (0 = disabled)");
// With false, health drained to 0 between hitobjects doesn't end the play by itself; the next
// negative judgement does. The zirra drain has its own variable of this kind, so changing one
// leaves the other as it was.
ConVar rova_drain_stable_passive_fail("rova_drain_stable_passive_fail", false, FCVAR_NONE,
                                      "whether to fail the player instantly if health = 0, or only once a negative judgement occurs");
ConVar rova_drain_stable_break_before("rova_drain_stable_break_before", false, FCVAR_NONE,
                                      "drain after last hitobject before a break actually starts");
// Splits the rule by beatmap version. With the defaults a version 7 beatmap keeps draining until
// the break starts, while a version 8 beatmap follows rova_drain_stable_break_before and doesn't.
ConVar rova_drain_stable_break_before_old("rova_drain_stable_break_before_old", true, FCVAR_NONE,
                                          "for beatmap versions < 8, drain after last hitobject before a break actually starts");
ConVar rova_drain_stable_break_after("rova_drain_stable_break_after", false, FCVAR_NONE,
                                     "drain after a break before the next hitobject can be clicked");
// A factor, not an amount taken off: at 0.25 a drain of 8 becomes 2. A value of 1 removes the
// relief, 0 stops the drain during spinners, and anything above 1 makes spinners harsher.
ConVar rova_drain_stable_spinner_nerf("rova_drain_stable_spinner_nerf", 0.25f, FCVAR_CHEAT, "drain gets multiplied with this while a spinner is active");
// An absolute health value on the scale of the stable drain. The zirra health values below are
// fractions under 1, so numbers can't be carried over from one to the other.
ConVar rova_drain_stable_hpbar_recovery("rova_drain_stable_hpbar_recovery", 160.0f, FCVAR_CHEAT,
                                        "hp gets set to this value when failing with ez and causing a recovery");
ConVar rova_drain_zirra_passive_fail("rova_drain_zirra_passive_fail", false, FCVAR_NONE,
                                     "whether to fail the player instantly if health = 0, or only once a negative judgement occurs");
// Unlike the stable drain, there is no separate variable here for old beatmap versions.
ConVar rova_drain_zirra_break_before("rova_drain_zirra_break_before", false, FCVAR_NONE,
                                     "drain after last hitobject before a break actually starts");
ConVar rova_drain_zirra_break_after("rova_drain_zirra_break_after", false, FCVAR_NONE,
                                    "drain after a break before the next hitobject can be clicked");
// The three values fall from min to max: 0.95, 0.70, 0.30. The names therefore don't give the
// order of the numbers, and min and max can't be used as the lower and upper bound of a clamp.
ConVar rova_drain_zirra_health_min("rova_drain_zirra_health_min", 0.95f, FCVAR_NONE);
ConVar rova_drain_zirra_health_mid("rova_drain_zirra_health_mid", 0.70f, FCVAR_NONE);
ConVar rova_drain_zirra_health_max("rova_drain_zirra_health_max", 0.30f, FCVAR_NONE);
ConVar rova_drain_vr_duration("rova_drain_vr_duration", 0.35f, FCVAR_NONE);

// background
ConVar rova_draw_beatmap_background_image("rova_draw_beatmap_background_image", true, FCVAR_NONE);
ConVar rova_background_dim("rova_background_dim", 0.9f, FCVAR_NONE);
ConVar rova_background_fade_after_load("rova_background_fade_after_load", true, FCVAR_NONE);
ConVar rova_background_dont_fade_during_breaks("rova_background_dont_fade_during_breaks", false, FCVAR_NONE);
// The test is strict, so a break of exactly 1.4 s doesn't fade.
ConVar rova_background_fade_min_duration("rova_background_fade_min_duration", 1.4f, FCVAR_NONE,
                                         "Only fade if the break is longer than this (in seconds)");
// Read in seconds like the minimum above, fading in and out takes 0.85 + 0.25 = 1.10 s, which fits
// into the shortest break that fades. When raising either duration, raise
// rova_background_fade_min_duration too, or the two fades may no longer fit.
ConVar rova_background_fade_in_duration("rova_background_fade_in_duration", 0.85f, FCVAR_NONE);
ConVar rova_background_fade_out_duration("rova_background_fade_out_duration", 0.25f, FCVAR_NONE);
// 0 is the off switch, not black: it keeps the image. For a black background set this above 0 and
// the three color channels to 0.
ConVar rova_background_brightness("rova_background_brightness", 0.0f, FCVAR_NONE,
                                  "0 to 1, if this is larger than 0 then it will replace the entire beatmap background image with a solid "
                                  "color (see rova_background_color_r/g/b)");
// The channels run from 0 to 255 while the brightness runs from 0 to 1. All three start at 255, so
// the solid color is white until changed.
ConVar rova_background_color_r("rova_background_color_r", 255.0f, FCVAR_NONE, "0 to 255, only relevant if rova_background_brightness is larger than 0");
ConVar rova_background_color_g("rova_background_color_g", 255.0f, FCVAR_NONE, "0 to 255, only relevant if rova_background_brightness is larger than 0");
ConVar rova_background_color_b("rova_background_color_b", 255.0f, FCVAR_NONE, "0 to 255, only relevant if rova_background_brightness is larger than 0");

// drawing and follow points
ConVar rova_draw_hitobjects("rova_draw_hitobjects", true, FCVAR_NONE);
ConVar rova_draw_followpoints("rova_draw_followpoints", true, FCVAR_NONE);
ConVar rova_draw_reverse_order("rova_draw_reverse_order", false, FCVAR_NONE);
ConVar rova_draw_playfield_border("rova_draw_playfield_border", true, FCVAR_NONE);
ConVar rova_debug_draw_timingpoints("rova_debug_draw_timingpoints", false, FCVAR_CHEAT);
ConVar rova_followpoints_prevfadetime("rova_followpoints_prevfadetime", 400.0f, FCVAR_NONE);
// Matters when circles approach faster than 800 ms. With an approach time of 450 ms the
// followpoints are cut to 450 ms; with 1200 ms they stay at 800 ms.
ConVar rova_followpoints_clamp("rova_followpoints_clamp", false, FCVAR_NONE,
                               "clamp followpoint approach time to current circle approach time (instead of using the hardcoded default 800 "
                               "ms raw)");
ConVar rova_followpoints_anim("rova_followpoints_anim", false, FCVAR_NONE,
                              "scale + move animation while fading in followpoints (rova only does this when its internal default skin is "
                              "being used)");
ConVar rova_followpoints_connect_combos("rova_followpoints_connect_combos", false, FCVAR_NONE, "connect followpoints even if a new combo has started");
ConVar rova_followpoints_connect_spinners("rova_followpoints_connect_spinners", false, FCVAR_NONE, "connect followpoints even through spinners");
// The help text of rova_followpoints_clamp quotes this 800 ms, so keep the two in step when
// changing the default.
ConVar rova_followpoints_approachtime("rova_followpoints_approachtime", 800.0f, FCVAR_NONE);
ConVar rova_followpoints_scale_multiplier("rova_followpoints_scale_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_followpoints_separation_multiplier("rova_followpoints_separation_multiplier", 1.0f, FCVAR_NONE);

// playfield
ConVar rova_playfield_mirror_horizontal("rova_playfield_mirror_horizontal", false, FCVAR_NONE);
// Mirroring both axes at once gives the same layout as a rotation by 180 degrees.
ConVar rova_playfield_mirror_vertical("rova_playfield_mirror_vertical", false, FCVAR_NONE);
ConVar rova_playfield_rotation("rova_playfield_rotation", 0.0f, FCVAR_CHEAT, "rotates the entire playfield by this many degrees");
// The listed cases follow scale = 1 + value: -0.5 gives 0.5x and 0.5 gives 1.5x. Because it is an
// offset, the neutral value is 0, and entering 1 doubles the width. By the same formula a value
// below -1 makes the scale negative, which flips the axis: -2 gives -1x.
ConVar rova_playfield_stretch_x("rova_playfield_stretch_x", 0.0f, FCVAR_CHEAT,
                                "offsets/multiplies all hitobject coordinates by it (0 = default 1x playfield size, -1 = on a line, -0.5 = "
                                "0.5x playfield size, 0.5 = 1.5x playfield size)");
// Independent of the x value, so set both alike to keep the proportions of the playfield.
ConVar rova_playfield_stretch_y("rova_playfield_stretch_y", 0.0f, FCVAR_CHEAT,
                                "offsets/multiplies all hitobject coordinates by it (0 = default 1x playfield size, -1 = on a line, -0.5 = "
                                "0.5x playfield size, 0.5 = 1.5x playfield size)");
ConVar rova_playfield_circular("rova_playfield_circular", false, FCVAR_CHEAT,
                               "whether the playfield area should be transformed from a rectangle into a circle/disc/oval");
ConVar rova_mandala("rova_mandala", false, FCVAR_CHEAT);
ConVar rova_mandala_num("rova_mandala_num", 7, FCVAR_NONE);

// auto cursor
ConVar rova_auto_snapping_strength("rova_auto_snapping_strength", 1.0f, FCVAR_NONE,
                                   "How many iterations of quadratic interpolation to use, more = snappier, 0 = linear");
// Counts passes although it is a float. The default is one pass more than
// rova_auto_snapping_strength, so autopilot moves more abruptly than auto.
ConVar rova_autopilot_snapping_strength("rova_autopilot_snapping_strength", 2.0f, FCVAR_NONE,
                                        "How many iterations of quadratic interpolation to use, more = snappier, 0 = linear");
ConVar rova_autopilot_lenience("rova_autopilot_lenience", 0.75f, FCVAR_NONE);
ConVar rova_auto_cursordance("rova_auto_cursordance", false, FCVAR_NONE);

// experimental mods
ConVar rova_mod_timewarp("rova_mod_timewarp", false, FCVAR_NONVANILLA);
// The amount is stored apart from the switch, so turning the mod off and on again keeps a tuned
// value. In this group the on/off switches carry FCVAR_NONVANILLA, while the amounts carry
// FCVAR_NONE or FCVAR_CHEAT; follow that split when adding a mod.
ConVar rova_mod_timewarp_multiplier("rova_mod_timewarp_multiplier", 1.5f, FCVAR_NONE);
ConVar rova_mod_artimewarp("rova_mod_artimewarp", false, FCVAR_NONVANILLA);
// Starts below 1, while rova_mod_timewarp_multiplier starts above it, so the two defaults scale in
// opposite directions and aren't interchangeable.
ConVar rova_mod_artimewarp_multiplier("rova_mod_artimewarp_multiplier", 0.5f, FCVAR_NONE);
ConVar rova_mod_arwobble("rova_mod_arwobble", false, FCVAR_NONVANILLA);
ConVar rova_mod_arwobble_strength("rova_mod_arwobble_strength", 1.0f, FCVAR_CHEAT);
ConVar rova_mod_arwobble_interval("rova_mod_arwobble_interval", 7.0f, FCVAR_CHEAT);
ConVar rova_mod_minimize("rova_mod_minimize", false, FCVAR_NONVANILLA);
ConVar rova_mod_minimize_multiplier("rova_mod_minimize_multiplier", 0.5f, FCVAR_CHEAT);
ConVar rova_mod_wobble("rova_mod_wobble", false, FCVAR_NONVANILLA);
ConVar rova_mod_wobble2("rova_mod_wobble2", false, FCVAR_NONVANILLA);
ConVar rova_mod_wobble_strength("rova_mod_wobble_strength", 25.0f, FCVAR_NONE);
ConVar rova_mod_wobble_frequency("rova_mod_wobble_frequency", 1.0f, FCVAR_NONE);
ConVar rova_mod_wobble_rotation_speed("rova_mod_wobble_rotation_speed", 1.0f, FCVAR_NONE);
ConVar rova_mod_jigsaw1("rova_mod_jigsaw1", false, FCVAR_NONVANILLA);
ConVar rova_mod_jigsaw2("rova_mod_jigsaw2", false, FCVAR_NONVANILLA);
ConVar rova_mod_jigsaw_followcircle_radius_factor("rova_mod_jigsaw_followcircle_radius_factor", 0.0f, FCVAR_NONE);
ConVar rova_mod_pelisk("rova_mod_pelisk", false, FCVAR_NONVANILLA);
// A float although it names a combo, unlike the integer rova_combobreak_sound_combo, so fractional
// values are accepted.
ConVar rova_mod_pelisk_combo("rova_mod_pelisk_combo", 20.0f, FCVAR_NONE);
// Trades delay against frame time. A beatmap with 1000 hitobjects needs 67 frames at 15 per frame,
// a little over one second at 60 fps; a larger chunk finishes sooner but makes each of those
// frames longer. Keep it above 0, since an empty chunk makes no progress.
ConVar rova_mod_orvane_render_chunksize("rova_mod_orvane_render_chunksize", 15, FCVAR_NONE,
                                        "render this many hitobjects per frame chunk into the scene buffer (spreads rendering across many "
                                        "frames to minimize lag)");

// preview
ConVar rova_beatmap_preview_mods_live("rova_beatmap_preview_mods_live", false, FCVAR_NONE,
                                      "whether to immediately apply all currently selected mods while browsing beatmaps (e.g. speed/pitch)");
ConVar rova_beatmap_preview_music_loop("rova_beatmap_preview_music_loop", true, FCVAR_NONE);
