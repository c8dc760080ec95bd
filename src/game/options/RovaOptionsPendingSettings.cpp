// Settings the settings screen shows whose subsystems (parts of the HUD and the presence reporter)
// do not read them yet; they are kept and saved like any other setting so the player's choice
// survives until then.
#include "ConVar.h"

ConVar rova_draw_hiterrorbar_ur("rova_draw_hiterrorbar_ur", true, FCVAR_NONE);
ConVar rova_draw_rankingscreen_background_image("rova_draw_rankingscreen_background_image", true, FCVAR_NONE);
ConVar rova_draw_statistics_ar("rova_draw_statistics_ar", false, FCVAR_NONE);
ConVar rova_draw_statistics_bpm("rova_draw_statistics_bpm", false, FCVAR_NONE);
ConVar rova_draw_statistics_cs("rova_draw_statistics_cs", false, FCVAR_NONE);
ConVar rova_draw_statistics_hitdelta("rova_draw_statistics_hitdelta", false, FCVAR_NONE);
ConVar rova_draw_statistics_hitwindow300("rova_draw_statistics_hitwindow300", false, FCVAR_NONE);
ConVar rova_draw_statistics_hp("rova_draw_statistics_hp", false, FCVAR_NONE);
ConVar rova_draw_statistics_maxpossiblecombo("rova_draw_statistics_maxpossiblecombo", false, FCVAR_NONE);
ConVar rova_draw_statistics_misses("rova_draw_statistics_misses", false, FCVAR_NONE);
ConVar rova_draw_statistics_nd("rova_draw_statistics_nd", false, FCVAR_NONE);
ConVar rova_draw_statistics_nps("rova_draw_statistics_nps", false, FCVAR_NONE);
ConVar rova_draw_statistics_od("rova_draw_statistics_od", false, FCVAR_NONE);
ConVar rova_draw_statistics_sliderbreaks("rova_draw_statistics_sliderbreaks", false, FCVAR_NONE);
ConVar rova_draw_statistics_ur("rova_draw_statistics_ur", false, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_scale("rova_hud_hiterrorbar_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_showmisswindow("rova_hud_hiterrorbar_showmisswindow", false, FCVAR_NONE);
ConVar rova_hud_hiterrorbar_ur_scale("rova_hud_hiterrorbar_ur_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_inputoverlay_scale("rova_hud_inputoverlay_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_progressbar_scale("rova_hud_progressbar_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_scoreboard_scale("rova_hud_scoreboard_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_statistics_offset_x("rova_hud_statistics_offset_x", 5.0f, FCVAR_NONE);
ConVar rova_hud_statistics_offset_y("rova_hud_statistics_offset_y", 50.0f, FCVAR_NONE);
ConVar rova_rich_presence("rova_rich_presence", false, FCVAR_NONE);
ConVar rova_draw_scoreboard("rova_draw_scoreboard", true, FCVAR_NONE);
ConVar rova_draw_scoreboard_mp("rova_draw_scoreboard_mp", true, FCVAR_NONE);
ConVar rova_draw_scrubbing_timeline_strain_graph("rova_draw_scrubbing_timeline_strain_graph", false, FCVAR_NONE);
ConVar rova_draw_statistics_livestars("rova_draw_statistics_livestars", false, FCVAR_NONE);
ConVar rova_draw_statistics_perfectpp("rova_draw_statistics_perfectpp", false, FCVAR_NONE);
ConVar rova_draw_statistics_pp("rova_draw_statistics_pp", false, FCVAR_NONE);
ConVar rova_draw_statistics_totalstars("rova_draw_statistics_totalstars", false, FCVAR_NONE);
