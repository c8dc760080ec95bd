// Settings the settings screen shows whose subsystems (the first-person mode, the slider renderer,
// parts of the HUD and the presence reporter) do not read them yet; they are kept and saved like
// any other setting so the player's choice survives until then.
#include "ConVar.h"

ConVar fprova_absolute_mode("fprova_absolute_mode", false, FCVAR_NONE);
ConVar fprova_cube("fprova_cube", true, FCVAR_NONE);
ConVar fprova_curved("fprova_curved", true, FCVAR_NONE);
ConVar fprova_distance("fprova_distance", 0.5f, FCVAR_NONE);
ConVar fprova_fov("fprova_fov", 103.0f, FCVAR_NONE);
ConVar fprova_invert_horizontal("fprova_invert_horizontal", false, FCVAR_NONE);
ConVar fprova_invert_vertical("fprova_invert_vertical", false, FCVAR_NONE);
ConVar fprova_mouse_cm_360("fprova_mouse_cm_360", 30.0f, FCVAR_NONE);
ConVar fprova_mouse_dpi("fprova_mouse_dpi", 400, FCVAR_NONE);
ConVar fprova_skybox("fprova_skybox", true, FCVAR_NONE);
ConVar fprova_vertical_fov("fprova_vertical_fov", false, FCVAR_NONE);
ConVar fprova_zoom_fov("fprova_zoom_fov", 45.0f, FCVAR_NONE);
ConVar fprova_zoom_toggle("fprova_zoom_toggle", false, FCVAR_NONE);
ConVar rova_draw_rankingscreen_background_image("rova_draw_rankingscreen_background_image", true, FCVAR_NONE);
ConVar rova_mod_hd_slider_fast_fade("rova_mod_hd_slider_fast_fade", false, FCVAR_NONE);
ConVar rova_rich_presence("rova_rich_presence", false, FCVAR_NONE);
ConVar rova_slider_alpha_multiplier("rova_slider_alpha_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_ball_tint_combo_color("rova_slider_ball_tint_combo_color", true, FCVAR_NONE);
ConVar rova_slider_body_alpha_multiplier("rova_slider_body_alpha_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_body_color_saturation("rova_slider_body_color_saturation", 1.0f, FCVAR_NONE);
ConVar rova_slider_border_size_multiplier("rova_slider_border_size_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_border_tint_combo_color("rova_slider_border_tint_combo_color", false, FCVAR_NONE);
ConVar rova_slider_break_epilepsy("rova_slider_break_epilepsy", false, FCVAR_NONE);
ConVar rova_slider_rainbow("rova_slider_rainbow", false, FCVAR_NONE);
ConVar rova_slider_rova_next_style("rova_slider_rova_next_style", false, FCVAR_NONE);
ConVar rova_slider_shrink("rova_slider_shrink", false, FCVAR_NONE);
ConVar rova_slider_use_gradient_image("rova_slider_use_gradient_image", false, FCVAR_NONE);
ConVar rova_snaking_sliders("rova_snaking_sliders", true, FCVAR_NONE);
ConVar rova_draw_scrubbing_timeline_strain_graph("rova_draw_scrubbing_timeline_strain_graph", false, FCVAR_NONE);
ConVar rova_slider_scorev2("rova_slider_scorev2", false, FCVAR_NONE);
